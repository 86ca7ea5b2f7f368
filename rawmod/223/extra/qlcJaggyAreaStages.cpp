/*
 * Computes the four detector weights of the stair-step reduction and their product. Two detectors
 * are chains of stages: diagonal differences feed the direction contrast, and a low-pass feeds a
 * Laplacian whose 3 x 3 maximum goes to the ramp. The other two share one routine and differ only
 * in the measure they hand it. Level weights are looked up with plane 3 of the base stage.
 * Unusable inputs or areas are refused before any line is written, whereas a missing line ends the
 * call when earlier lines may already hold results.
 */
#include "extra/qlcJaggyAreaStages.h"

#include <algorithm>

#include "detail/qlDetailStage.h"
#include "extra/qlEC223ExtraKernels.h"

namespace ec223 {

namespace {

// The largest f(row, column) over rows 0 ... 2 and columns x - 1 ... x + 1, leaving out the
// columns past the area's edges.
template <typename F>
int64_t qlClippedMaximum(F f, int32_t x, int32_t L, int32_t R)
{
    const int32_t from = x == L ? L : x - 1, to = x == R ? R : x + 1;
    // Starts from a real sample, not from zero, so that an all-negative neighbourhood keeps its
    // negative maximum.
    int64_t m = f(0, from);
    for (int j = 0; j < 3; ++j)
        for (int32_t i = from; i <= to; ++i)
            m = std::max<int64_t>(m, f(j, i));
    return m;
}

int64_t qlLimit(int64_t v, int64_t lo, int64_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

// C++ wants such a specialisation declared before the class is first used in a way that would
// instantiate it, so a new one needs its declaration in the header too.
template <>
int32_t qlcJaggy_OG_USE_Det_1_Proc_1::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* wb = LastInput(kKindWB);
    if (!wb || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* up = LineOf(wb, o - 1, 0);
        const int32_t* down = LineOf(wb, o + 1, 0);
        int32_t* rising = GetLineData(o, 0);
        int32_t* falling = GetLineData(o, 1);
        if (!up || !down || !rising || !falling)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            // The diagonals need a column on both sides, while AreaFits(0, 0) vouches only for L
            // ... R, so the edge columns get 0. With 300 below left and 180 above right, rising is
            // 480.
            const bool edge = x == L() || x == R();
            rising[x] = edge ? 0 : 4 * qlAbs(down[x - 1] - up[x + 1]);
            falling[x] = edge ? 0 : 4 * qlAbs(down[x + 1] - up[x - 1]);
        }
    }
    return 0;
}

template <>
int32_t qlcJaggy_OG_USE_Det_1_Proc_2::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* diag = LastInput(kKindJaggy_OG_USE_Det_1_1);
    qlcImgProc* base = LastInput(kKindJaggy_DC_BASW_OG);
    qlcImgProc* vh = LastInput(kKindMakeVHDiff);
    if (!diag || !base || !vh || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = HoldLevelTable())
        return s;
    const qlEC223ExtraParams& p = m_params;
    // The mask keeps the shift counts within 0 ... 31 whatever the develop values hold.
    const int32_t diagShift = p.jagDiagShift & 31, vhShift = p.jagVHDiffShift & 31;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t *d0[3], *d1[3], *h[3], *v[3];
        const int32_t* level = LineOf(base, o, 3);
        int32_t* out = GetLineData(o, 0);
        if (!qlLinesOf(diag, o, 0, d0) || !qlLinesOf(diag, o, 1, d1) || !qlLinesOf(vh, o, 1, h) ||
            !qlLinesOf(vh, o, 2, v) || !level || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            auto maxOf = [&](const int32_t* const* rows) {
                return qlClippedMaximum([&](int j, int32_t i) { return int64_t(rows[j][i]); }, x, L(), R());
            };
            const int64_t a = maxOf(d0), b = maxOf(d1), hh = maxOf(h), vv = maxOf(v);
            // A diagonal weight of 8 counts the difference once. With a = 100, b = 60, a shift of
            // 1 and weight 8, c1 is 80; axis maxima of 50 and 20 without a shift make c2 = 120, so
            // 200 meets the level weight.
            const int64_t c1 = p.jagDet1DiagWeight * std::abs((b - a) * (int64_t(1) << diagShift)) / 8;
            const int64_t c2 = 4 * std::abs((hh - vv) * (int64_t(1) << vhShift));
            const int64_t m = qlLevelShift((c1 + c2) * LevelWeight(level[x]), 14);
            // The 64-bit result is held to the int32_t range before it is narrowed. The slope is
            // raised by 4 in this detector only, so a develop value of 0 reaches the ramp as 4.
            out[x] = qlFallingRamp(int32_t(qlLimit(m, INT32_MIN, INT32_MAX)), p.jagDet1Threshold, p.jagDet1Slope + 4);
        }
    }
    return 0;
}

// The maximum is taken over the combined values, not over each plane by itself, so the two samples
// of a pair always come from the same position.
int32_t qlJaggyPairDetector::Detect(int32_t first, int32_t last, const Measure& measure)
{
    qlcImgProc* hokan = LastInput(kKindHokan);
    qlcImgProc* base = LastInput(kKindJaggy_DC_BASW_OG);
    if (!hokan || !base || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    // Stands after the input check because the table is built at the first call that finds its
    // inputs; a nonzero status goes straight back to the caller.
    if (const int32_t s = HoldLevelTable())
        return s;
    const int32_t shift = measure.shift & 31;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t *a[3], *b[3];
        const int32_t* level = LineOf(base, o, 3);
        int32_t* out = GetLineData(o, 0);
        if (!qlLinesOf(hokan, o, measure.planeA, a) || !qlLinesOf(hokan, o, measure.planeB, b) || !level || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            const int64_t m = qlClippedMaximum(
                [&](int j, int32_t i) { return measure.value(a[j][i], b[j][i], m_params); }, x, L(), R());
            // A negative maximum becomes 0 before the shift, so it counts as an absent property.
            const int64_t shifted = m < 0 ? 0 : m << shift;
            // The limit applies after the level weight. Greens of 500 and 480 measure 40, a shift
            // of 2 makes 160, and a level weight of 4096 with level shift 12 leaves 160.
            const int64_t n = qlLimit(qlLevelShift(shifted * LevelWeight(level[x]), measure.levelShift), 0, measure.limit);
            out[x] = qlFallingRamp(int32_t(n), measure.threshold, measure.slope);
        }
    }
    return 0;
}

template <>
int32_t qlcJaggy_OG_USE_Det_2_Proc::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    // Green imbalance: twice the difference of the two greens.
    auto imbalance = [](int64_t g1, int64_t g2, const qlEC223ExtraParams&) { return 2 * std::abs(g1 - g2); };
    // Measure stores a plain function pointer, so the lambda cannot capture and gets the develop
    // values as an argument. The list follows the struct's order: planes, value, shift, level
    // shift, limit, threshold, slope.
    return Detect(first, last, {1, 2, imbalance, p.jagDet2Shift, 12, 4095, p.jagDet2Threshold, p.jagDet2Slope});
}

template <>
int32_t qlcJaggy_OG_USE_Det_3_Proc_1::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* wb = LastInput(kKindWB);
    if (!wb || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* rows[3];
        int32_t* q = GetLineData(o, 0);
        if (!qlLinesOf(wb, o, 0, rows) || !q)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x)
            q[x] = 2 * rows[1][x] + rows[0][x] + rows[2][x];
    }
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* q = GetLineData(o, 0);
        int32_t* f = GetLineData(o, 1);
        if (!q || !f)
            return QL_RAW_MISSING;
        // The undivided vertical sum has a gain of 4, which this pass keeps: a flat mosaic of 100
        // gives q = 400 and f = 400. The edge columns take q unsmoothed, which is on the same
        // scale.
        for (int32_t x = L(); x <= R(); ++x)
            f[x] = x == L() || x == R() ? q[x] : (q[x - 1] + 2 * q[x] + q[x + 1]) / 4;
    }
    return 0;
}

template <>
int32_t qlcJaggy_OG_USE_Det_3_Proc_2::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* low = LastInput(kKindJaggy_OG_USE_Det_3_1);
    qlcImgProc* base = LastInput(kKindJaggy_DC_BASW_OG);
    // A single column is refused because the edge formulas below read the neighbour inside the
    // area.
    if (!low || !base || !AreaFits(0, 0) || R() == L())
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = HoldLevelTable())
        return s;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* F[3];
        int32_t* S = GetLineData(o, 0);
        int32_t* T = GetLineData(o, 1);
        if (!qlLinesOf(low, o, 1, F) || !S || !T)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            // S smooths vertically and T holds the vertical second difference. The horizontal step
            // has a loop of its own, as it also reads column x + 1 of both, which must be written
            // by then.
            S[x] = (F[0][x] + 2 * F[1][x] + F[2][x]) / 4;
            T[x] = (2 * F[1][x] - F[0][x] - F[2][x]) / 4;
        }
    }
    // A weight of 0 stands for 4, which after the division by 4 counts the term once.
    const int64_t kH = m_params.jagLapWeightH == 0 ? 4 : m_params.jagLapWeightH;
    const int64_t kV = m_params.jagLapWeightV == 0 ? 4 : m_params.jagLapWeightV;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* S = GetLineData(o, 0);
        const int32_t* T = GetLineData(o, 1);
        const int32_t* level = LineOf(base, o, 3);
        int32_t* out = GetLineData(o, 2);
        if (!S || !T || !level || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            int32_t a, b;
            if (x == L()) {
                // Equals the inner formula with the edge column repeated: 2 S[x] - S[x] - S[x + 1]
                // leaves S[x] - S[x + 1].
                a = (S[x] - S[x + 1]) / 4, b = (3 * T[x] + T[x + 1]) / 4;
            } else if (x == R()) {
                a = (S[x] - S[x - 1]) / 4, b = (T[x - 1] + 3 * T[x]) / 4;
            } else {
                a = (2 * S[x] - S[x - 1] - S[x + 1]) / 4, b = (T[x - 1] + 2 * T[x] + T[x + 1]) / 4;
            }
            // The terms are added with their signs, so opposite curvatures cancel. For S = 80,
            // 120, 80 and T = 0, a is 20 and, at weight 4, so is the magnitude.
            const int64_t magnitude = std::abs(kH * a / 4 + kV * b / 4);
            // With a shift of 10, a level weight of 1024 leaves the magnitude unchanged, where the
            // direction contrast would need 16384.
            out[x] = int32_t(qlLimit(qlLevelShift(magnitude * LevelWeight(level[x]), 10), INT32_MIN, INT32_MAX));
        }
    }
    return 0;
}

template <>
int32_t qlcJaggy_OG_USE_Det_3_Proc_3::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* lap = LastInput(kKindJaggy_OG_USE_Det_3_2);
    if (!lap || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* rows[3];
        int32_t* out = GetLineData(o, 0);
        if (!qlLinesOf(lap, o, 2, rows) || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            const int32_t m = int32_t(qlLimit(qlMax3x3(rows, x, L(), R()), 0, 4095));
            out[x] = qlFallingRamp(m, m_params.jagDet3Threshold, m_params.jagDet3Slope);
        }
    }
    return 0;
}

template <>
int32_t qlcJaggy_OG_USE_Det_4_Proc::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    // Colour difference: the first plus a weighted share of the second; a negative maximum
    // counts as none.
    auto difference = [](int64_t k7, int64_t k8, const qlEC223ExtraParams& q) { return k7 + q.jagDet4Weight * k8 / 8; };
    // A weight of 8 counts the second plane fully: 100 and 80 at weight 4 give 140. The level
    // shift is one more and the limit about half that of the green imbalance.
    return Detect(first, last, {7, 8, difference, p.jagDet4Shift, 13, 2047, p.jagDet4Threshold, p.jagDet4Slope});
}

template <>
int32_t qlcJaggy_OG_USE_DetProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* inputs[4] = {LastInput(kKindJaggy_OG_USE_Det_1_2), LastInput(kKindJaggy_OG_USE_Det_2),
                             LastInput(kKindJaggy_OG_USE_Det_3_3), LastInput(kKindJaggy_OG_USE_Det_4)};
    for (qlcImgProc* in : inputs)
        if (!in)
            return QL_RAW_BAD_SETTING;
    if (!AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* w[4];
        for (int k = 0; k < 4; ++k)
            if (!(w[k] = LineOf(inputs[k], o, 0)))
                return QL_RAW_MISSING;
        int32_t* out = GetLineData(o, 0);
        if (!out)
            return QL_RAW_MISSING;
        // A weight of 128 is neutral and a single 0 blocks the sample. Weights 128, 64, 128 and 64
        // give 64, 64 and finally 32.
        for (int32_t x = L(); x <= R(); ++x)
            out[x] = qlWeightProduct(qlWeightProduct(qlWeightProduct(w[0][x], w[1][x]), w[2][x]), w[3][x]);
    }
    return 0;
}

}  // namespace ec223
