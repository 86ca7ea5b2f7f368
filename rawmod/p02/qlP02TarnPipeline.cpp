#include "qlP02TarnPipeline.h"

#include <memory>

#include "develop/qlStageMakers.h"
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

constexpr qlStageEntry kStages[] = {
    {kSrcStrmReader, "qlcSrcStrmReader", 6, 1, 1},
    {kWB, "qlcWBProcTarn", 60, 1, 1},
    {kMakeVHDiff, "qlcMakeVHDiffProcTarn", 61, 5, 1},
    {kHokan_VH, "qlcHokan_VHTarn", 62, 3, 4},
    {kHokan, "qlcHokanProcTarn", 63, 3, 4},
    {kCrCbMedian, "qlcCrCbMedianProc", 16, 3, 2},
    {kMatrix, "qlcMatrixProcTarn", 64, 1, 3},
    {kCSup, "qlcCSupProcTarn", 65, 1, 3},
    {kColor, "qlcColorProcsTarn", 66, 1, 3},
    {kVerLpfForAFilter, "qlcVerLpfForAFilterProc", 31, 7, 1},
    {kHorFilter, "qlcHorFilterProc", 3, 1, 1},
    {kAFilterHokanHor, "qlcAFilterHokanHorProc", 32, 1, 1},
    {kAFilter, "qlcAFilterProcTarn", 73, 1, 1},
    {kRamen2YMix, "qlcRamen2YMixProcsTarn", 70, 1, 2},
    {kHAPC, "qlcHAPC_ProcsTarn", 67, 1, 2},
    {kRAPC, "qlcRAPC_ProcsTarn", 68, 7, 3},
    {kVAPC, "qlcVAPC_ProcsTarn", 69, 7, 1},
    {kYMain, "qlcYMainProcsTarn", 71, 1, 1},
    {kYuv2RgbOut, "qlcYuv2RgbOutProcTarn", 72, 1, 1},
    {kPreMabiki, "qlcPreMabikiProcs", 45, 0, 3},
    {kPreHokanVH, "qlcPreHokanVHProcs", 44, 5, 4},
    {kPreWB_MakeRGBGOG, "qlcPreWB_MakeRGBGOGProcs", 46, 1, 5},
    {kPreY2BC_BcGain, "qlcPreY2BC_BcGainProcs", 48, 1, 3},
    {kPreAPC, "qlcPreAPCProcs", 47, 3, 3},
};

// Each consumer's inputs in slot order; only the A-filter cares about that order.
constexpr qlStageLink kFull[] = {
    {kYuv2RgbOut, kColor, &W::Always}, {kYuv2RgbOut, kYMain, &W::Always},
    {kYMain, kRamen2YMix, &W::Always}, {kYMain, kColor, &W::Always}, {kYMain, kHAPC, &W::Always},
    {kYMain, kRAPC, &W::Always}, {kYMain, kVAPC, &W::Always},
    {kRamen2YMix, kAFilter, &W::Always}, {kRamen2YMix, kHorFilter, &W::Always}, {kRamen2YMix, kHokan_VH, &W::Always},
    {kRamen2YMix, kHokan, &W::Always},
    {kAFilter, kMakeVHDiff, &W::Always}, {kAFilter, kVerLpfForAFilter, &W::Always}, {kAFilter, kHorFilter, &W::Always},
    {kAFilter, kAFilterHokanHor, &W::Always},
    {kHorFilter, kVerLpfForAFilter, &W::Always},
    {kVerLpfForAFilter, kWB, &W::Always}, {kAFilterHokanHor, kWB, &W::Always},
    {kHAPC, kRamen2YMix, &W::Always},
    {kRAPC, kAFilterHokanHor, &W::Always}, {kVAPC, kAFilterHokanHor, &W::Always},
    {kColor, kCSup, &W::Always}, {kColor, kMatrix, &W::Always},
    {kCSup, kMatrix, &W::Always}, {kCSup, kHorFilter, &W::Always}, {kCSup, kHokan_VH, &W::Always},
    {kMatrix, kHokan_VH, &W::Always}, {kMatrix, kCrCbMedian, &W::Always},
    {kCrCbMedian, kHokan, &W::Always},
    {kHokan, kMakeVHDiff, &W::Always}, {kHokan, kWB, &W::Always},
    {kHokan_VH, kWB, &W::Always}, {kHokan_VH, kMakeVHDiff, &W::Always},
    {kMakeVHDiff, kWB, &W::Always},
    {kWB, kSrcStrmReader, &W::Always},
};

constexpr qlStageLink kReduced[] = {
    {kYuv2RgbOut, kColor, &W::Always}, {kYuv2RgbOut, kYMain, &W::Always},
    {kYMain, kRamen2YMix, &W::Always}, {kYMain, kColor, &W::Always}, {kYMain, kPreAPC, &W::Always},
    {kPreAPC, kRamen2YMix, &W::Always}, {kPreAPC, kPreY2BC_BcGain, &W::Always}, {kPreAPC, kPreWB_MakeRGBGOG, &W::Always},
    {kPreY2BC_BcGain, kPreWB_MakeRGBGOG, &W::Always},
    {kRamen2YMix, kPreWB_MakeRGBGOG, &W::Always},
    {kColor, kCSup, &W::Always}, {kColor, kMatrix, &W::Always},
    {kCSup, kMatrix, &W::Always}, {kCSup, kPreWB_MakeRGBGOG, &W::Always},
    {kMatrix, kPreWB_MakeRGBGOG, &W::Always},
    {kPreWB_MakeRGBGOG, kPreMabiki, &W::ScaleNonZero}, {kPreMabiki, kPreHokanVH, &W::ScaleNonZero},
    {kPreWB_MakeRGBGOG, kPreHokanVH, &W::ScaleZero},
    {kPreHokanVH, kSrcStrmReader, &W::Always},
};

constexpr int32_t kSamples = 4;

template <typename Stage>
std::unique_ptr<qlcImgProc> onProcessing(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kSamples);
}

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
    interleaved.width = uint16_t(3 * b.processing.width);
    return std::make_unique<qlcYuv2RgbOutProcTarn>("", interleaved, b.outputKind == 7 ? 2 : 1, &b.output);
}

std::unique_ptr<qlcImgProc> chromaMedian(const qlStageBuild& b)
{
    return std::make_unique<qlcCrCbMedianProc>("", b.processing, int16_t(1));
}

std::unique_ptr<qlcImgProc> decimation(const qlStageBuild& b)
{
    return std::make_unique<qlcPreMabikiProcs>("", b.processing, kSamples,
                                               ::qlcPreMabikiProcs::WindowForScale(b.scale), b.scale);
}

std::unique_ptr<qlcImgProc> reducedWhiteBalance(const qlStageBuild& b)
{
    return std::make_unique<qlcPreWB_MakeRGBGOGProcs>("", b.processing, kSamples, b.scale);
}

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

constexpr qlPipelineTable kP02 = {kStages, kFull, kReduced, kYuv2RgbOut, &makerOf};

}  // namespace

const qlPipelineTable& qlP02Pipeline()
{
    return kP02;
}

}  // namespace p02
