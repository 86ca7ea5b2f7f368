// How the graph makes the module's own detectors, noise reductions and wide chroma filters:
// their stage ids, their entries for the pipeline table (class, kind, window, planes), the maker
// of each id, and the hand-over of the develop values to every such stage of a graph.
#pragma once

#include <stdint.h>

#include <span>

#include "develop/qlPipelineTable.h"
#include "extra/qlEC223ExtraParams.h"

namespace ec223 {

// The ids of the extra stages in the links below, apart from the ids a graph of the module gives
// them: a graph that numbers them its own way takes their makers by kind.
namespace extra {

constexpr int32_t kFirstExtraStage = int32_t(kFirstModuleStage) + 24;

enum qlEC223ExtraStageId : int32_t {
    kSK_BC_Fdet11 = kFirstExtraStage, kSK_BC_Fdet12, kSK_BC_Fdet2, kSK_BC_Fdet3, kSK_BC1, kSK_BC2,
    kLG_F_DET1, kLG_F_DET2, kLG_F_DET3, kLG_C_DET, kLG_BC_GAIN,
    kYNRedgeSig, kYNRhFil, kYNRmixKDet, kCNR, kVK2YNR_V, kVK2YNR_H, kPonyH, kPonyV,
    kJaggy_DC_BASW_OG, kJaggy_OG_USE_Det_1_1, kJaggy_OG_USE_Det_1_2, kJaggy_OG_USE_Det_2, kJaggy_OG_USE_Det_3_1,
    kJaggy_OG_USE_Det_3_2, kJaggy_OG_USE_Det_3_3, kJaggy_OG_USE_Det_4, kJaggy_OG_USE_Det,
    kJaggy_SWY_HV_FIL_1, kJaggy_SWY_HV_FIL_2, kJaggy_SWY_HV_FIL_3, kJaggy_SWY_HV_FIL_4, kJaggy_SWY_USE_Det_1,
    kJaggy_SWY_USE_Det_2, kJaggy_SWY_OG_Rate_APC, kJaggy,
    kExtraStageEnd
};

static_assert(int32_t(kExtraStageEnd) <= int32_t(kMaxStages), "the extra stages fit the stage ids");

}  // namespace extra

// The table entries of the stages above, in id order.
std::span<const qlStageEntry> qlEC223ExtraStageEntries();

// The maker of an extra stage id (the stage on the processing layout with 32-bit samples and
// the neutral develop values), or null for any other id.
qlStageMaker qlEC223ExtraStageMaker(qlStageId id);
// The maker of the extra stage of that kind, or null.
qlStageMaker qlEC223ExtraStageMakerOfKind(int32_t kind);

// Gives the develop values to every extra stage among the stages (others are left alone).
void qlGiveExtraParams(std::span<qlcImgProc* const> stages, const qlEC223ExtraParams& params);

}  // namespace ec223
