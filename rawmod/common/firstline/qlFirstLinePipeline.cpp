// The first line's stage graph, the reference graph the modules of that line take whole or derive
// theirs from.
#include "firstline/qlFirstLinePipeline.h"

#include "develop/qlPipelineDerivation.h"

namespace {

namespace W = qlLinkWhen;

// One set of rows serves both pipelines. The five kPre stages are linked only in kReduced, while
// kWB, the kHokan stages, the A-filter stages and the chroma noise reduction are linked only in
// kFull. A row alone therefore connects nothing: a stage takes part through the links that name
// it. No two rows share an id or a third-column number.
constexpr qlStageEntry kStages[] = {
    {kSrcStrmReader, "qlcSrcStrmReader", 6, 1, 1},
    {kWB, "qlcWBProc", 30, 1, 1},
    {kHokan_VH, "qlcHokan_VH", 36, 3, 4},
    {kMakeVHDiff, "qlcMakeVHDiffProc", 4, 5, 1},
    {kHokan, "qlcHokanProc", 2, 5, 9},
    {kCrCbMedian, "qlcCrCbMedianProc", 16, 3, 2},
    {kMatrix, "qlcMatrixProc", 14, 1, 3},
    {kCSup, "qlcCSupProc", 13, 1, 3},
    {kColor, "qlcColorProcs", 15, 1, 3},
    {kTintset, "qlcTintsetProc", 49, 1, 4},
    {kCNoiseReduction1, "qlcCNoiseReduction1Proc", 52, 17, 3},
    {kCNoiseReduction2, "qlcCNoiseReduction2Proc", 53, 5, 2},
    {kVerLpfForAFilter, "qlcVerLpfForAFilterProc", 31, 7, 1},
    {kVerLpfForAFilter2, "qlcVerLpfForAFilterProc2", 38, 7, 1},
    {kHorFilter, "qlcHorFilterProc", 3, 1, 1},
    {kAFilterHokanHor, "qlcAFilterHokanHorProc", 32, 1, 1},
    {kHpaiNotch, "qlcHpaiNotch", 37, 1, 1},
    {kAFilter, "qlcAFilterProc", 33, 1, 1},
    {kRamen2YMix, "qlcRamen2YMixProcs", 34, 1, 4},
    {kYMain, "qlcYMainProcs", 29, 1, 2},
    {kYComp, "qlcYCompProcs", 51, 1, 2},
    {kYNoiseReduction, "qlcYNoiseReductionProc", 50, 5, 2},
    {kHAPC, "qlcHAPC_Procs", 19, 1, 2},
    {kRAPC, "qlcRAPC_Procs", 20, 7, 3},
    {kAAPC, "qlcAAPC_Procs", 21, 7, 1},
    {kVAPC, "qlcVAPC_Procs", 23, 7, 1},
    {kY2BC_BcGain, "qlcY2BC_BcGainProcs", 24, 7, 2},
    {kYRAPC, "qlcYRAPC_Procs", 39, 3, 1},
    {kYRAPC2, "qlcYRAPC2_Procs", 40, 3, 3},
    {kYRAPC3, "qlcYRAPC3_Procs", 41, 3, 2},
    {kYGAPC, "qlcYGAPC_Procs", 42, 1, 2},
    {kYGAPC2, "qlcYGAPC2_Procs", 43, 3, 2},
    {kYApcGain, "qlcYApcGainProcs", 25, 1, 3},
    {kYuv2RgbOut, "qlcYuv2RgbOutProc", 28, 1, 1},
    {kPreMabiki, "qlcPreMabikiProcs", 45, 0, 3},
    {kPreHokanVH, "qlcPreHokanVHProcs", 44, 5, 4},
    {kPreWB_MakeRGBGOG, "qlcPreWB_MakeRGBGOGProcs", 46, 1, 5},
    {kPreY2BC_BcGain, "qlcPreY2BC_BcGainProcs", 48, 1, 3},
    {kPreAPC, "qlcPreAPCProcs", 47, 3, 3},
};
// This compares the number of rows only. A stage entered twice while another is left out would
// still compile, so the ids have to be checked by hand when rows change.
static_assert(sizeof kStages / sizeof kStages[0] == kFrameworkStageCount, "one row a stage");

// The luminance detail chain, which both pipelines take with detail or noise reduction.
#define QL_DETAIL_CHAIN(GAIN, Y2BC)                                                                    \
    {kYRAPC3, GAIN, &W::DetailOrNoiseReduction}, {kYRAPC3, kYRAPC2, &W::DetailOrNoiseReduction},       \
    {kYRAPC2, kYRAPC, &W::DetailOrNoiseReduction}, {kYRAPC2, kYGAPC2, &W::DetailOrNoiseReduction},     \
    {kYRAPC2, kRamen2YMix, &W::DetailOrNoiseReduction}, {kYRAPC2, Y2BC, &W::DetailOrNoiseReduction},   \
    {kYGAPC2, kYGAPC, &W::DetailOrNoiseReduction}, {kYGAPC, GAIN, &W::DetailOrNoiseReduction}

// Each link names the taking stage first and its source second, so the list runs from the output
// back to the stream reader. A condition has to suit both ends: kYRAPC3 is taken by kYMain for
// detail and by kYNoiseReduction and kCNoiseReduction1 for noise reduction, hence the chain's own
// links hold for either. With noise reduction alone the chain still runs, but kYMain does not take
// it directly. The two kYRAPC links stay outside the macro because its sources differ between the
// pipelines.
constexpr qlStageLink kFull[] = {
    {kYuv2RgbOut, kColor, &W::Always}, {kYuv2RgbOut, kYComp, &W::Always}, {kYuv2RgbOut, kTintset, &W::Always},
    {kTintset, kColor, &W::Always}, {kTintset, kYComp, &W::Always},
    {kYComp, kColor, &W::Always}, {kYComp, kYMain, &W::Always}, {kYComp, kYNoiseReduction, &W::NoiseReduction},
    {kYNoiseReduction, kYMain, &W::NoiseReduction}, {kYNoiseReduction, kYRAPC3, &W::NoiseReduction},
    {kYMain, kRamen2YMix, &W::Always}, {kYMain, kYApcGain, &W::Always}, {kYMain, kYRAPC3, &W::Detail},
    {kYApcGain, kRamen2YMix, &W::Always}, {kYApcGain, kHAPC, &W::Always}, {kYApcGain, kRAPC, &W::Always},
    {kYApcGain, kVAPC, &W::Always}, {kYApcGain, kAAPC, &W::Always},
    {kRamen2YMix, kAFilter, &W::Always}, {kRamen2YMix, kHorFilter, &W::Always}, {kRamen2YMix, kHokan_VH, &W::Always},
    {kRamen2YMix, kHokan, &W::Always},
    {kAFilter, kMakeVHDiff, &W::Always}, {kAFilter, kVerLpfForAFilter2, &W::Always}, {kAFilter, kHorFilter, &W::Always},
    {kAFilter, kAFilterHokanHor, &W::Always}, {kAFilter, kHokan, &W::Always},
    {kHorFilter, kVerLpfForAFilter, &W::Always},
    {kVerLpfForAFilter, kWB, &W::Always}, {kVerLpfForAFilter2, kWB, &W::Always}, {kAFilterHokanHor, kWB, &W::Always},
    {kHpaiNotch, kWB, &W::Always},
    {kHAPC, kRamen2YMix, &W::Always}, {kHAPC, kY2BC_BcGain, &W::Always},
    {kRAPC, kHpaiNotch, &W::Always}, {kRAPC, kY2BC_BcGain, &W::Always},
    QL_DETAIL_CHAIN(kYApcGain, kY2BC_BcGain),
    {kYRAPC, kRamen2YMix, &W::DetailOrNoiseReduction}, {kYRAPC, kY2BC_BcGain, &W::DetailOrNoiseReduction},
    {kAAPC, kAFilter, &W::Always}, {kAAPC, kY2BC_BcGain, &W::Always},
    {kVAPC, kRamen2YMix, &W::Always}, {kVAPC, kY2BC_BcGain, &W::Always},
    {kY2BC_BcGain, kHpaiNotch, &W::Always}, {kY2BC_BcGain, kCSup, &W::Always},
    {kColor, kCSup, &W::Always}, {kColor, kMatrix, &W::Always}, {kColor, kCNoiseReduction2, &W::NoiseReduction},
    {kCNoiseReduction2, kCNoiseReduction1, &W::NoiseReduction}, {kCNoiseReduction1, kYRAPC3, &W::NoiseReduction},
    {kCNoiseReduction1, kCSup, &W::NoiseReduction},
    {kCSup, kMatrix, &W::Always}, {kCSup, kHorFilter, &W::Always}, {kCSup, kHokan_VH, &W::Always},
    {kMatrix, kHokan_VH, &W::Always}, {kMatrix, kCrCbMedian, &W::Always},
    {kCrCbMedian, kHokan, &W::Always},
    {kHokan, kMakeVHDiff, &W::Always}, {kHokan, kWB, &W::Always},
    {kHokan_VH, kWB, &W::Always}, {kHokan_VH, kMakeVHDiff, &W::Always},
    {kMakeVHDiff, kWB, &W::Always},
    {kWB, kSrcStrmReader, &W::Always},
};

// Here kPreWB_MakeRGBGOG stands in for the full-size demosaicing stages as the source of kMatrix,
// kCSup and kRamen2YMix, and kPreAPC takes the place of kYApcGain as the chain's GAIN. Its own
// input has two routes: with a non-zero scale it goes through kPreMabiki to kPreHokanVH, with
// scale zero straight to kPreHokanVH. These conditions must stay complementary, or the stage would
// get two sources or none. kColor has no noise-reduction source here, so only luminance is
// noise-reduced.
constexpr qlStageLink kReduced[] = {
    {kYuv2RgbOut, kColor, &W::Always}, {kYuv2RgbOut, kYComp, &W::Always}, {kYuv2RgbOut, kTintset, &W::Always},
    {kTintset, kColor, &W::Always}, {kTintset, kYComp, &W::Always},
    {kYComp, kColor, &W::Always}, {kYComp, kYMain, &W::Always}, {kYComp, kYNoiseReduction, &W::NoiseReduction},
    {kYNoiseReduction, kYMain, &W::NoiseReduction}, {kYNoiseReduction, kYRAPC3, &W::NoiseReduction},
    {kYMain, kRamen2YMix, &W::Always}, {kYMain, kColor, &W::Always}, {kYMain, kPreAPC, &W::Always},
    {kYMain, kYRAPC3, &W::Detail},
    QL_DETAIL_CHAIN(kPreAPC, kPreY2BC_BcGain),
    {kYRAPC, kPreWB_MakeRGBGOG, &W::DetailOrNoiseReduction},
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

#undef QL_DETAIL_CHAIN

// kYuv2RgbOut is the end point of both link lists: no link in either uses it as a source.
constexpr qlPipelineTable kFirstLine = {kStages, kFull, kReduced, kYuv2RgbOut, nullptr};

}  // namespace

// Returns the constant table itself, not a copy. It is initialised at compile time, so other
// static objects may call this during their own initialisation, and the reference stays valid for
// the whole run.
const qlPipelineTable& qlFirstLinePipeline()
{
    return kFirstLine;
}

// Three links name kAAPC, all in kFull: kYApcGain takes it, and it takes kAFilter and
// kY2BC_BcGain. Both of those sources keep other takers, kAFilter through kRamen2YMix, so neither
// is left unused. kReduced never names the stage.
const qlPipelineTable& qlFirstLinePipelineWithoutAFilterAperture()
{
    // Being static, the array can be named in the lambda below without a capture.
    static const qlStageId removed[] = {kAAPC};
    // Derived once, on the first call, and shared by later calls; the language makes that first
    // initialisation thread-safe. The lambda is there to fill in the one changed field, leaving
    // the rest of the changes at their defaults.
    static const qlDerivedPipeline derived(qlFirstLinePipeline(), [] {
        qlPipelineChanges c;
        c.removedStages = removed;
        return c;
    }());
    // The table belongs to the static object above, so callers may keep the reference but do not
    // own it.
    return derived.table();
}
