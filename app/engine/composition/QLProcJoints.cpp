// The registered pairs of the stitch in progress, for naming the pair that was refused.
#include "composition/JointLog.h"
#include "composition/ProcessState.h"
#include "qlproc.h"

extern "C" int QLPROC_GetJoint(unsigned long dwIndex, tagQLPROC_JOINT* pJoint)
{
    const tagQLPROC_JOINT* joint = g_pStitchManager ? JointAt(dwIndex) : nullptr;
    if (!joint || !pJoint)
        return QLPROC_ERR_ARGUMENT;
    *pJoint = *joint;
    return QLPROC_OK;
}

extern "C" int QLPROC_GetRefusedJoint(tagQLPROC_JOINT* pJoint)
{
    tagQLPROC_JOINT joint{};
    for (unsigned long i = 0; QLPROC_GetJoint(i, &joint) == QLPROC_OK; ++i) {
        if (joint.chJoined)
            continue;
        if (!pJoint)
            return QLPROC_ERR_ARGUMENT;
        *pJoint = joint;
        return QLPROC_OK;
    }
    return QLPROC_ERR_ARGUMENT;
}
