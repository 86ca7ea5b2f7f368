// The registered pairs of the stitch in progress, for naming the pair that was refused.
#include "interface/CurrentStitch.h"
#include "manager/CStitchManager.h"
#include "qlproc.h"

// An index for which At gives null is refused, which is how callers find the end of the list.
extern "C" int QLPROC_GetJoint(unsigned long dwIndex, tagQLPROC_JOINT* pJoint)
{
    CStitchManager* stitch = CurrentStitch();
    const tagQLPROC_JOINT* joint = stitch ? stitch->State().joints.At(dwIndex) : nullptr;
    if (!joint || !pJoint)
        return QLPROC_ERR_ARGUMENT;
    *pJoint = *joint;
    return QLPROC_OK;
}

extern "C" int QLPROC_GetRefusedJoint(tagQLPROC_JOINT* pJoint)
{
    tagQLPROC_JOINT joint{};
    // Stops at the first pair not joined, or when GetJoint refuses the index past the last.
    for (unsigned long i = 0; QLPROC_GetJoint(i, &joint) == QLPROC_OK; ++i) {
        if (joint.chJoined)
            continue;
        if (!pJoint)
            return QLPROC_ERR_ARGUMENT;
        *pJoint = joint;
        return QLPROC_OK;
    }
    // No stitch and no refused pair give the same code.
    return QLPROC_ERR_ARGUMENT;
}

extern "C" int QLPROC_KeepRefusedJoints(signed char chKeep)
{
    CStitchManager* stitch = CurrentStitch();
    if (!stitch || (chKeep != 0 && chKeep != 1))
        return QLPROC_ERR_ARGUMENT;
    // Kept in the stitch's state, so it must be set again after each Initialize.
    stitch->State().keepRefused = chKeep == 1;
    return QLPROC_OK;
}
