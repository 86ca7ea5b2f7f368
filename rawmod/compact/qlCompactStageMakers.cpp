/*
 * Maps four stage ids to functions that build the generation's own stage classes, and gives the
 * sample size of its output.
 */
#include "qlCompactStageMakers.h"

#include "develop/qlStageMakers.h"
#include "qlCompactApertureStages.h"

namespace {

// One template serves the four classes, as each takes the same arguments; the new stage belongs to
// the caller.
template <typename Stage>
std::unique_ptr<qlcImgProc> onProcessing(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, 4);
}

}  // namespace

qlStageMaker qlCompactStageMaker(qlStageId id)
{
    switch (id) {
    case kHAPC:
        return &onProcessing<qlcHAPC_ProcsCompact>;
    case kRAPC:
        return &onProcessing<qlcRAPC_ProcsCompact>;
    case kVAPC:
        return &onProcessing<qlcVAPC_ProcsCompact>;
    case kY2BC_BcGain:
        return &onProcessing<qlcY2BC_BcGainProcsCompact>;
    default:
        return nullptr;
    }
}

int32_t qlCompactOutputSampleSize(const qlStageBuild& b)
{
    return b.outputKind == 7 ? 2 : 1;
}
