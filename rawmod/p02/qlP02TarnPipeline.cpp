/*
 * Builds the module's stage graph as a set of differences from the framework's first-line
 * pipeline. Constant tables name the stages and links to take out, exchange or add, and makerOf
 * answers a stage id with the function that constructs the stage. The makers draw layout, scale
 * and output form from the qlStageBuild they are handed and give the new stage to their caller.
 * qlP02Pipeline joins tables and makers on its first call and returns the same derived table from
 * then on.
 */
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

// Bytes a sample between the stages, matching the int32_t values that the white balance reads and
// writes.
constexpr int32_t kSamples = 4;

// Serves the stages that are constructed from a name, a layout and a sample size alone; a stage
// with other arguments needs a maker of its own below. Each instance is an ordinary function, so
// makerOf can return its address.
template <typename Stage>
std::unique_ptr<qlcImgProc> onProcessing(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kSamples);
}

// Apart from the template because this constructor is given no sample size.
std::unique_ptr<qlcImgProc> suppression(const qlStageBuild& b)
{
    return std::make_unique<qlcCSupProcTarn>("", b.processing);
}

std::unique_ptr<qlcImgProc> luminance(const qlStageBuild& b)
{
    return std::make_unique<qlcYMainProcsTarn>("", b.processing, kSamples, 0);
}

// Three samples a pixel, 16 bits for 16-bit RGB output.
std::unique_ptr<qlcImgProc> output(const qlStageBuild& b)
{
    qlcImgLayout interleaved = b.processing;
    // Counts samples, not pixels: a width of 4000 becomes 12000. The result has to fit 16 bits,
    // which holds up to a width of 21845 (3 x 21845 = 65535).
    interleaved.width = uint16_t(3 * b.processing.width);
    // Output kind 7 gives two bytes a sample and any other kind one, the two sizes the output
    // stage accepts.
    return std::make_unique<qlcYuv2RgbOutProcTarn>("", interleaved, b.outputKind == 7 ? 2 : 1, &b.output);
}

std::unique_ptr<qlcImgProc> chromaMedian(const qlStageBuild& b)
{
    return std::make_unique<qlcCrCbMedianProc>("", b.processing, int16_t(1));
}

std::unique_ptr<qlcImgProc> decimation(const qlStageBuild& b)
{
    // The window is worked out by the framework's class, hence the leading ::, and from the same
    // scale that the stage receives, so the two arguments agree.
    return std::make_unique<qlcPreMabikiProcs>("", b.processing, kSamples,
                                               ::qlcPreMabikiProcs::WindowForScale(b.scale), b.scale);
}

std::unique_ptr<qlcImgProc> reducedWhiteBalance(const qlStageBuild& b)
{
    return std::make_unique<qlcPreWB_MakeRGBGOGProcs>("", b.processing, kSamples, b.scale);
}

// Every id in kReplaced needs a case here, or its entry would name a stage of the family without a
// maker for it. The cases that are not in kReplaced, such as kCrCbMedian and kPreAPC, change who
// builds the stage and leave its table entry alone. Null means that the module has no maker for
// the id.
qlStageMaker makerOf(qlStageId id)
{
    switch (id) {
    case kWB:
        return &onProcessing<qlcWBProcTarn>;
    case kMakeVHDiff:
        return &onProcessing<qlcMakeVHDiffProcTarn>;
    case kHokan_VH:
        return &onProcessing<qlcHokan_VHTarn>;
    case kHokan:
        return &onProcessing<qlcHokanProcTarn>;
    case kCrCbMedian:
        return &chromaMedian;
    case kMatrix:
        return &onProcessing<qlcMatrixProcTarn>;
    case kCSup:
        return &suppression;
    case kColor:
        return &onProcessing<qlcColorProcsTarn>;
    case kVerLpfForAFilter:
        return &onProcessing<qlcVerLpfForAFilterProc>;
    case kAFilterHokanHor:
        return &onProcessing<qlcAFilterHokanHorProc>;
    case kAFilter:
        return &onProcessing<qlcAFilterProcTarn>;
    case kRamen2YMix:
        return &onProcessing<qlcRamen2YMixProcsTarn>;
    case kHAPC:
        return &onProcessing<qlcHAPC_ProcsTarn>;
    case kRAPC:
        return &onProcessing<qlcRAPC_ProcsTarn>;
    case kVAPC:
        return &onProcessing<qlcVAPC_ProcsTarn>;
    case kYMain:
        return &luminance;
    case kYuv2RgbOut:
        return &output;
    case kPreMabiki:
        return &decimation;
    case kPreWB_MakeRGBGOG:
        return &reducedWhiteBalance;
    case kPreY2BC_BcGain:
        return &onProcessing<qlcPreY2BC_BcGainProcs>;
    case kPreAPC:
        return &onProcessing<qlcPreAPCProcs>;
    default:
        return nullptr;
    }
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
