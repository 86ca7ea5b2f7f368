// The stage graphs of the EC223 module as data: the full-size graph of 63 stages with its links
// and the switches of the develop parameters that take its optional families in, and the graph
// of the reduced-size develops. The stages the framework also names keep the framework's ids;
// the module's own stages take ids from kFirstModuleStage on. Every stage is made by the
// module's makers (qlEC223StageMakers.h): its kernels are its own under the common names.
#pragma once

#include "develop/qlPipelineTable.h"

namespace ec223 {

// The stages only this module builds, numbered on from the framework's first module id.
constexpr qlStageId qlModuleStage(int n)
{
    return qlStageId(kFirstModuleStage + n);
}
inline constexpr qlStageId kLG_F_DET1 = qlModuleStage(0);
inline constexpr qlStageId kLG_F_DET2 = qlModuleStage(1);
inline constexpr qlStageId kLG_F_DET3 = qlModuleStage(2);
inline constexpr qlStageId kLG_C_DET = qlModuleStage(3);
inline constexpr qlStageId kLG_BC_GAIN = qlModuleStage(4);
inline constexpr qlStageId kSK_BC_Fdet11 = qlModuleStage(5);
inline constexpr qlStageId kSK_BC_Fdet12 = qlModuleStage(6);
inline constexpr qlStageId kSK_BC_Fdet2 = qlModuleStage(7);
inline constexpr qlStageId kSK_BC_Fdet3 = qlModuleStage(8);
inline constexpr qlStageId kSK_BC1 = qlModuleStage(9);
inline constexpr qlStageId kSK_BC2 = qlModuleStage(10);
inline constexpr qlStageId kCNR = qlModuleStage(11);
inline constexpr qlStageId kYNRedgeSig = qlModuleStage(12);
inline constexpr qlStageId kYNRhFil = qlModuleStage(13);
inline constexpr qlStageId kYNRmixKDet = qlModuleStage(14);
inline constexpr qlStageId kOnlyRamen = qlModuleStage(15);
inline constexpr qlStageId kJaggy_DC_BASW_OG = qlModuleStage(16);
inline constexpr qlStageId kJaggy_SWY_HV_FIL_1 = qlModuleStage(17);
inline constexpr qlStageId kJaggy_SWY_HV_FIL_2 = qlModuleStage(18);
inline constexpr qlStageId kJaggy_SWY_HV_FIL_3 = qlModuleStage(19);
inline constexpr qlStageId kJaggy_SWY_HV_FIL_4 = qlModuleStage(20);
inline constexpr qlStageId kJaggy_SWY_USE_Det_1 = qlModuleStage(21);
inline constexpr qlStageId kJaggy_SWY_USE_Det_2 = qlModuleStage(22);
inline constexpr qlStageId kJaggy_SWY_OG_Rate_APC = qlModuleStage(23);
inline constexpr qlStageId kJaggy_OG_USE_Det = qlModuleStage(24);
inline constexpr qlStageId kJaggy_OG_USE_Det_1_1 = qlModuleStage(25);
inline constexpr qlStageId kJaggy_OG_USE_Det_1_2 = qlModuleStage(26);
inline constexpr qlStageId kJaggy_OG_USE_Det_2 = qlModuleStage(27);
inline constexpr qlStageId kJaggy_OG_USE_Det_3_1 = qlModuleStage(28);
inline constexpr qlStageId kJaggy_OG_USE_Det_3_2 = qlModuleStage(29);
inline constexpr qlStageId kJaggy_OG_USE_Det_3_3 = qlModuleStage(30);
inline constexpr qlStageId kJaggy_OG_USE_Det_4 = qlModuleStage(31);
inline constexpr qlStageId kJaggy = qlModuleStage(32);
inline constexpr qlStageId kVK2YNR_V = qlModuleStage(33);
inline constexpr qlStageId kVK2YNR_H = qlModuleStage(34);
inline constexpr qlStageId kPonyH = qlModuleStage(35);
inline constexpr qlStageId kPonyV = qlModuleStage(36);
inline constexpr int kModuleStageCount = 37;
static_assert(kFirstModuleStage + kModuleStageCount <= kMaxStages, "module stage ids");

// The status of a develop whose graph needs a stage the module cannot make yet: the module
// cannot develop that request.
constexpr int32_t kStageNotBuilt = 2;

// The full-size graph: 63 stages in the order they are built, the links of each consumer in
// slot order; the reader's and the output's makers take the sensor and rectangle layouts.
const qlPipelineTable& qlEC223FullGraph();
// The graph of the develops at scales 513 ... 4095 (its links are the table's reduced ones).
const qlPipelineTable& qlEC223ReducedGraph();
// The graph at scale 512: the reduced graph without the reader, the full-resolution
// interpolation and the Pony pair; its decimation serves the stored image's cache.
const qlPipelineTable& qlEC223At512Graph();

// The entry of a stage id in a graph, or null.
const qlStageEntry* qlEC223StageEntry(const qlPipelineTable& graph, qlStageId id);

// The switches the full-size graph reads, by name.
namespace qlEC223When {
extern const qlLinkCondition Pony;          // ponyOn is 1
extern const qlLinkCondition Jaggy;         // jaggyOn is 1
extern const qlLinkCondition Vk2Nr;         // the user's vk2NrOn is nonzero
extern const qlLinkCondition Vk2NrAndJaggy;
extern const qlLinkCondition Vk2NrWithoutJaggy;
extern const qlLinkCondition Ynr;           // ynrOn is 1
extern const qlLinkCondition Cnr;           // cnrOn is nonzero
extern const qlLinkCondition PonyAndJaggy;
extern const qlLinkCondition PonyAndVk2Nr;
}  // namespace qlEC223When

}  // namespace ec223
