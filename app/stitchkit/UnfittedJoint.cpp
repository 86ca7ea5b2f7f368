/*
 * Walks the engine's joints by index until a call fails, keeping those both joined and flagged for
 * focal length.
 */
#include "UnfittedJoint.h"

#include <algorithm>

#include "qlproc.h"

namespace stitchkit {

std::vector<UnfittedJoint> FindUnfittedJoints()
{
    std::vector<UnfittedJoint> unfitted;
    tagQLPROC_JOINT joint{};
    for (unsigned long i = 0; QLPROC_GetJoint(i, &joint) == QLPROC_OK; ++i) {
        if (!joint.chJoined || !joint.chFocalWrong)
            continue;
        // Zero-based indices 4 and 2 are reported as photos 3 and 5.
        const int a = joint.wFstImg + 1, b = joint.wSndImg + 1;
        unfitted.push_back(UnfittedJoint{std::min(a, b), std::max(a, b), joint.dbApartUsed, joint.dbFocalFactor,
                                         joint.dbApartFits});
    }
    return unfitted;
}

}  // namespace stitchkit
