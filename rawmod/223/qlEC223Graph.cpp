/*
 * Describes a develop as stages joined by consumer-to-source links, where an optional link carries
 * a switch that is read from the raw's develop context. The reduced-size tables borrow eleven
 * full-size rows through fullRow and add five of their own, and the graph at 512 is the reduced
 * one with four stages taken out. The conditions look their values up when they are called, so the
 * tables stay constant while the parameters differ from develop to develop. Each graph is built at
 * the first call of its function, and later calls return the same object.
 */
#include "qlEC223Graph.h"

#include "develop/qlPipelineDerivation.h"
#include "module/qlcRawInfo.h"
#include "qlEC223Context.h"
#include "qlEC223SensitivityParams.h"
#include "qlEC223StageMakers.h"

namespace ec223 {

namespace {

namespace W = qlEC223When;

// Each stage: id, class, kind, window lines, output planes.
constexpr qlStageEntry kFullStages[] = {
    {kSrcStrmReader, "qlcSrcStrmReader", 6, 1, 1},
    {kWB, "qlcWBProc", 30, 1, 1},
    {kHokan_VH, "qlcHokan_VH", 36, 3, 4},
    {kMakeVHDiff, "qlcMakeVHDiffProc", 4, 5, 3},
    {kHokan, "qlcHokanProc", 2, 5, 9},
    {kCrCbMedian, "qlcCrCbMedianProc", 16, 3, 2},
    {kMatrix, "qlcMatrixProc", 14, 1, 3},
    {kCSup, "qlcCSupProc", 13, 1, 3},
    {kColor, "qlcColorProcs", 15, 1, 3},
    {kTintset, "qlcTintsetProc", 49, 1, 4},
    {kVerLpfForAFilter, "qlcVerLpfForAFilterProc", 31, 7, 1},
    {kVerLpfForAFilter2, "qlcVerLpfForAFilterProc2", 38, 7, 1},
    {kHorFilter, "qlcHorFilterProc", 3, 1, 1},
    {kAFilterHokanHor, "qlcAFilterHokanHorProc", 32, 1, 1},
    {kHpaiNotch, "qlcHpaiNotch", 37, 1, 1},
    {kAFilter, "qlcAFilterProc", 33, 1, 2},
    {kRamen2YMix, "qlcRamen2YMixProcs", 34, 1, 7},
    {kYMain, "qlcYMainProcs", 29, 1, 2},
    {kYComp, "qlcYCompProcs", 51, 1, 2},
    {kHAPC, "qlcHAPC_Procs", 19, 1, 2},
    {kRAPC, "qlcRAPC_Procs", 20, 7, 3},
    {kAAPC, "qlcAAPC_Procs", 21, 7, 1},
    {kVAPC, "qlcVAPC_Procs", 23, 7, 2},
    {kY2BC_BcGain, "qlcY2BC_BcGainProcs", 24, 7, 2},
    {kYApcGain, "qlcYApcGainProcs", 25, 1, 3},
    {kLG_F_DET1, "qlcLG_F_DET1Proc", 88, 1, 2},
    {kLG_F_DET2, "qlcLG_F_DET2Proc", 89, 5, 1},
    {kLG_F_DET3, "qlcLG_F_DET3Proc", 90, 3, 1},
    {kLG_C_DET, "qlcLG_C_DETProc", 91, 1, 1},
    {kLG_BC_GAIN, "qlcLG_BC_GAINProc", 92, 1, 1},
    {kSK_BC_Fdet11, "qlcSK_BC_Fdet11Proc", 93, 5, 2},
    {kSK_BC_Fdet12, "qlcSK_BC_Fdet12Proc", 94, 5, 2},
    {kSK_BC_Fdet2, "qlcSK_BC_Fdet2Proc", 95, 1, 1},
    {kSK_BC_Fdet3, "qlcSK_BC_Fdet3Proc", 96, 3, 1},
    {kSK_BC1, "qlcSK_BC1Proc", 97, 1, 10},
    {kSK_BC2, "qlcSK_BC2Proc", 98, 1, 1},
    {kCNR, "qlcCNRProc", 54, 1, 2},
    {kYNRedgeSig, "qlcYNRedgeSigProc", 56, 5, 2},
    {kYNRhFil, "qlcYNRhFilProc", 57, 1, 3},
    {kYNRmixKDet, "qlcYNRmixKDetProc", 58, 7, 9},
    {kOnlyRamen, "qlcOnlyRamenProc", 55, 1, 2},
    {kJaggy_DC_BASW_OG, "qlcJaggy_DC_BASW_OGProc", 60, 3, 7},
    {kJaggy_SWY_HV_FIL_1, "qlcJaggy_SWY_HV_FILProc_1", 61, 5, 3},
    {kJaggy_SWY_HV_FIL_2, "qlcJaggy_SWY_HV_FILProc_2", 62, 5, 4},
    {kJaggy_SWY_HV_FIL_3, "qlcJaggy_SWY_HV_FILProc_3", 63, 3, 4},
    {kJaggy_SWY_HV_FIL_4, "qlcJaggy_SWY_HV_FILProc_4", 64, 3, 4},
    {kJaggy_SWY_USE_Det_1, "qlcJaggy_SWY_USE_DetProc_1", 65, 3, 2},
    {kJaggy_SWY_USE_Det_2, "qlcJaggy_SWY_USE_DetProc_2", 66, 3, 2},
    {kJaggy_SWY_OG_Rate_APC, "qlcJaggy_SWY_OG_Rate_APCProc", 67, 1, 1},
    {kJaggy_OG_USE_Det, "qlcJaggy_OG_USE_DetProc", 85, 1, 1},
    {kJaggy_OG_USE_Det_1_1, "qlcJaggy_OG_USE_Det_1_Proc_1", 77, 3, 2},
    {kJaggy_OG_USE_Det_1_2, "qlcJaggy_OG_USE_Det_1_Proc_2", 79, 3, 1},
    {kJaggy_OG_USE_Det_2, "qlcJaggy_OG_USE_Det_2_Proc", 80, 3, 1},
    {kJaggy_OG_USE_Det_3_1, "qlcJaggy_OG_USE_Det_3_Proc_1", 81, 3, 2},
    {kJaggy_OG_USE_Det_3_2, "qlcJaggy_OG_USE_Det_3_Proc_2", 82, 3, 3},
    {kJaggy_OG_USE_Det_3_3, "qlcJaggy_OG_USE_Det_3_Proc_3", 83, 3, 1},
    {kJaggy_OG_USE_Det_4, "qlcJaggy_OG_USE_Det_4_Proc", 84, 3, 1},
    {kJaggy, "qlcJaggyProc", 59, 1, 1},
    {kVK2YNR_V, "qlcVK2YNR_VProc", 86, 25, 1},
    {kVK2YNR_H, "qlcVK2YNR_HProc", 87, 9, 1},
    {kPonyH, "qlcPonyHProc", 99, 3, 6},
    {kPonyV, "qlcPonyVProc", 100, 23, 6},
    {kYuv2RgbOut, "qlcYuv2RgbOutProc", 28, 1, 1},
};
// Only the number of rows is checked here, not that the ids differ: fullRow and qlEC223StageEntry
// both take the first row with a matching id. Kind, window and planes have to agree with the
// stage's class; the kYComp row, for instance, says 51, 1 and 2, as the
// qlEC223SourceChoiceYCompProcs constructor does.
static_assert(sizeof kFullStages / sizeof kFullStages[0] == 63, "one row a stage");

// A link that hangs on no switch carries a null condition. Following just these links from
// kYuv2RgbOut reaches 38 of the 63 stages; the other 25 come in through the switches below.
constexpr const qlLinkCondition* always = nullptr;
// The links store the address of a condition, not its value, which lets the tables be constexpr
// although the conditions are defined further down.
constexpr const qlLinkCondition* pony = &W::Pony;
// Seventeen stages, kJaggy and those named after it, are reached solely through links that need
// this switch. The shared stages they read, such as kHokan, kWB and kLG_BC_GAIN, have other
// consumers and stay in the graph when it is off.
constexpr const qlLinkCondition* jaggy = &W::Jaggy;
constexpr const qlLinkCondition* vk2Nr = &W::Vk2Nr;
constexpr const qlLinkCondition* ynr = &W::Ynr;
constexpr const qlLinkCondition* cnr = &W::Cnr;

// Each consumer's inputs in slot order, consumers from the output down to the reader.
constexpr qlStageLink kFullLinks[] = {
    {kYuv2RgbOut, kTintset, always},
    {kTintset, kColor, always}, {kTintset, kYComp, always}, {kTintset, kPonyV, pony},
    {kPonyV, kPonyH, pony},
    {kYComp, kPonyV, pony}, {kYComp, kYMain, always}, {kYComp, kColor, always}, {kYComp, kVK2YNR_H, vk2Nr},
    {kYComp, kJaggy, jaggy},
    {kPonyH, kColor, pony}, {kPonyH, kYMain, pony}, {kPonyH, kJaggy, &W::PonyAndJaggy},
    {kPonyH, kVK2YNR_H, &W::PonyAndVk2Nr},
    {kVK2YNR_H, kVK2YNR_V, vk2Nr},
    {kVK2YNR_V, kJaggy, &W::Vk2NrAndJaggy}, {kVK2YNR_V, kYMain, &W::Vk2NrWithoutJaggy},
    {kJaggy, kJaggy_OG_USE_Det, jaggy}, {kJaggy, kJaggy_SWY_USE_Det_2, jaggy}, {kJaggy, kJaggy_DC_BASW_OG, jaggy},
    {kJaggy, kJaggy_SWY_OG_Rate_APC, jaggy}, {kJaggy, kYApcGain, jaggy}, {kJaggy, kRamen2YMix, jaggy},
    {kJaggy_SWY_OG_Rate_APC, kJaggy_SWY_USE_Det_2, jaggy}, {kJaggy_SWY_OG_Rate_APC, kJaggy_SWY_HV_FIL_4, jaggy},
    {kJaggy_SWY_OG_Rate_APC, kJaggy_SWY_HV_FIL_3, jaggy}, {kJaggy_SWY_OG_Rate_APC, kRamen2YMix, jaggy},
    {kJaggy_SWY_OG_Rate_APC, kLG_BC_GAIN, jaggy},
    {kJaggy_SWY_USE_Det_2, kJaggy_SWY_USE_Det_1, jaggy}, {kJaggy_SWY_USE_Det_2, kJaggy_DC_BASW_OG, jaggy},
    {kJaggy_SWY_USE_Det_1, kHokan, jaggy},
    {kJaggy_OG_USE_Det, kJaggy_OG_USE_Det_4, jaggy}, {kJaggy_OG_USE_Det, kJaggy_OG_USE_Det_3_3, jaggy},
    {kJaggy_OG_USE_Det, kJaggy_OG_USE_Det_2, jaggy}, {kJaggy_OG_USE_Det, kJaggy_OG_USE_Det_1_2, jaggy},
    {kJaggy_OG_USE_Det_4, kJaggy_DC_BASW_OG, jaggy}, {kJaggy_OG_USE_Det_4, kHokan, jaggy},
    {kJaggy_OG_USE_Det_3_3, kJaggy_OG_USE_Det_3_2, jaggy},
    {kJaggy_OG_USE_Det_3_2, kJaggy_OG_USE_Det_3_1, jaggy}, {kJaggy_OG_USE_Det_3_2, kJaggy_DC_BASW_OG, jaggy},
    {kJaggy_OG_USE_Det_3_1, kWB, jaggy},
    {kJaggy_OG_USE_Det_2, kJaggy_DC_BASW_OG, jaggy}, {kJaggy_OG_USE_Det_2, kHokan, jaggy},
    {kJaggy_OG_USE_Det_1_2, kJaggy_OG_USE_Det_1_1, jaggy}, {kJaggy_OG_USE_Det_1_2, kJaggy_DC_BASW_OG, jaggy},
    {kJaggy_OG_USE_Det_1_2, kMakeVHDiff, jaggy},
    {kJaggy_OG_USE_Det_1_1, kWB, jaggy},
    {kJaggy_SWY_HV_FIL_4, kJaggy_SWY_HV_FIL_3, jaggy}, {kJaggy_SWY_HV_FIL_4, kJaggy_SWY_HV_FIL_2, jaggy},
    {kJaggy_SWY_HV_FIL_3, kJaggy_SWY_HV_FIL_2, jaggy}, {kJaggy_SWY_HV_FIL_3, kJaggy_SWY_HV_FIL_1, jaggy},
    {kJaggy_SWY_HV_FIL_2, kJaggy_SWY_HV_FIL_1, jaggy},
    {kJaggy_SWY_HV_FIL_1, kWB, jaggy},
    {kJaggy_DC_BASW_OG, kHokan, jaggy},
    {kYMain, kRamen2YMix, always}, {kYMain, kYApcGain, always},
    {kRamen2YMix, kHokan_VH, always}, {kRamen2YMix, kHokan, always}, {kRamen2YMix, kAFilter, always},
    {kRamen2YMix, kHorFilter, always}, {kRamen2YMix, kOnlyRamen, always}, {kRamen2YMix, kYNRmixKDet, ynr},
    {kYNRmixKDet, kHokan, ynr}, {kYNRmixKDet, kOnlyRamen, ynr}, {kYNRmixKDet, kYNRhFil, ynr},
    {kYNRmixKDet, kYNRedgeSig, ynr},
    {kYNRhFil, kWB, ynr},
    {kYNRedgeSig, kWB, ynr},
    {kOnlyRamen, kAFilter, always}, {kOnlyRamen, kHorFilter, always},
    {kAFilter, kMakeVHDiff, always}, {kAFilter, kVerLpfForAFilter2, always}, {kAFilter, kHorFilter, always},
    {kAFilter, kAFilterHokanHor, always}, {kAFilter, kHokan, always},
    {kHorFilter, kVerLpfForAFilter, always},
    {kVerLpfForAFilter, kWB, always},
    {kVerLpfForAFilter2, kWB, always},
    {kAFilterHokanHor, kWB, always},
    {kYApcGain, kRamen2YMix, always}, {kYApcGain, kHAPC, always}, {kYApcGain, kRAPC, always},
    {kYApcGain, kVAPC, always}, {kYApcGain, kAAPC, always},
    {kAAPC, kAFilter, always}, {kAAPC, kLG_BC_GAIN, always},
    {kRAPC, kHpaiNotch, always}, {kRAPC, kLG_BC_GAIN, always},
    {kVAPC, kHpaiNotch, always}, {kVAPC, kLG_BC_GAIN, always},
    {kHAPC, kOnlyRamen, always}, {kHAPC, kLG_BC_GAIN, always},
    {kHpaiNotch, kWB, always},
    {kY2BC_BcGain, kWB, always}, {kY2BC_BcGain, kCSup, always},
    {kLG_BC_GAIN, kSK_BC2, always}, {kLG_BC_GAIN, kLG_C_DET, always}, {kLG_BC_GAIN, kLG_F_DET3, always},
    {kLG_BC_GAIN, kY2BC_BcGain, always}, {kLG_BC_GAIN, kCSup, always},
    {kSK_BC2, kSK_BC1, always},
    {kSK_BC1, kHokan, always}, {kSK_BC1, kCSup, always}, {kSK_BC1, kSK_BC_Fdet3, always},
    {kSK_BC_Fdet3, kSK_BC_Fdet2, always},
    {kSK_BC_Fdet2, kSK_BC_Fdet12, always}, {kSK_BC_Fdet2, kMakeVHDiff, always}, {kSK_BC_Fdet2, kCSup, always},
    {kSK_BC_Fdet12, kSK_BC_Fdet11, always},
    {kSK_BC_Fdet11, kWB, always},
    {kLG_C_DET, kHokan, always}, {kLG_C_DET, kCSup, always},
    {kLG_F_DET3, kLG_F_DET2, always},
    {kLG_F_DET2, kMakeVHDiff, always}, {kLG_F_DET2, kCSup, always}, {kLG_F_DET2, kLG_F_DET1, always},
    {kLG_F_DET1, kWB, always},
    {kColor, kCSup, always}, {kColor, kMatrix, always},
    {kCSup, kMatrix, always}, {kCSup, kHorFilter, always}, {kCSup, kHokan_VH, always},
    {kMatrix, kHokan_VH, always}, {kMatrix, kCrCbMedian, always}, {kMatrix, kCNR, cnr},
    {kCNR, kCrCbMedian, cnr}, {kCNR, kHokan, cnr},
    {kCrCbMedian, kHokan, always},
    {kHokan, kMakeVHDiff, always}, {kHokan, kWB, always},
    {kHokan_VH, kWB, always}, {kHokan_VH, kMakeVHDiff, always},
    {kMakeVHDiff, kWB, always},
    {kWB, kSrcStrmReader, always},
};

// The full-size row of a stage that the reduced-size develops build as well.
constexpr qlStageEntry fullRow(qlStageId id)
{
    // Searching by id keeps kind, window and planes in one place: a change to a full-size row
    // reaches the reduced table by itself.
    for (const qlStageEntry& s : kFullStages)
        if (s.id == id)
            return s;
    // kReducedStages is constexpr, so this search runs while compiling, and arriving at the throw
    // is a compile error. Naming a stage that has no full-size row therefore stops the build
    // instead of failing in a develop.
    throw "not a full-size stage";
}

// The reduced-size develops, in the order they are built: the full-size stages they share, then
// their own.
constexpr qlStageEntry kReducedStages[] = {
    fullRow(kSrcStrmReader), fullRow(kColor),  fullRow(kTintset), fullRow(kCSup),
    fullRow(kMatrix),        fullRow(kYComp),  fullRow(kYMain),   fullRow(kRamen2YMix),
    fullRow(kPonyH),         fullRow(kPonyV),  fullRow(kYuv2RgbOut),
    {kPreMabiki, "qlcPreMabikiProcs", 45, 0, 3},
    {kPreHokanVH, "qlcPreHokanVHProcs", 44, 5, 4},
    {kPreWB_MakeRGBGOG, "qlcPreWB_MakeRGBGOGProcs", 46, 1, 5},
    {kPreY2BC_BcGain, "qlcPreY2BC_BcGainProcs", 48, 1, 3},
    {kPreAPC, "qlcPreAPCProcs", 47, 3, 3},
};

// The reduced links in the order they are added, consumer first.
constexpr qlStageLink kReducedLinks[] = {
    {kYuv2RgbOut, kTintset, always},
    {kTintset, kYComp, always}, {kTintset, kColor, always},
    {kTintset, kPonyV, pony}, {kYComp, kPonyV, pony}, {kPonyV, kPonyH, pony}, {kPonyH, kYMain, pony},
    {kPonyH, kColor, pony},
    {kYComp, kYMain, always}, {kYComp, kColor, always},
    {kYMain, kRamen2YMix, always}, {kYMain, kPreAPC, always},
    {kPreAPC, kRamen2YMix, always}, {kPreAPC, kPreY2BC_BcGain, always}, {kPreAPC, kPreWB_MakeRGBGOG, always},
    {kPreY2BC_BcGain, kPreWB_MakeRGBGOG, always},
    {kRamen2YMix, kPreWB_MakeRGBGOG, always},
    {kColor, kCSup, always}, {kColor, kMatrix, always},
    {kCSup, kMatrix, always}, {kCSup, kPreWB_MakeRGBGOG, always},
    {kMatrix, kPreWB_MakeRGBGOG, always},
    {kPreWB_MakeRGBGOG, kPreMabiki, always},
    {kPreMabiki, kPreHokanVH, always},
    {kPreHokanVH, kSrcStrmReader, always},
};

const qlEC223Context* contextOf(const qlPipelineConditions& c)
{
    // The cast is unchecked, so these conditions may be evaluated only for a raw whose moduleState
    // holds a qlEC223Context. A missing raw or an empty moduleState both give null, which the
    // callers take as switched off.
    return c.raw ? static_cast<const qlEC223Context*>(c.raw->moduleState.get()) : nullptr;
}

int32_t element(const qlPipelineConditions& c, int32_t index)
{
    const qlEC223Context* context = contextOf(c);
    // Without a context each parameter reads as 0, which fails both the "is 1" and the "is
    // nonzero" tests, so the optional families stay out. The index is not checked against the size
    // of developParams; callers pass the named element constants.
    return context ? context->developParams[index] : 0;
}

bool ponyOn(const qlPipelineConditions& c)
{
    // Only the value 1 switches the pair on; 2 or -1 counts as off. The composition stage makes
    // the same comparison on the same element when it picks its source, so the two tests have to
    // change together.
    return element(c, kPonyOn) == 1;
}

bool jaggyOn(const qlPipelineConditions& c)
{
    return element(c, kJaggyOn) == 1;
}

bool vk2NrOn(const qlPipelineConditions& c)
{
    const qlEC223Context* context = contextOf(c);
    // This switch is the user's choice and comes from userParams, unlike the others, which are
    // elements of developParams. Any nonzero value turns it on.
    return context && context->userParams.vk2NrOn != 0;
}

}  // namespace

namespace qlEC223When {
// The extern declarations in the header give these const objects external linkage; without them
// each would be private to its source file and other users of the names would not link.
const qlLinkCondition Pony = {"ponyOn", &ponyOn};
const qlLinkCondition Jaggy = {"jaggyOn", &jaggyOn};
const qlLinkCondition Vk2Nr = {"vk2NrOn", &vk2NrOn};
// The sigma filter smooths the finished luminance: the stair-step reduction's when it runs, the
// main luminance stage's otherwise (the jaggy merge stage has no inputs of its own then).
const qlLinkCondition Vk2NrAndJaggy = {"vk2NrOn and jaggyOn",
                                       [](const qlPipelineConditions& c) { return vk2NrOn(c) && jaggyOn(c); }};
// Together with Vk2NrAndJaggy this splits the vk2NrOn case in two: whenever the switch is on,
// exactly one of the pair holds, so kVK2YNR_V gets one luminance source, kJaggy or kYMain, and
// never both.
const qlLinkCondition Vk2NrWithoutJaggy = {"vk2NrOn and not jaggyOn",
                                           [](const qlPipelineConditions& c) { return vk2NrOn(c) && !jaggyOn(c); }};
// A parameter value of 2 leaves the kYNRmixKDet branch out, while the same value in kCnrOn brings
// kCNR in, because the next condition tests for nonzero.
const qlLinkCondition Ynr = {"ynrOn", [](const qlPipelineConditions& c) { return element(c, kYnrOn) == 1; }};
const qlLinkCondition Cnr = {"cnrOn", [](const qlPipelineConditions& c) { return element(c, kCnrOn) != 0; }};
// A link holds a single condition, so one between two optional stages needs a joint one. With
// jaggyOn alone as the condition, kJaggy would be linked to a kPonyH that nothing else brings in.
const qlLinkCondition PonyAndJaggy = {"ponyOn and jaggyOn",
                                      [](const qlPipelineConditions& c) { return ponyOn(c) && jaggyOn(c); }};
// With all three switches on, kPonyH has four inputs: kColor, kYMain, kJaggy and kVK2YNR_H. The
// joint conditions add sources to it and do not replace the kYMain link.
const qlLinkCondition PonyAndVk2Nr = {"ponyOn and vk2NrOn",
                                      [](const qlPipelineConditions& c) { return ponyOn(c) && vk2NrOn(c); }};
}  // namespace qlEC223When

const qlPipelineTable& qlEC223FullGraph()
{
    // As a local static the table is initialised once, at the first call, even if several threads
    // arrive together, and the returned reference stays valid until the program ends.
    static const qlPipelineTable graph = {
        kFullStages, kFullLinks, {}, kYuv2RgbOut, &qlEC223StageMaker, true, kStageNotBuilt};
    return graph;
}

const qlPipelineTable& qlEC223ReducedGraph()
{
    // The links sit in the third member here and the second is left empty, the reverse of the
    // full-size graph. A link put into the wrong one of the two would be listed as belonging to
    // the other kind of develop.
    static const qlPipelineTable graph = {
        kReducedStages, {}, kReducedLinks, kYuv2RgbOut, &qlEC223StageMaker, true, kStageNotBuilt};
    return graph;
}

const qlPipelineTable& qlEC223At512Graph()
{
    // In the reduced links kPreMabiki reads kPreHokanVH alone, and that stage reads the reader
    // alone, so with both gone the chain starts at kPreMabiki. Twelve of the sixteen stages
    // remain. The Pony pair is out whatever ponyOn says, which is why the composition stage uses
    // Pony in a reduced develop only above scale 512.
    static constexpr qlStageId kNotAt512[] = {kSrcStrmReader, kPreHokanVH, kPonyH, kPonyV};
    // The lambda is called on the spot, so the list of changes is put together only for the one
    // initialisation. It starts from the reduced graph, and a change to that graph's stages or
    // links carries over to this one.
    static const qlDerivedPipeline graph = [] {
        qlPipelineChanges changes;
        changes.removedStages = kNotAt512;
        return qlDerivedPipeline(qlEC223ReducedGraph(), changes);
    }();
    return graph.table();
}

const qlStageEntry* qlEC223StageEntry(const qlPipelineTable& graph, qlStageId id)
{
    // The result points into the graph's own stage list and must not outlive it. A stage the graph
    // lacks gives null, for example kPonyH looked up in the graph at 512, so callers have to test
    // for it.
    for (const qlStageEntry& s : graph.stages)
        if (s.id == id)
            return &s;
    return nullptr;
}

}  // namespace ec223
