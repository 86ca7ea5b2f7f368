// The pairs registered in the stitch in progress, with the evidence their registration
// found, for the caller to name a pair that was refused.
#pragma once

#include <vector>

#include "qlproc.h"

class JointLog {
public:
    void Clear() { m_joints.clear(); }
    // Records (or, for a pair registered again, replaces) the entry of a pair.
    void Log(const tagQLPROC_JOINT& entry);
    // Marks a logged pair refused, for a rule that looks at several pairs together, with the
    // QLDEF_CAUSE_ value that rule stands for.
    void Refuse(int first, int second, int cause);
    // Marks a logged pair joined, once the user's own points have placed it.
    void Accept(int first, int second);
    unsigned long Count() const { return static_cast<unsigned long>(m_joints.size()); }
    const tagQLPROC_JOINT* At(unsigned long index) const
    {
        return index < m_joints.size() ? &m_joints[index] : nullptr;
    }

private:
    // The entry of a pair, whichever image of it is named first.
    tagQLPROC_JOINT* Find(int first, int second);

    std::vector<tagQLPROC_JOINT> m_joints;
};
