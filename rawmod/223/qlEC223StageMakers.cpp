/*
 * Maps a stage id to the function that constructs the stage, for the graphs of this module. A
 * lookup tries the module's own classes first, then the rows that go through a kind number, then
 * the short list of stages borrowed from the framework, and ends in null. A second function runs a
 * whole graph through the graph's own maker callback and collects the class names for which that
 * gives nothing.
 */
#include "qlEC223StageMakers.h"

#include "qlEC223AntiAlias.h"
#include "qlEC223Aperture.h"
#include "qlEC223ColourStages.h"
#include "qlEC223Decimation.h"
#include "qlEC223Demosaic.h"
#include "qlEC223Graph.h"
#include "qlEC223Luminance.h"
#include "qlEC223MixStages.h"
#include "qlEC223Output.h"
#include "qlEC223ReducedSharpening.h"
#include "qlEC223ReducedWhiteBalance.h"
#include "qlEC223Tintset.h"
#include "extra/qlEC223ExtraKinds.h"
#include "extra/qlEC223ExtraStageMakers.h"

namespace ec223 {

namespace {

// The module's stages, one row a stage.
constexpr qlStageMakerEntry kRows[] = {
    {kWB, &qlOnProcessing<qlEC223BlackLevelWBProc>},
    {kHokan_VH, &qlOnProcessing<qlEC223Hokan_VH>},
    {kMakeVHDiff, &qlOnProcessing<qlEC223ThreePlaneMakeVHDiffProc>},
    {kHokan, &qlOnProcessing<qlEC223ChoicePlanesHokanProc>},
    {kCrCbMedian, &qlChromaMedian<qlEC223CrCbMedianProc>},
    {kVerLpfForAFilter, &qlOnProcessing<qlEC223VerLpfForAFilterProc>},
    {kVerLpfForAFilter2, &qlOnProcessing<qlEC223VerLpfForAFilterProc2>},
    {kAFilterHokanHor, &qlOnProcessing<qlEC223AFilterHokanHorProc>},
    {kHpaiNotch, &qlOnProcessing<qlEC223HpaiNotch>},
    {kAFilter, &qlOnProcessing<qlEC223FloatGainAFilterProc>},
    {kRamen2YMix, &qlWithOption<qlEC223PrefilteredRamen2YMixProcs>},
    {kOnlyRamen, &qlOnProcessing<qlEC223OnlyRamenProc>},
    {kMatrix, &qlOnProcessing<qlEC223ChromaMatrixProc>},
    {kCSup, &qlSuppression<qlEC223FiveGainCSupProc>},
    {kColor, &qlOnProcessing<qlEC223ColorProcs>},
    {kTintset, &qlOnProcessing<qlEC223ResourceTintsetProc>},
    {kHAPC, &qlOnProcessing<qlEC223WideGainHAPC_Procs>},
    {kRAPC, &qlOnProcessing<qlEC223WideGainRAPC_Procs>},
    {kAAPC, &qlOnProcessing<qlEC223WideGainAAPC_Procs>},
    {kVAPC, &qlOnProcessing<qlEC223WideGainVAPC_Procs>},
    {kY2BC_BcGain, &qlOnProcessing<qlEC223MosaicEdgeY2BC_BcGainProcs>},
    {kYApcGain, &qlWithOption<qlEC223FourBandYApcGainProcs>},
    {kYMain, &qlWithOption<qlEC223YMainProcs>},
    {kYComp, &qlWithOption<qlEC223SourceChoiceYCompProcs>},
    {kYuv2RgbOut, &qlInterleavedOutput<qlEC223Yuv2RgbOutProc>},
    {kPreY2BC_BcGain, &qlOnProcessing<qlEC223PreY2BC_BcGainProcs>},
    {kPreAPC, &qlOnProcessing<qlEC223CoredPreAPCProcs>},
    {kPreMabiki, &qlDecimation<qlEC223PreMabikiProcs>},
    {kPreWB_MakeRGBGOG, &qlReducedWhiteBalance<qlEC223PreWB_MakeRGBGOGProcs>},
};

// The module's own detectors, noise reductions and wide chroma filters, one row a stage: the
// graph's id and the kind by which the extra stages' makers know the class.
struct ExtraRow {
    qlStageId id;
    int32_t kind;
};

// Ids and kinds are separate constants paired by hand here. A row that paired an id with another
// stage's kind would still yield a maker, so qlEC223MissingStages would not report it and the
// graph would get the wrong class. A new stage of this sort needs its row here as well as a kind
// that qlEC223ExtraStageMakerOfKind knows.
constexpr ExtraRow kExtraRows[] = {
    {kLG_F_DET1, kKindLG_F_DET1},
    {kLG_F_DET2, kKindLG_F_DET2},
    {kLG_F_DET3, kKindLG_F_DET3},
    {kLG_C_DET, kKindLG_C_DET},
    {kLG_BC_GAIN, kKindLG_BC_GAIN},
    {kSK_BC_Fdet11, kKindSK_BC_Fdet11},
    {kSK_BC_Fdet12, kKindSK_BC_Fdet12},
    {kSK_BC_Fdet2, kKindSK_BC_Fdet2},
    {kSK_BC_Fdet3, kKindSK_BC_Fdet3},
    {kSK_BC1, kKindSK_BC1},
    {kSK_BC2, kKindSK_BC2},
    {kCNR, kKindCNR},
    {kYNRedgeSig, kKindYNRedgeSig},
    {kYNRhFil, kKindYNRhFil},
    {kYNRmixKDet, kKindYNRmixKDet},
    {kJaggy_DC_BASW_OG, kKindJaggy_DC_BASW_OG},
    {kJaggy_SWY_HV_FIL_1, kKindJaggy_SWY_HV_FIL_1},
    {kJaggy_SWY_HV_FIL_2, kKindJaggy_SWY_HV_FIL_2},
    {kJaggy_SWY_HV_FIL_3, kKindJaggy_SWY_HV_FIL_3},
    {kJaggy_SWY_HV_FIL_4, kKindJaggy_SWY_HV_FIL_4},
    {kJaggy_SWY_USE_Det_1, kKindJaggy_SWY_USE_Det_1},
    {kJaggy_SWY_USE_Det_2, kKindJaggy_SWY_USE_Det_2},
    {kJaggy_SWY_OG_Rate_APC, kKindJaggy_SWY_OG_Rate_APC},
    {kJaggy_OG_USE_Det, kKindJaggy_OG_USE_Det},
    {kJaggy_OG_USE_Det_1_1, kKindJaggy_OG_USE_Det_1_1},
    {kJaggy_OG_USE_Det_1_2, kKindJaggy_OG_USE_Det_1_2},
    {kJaggy_OG_USE_Det_2, kKindJaggy_OG_USE_Det_2},
    {kJaggy_OG_USE_Det_3_1, kKindJaggy_OG_USE_Det_3_1},
    {kJaggy_OG_USE_Det_3_2, kKindJaggy_OG_USE_Det_3_2},
    {kJaggy_OG_USE_Det_3_3, kKindJaggy_OG_USE_Det_3_3},
    {kJaggy_OG_USE_Det_4, kKindJaggy_OG_USE_Det_4},
    {kJaggy, kKindJaggy},
    {kVK2YNR_V, kKindVK2YNR_V},
    {kVK2YNR_H, kKindVK2YNR_H},
    {kPonyH, kKindPonyH},
    {kPonyV, kKindPonyV},
};

// Stages the module takes from the framework as they are: the source reader over the decoded
// plane (sensor layout, 16-bit samples, every sensor line), the isotropic horizontal filter
// (taps 1, 2, 1 without division) and the reduced path's full-resolution interpolation.
constexpr qlStageId kFromFramework[] = {kSrcStrmReader, kHorFilter, kPreHokanVH};

}  // namespace

qlStageMaker qlEC223StageMaker(qlStageId id)
{
    // The order of the three lookups decides when an id is listed twice: a maker found in kRows
    // hides a row for the same id in kExtraRows, and both hide an entry in kFromFramework.
    if (qlStageMaker make = qlFindStageMaker(kRows, id))
        return make;
    // The first row with the id settles the answer, even if the kind's maker comes back null; the
    // framework list is then not tried. For example, kCNR has no row in kRows, matches its row
    // here and is answered by the maker of kKindCNR.
    for (const ExtraRow& row : kExtraRows)
        if (row.id == id)
            return qlEC223ExtraStageMakerOfKind(row.kind);
    // The framework is asked only for ids named in kFromFramework. Any other id without a row
    // stays null even if the framework has a maker for it, so a framework stage joins the module
    // only by being added to that list.
    for (qlStageId shared : kFromFramework)
        if (shared == id)
            return qlFrameworkStageMaker(id);
    return nullptr;
}

// Asks through graph.moduleMakers and not through qlEC223StageMaker directly, so the answer
// reflects the callback the graph really carries. The returned pointers are the className pointers
// of the graph's entries, not copies of the text, and must not outlive what those point to.
std::vector<const char*> qlEC223MissingStages(const qlPipelineTable& graph)
{
    std::vector<const char*> missing;
    // A graph without a callback has all its stages reported. Entries are not merged, so a class
    // that stands in two unbuilt entries is named twice; an empty result means that each entry has
    // a maker.
    for (const qlStageEntry& s : graph.stages)
        if (!graph.moduleMakers || !graph.moduleMakers(s.id))
            missing.push_back(s.className);
    return missing;
}

}  // namespace ec223
