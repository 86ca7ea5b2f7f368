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

// The decimation's window by the develop scale.
int32_t decimationWindow(int32_t scale)
{
    return scale > 2048 ? 1 : scale > 1024 ? 3 : scale > 512 ? 7 : 3;
}

std::unique_ptr<qlcImgProc> decimation(const qlStageBuild& b)
{
    return std::make_unique<qlEC223PreMabikiProcs>("", b.processing, kStageSamples, decimationWindow(b.scale), b.scale);
}

std::unique_ptr<qlcImgProc> reducedWhiteBalance(const qlStageBuild& b)
{
    return std::make_unique<qlEC223PreWB_MakeRGBGOGProcs>("", b.processing, kStageSamples, b.scale);
}

struct Row {
    qlStageId id;
    qlStageMaker make;
};

// The module's stages, one row a stage.
constexpr Row kRows[] = {
    {kWB, &qlOnStageLayout<qlEC223BlackLevelWBProc>},
    {kHokan_VH, &qlOnStageLayout<qlEC223Hokan_VH>},
    {kMakeVHDiff, &qlOnStageLayout<qlEC223ThreePlaneMakeVHDiffProc>},
    {kHokan, &qlOnStageLayout<qlEC223ChoicePlanesHokanProc>},
    {kCrCbMedian, &qlMedianOne<qlEC223CrCbMedianProc>},
    {kVerLpfForAFilter, &qlOnStageLayout<qlEC223VerLpfForAFilterProc>},
    {kVerLpfForAFilter2, &qlOnStageLayout<qlEC223VerLpfForAFilterProc2>},
    {kAFilterHokanHor, &qlOnStageLayout<qlEC223AFilterHokanHorProc>},
    {kHpaiNotch, &qlOnStageLayout<qlEC223HpaiNotch>},
    {kAFilter, &qlOnStageLayout<qlEC223FloatGainAFilterProc>},
    {kRamen2YMix, &qlWithOptionZero<qlEC223PrefilteredRamen2YMixProcs>},
    {kOnlyRamen, &qlOnStageLayout<qlEC223OnlyRamenProc>},
    {kMatrix, &qlOnStageLayout<qlEC223ChromaMatrixProc>},
    {kCSup, &qlWithoutSampleSize<qlEC223FiveGainCSupProc>},
    {kColor, &qlOnStageLayout<qlEC223ColorProcs>},
    {kTintset, &qlOnStageLayout<qlEC223ResourceTintsetProc>},
    {kHAPC, &qlOnStageLayout<qlEC223WideGainHAPC_Procs>},
    {kRAPC, &qlOnStageLayout<qlEC223WideGainRAPC_Procs>},
    {kAAPC, &qlOnStageLayout<qlEC223WideGainAAPC_Procs>},
    {kVAPC, &qlOnStageLayout<qlEC223WideGainVAPC_Procs>},
    {kY2BC_BcGain, &qlOnStageLayout<qlEC223MosaicEdgeY2BC_BcGainProcs>},
    {kYApcGain, &qlWithOptionZero<qlEC223FourBandYApcGainProcs>},
    {kYMain, &qlWithOptionZero<qlEC223YMainProcs>},
    {kYComp, &qlWithOptionZero<qlEC223SourceChoiceYCompProcs>},
    {kYuv2RgbOut, &qlRgbOutput<qlEC223Yuv2RgbOutProc>},
    {kPreY2BC_BcGain, &qlOnStageLayout<qlEC223PreY2BC_BcGainProcs>},
    {kPreAPC, &qlOnStageLayout<qlEC223CoredPreAPCProcs>},
    {kPreMabiki, &decimation},
    {kPreWB_MakeRGBGOG, &reducedWhiteBalance},
};

// The module's own detectors, noise reductions and wide chroma filters, one row a stage: the
// graph's id and the kind by which the extra stages' makers know the class.
struct ExtraRow {
    qlStageId id;
    int32_t kind;
};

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

qlcImgLayout qlTripledLayout(qlcImgLayout layout)
{
    layout.width = uint16_t(layout.width * 3);
    return layout;
}

int32_t qlOutputSampleSize(const qlStageBuild& b)
{
    return b.outputKind == 7 ? 2 : 1;
}

qlStageMaker qlEC223StageMaker(qlStageId id)
{
    for (const Row& row : kRows)
        if (row.id == id)
            return row.make;
    for (const ExtraRow& row : kExtraRows)
        if (row.id == id)
            return qlEC223ExtraStageMakerOfKind(row.kind);
    for (qlStageId shared : kFromFramework)
        if (shared == id)
            return qlFrameworkStageMaker(id);
    return nullptr;
}

std::vector<const char*> qlEC223MissingStages(const qlPipelineTable& graph)
{
    std::vector<const char*> missing;
    for (const qlStageEntry& s : graph.stages)
        if (!graph.moduleMakers || !graph.moduleMakers(s.id))
            missing.push_back(s.className);
    return missing;
}

}  // namespace ec223
