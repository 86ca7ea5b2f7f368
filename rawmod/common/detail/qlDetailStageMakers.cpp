// The detail stages as the pipelines build them: on the processing layout with 32-bit samples,
// the reduced-size white balance also told the develop's working scale.
#include "detail/qlcAAPC_Procs.h"
#include "detail/qlcCNoiseReduction1Proc.h"
#include "detail/qlcCNoiseReduction2Proc.h"
#include "detail/qlcHAPC_Procs.h"
#include "detail/qlcPreAPCProcs.h"
#include "detail/qlcPreWB_MakeRGBGOGProcs.h"
#include "detail/qlcPreY2BC_BcGainProcs.h"
#include "detail/qlcRAPC_Procs.h"
#include "detail/qlcVAPC_Procs.h"
#include "detail/qlcY2BC_BcGainProcs.h"
#include "detail/qlcYGAPC2_Procs.h"
#include "detail/qlcYGAPC_Procs.h"
#include "detail/qlcYNoiseReductionProc.h"
#include "detail/qlcYRAPC2_Procs.h"
#include "detail/qlcYRAPC3_Procs.h"
#include "detail/qlcYRAPC_Procs.h"
#include "develop/qlStageMakers.h"

namespace {

// Bytes per sample, handed to each stage built here.
constexpr int32_t kSamples = 4;

// Gives stages with the same three constructor arguments one common function signature, so that
// the switch below can return any of them as a maker. The caller owns the new stage.
template <typename Stage>
std::unique_ptr<qlcImgProc> onProcessing(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kSamples);
}

// Needs its own function because this constructor takes the scale as a fourth argument, which the
// template does not pass.
std::unique_ptr<qlcImgProc> reducedWhiteBalance(const qlStageBuild& b)
{
    return std::make_unique<qlcPreWB_MakeRGBGOGProcs>("", b.processing, kSamples, b.scale);
}

}  // namespace

// Only picks the function: no stage is built until the caller invokes the maker with a
// qlStageBuild. A new stage with the usual three arguments needs its include and a case here; one
// with other arguments also needs a function like reducedWhiteBalance.
qlStageMaker qlDetailStageMaker(qlStageId id)
{
    switch (id) {
    case kY2BC_BcGain:
        return &onProcessing<qlcY2BC_BcGainProcs>;
    case kHAPC:
        return &onProcessing<qlcHAPC_Procs>;
    case kRAPC:
        return &onProcessing<qlcRAPC_Procs>;
    case kAAPC:
        return &onProcessing<qlcAAPC_Procs>;
    case kVAPC:
        return &onProcessing<qlcVAPC_Procs>;
    case kYRAPC:
        return &onProcessing<qlcYRAPC_Procs>;
    case kYRAPC2:
        return &onProcessing<qlcYRAPC2_Procs>;
    case kYRAPC3:
        return &onProcessing<qlcYRAPC3_Procs>;
    case kYGAPC:
        return &onProcessing<qlcYGAPC_Procs>;
    case kYGAPC2:
        return &onProcessing<qlcYGAPC2_Procs>;
    case kYNoiseReduction:
        return &onProcessing<qlcYNoiseReductionProc>;
    case kCNoiseReduction1:
        return &onProcessing<qlcCNoiseReduction1Proc>;
    case kCNoiseReduction2:
        return &onProcessing<qlcCNoiseReduction2Proc>;
    case kPreWB_MakeRGBGOG:
        return &reducedWhiteBalance;
    case kPreY2BC_BcGain:
        return &onProcessing<qlcPreY2BC_BcGainProcs>;
    case kPreAPC:
        return &onProcessing<qlcPreAPCProcs>;
    // An id without a case yields null, so the result must be checked before it is called.
    default:
        return nullptr;
    }
}
