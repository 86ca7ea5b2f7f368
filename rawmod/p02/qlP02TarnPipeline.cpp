#include "qlP02TarnPipeline.h"

#include <memory>

#include "develop/qlPipelineDerivation.h"
#include "develop/qlStageMakers.h"
#include "firstline/qlFirstLinePipeline.h"
#include "qlP02ReducedStages.h"
#include "qlP02Stages.h"
#include "qlP02TarnAFilter.h"
#include "qlP02TarnAperture.h"
#include "qlP02TarnChroma.h"
#include "qlP02TarnColour.h"
#include "qlP02TarnDemosaic.h"
#include "qlP02TarnLuminance.h"
#include "qlP02TarnLuminanceMix.h"
#include "qlP02TarnMatrix.h"
#include "qlP02TarnOutput.h"
#include "qlP02TarnWhiteBalance.h"

namespace p02 {

namespace {

namespace W = qlLinkWhen;

// The reference graph's stages the family has no place for: the colour effect, the noise
// reductions, the luminance compensation and the reference's luminance detail chain.
constexpr qlStageId kRemoved[] = {kTintset, kCNoiseReduction1, kCNoiseReduction2, kVerLpfForAFilter2, kHpaiNotch,
                                  kYComp, kYNoiseReduction, kAAPC, kY2BC_BcGain, kYRAPC, kYRAPC2, kYRAPC3,
                                  kYGAPC, kYGAPC2, kYApcGain};

// The family's stages in the places of the reference stages of the same roles.
constexpr qlStageEntry kReplaced[] = {
    {kWB, "qlcWBProcTarn", 60, 1, 1},
    {kMakeVHDiff, "qlcMakeVHDiffProcTarn", 61, 5, 1},
    {kHokan_VH, "qlcHokan_VHTarn", 62, 3, 4},
    {kHokan, "qlcHokanProcTarn", 63, 3, 4},
    {kMatrix, "qlcMatrixProcTarn", 64, 1, 3},
    {kCSup, "qlcCSupProcTarn", 65, 1, 3},
    {kColor, "qlcColorProcsTarn", 66, 1, 3},
    {kHAPC, "qlcHAPC_ProcsTarn", 67, 1, 2},
    {kRAPC, "qlcRAPC_ProcsTarn", 68, 7, 3},
    {kVAPC, "qlcVAPC_ProcsTarn", 69, 7, 1},
    {kRamen2YMix, "qlcRamen2YMixProcsTarn", 70, 1, 2},
    {kYMain, "qlcYMainProcsTarn", 71, 1, 1},
    {kYuv2RgbOut, "qlcYuv2RgbOutProcTarn", 72, 1, 1},
    {kAFilter, "qlcAFilterProcTarn", 73, 1, 1},
};

// The A-filter takes the vertical low-pass instead of the demosaicing (after the direction map,
// as its inputs are wired), and the vertical detail the horizontal interpolation instead of the
// mix.
constexpr qlLinkRemoval kRemovedFull[] = {
    {kAFilter, kHokan}, {kAFilter, kHorFilter}, {kAFilter, kAFilterHokanHor}, {kVAPC, kRamen2YMix}};

// The colour end feeds the final luminance and the output directly, which takes the detail of
// the three aperture stages.
constexpr qlStageLink kAddedFull[] = {
    {kYuv2RgbOut, kYMain, &W::Always}, {kYMain, kColor, &W::Always}, {kYMain, kHAPC, &W::Always},
    {kYMain, kRAPC, &W::Always}, {kYMain, kVAPC, &W::Always}, {kAFilter, kVerLpfForAFilter, &W::Always},
    {kAFilter, kHorFilter, &W::Always}, {kAFilter, kAFilterHokanHor, &W::Always}, {kRAPC, kAFilterHokanHor, &W::Always}, {kVAPC, kAFilterHokanHor, &W::Always},
};
// In a link the stage that takes the data stands first and its source second, so here the output
// reads the final luminance. The reduced path gets this one link, while the full path needs it
// together with the links of the detail stages.
constexpr qlStageLink kAddedReduced[] = {{kYuv2RgbOut, kYMain, &W::Always}};

constexpr qlStageMakerEntry kMakers[] = {
    {kWB, &qlOnProcessing<qlcWBProcTarn>},
    {kMakeVHDiff, &qlOnProcessing<qlcMakeVHDiffProcTarn>},
    {kHokan_VH, &qlOnProcessing<qlcHokan_VHTarn>},
    {kHokan, &qlOnProcessing<qlcHokanProcTarn>},
    {kCrCbMedian, &qlChromaMedian<qlcCrCbMedianProc>},
    {kMatrix, &qlOnProcessing<qlcMatrixProcTarn>},
    {kCSup, &qlSuppression<qlcCSupProcTarn>},
    {kColor, &qlOnProcessing<qlcColorProcsTarn>},
    {kVerLpfForAFilter, &qlOnProcessing<qlcVerLpfForAFilterProc>},
    {kAFilterHokanHor, &qlOnProcessing<qlcAFilterHokanHorProc>},
    {kAFilter, &qlOnProcessing<qlcAFilterProcTarn>},
    {kRamen2YMix, &qlOnProcessing<qlcRamen2YMixProcsTarn>},
    {kHAPC, &qlOnProcessing<qlcHAPC_ProcsTarn>},
    {kRAPC, &qlOnProcessing<qlcRAPC_ProcsTarn>},
    {kVAPC, &qlOnProcessing<qlcVAPC_ProcsTarn>},
    {kYMain, &qlWithOption<qlcYMainProcsTarn>},
    {kYuv2RgbOut, &qlInterleavedOutput<qlcYuv2RgbOutProcTarn>},
    {kPreMabiki, &qlDecimation<qlcPreMabikiProcs>},
    {kPreWB_MakeRGBGOG, &qlReducedWhiteBalance<qlcPreWB_MakeRGBGOGProcs>},
    {kPreY2BC_BcGain, &qlOnProcessing<qlcPreY2BC_BcGainProcs>},
    {kPreAPC, &qlOnProcessing<qlcPreAPCProcs>},
};

qlStageMaker makerOf(qlStageId id)
{
    return qlFindStageMaker(kMakers, id);
}

}  // namespace

const qlPipelineTable& qlP02Pipeline()
{
    // A function-local static is initialised once, even when several threads make the first call,
    // and the lambda runs just for that. The tables it hands over have static storage, so they
    // outlive the derivation.
    static const qlDerivedPipeline derived(qlFirstLinePipeline(), [] {
        qlPipelineChanges c;
        c.removedStages = kRemoved;
        c.replacedStages = kReplaced;
        c.removedFull = kRemovedFull;
        c.addedFull = kAddedFull;
        c.addedReduced = kAddedReduced;
        c.moduleMakers = &makerOf;
        return c;
    }());
    return derived.table();
}

}  // namespace p02
