/*
 * Builds one plane of vertical detail and then applies the sharpening curve to that same plane.
 * ProcessLines runs three steps in order and stops at the first nonzero status: a seven-line
 * filter over the source stage's plane, a hook that a derived class can override, and the curve.
 * The filter step also obtains the parameter set that the curve step passes on, so it has to come
 * first.
 */
#include "detail/qlcVAPC_Procs.h"

#include "detail/qlDetailStage.h"
#include "detail/qlSevenTapsLine.h"

namespace {

constexpr int kTypeWord = 3;  // set +6
enum : int16_t { kThreeTap = 0, kSevenTap = 5 };

}  // namespace

qlcVAPC_Procs::qlcVAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcVAPC_Procs(name, layout, sampleSize, Form{kKindRamen2YMix, 1, 4})
{
}

qlcVAPC_Procs::qlcVAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize, Form form)
    : qlcImgProc(name, 7, layout, sampleSize, 1), m_form(form)
{
    m_kind = kKind;
}

int32_t qlcVAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    if (!qlEvenColumnsFit(m_layout, 0, 2))
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = MakeDetail(first, last))
        return s;
    if (const int32_t s = ShapeDetail(first, last))
        return s;
    return ApplyCurve(first, last);
}

int32_t qlcVAPC_Procs::MakeDetail(int32_t first, int32_t last)
{
    if (const int32_t s = qlHoldApcSet(m_set, m_raw))
        return s;
    qlcImgProc* source = qlLastInputOfKind(*this, m_form.sourceKind);
    if (!source)
        return QL_RAW_BAD_SETTING;
    const int16_t type = m_set->words[kTypeWord];
    if (type != kThreeTap && type != kSevenTap)
        return 0;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* Y[7];
        // All seven lines are required even for the three-tap type, so a missing line three rows
        // away ends the call with QL_RAW_MISSING whichever filter applies.
        for (int j = -3; j <= 3; ++j)
            if (!(Y[j + 3] = source->GetLineData(l + j, m_form.sourcePlane)))
                return QL_RAW_MISSING;
        int32_t* out = GetLineData(l, 0);
        if (!out)
            return QL_RAW_MISSING;
        if (type == kThreeTap)
            qlSevenTapsLineApply({Y, kQlDetailThreeTaps, 1, 2, out}, c.F, c.R2 + 2);
        else
            qlSevenTapsLineApply({Y, kQlDetailSevenTaps, 1, m_form.sevenTapDivisor, out}, c.F, c.R2 + 2);
    }
    return 0;
}

int32_t qlcVAPC_Procs::ApplyCurve(int32_t first, int32_t last)
{
    return m_curve.RunOnPlane(*this, m_set, QL_APC_VAPC_CURVE, 0, first, last);
}
