/*
 * Ties each extra stage id to its pipeline entry and to the function that makes the stage, in a
 * single table. Lookup by id turns the id into a row index, lookup by kind searches the rows, and
 * the entry list is copied from the same rows, so the three views agree. Once a graph has its
 * stages, the last function hands the develop values to those that derive from the extra stage
 * base.
 */
#include "extra/qlEC223ExtraStageMakers.h"

#include <array>
#include <memory>

#include "develop/qlStageMakers.h"
#include "extra/qlcCNRProc.h"
#include "extra/qlcJaggyAreaStages.h"
#include "extra/qlcJaggyDirectionStages.h"
#include "extra/qlcJaggyFinalStages.h"
#include "extra/qlcLG_Stages.h"
#include "extra/qlcPonyStages.h"
#include "extra/qlcSK_Stages.h"
#include "extra/qlcVK2YNRStages.h"
#include "extra/qlcYNRStages.h"
#include "qlEC223StageMakers.h"

namespace ec223 {

namespace {

struct qlExtraStage {
    qlStageEntry entry;
    qlStageMaker maker;
};

// The class name serves both as the entry's text and as the maker's template argument, so the two
// cannot drift apart. Window and planes are typed by hand and must match the constructor:
// qlcCNRProc passes 1 and 2 to its base, as its row does.
#define QL_EXTRA(id, cls, kind, window, planes) {{qlStageId(extra::id), #cls, kind, window, planes}, &qlOnProcessing<cls>}

// Rows must follow the order of the enum, because an id finds its row by index alone:
// kFirstExtraStage + 14 is kCNR and has to meet the qlcCNRProc row.
const qlExtraStage* qlExtraStages()
{
    static const qlExtraStage kStages[] = {
        QL_EXTRA(kSK_BC_Fdet11, qlcSK_BC_Fdet11Proc, kKindSK_BC_Fdet11, 5, 2),
        QL_EXTRA(kSK_BC_Fdet12, qlcSK_BC_Fdet12Proc, kKindSK_BC_Fdet12, 5, 2),
        QL_EXTRA(kSK_BC_Fdet2, qlcSK_BC_Fdet2Proc, kKindSK_BC_Fdet2, 1, 1),
        QL_EXTRA(kSK_BC_Fdet3, qlcSK_BC_Fdet3Proc, kKindSK_BC_Fdet3, 3, 1),
        QL_EXTRA(kSK_BC1, qlcSK_BC1Proc, kKindSK_BC1, 1, 10),
        QL_EXTRA(kSK_BC2, qlcSK_BC2Proc, kKindSK_BC2, 1, 1),
        QL_EXTRA(kLG_F_DET1, qlcLG_F_DET1Proc, kKindLG_F_DET1, 1, 2),
        QL_EXTRA(kLG_F_DET2, qlcLG_F_DET2Proc, kKindLG_F_DET2, 5, 1),
        QL_EXTRA(kLG_F_DET3, qlcLG_F_DET3Proc, kKindLG_F_DET3, 3, 1),
        QL_EXTRA(kLG_C_DET, qlcLG_C_DETProc, kKindLG_C_DET, 1, 1),
        QL_EXTRA(kLG_BC_GAIN, qlcLG_BC_GAINProc, kKindLG_BC_GAIN, 1, 1),
        QL_EXTRA(kYNRedgeSig, qlcYNRedgeSigProc, kKindYNRedgeSig, 5, 2),
        QL_EXTRA(kYNRhFil, qlcYNRhFilProc, kKindYNRhFil, 1, 3),
        QL_EXTRA(kYNRmixKDet, qlcYNRmixKDetProc, kKindYNRmixKDet, 7, 9),
        QL_EXTRA(kCNR, qlcCNRProc, kKindCNR, 1, 2),
        QL_EXTRA(kVK2YNR_V, qlcVK2YNR_VProc, kKindVK2YNR_V, 25, 1),
        QL_EXTRA(kVK2YNR_H, qlcVK2YNR_HProc, kKindVK2YNR_H, 9, 1),
        QL_EXTRA(kPonyH, qlcPonyHProc, kKindPonyH, 3, 6),
        QL_EXTRA(kPonyV, qlcPonyVProc, kKindPonyV, 23, 6),
        QL_EXTRA(kJaggy_DC_BASW_OG, qlcJaggy_DC_BASW_OGProc, kKindJaggy_DC_BASW_OG, 3, 7),
        QL_EXTRA(kJaggy_OG_USE_Det_1_1, qlcJaggy_OG_USE_Det_1_Proc_1, kKindJaggy_OG_USE_Det_1_1, 3, 2),
        QL_EXTRA(kJaggy_OG_USE_Det_1_2, qlcJaggy_OG_USE_Det_1_Proc_2, kKindJaggy_OG_USE_Det_1_2, 3, 1),
        QL_EXTRA(kJaggy_OG_USE_Det_2, qlcJaggy_OG_USE_Det_2_Proc, kKindJaggy_OG_USE_Det_2, 3, 1),
        QL_EXTRA(kJaggy_OG_USE_Det_3_1, qlcJaggy_OG_USE_Det_3_Proc_1, kKindJaggy_OG_USE_Det_3_1, 3, 2),
        QL_EXTRA(kJaggy_OG_USE_Det_3_2, qlcJaggy_OG_USE_Det_3_Proc_2, kKindJaggy_OG_USE_Det_3_2, 3, 3),
        QL_EXTRA(kJaggy_OG_USE_Det_3_3, qlcJaggy_OG_USE_Det_3_Proc_3, kKindJaggy_OG_USE_Det_3_3, 3, 1),
        QL_EXTRA(kJaggy_OG_USE_Det_4, qlcJaggy_OG_USE_Det_4_Proc, kKindJaggy_OG_USE_Det_4, 3, 1),
        QL_EXTRA(kJaggy_OG_USE_Det, qlcJaggy_OG_USE_DetProc, kKindJaggy_OG_USE_Det, 1, 1),
        QL_EXTRA(kJaggy_SWY_HV_FIL_1, qlcJaggy_SWY_HV_FILProc_1, kKindJaggy_SWY_HV_FIL_1, 5, 3),
        QL_EXTRA(kJaggy_SWY_HV_FIL_2, qlcJaggy_SWY_HV_FILProc_2, kKindJaggy_SWY_HV_FIL_2, 5, 4),
        QL_EXTRA(kJaggy_SWY_HV_FIL_3, qlcJaggy_SWY_HV_FILProc_3, kKindJaggy_SWY_HV_FIL_3, 3, 4),
        QL_EXTRA(kJaggy_SWY_HV_FIL_4, qlcJaggy_SWY_HV_FILProc_4, kKindJaggy_SWY_HV_FIL_4, 3, 4),
        QL_EXTRA(kJaggy_SWY_USE_Det_1, qlcJaggy_SWY_USE_DetProc_1, kKindJaggy_SWY_USE_Det_1, 3, 2),
        QL_EXTRA(kJaggy_SWY_USE_Det_2, qlcJaggy_SWY_USE_DetProc_2, kKindJaggy_SWY_USE_Det_2, 3, 2),
        QL_EXTRA(kJaggy_SWY_OG_Rate_APC, qlcJaggy_SWY_OG_Rate_APCProc, kKindJaggy_SWY_OG_Rate_APC, 1, 1),
        QL_EXTRA(kJaggy, qlcJaggyProc, kKindJaggy, 1, 1),
    };
    // Catches a forgotten or surplus row, but two swapped rows still compile and would give an id
    // the wrong class.
    static_assert(std::size(kStages) == size_t(int32_t(extra::kExtraStageEnd) - extra::kFirstExtraStage), "one entry per extra stage id");
    return kStages;
}

#undef QL_EXTRA

constexpr int32_t kExtraCount = int32_t(extra::kExtraStageEnd) - extra::kFirstExtraStage;

}  // namespace

std::span<const qlStageEntry> qlEC223ExtraStageEntries()
{
    // Static, so that the returned span stays valid after the call; the array is filled once, at
    // the first call.
    static const auto entries = [] {
        std::array<qlStageEntry, kExtraCount> e{};
        for (int32_t i = 0; i < kExtraCount; ++i)
            e[size_t(i)] = qlExtraStages()[i].entry;
        return e;
    }();
    return entries;
}

qlStageMaker qlEC223ExtraStageMaker(qlStageId id)
{
    const int32_t i = int32_t(id) - extra::kFirstExtraStage;
    // An id below the range gives a negative index and so null, as does kExtraStageEnd itself.
    return i >= 0 && i < kExtraCount ? qlExtraStages()[i].maker : nullptr;
}

qlStageMaker qlEC223ExtraStageMakerOfKind(int32_t kind)
{
    // The first row of the kind wins, so a kind may stand in the table only once.
    for (int32_t i = 0; i < kExtraCount; ++i)
        if (qlExtraStages()[i].entry.kind == kind)
            return qlExtraStages()[i].maker;
    return nullptr;
}

void qlGiveExtraParams(std::span<qlcImgProc* const> stages, const qlEC223ExtraParams& params)
{
    // Each stage keeps its own copy, so a later change to the record needs another call. Call it
    // before the first ProcessLines, because the level stages build their weight table then. Null
    // pointers and other stages fail the cast and are skipped.
    for (qlcImgProc* stage : stages)
        if (auto* extra = dynamic_cast<qlEC223ExtraStage*>(stage))
            extra->SetParams(params);
}

}  // namespace ec223
