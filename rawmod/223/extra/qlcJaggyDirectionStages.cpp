/*
 * Prepares smoothed and sharpened planes along the axes and diagonals for the stair-step
 * reduction, and measures which diagonal varies more. The first filter stage feeds the second and
 * third, the second feeds the third and fourth, and the fourth also reads the third's diagonals.
 * Apart from these, a pair of detector stages turns second differences of a demosaic plane into a
 * signed measure and a replacement weight. The filters replace columns past the area by its edge
 * column, so they need no margin at the sides.
 */
#include "extra/qlcJaggyDirectionStages.h"

#include <algorithm>

#include "detail/qlDetailStage.h"
#include "extra/qlEC223ExtraKernels.h"

namespace ec223 {

namespace {

// Three taps along a diagonal (direction +1: rising, through (y - 1, x + 1); -1: falling), the
// columns past the area replaced by its edge column, (a + 2 b + c + 2) / 4.
int32_t qlAlongDiagonal(const int32_t* const rows[3], int32_t x, int direction, int32_t L, int32_t R)
{
    // Each end is clamped by itself: at x = R with direction +1 the upper sample comes from column
    // R, while the lower one still comes from R - 1.
    const int32_t up = qlClamp(x + direction, L, R), down = qlClamp(x - direction, L, R);
    return (rows[0][up] + 2 * rows[1][x] + rows[2][down] + 2) / 4;
}

// Lines first ... last of the stage's planes rising and falling: the diagonals through three lines
// of plane `plane` of the input; 96 without the input.
int32_t qlDiagonalsInto(qlcImgProc& stage, qlcImgProc* in, int plane, int risingPlane, int fallingPlane, int32_t first,
                        int32_t last)
{
    if (!in)
        return QL_RAW_BAD_SETTING;
    const int32_t L = stage.Layout().left, R = stage.Layout().right;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* V[3];
        int32_t* rising = stage.GetLineData(o, risingPlane);
        int32_t* falling = stage.GetLineData(o, fallingPlane);
        if (!qlLinesOf(in, o, plane, V) || !rising || !falling)
            return QL_RAW_MISSING;
        for (int32_t x = L; x <= R; ++x) {
            rising[x] = qlAlongDiagonal(V, x, 1, L, R);
            falling[x] = qlAlongDiagonal(V, x, -1, L, R);
        }
    }
    return 0;
}

// Each set of taps sums to its divisor, so flat areas pass unchanged: 1 - 5 + 16 - 5 + 1 = 8
// across, and -1 + 4 + 10 + 4 - 1 = 16 down. A new set has to keep this.
struct qlFilterKernels {
    int32_t k1, k2;      // horizontal (1, k1, k2, k1, 1) / 8
    int32_t c1, c2, c0;  // vertical (-1, c1, c2, c1, -1) / c0
};

bool qlKernelsOf(const qlEC223ExtraParams& p, qlFilterKernels* k)
{
    static constexpr int32_t kH[4][2] = {{-5, 16}, {-4, 14}, {-6, 18}, {-7, 20}};
    static constexpr int32_t kV[2][3] = {{4, 10, 16}, {2, 6, 8}};
    // An unknown selector leaves k untouched and makes the calling stage refuse the develop.
    if (p.jagHFilterSel < 0 || p.jagHFilterSel > 3 || p.jagVFilterSel < 0 || p.jagVFilterSel > 1)
        return false;
    *k = {kH[p.jagHFilterSel][0], kH[p.jagHFilterSel][1], kV[p.jagVFilterSel][0], kV[p.jagVFilterSel][1],
          kV[p.jagVFilterSel][2]};
    return true;
}

}  // namespace

template <>
int32_t qlcJaggy_SWY_HV_FILProc_1::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* wb = LastInput(kKindWB);
    if (!wb || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* W = LineOf(wb, o, 0);
        int32_t* out = GetLineData(o, 2);
        if (!W || !out)
            return QL_RAW_MISSING;
        auto at = [&](int32_t x) { return W[qlClamp(x, L(), R())]; };
        // The taps 4, 8, 4 are left undivided, so plane 2 stands at 16 times the mosaic, the same
        // scale as the 5 x 5 low-pass in plane 0.
        for (int32_t x = L(); x <= R(); ++x)
            out[x] = 4 * at(x - 1) + 8 * W[x] + 4 * at(x + 1);
    }
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* W[5];
        int32_t* P = GetLineData(o, 1);
        int32_t* out = GetLineData(o, 0);
        if (!qlLinesOf(wb, o, 0, W) || !P || !out)
            return QL_RAW_MISSING;
        // Plane 1 holds the vertical sum at gain 16 and must be complete for the line before the
        // horizontal pass reads two columns ahead. A flat mosaic of 100 gives 1600 here and again
        // in plane 0, where only the second gain of 16 is divided out.
        for (int32_t x = L(); x <= R(); ++x)
            P[x] = W[0][x] + 4 * W[1][x] + 6 * W[2][x] + 4 * W[3][x] + W[4][x];
        auto at = [&](int32_t x) { return P[qlClamp(x, L(), R())]; };
        for (int32_t x = L(); x <= R(); ++x)
            out[x] = (at(x - 2) + 4 * at(x - 1) + 6 * P[x] + 4 * at(x + 1) + at(x + 2)) / 16;
    }
    return 0;
}

template <>
int32_t qlcJaggy_SWY_HV_FILProc_2::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* fil1 = LastInput(kKindJaggy_SWY_HV_FIL_1);
    qlFilterKernels k{};
    if (!fil1 || !AreaFits(0, 0) || !qlKernelsOf(m_params, &k))
        return QL_RAW_BAD_SETTING;
    // The high boost along the line, edges replicated.
    auto boost = [&](const int32_t* Q, int32_t* out) {
        auto at = [&](int32_t x) { return Q[qlClamp(x, L(), R())]; };
        // Source and target must be different planes, since neighbours are read after earlier
        // columns are written. With taps -5 and 16, a centre of 80 among samples of 40 becomes
        // 120, which doubles its contrast.
        for (int32_t x = L(); x <= R(); ++x)
            out[x] = (at(x - 2) + k.k1 * at(x - 1) + k.k2 * Q[x] + k.k1 * at(x + 1) + at(x + 2)) / 8;
    };
    // Pass 0 smooths vertically into plane 3 and boosts along the line into plane 1. Pass 1 boosts
    // vertically into plane 2 and along the line into plane 0, so plane 0 is boosted both ways and
    // plane 1 only horizontally.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t o = first; o <= last; ++o) {
            const int32_t* P[5];
            int32_t* vertical = GetLineData(o, pass == 0 ? 3 : 2);
            int32_t* out = GetLineData(o, pass == 0 ? 1 : 0);
            // All five lines are demanded in both passes, although pass 0 uses only the middle
            // three.
            if (!qlLinesOf(fil1, o, 2, P) || !vertical || !out)
                return QL_RAW_MISSING;
            for (int32_t x = L(); x <= R(); ++x)
                vertical[x] = pass == 0 ? (P[1][x] + 2 * P[2][x] + P[3][x] + 2) / 4
                                        : (k.c1 * P[1][x] + k.c2 * P[2][x] + k.c1 * P[3][x] - P[0][x] - P[4][x]) / k.c0;
            boost(vertical, out);
        }
    return 0;
}

template <>
int32_t qlcJaggy_SWY_HV_FILProc_3::ProcessLines(int32_t first, int32_t last)
{
    if (!AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    qlcImgProc* fil1 = LastInput(kKindJaggy_SWY_HV_FIL_1);
    if (!fil1)
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* S[3];
        int32_t* T = GetLineData(o, 1);
        int32_t* out = GetLineData(o, 0);
        if (!qlLinesOf(fil1, o, 0, S) || !T || !out)
            return QL_RAW_MISSING;
        // T in plane 1 is the vertical half of a 3 x 3 low-pass; the horizontal half below
        // completes it in plane 0 with unit gain.
        for (int32_t x = L(); x <= R(); ++x)
            T[x] = (S[0][x] + 2 * S[1][x] + S[2][x] + 2) / 4;
        for (int32_t x = L(); x <= R(); ++x)
            out[x] = (T[qlClamp(x - 1, L(), R())] + 2 * T[x] + T[qlClamp(x + 1, L(), R())] + 2) / 4;
    }
    // Planes 2 and 3 take the rising and falling diagonals of the horizontally boosted plane.
    // Planes 0 and 1 are already written if this input turns out to be absent.
    return qlDiagonalsInto(*this, LastInput(kKindJaggy_SWY_HV_FIL_2), 1, 2, 3, first, last);
}

template <>
int32_t qlcJaggy_SWY_HV_FILProc_4::ProcessLines(int32_t first, int32_t last)
{
    if (!AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    // Planes 0 and 1 take the diagonals of the plane boosted both ways, whereas the third stage
    // uses the one boosted along the line only.
    if (const int32_t s = qlDiagonalsInto(*this, LastInput(kKindJaggy_SWY_HV_FIL_2), 0, 0, 1, first, last))
        return s;
    qlcImgProc* fil3 = LastInput(kKindJaggy_SWY_HV_FIL_3);
    if (!fil3)
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t *D2[3], *D3[3];
        int32_t* across2 = GetLineData(o, 2);
        int32_t* across3 = GetLineData(o, 3);
        if (!qlLinesOf(fil3, o, 2, D2) || !qlLinesOf(fil3, o, 3, D3) || !across2 || !across3)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            // Each plane was smoothed along one diagonal and is differenced along the other: plane
            // 2, smoothed on the rising one, compares upper left and lower right. A centre of 110
            // between two samples of 100 gives 22, and a flat area gives 2.
            const int32_t left = qlClamp(x - 1, L(), R()), right = qlClamp(x + 1, L(), R());
            // Not divided: the added 2 stays in the value.
            across2[x] = 2 * D2[1][x] - D2[0][left] - D2[2][right] + 2;
            across3[x] = 2 * D3[1][x] - D3[0][right] - D3[2][left] + 2;
        }
    }
    return 0;
}

template <>
int32_t qlcJaggy_SWY_USE_DetProc_1::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* hokan = LastInput(kKindHokan);
    if (!hokan || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    const int32_t s = m_params.jagSwyShift & 31;
    // The offset of 2048 cancels in the differences below, as half of it is taken from the centre
    // and a quarter from each neighbour. Since f is a multiple of 4, the right shifts lose
    // nothing.
    auto f = [s](int64_t v) { return ((v << s) * 4) - 2048; };
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* K[3];
        int32_t* falling = GetLineData(o, 0);
        int32_t* rising = GetLineData(o, 1);
        if (!qlLinesOf(hokan, o, 4, K) || !falling || !rising)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            const int32_t left = qlClamp(x - 1, L(), R()), right = qlClamp(x + 1, L(), R());
            const int64_t centre = f(K[1][x]) >> 1;
            // Amounts to |2 centre - upper left - lower right| shifted left by s: 110 between 100
            // and 104 gives 16 without a shift. The second measure does the same on the rising
            // diagonal.
            const int64_t a = std::abs(centre - (f(K[0][left]) >> 2) - (f(K[2][right]) >> 2));
            const int64_t b = std::abs(centre - (f(K[0][right]) >> 2) - (f(K[2][left]) >> 2));
            falling[x] = int32_t(std::min<int64_t>(a, INT32_MAX));
            rising[x] = int32_t(std::min<int64_t>(b, INT32_MAX));
        }
    }
    return 0;
}

int32_t qlcJaggy_SWY_USE_DetProc_2::ReplacementWeight(int32_t m) const
{
    const qlEC223ExtraParams& p = m_params;
    // A gain of 0 stands for 8, which the final division by 8 makes neutral.
    const int64_t g = p.jagSwyGain == 0 ? 8 : p.jagSwyGain;
    int64_t u;
    // Zero belongs to the negative side. With offset 40, slope 16 and gain 8, m = -60 gives t =
    // -40 and a weight of 40, while m = -20 lies inside the dead zone and gives 0.
    if (m < 1) {
        const int64_t t = (int64_t(m) + p.jagSwyNegOffset) * p.jagSwyNegSlope / 8;
        u = t > 0 ? 0 : t >= -128 ? t * g : -128 * g;
    } else {
        // Mirrors the negative side with its own threshold and slope. With threshold 40, slope 8
        // and gain 8, m = 100 gives 60.
        const int64_t t = (int64_t(m) - p.jagSwyPosThreshold) * p.jagSwyPosSlope / 8;
        u = t < 0 ? 0 : t <= 128 ? t * g : 128 * g;
    }
    // Drops the sign, so the weight tells how strongly to act but not along which diagonal; the
    // caller keeps the signed measure in plane 0. The peak is 16 times the gain, 128 at gain 8.
    return int32_t(std::abs(u / 8));
}

int32_t qlcJaggy_SWY_USE_DetProc_2::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* det = LastInput(kKindJaggy_SWY_USE_Det_1);
    qlcImgProc* base = LastInput(kKindJaggy_DC_BASW_OG);
    if (!det || !base || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = HoldLevelTable())
        return s;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t *a[3], *b[3];
        const int32_t* level = LineOf(base, o, 3);
        int32_t* measure = GetLineData(o, 0);
        int32_t* weight = GetLineData(o, 1);
        if (!qlLinesOf(det, o, 0, a) || !qlLinesOf(det, o, 1, b) || !level || !measure || !weight)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            // Rising minus falling: a positive value means stronger variation along the rising
            // diagonal. Maxima of 900 and 400 give 500, which a level weight of 4096 leaves at 500
            // after the shift by 12.
            const int64_t d = int64_t(qlMax3x3(b, x, L(), R())) - qlMax3x3(a, x, L(), R());
            const int32_t m = int32_t(std::clamp<int64_t>(qlLevelShift(d * LevelWeight(level[x]), 12), -1024, 1023));
            measure[x] = m;
            weight[x] = ReplacementWeight(m);
        }
    }
    return 0;
}

}  // namespace ec223
