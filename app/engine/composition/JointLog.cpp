/*
 * Keeps one list for the whole program, with at most one entry per ordered pair of images; logging
 * a pair again overwrites its entry in place, so its index stays the same.
 */
#include "composition/JointLog.h"

#include <vector>

#include "registration/PairEvidence.h"

namespace {

std::vector<tagQLPROC_JOINT>& Log()
{
    static std::vector<tagQLPROC_JOINT> log;
    return log;
}

// The order counts: (1, 2) and (2, 1) are different pairs. Null means the pair was not logged, and
// RefuseJoint then does nothing.
tagQLPROC_JOINT* Find(int first, int second)
{
    for (tagQLPROC_JOINT& joint : Log())
        if (joint.wFstImg == first && joint.wSndImg == second)
            return &joint;
    return nullptr;
}

}  // namespace

void ClearJointLog()
{
    Log().clear();
}

void LogJoint(int first, int second, const PairEvidence& e, bool joined, double panDegrees)
{
    tagQLPROC_JOINT entry{};
    entry.wFstImg = static_cast<unsigned short>(first);
    entry.wSndImg = static_cast<unsigned short>(second);
    entry.chJoined = joined ? 1 : 0;
    entry.nMatched = e.matched;
    entry.nConsistent = e.consistent;
    entry.dbScore = e.score;
    entry.dbOverlap = e.overlap;
    entry.dbAcross = e.across;
    entry.dbPan = panDegrees;
    if (tagQLPROC_JOINT* known = Find(first, second))
        *known = entry;
    else
        Log().push_back(entry);
}

void RefuseJoint(int first, int second)
{
    if (tagQLPROC_JOINT* known = Find(first, second))
        known->chJoined = 0;
}

unsigned long JointCount()
{
    return static_cast<unsigned long>(Log().size());
}

// The pointer leads into the list itself, so a later LogJoint or ClearJointLog can invalidate it.
const tagQLPROC_JOINT* JointAt(unsigned long index)
{
    return index < Log().size() ? &Log()[index] : nullptr;
}
