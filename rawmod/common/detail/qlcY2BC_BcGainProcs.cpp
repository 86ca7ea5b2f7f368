#include "detail/qlcY2BC_BcGainProcs.h"

#include <algorithm>

#include "detail/qlCoringLevelLine.h"
#include "detail/qlDetailStage.h"
#include "detail/qlSevenTapsLine.h"
#include "qlRawModStatus.h"

namespace {

// Words of the coring reduction record of a parameter set.
constexpr int kBoundWord = QL_APC_CORING_REDUCTION + 1;
constexpr int kRatioWord = QL_APC_CORING_REDUCTION + 2;
constexpr int kReductionWord = QL_APC_CORING_REDUCTION + 3;

// The vertical detail over the seven notch lines, the top one's tap first.
constexpr int32_t kVerticalTaps[7] = {-1, -2, 1, 4, 1, -2, -1};

// Brightness samples below zero take the first entry and those past the block its last one.
int32_t tableIndex(int32_t y)
{
    return qlClamp(y >> 6, 0, qlcY2BC_BcGainProcs::kTableEntries - 1);
}

}  // namespace

qlcY2BC_BcGainProcs::qlcY2BC_BcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcY2BC_BcGainProcs(name, layout, sampleSize, Form{false, false})
{
}

qlcY2BC_BcGainProcs::qlcY2BC_BcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, Form form)
    : qlcImgProc(name, 7, layout, sampleSize, 2), m_form(form)
{
    m_kind = kKind;
}

int32_t qlcY2BC_BcGainProcs::MakeGainTable(int16_t* table, const qlBrightnessGainCurve& record) const
{
    return qlMakeBrightnessGainTable(table, record, m_raw);
}

int32_t qlcY2BC_BcGainProcs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    // The right edge's one-sided difference reaches back to R' - 1.
    if (!qlColumnsInside(m_layout, std::min(c.F, c.R2 - 1), c.R2 + 3))
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = VerticalDetail(first, last))
        return s;
    if (const int32_t s = HorizontalDetail(first, last))
        return s;
    return MakeCoringLevel(first, last);
}

int32_t qlcY2BC_BcGainProcs::VerticalDetail(int32_t first, int32_t last)
{
    qlcImgProc* notch = qlLastInputOfKind(*this, kKindHpaiNotch);
    if (!notch)
        return QL_RAW_BAD_SETTING;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* n[7];
        for (int j = -3; j <= 3; ++j)
            if (!(n[j + 3] = notch->GetLineData(l + j, 0)))
                return QL_RAW_MISSING;
        int32_t* out = GetLineData(l, 1);
        if (!out)
            return QL_RAW_MISSING;
        qlSevenTapsLineApply({n, kVerticalTaps, 1, 8, out}, c.F, c.R2 + 2);
    }
    return 0;
}

int32_t qlcY2BC_BcGainProcs::HorizontalDetail(int32_t first, int32_t last)
{
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    const int32_t F = c.F, R2 = c.R2;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* h = GetLineData(l, 1);
        int32_t* out = GetLineData(l, 0);
        if (!h || !out)
            return QL_RAW_MISSING;
        // The edge columns keep the sign of their one-sided difference.
        out[F] = h[F] - h[F + 2];
        out[F + 1] = h[F + 1] - h[F + 3];
        for (int32_t x = F + 2; x <= R2; ++x) {
            const int64_t d = (2 * int64_t(h[x]) - h[x - 2] - h[x + 2]) / 2;
            out[x] = m_form.signedDetail ? int32_t(d) : qlAbs64To32(d);
        }
        out[R2 + 1] = h[R2 + 1] - h[R2 - 1];
        out[R2 + 2] = h[R2 + 2] - h[R2];
    }
    return 0;
}

int32_t qlcY2BC_BcGainProcs::MakeCoringLevel(int32_t first, int32_t last)
{
    if (!m_set && !(m_set = qlSelectApcParams(m_raw)))
        return QL_RAW_BAD_SETTING;
    if (!m_table) {
        // One word more than the entries: the wide loop reads two bytes past the last one.
        if (!qlAllocTable(m_table, kTableEntries + 1))
            return QL_RAW_NO_MEMORY;
        // Without the develop's amount the table keeps the record's default one.
        MakeGainTable(m_table.get(), qlBrightnessGainCurveOf(*m_set, qlSwitchesOf(m_raw).brightnessCurveInPairs));
    }
    qlcImgProc* suppression = qlLastInputOfKind(*this, kKindCSup);
    if (!suppression)
        return QL_RAW_BAD_SETTING;
    const int64_t B = m_set->words[kBoundWord];
    const int64_t K = m_set->words[kRatioWord];
    const int64_t M = m_set->words[kReductionWord];
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    const int32_t F = c.F, R2 = c.R2;
    const int16_t* T = m_table.get();
    const int64_t interiorBound = qlSwitchesOf(m_raw).coringBoundFlat ? B : 4 * B;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* Y = suppression->GetLineData(l, 2);
        const int32_t* P = GetLineData(l, 0);
        int32_t* out = GetLineData(l, 1);
        if (!Y || !P || !out)
            return QL_RAW_MISSING;
        // Column R' + 3 is not computed by the horizontal step and counts as no detail.
        const auto p = [&](int32_t x) { return x > R2 + 2 ? int64_t(0) : int64_t(P[x]); };
        const int64_t scale = m_form.gainAsTabulated ? 1 : 8;
        const int32_t lastColumn = m_form.gainAsTabulated ? R2 + 3 : R2 + 2;
        const auto column = [&](int32_t x, int64_t D, int64_t bound) {
            const int64_t E = int64_t(T[tableIndex(Y[x])]) * scale;
            out[x] = qlCoringLevel(E, D, Y[x], bound, K, M);
        };
        for (int32_t x = F; x <= lastColumn; ++x) {
            if (x == F) {
                column(x, p(F) + 2 * p(F + 1) + p(F + 2), B);
            } else if (x <= R2) {
                // The inner columns sum four columns of the line, all computed.
                qlCoringLevelLineApply({Y, P, out, T, kTableEntries, int32_t(scale), interiorBound, K, M}, x, R2);
                x = R2;
            } else if (x == R2 + 1) {
                column(x, p(x - 1) + p(x) + p(x + 1) + p(x + 2), interiorBound);
            } else if (x == R2 + 2) {
                column(x, p(x - 2) + p(x - 1) + p(x) + p(x + 1), B);
            } else {
                column(x, p(R2 + 1) + 2 * p(R2 + 2) + p(R2 + 3), B);
            }
        }
    }
    return 0;
}
