/*
 * Derives a detail signal from seven neighbouring notch lines by way of three vertical low-passes:
 * narrow in plane 0, wide in plane 1 and base in plane 2. The first two are also smoothed along
 * the line, in place. BlendDetail then subtracts a mix of them from the base and puts the result
 * over plane 0, where the curve finally shapes it. The order of steps in ProcessLines matters
 * because planes are reused and overwritten.
 */
#include "detail/qlcRAPC_Procs.h"

#include <algorithm>

#include "detail/qlDetailStage.h"
#include "detail/qlSevenTapsLine.h"

namespace {

// Words of the sharpening parameter set.
constexpr int kWideModeWord = 5;     // set +10
constexpr int kNarrowSmoothWord = 6; // set +12
constexpr int kWideSmoothWord = 7;   // set +14
constexpr int kBlendWord = 8;        // set +16

// The taps of the three vertical filters (the wide one's by its mode), the top notch line first.
constexpr int32_t kNarrowTaps[7] = {0, 1, 4, 6, 4, 1, 0};
// These taps sum to 4; with the default centre factor of 32, a flat notch value v comes out as 128
// v.
constexpr int32_t kBaseTaps[7] = {0, 0, 1, 2, 1, 0, 0};
constexpr int32_t kWideTaps[3][7] = {
    {-1, 2, 17, 28, 17, 2, -1}, {1, 6, 15, 20, 15, 6, 1}, {0, 1, 4, 6, 4, 1, 0}};

// The horizontal smoothing's taps of modes 0, 2 and 3 over a line's columns, the leftmost first.
constexpr int32_t kSmoothTaps[3][7] = {
    {0, 0, 1, 2, 1, 0, 0}, {0, -1, 4, 10, 4, -1, 0}, {0, 1, 4, 6, 4, 1, 0}};

// A plain failure of the step, distinct from a refused setting.
constexpr int32_t kStepFailed = 1;

}  // namespace

// The three pairs in the middle belong to the wide filter and are picked by the same mode as the
// rows of kWideTaps, so both must keep one order.
qlcRAPC_Procs::qlcRAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcRAPC_Procs(name, layout, sampleSize, Form{{2, 1}, {{1, 2}, {2, 1}, {8, 1}}, 32})
{
}

// m_before is a scratch line for SmoothRow, allocated once and reused for each line, so two calls
// must not run on one object at the same time.
qlcRAPC_Procs::qlcRAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize, Form form)
    : qlcImgProc(name, 7, layout, sampleSize, 3), m_form(form), m_before(layout.width, 0)
{
    m_kind = kKind;
}

int32_t qlcRAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    if (!qlEvenColumnsFit(m_layout, 0, 2))
        return QL_RAW_BAD_SETTING;
    for (auto step : {&qlcRAPC_Procs::LowPassNarrow, &qlcRAPC_Procs::SmoothRow0, &qlcRAPC_Procs::LowPassWide,
                      &qlcRAPC_Procs::SmoothRow1, &qlcRAPC_Procs::LowPassBase, &qlcRAPC_Procs::BlendDetail,
                      &qlcRAPC_Procs::ApplyCurve})
        if (const int32_t s = (this->*step)(first, last))
            return s;
    return 0;
}

// Fills n with notch lines l - 3 to l + 3, so n[3] is line l itself. False covers both a missing
// stage and a missing line; the low-pass steps look for the stage beforehand so that they can
// report it as a bad setting and keep QL_RAW_MISSING for lines.
bool qlcRAPC_Procs::NotchLines(int32_t l, const int32_t* n[7]) const
{
    qlcImgProc* notch = qlLastInputOfKind(*this, kKindHpaiNotch);
    if (!notch)
        return false;
    for (int j = -3; j <= 3; ++j)
        if (!(n[j + 3] = notch->GetLineData(l + j, 0)))
            return false;
    return true;
}

int32_t qlcRAPC_Procs::LowPassNarrow(int32_t first, int32_t last)
{
    if (!qlLastInputOfKind(*this, kKindHpaiNotch))
        return QL_RAW_BAD_SETTING;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* n[7];
        int32_t* out = GetLineData(l, 0);
        if (!NotchLines(l, n) || !out)
            return QL_RAW_MISSING;
        qlSevenTapsLineApply({n, kNarrowTaps, m_form.narrow.mul, m_form.narrow.div, out}, c.F, c.R2 + 2);
    }
    return 0;
}

int32_t qlcRAPC_Procs::LowPassWide(int32_t first, int32_t last)
{
    if (const int32_t s = qlHoldApcSet(m_set, m_raw))
        return s;
    if (!qlLastInputOfKind(*this, kKindHpaiNotch))
        return QL_RAW_BAD_SETTING;
    // The mode indexes both the taps and their scaling, so it is checked before either is touched.
    const int16_t mode = m_set->words[kWideModeWord];
    if (mode < 0 || mode > 2)
        return kStepFailed;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* n[7];
        int32_t* out = GetLineData(l, 1);
        if (!NotchLines(l, n) || !out)
            return QL_RAW_MISSING;
        const Scaling k = m_form.wide[mode];
        qlSevenTapsLineApply({n, kWideTaps[mode], k.mul, k.div, out}, c.F, c.R2 + 2);
    }
    return 0;
}

int32_t qlcRAPC_Procs::LowPassBase(int32_t first, int32_t last)
{
    if (!qlLastInputOfKind(*this, kKindHpaiNotch))
        return QL_RAW_BAD_SETTING;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* n[7];
        int32_t* out = GetLineData(l, 2);
        if (!NotchLines(l, n) || !out)
            return QL_RAW_MISSING;
        qlSevenTapsLineApply({n, kBaseTaps, m_form.centre, 1, out}, c.F, c.R2 + 2);
    }
    return 0;
}

int32_t qlcRAPC_Procs::SmoothRow0(int32_t first, int32_t last)
{
    return SmoothRow(first, last, 0, kNarrowSmoothWord);
}

int32_t qlcRAPC_Procs::SmoothRow1(int32_t first, int32_t last)
{
    return SmoothRow(first, last, 1, kWideSmoothWord);
}

int32_t qlcRAPC_Procs::SmoothRow(int32_t first, int32_t last, int plane, int modeWord)
{
    if (const int32_t s = qlHoldApcSet(m_set, m_raw))
        return s;
    // Mode 1 has no row in kSmoothTaps and is refused.
    const int16_t mode = m_set->words[modeWord];
    if (mode != 0 && mode != 2 && mode != 3)
        return QL_RAW_BAD_SETTING;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    const int32_t F = c.F, R2 = c.R2;
    for (int32_t l = first; l <= last; ++l) {
        int32_t* out = GetLineData(l, plane);
        if (!out)
            return QL_RAW_MISSING;
        // The output overwrites its own input, so the line is saved first; otherwise a column
        // would be filtered from neighbours already smoothed.
        std::copy(out + F, out + R2 + 3, m_before.begin() + F);
        const auto x = [&](int32_t i) { return int64_t(m_before[size_t(i)]); };
        // The values before the smoothing as the seven lines of a filter, each a column further on.
        const int32_t* shifted[7];
        for (int k = 0; k < 7; ++k)
            shifted[k] = m_before.data() + (k - 3);
        if (mode == 0) {
            // The missing outer neighbour is replaced by the edge sample: taps 1 2 1 with x(F)
            // counted twice would give 3 and 1, but the code weighs both samples by 2, which keeps
            // the sum of 4.
            out[F] = int32_t(2 * x(F) + 2 * x(F + 1));
            qlSevenTapsLineApply({shifted, kSmoothTaps[0], 1, 1, out}, F + 1, R2 + 1);
            out[R2 + 2] = int32_t(2 * x(R2 + 1) + 2 * x(R2 + 2));
            continue;
        }
        // Modes 2 and 3 use rows 1 and 2. Their taps sum to 16 and are divided by 4, the same gain
        // of 4 as mode 0: a flat 10 becomes 40. The taps reach two columns to each side, so the
        // filter stops two short of both ends.
        qlSevenTapsLineApply({shifted, kSmoothTaps[mode == 3 ? 2 : 1], 1, 4, out}, F + 2, R2);
        if (mode == 2)
            for (int32_t i : {F, F + 1, R2 + 1, R2 + 2})
                out[i] = int32_t(4 * x(i));
    }
    return 0;
}

int32_t qlcRAPC_Procs::BlendDetail(int32_t first, int32_t last)
{
    if (const int32_t s = qlHoldApcSet(m_set, m_raw))
        return s;
    const int64_t b = m_set->words[kBlendWord];
    if (b < 0)
        return kStepFailed;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        int32_t* p0 = GetLineData(l, 0);
        const int32_t* p1 = GetLineData(l, 1);
        const int32_t* p2 = GetLineData(l, 2);
        if (!p0 || !p1 || !p2)
            return QL_RAW_MISSING;
        // The blend as a filter over the three planes' lines, its result over the first plane's.
        const int32_t* lines[7] = {p2, p0, p1, p0, p0, p0, p0};
        // The taps sum to 0 whatever b is, so three equal planes give no detail. With b = 3, base
        // 100, narrow 80 and wide 56 the result is (800 - 400 - 168) / 8 = 29. The last four slots
        // have zero taps and repeat p0 only to supply a line.
        const int32_t taps[7] = {8, -int32_t(8 - b), -int32_t(b), 0, 0, 0, 0};
        qlSevenTapsLineApply({lines, taps, 1, 8, p0}, c.F, c.R2 + 2);
    }
    return 0;
}

int32_t qlcRAPC_Procs::ApplyCurve(int32_t first, int32_t last)
{
    // Plane 0 holds the blended detail by now, no longer the narrow low-pass.
    return m_curve.RunOnPlane(*this, m_set, QL_APC_RAPC_CURVE, 0, first, last);
}
