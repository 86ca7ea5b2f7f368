/*
 * Derives a false-colour measure from green gradients, finds how far each sample's hue and
 * saturation fall in two hue windows, and joins them into one boost of 0 ... 221. Three small
 * stages smooth the mosaic, take gradients in both directions and weight their sum by brightness.
 * The next stage runs four passes over the same lines, and their order matters: the second pass
 * reads planes of the first, the third reads planes of both. The last stage multiplies window
 * weights by reliabilities and keeps the largest part. One arctangent table serves the whole
 * process and is filled row by row under a lock.
 */
#include "extra/qlcSK_Stages.h"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

#include "detail/qlDetailStage.h"
#include "extra/qlEC223ExtraKernels.h"

namespace ec223 {

namespace {

// The multiplier selector of the reliability thresholds: (m, half) for 0 ... 15.
struct qlMultiplier {
    // Whole-number slope; 0 switches the threshold off, since no excess then lowers the
    // reliability.
    int32_t m;
    // Adds half of the product again, making the slope one and a half times m.
    bool half;
};

qlMultiplier qlReliabilityMultiplier(int32_t sel)
{
    // Two neighbouring selectors share a multiplier and differ in the half: 8 gives 2, 9 gives 3,
    // and 12 ... 15 give 0. The caller must have checked the range 0 ... 15.
    static constexpr int32_t kM[] = {32, 16, 8, 4, 2, 1, 0, 0};
    return {kM[sel >> 1], (sel & 1) != 0};
}

// The saturation ramp of pass C: g d held to 0 ... 127 g, plus half of itself when asked,
// divided by 4 and held to 0 ... 63.
int32_t qlSaturationRamp(int32_t d, int32_t sel)
{
    // The slope per unit of d is g / 4, or half as much again for an odd selector. Selector 5
    // gives g = 8: d = 10 makes 80 + 40 = 120, then 30, and the limit of 63 is reached at d = 21.
    const int32_t g = 2 << (sel >> 1);
    int32_t r = d > 127 ? 127 * g : d < 0 ? 0 : g * d;
    if (sel & 1)
        r += r / 2;
    return qlClamp(r / 4, 0, 63);
}

// The weight of a saturation inside the band of window 2.
int32_t qlSaturationBand(int32_t S, const qlEC223ExtraParams& p)
{
    // The difference of two equal ramps makes a band that rises from skBandLow and falls from
    // skBandHigh. With 40, 100 and selector 4 (two per unit), S = 60 gives 40, S = 90 gives 63, S
    // = 110 gives 63 - 20 = 43, and from 132 on both ramps are full and the result is 0.
    const int32_t low = qlSaturationRamp(S - p.skBandLow, p.skSatGainSel);
    return qlClamp(low - qlSaturationRamp(S - p.skBandHigh, p.skSatGainSel), 0, 63);
}

// The boost parts of a weighted saturation D taken by a 3-bit mask.
int32_t qlMaskedParts(int32_t D, int32_t mask)
{
    // The parts are the whole, the half and the quarter of D / 32, held to 127, 63 and 31, so the
    // sum is at most 221. D = 3200 gives 100, 50 and 25; mask 5 takes 100 + 25 = 125.
    const int32_t t = D >> 5;
    int32_t t1 = 0, t2 = 0, t4 = 0;
    if (t >= 128) {
        t1 = 127, t2 = 63, t4 = 31;
    } else if (t >= 0) {
        t1 = t, t2 = t >> 1, t4 = D >> 7;
    }
    return ((mask & 4) ? t1 : 0) + ((mask & 2) ? t2 : 0) + ((mask & 1) ? t4 : 0);
}

}  // namespace

template <>
int32_t qlcSK_BC_Fdet11Proc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* wb = SlotZero(kKindWB);
    if (!wb || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    // Plane 0 for every line before plane 1.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t o = first; o <= last; ++o) {
            int32_t* out = GetLineData(o, pass);
            const int32_t* c = LineOf(wb, o, 0);
            const int32_t* u1 = LineOf(wb, o - 1, 0);
            const int32_t* d1 = LineOf(wb, o + 1, 0);
            const int32_t* u2 = LineOf(wb, o - 2, 0);
            const int32_t* d2 = LineOf(wb, o + 2, 0);
            if (!out || !c || !u1 || !d1 || !u2 || !d2)
                return QL_RAW_MISSING;
            for (int32_t x = L(); x <= R(); ++x) {
                const bool green = IsGreen(o, x);
                // Both kinds of site carry a total weight of 2, so a flat green of 100 gives 200
                // everywhere and the gradients taken from this plane do not pick up the mosaic
                // pattern.
                if (pass == 0)
                    out[x] = green ? (u2[x] + 6 * c[x] + d2[x]) / 4 : u1[x] + d1[x];
                else if (green)
                    out[x] = (c[qlMirrored(x, -2, L(), R())] + 6 * c[x] + c[qlMirrored(x, 2, L(), R())]) / 4;
                else
                    out[x] = c[qlMirrored(x, -1, L(), R())] + c[qlMirrored(x, 1, L(), R())];
            }
        }
    return 0;
}

template <>
int32_t qlcSK_BC_Fdet12Proc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* in = LastInput(kKindSK_BC_Fdet11);
    if (!in || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        int32_t* out = GetLineData(o, 0);
        const int32_t* f = LineOf(in, o, 0);
        if (!out || !f)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            // The outermost columns have no neighbour on one side and get 0; the next ones have
            // room for a single pair, so a step counts there at half strength.
            if (x == L() || x == R())
                out[x] = 0;
            else if (x == L() + 1 || x == R() - 1)
                out[x] = (f[x - 1] - f[x + 1]) / 4;
            else
                out[x] = (f[x - 2] + f[x - 1] - f[x + 1] - f[x + 2]) / 4;
        }
    }
    for (int32_t o = first; o <= last; ++o) {
        int32_t* out = GetLineData(o, 1);
        const int32_t* g[5];
        for (int j = 0; j < 5; ++j)
            if (!(g[j] = LineOf(in, o + j - 2, 1)))
                return QL_RAW_MISSING;
        if (!out)
            return QL_RAW_MISSING;
        // The same difference down the columns, on the plane smoothed along the line, at the same
        // scale, so the two can be added.
        for (int32_t x = L(); x <= R(); ++x)
            out[x] = (g[0][x] + g[1][x] - g[3][x] - g[4][x]) / 4;
    }
    return 0;
}

template <>
int32_t qlcSK_BC_Fdet2Proc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* grad = LastInput(kKindSK_BC_Fdet12);
    qlcImgProc* csup = LastInput(kKindCSup);
    if (!grad || !csup || !LastInput(kKindMakeVHDiff) || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    const qlEC223ExtraParams& p = m_params;
    for (int32_t o = first; o <= last; ++o) {
        int32_t* out = GetLineData(o, 0);
        const int32_t* h0 = LineOf(grad, o, 0);
        const int32_t* h1 = LineOf(grad, o, 1);
        const int32_t* lv = LineOf(csup, o, 2);
        if (!out || !h0 || !h1 || !lv)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            int32_t h = qlAbs(h0[x]) + qlAbs(h1[x]);
            // Without the full sum the measure is the rounded mean of the two magnitudes.
            if (p.skFdetFullSum == 0)
                h = (h + 1) >> 1;
            int32_t m = qlLevelWeighted(lv[x], h, 6, 1);
            // Selectors 0, 1 and 2 shift by 3, 2 and 1 bits; other values leave the measure
            // unscaled.
            if (p.skFdetScaleSel >= 0 && p.skFdetScaleSel <= 2)
                m = qlRoundedShift(m, 3 - p.skFdetScaleSel);
            out[x] = qlClamp(m, 0, 511);
        }
    }
    return 0;
}

// The corners are whole degrees at 1024 entries per degree. They must satisfy a < b and c < d, or
// the divisions for the slopes fail, and d * 1024 must not pass the table's end.
void qlcSK_BC1Proc::BuildHueWindow(int32_t* table, int32_t a, int32_t b, int32_t c, int32_t d)
{
    for (int32_t t = 0; t < kHueEntries; ++t)
        table[t] = 0;
    // For a flank of 10 degrees this is 1048576 / 10240 = 102.
    const int32_t rise = 1048576 / ((b - a) * 1024);
    int32_t S = 0;
    // The flank climbs in steps of 256, not smoothly. For 280 ... 290, entry 285 * 1024 has S =
    // 5120 * 102 = 522240, which is 510 after the first division and so 256 in the table. The full
    // 1024 comes with the plateau.
    for (int32_t t = a * 1024; t < b * 1024; ++t, S += rise)
        table[t] = 256 * ((S / 1024) / 256);
    for (int32_t t = b * 1024; t < c * 1024; ++t)
        table[t] = 1024;
    const int32_t fall = 1048576 / ((d - c) * 1024);
    S = 1048576;
    for (int32_t t = c * 1024; t < d * 1024; ++t, S -= fall)
        table[t] = 256 * ((S / 1024) / 256);
}

namespace {

// One entry for each value of -511 ... 511.
constexpr int32_t kSkHueSide = 1023;

// The hue index of one clamped pair, the arctangent in degrees cut to 1/1024 degree.
int32_t qlSkHueIndexComputed(int32_t Y, int32_t X)
{
    // A colourless pair, 0 and 0, gives angle 0 and index 0, which lies outside both windows.
    double hue = std::atan2(double(Y), double(X)) * 180.0 / 3.1415926535;
    if (hue < 0)
        hue += 360.0;
    // Adding 360 to a tiny negative angle can round up to 360 itself, which is the same hue as 0.
    if (hue >= 360.0)
        return 0;
    const double t = std::trunc(hue * 1024.0);
    return t < 0 ? 0 : t > qlcSK_BC1Proc::kHueEntries - 1 ? qlcSK_BC1Proc::kHueEntries - 1 : int32_t(t);
}

// Every stage of the process shares the indices of the 1023 x 1023 pairs, each row of Y worked
// out on its first use: an arctangent per sample was the stage's largest cost. The table lives
// in zero pages until a row is touched.
int32_t gSkHueIndices[kSkHueSide * kSkHueSide];
// A set flag promises that the whole row is written; rows are not changed after that.
std::atomic<bool> gSkHueRowReady[kSkHueSide];
// One lock serves all rows. It is taken only when a row's flag is found unset.
std::mutex gSkHueFill;

const int32_t* qlSkHueRow(int32_t Y)
{
    // Y must already lie within -511 ... 511; there is no check here.
    const int32_t row = Y + 511;
    int32_t* at = gSkHueIndices + row * kSkHueSide;
    // The acquire pairs with the release store below, so a thread that sees the flag also sees the
    // row's values and can read them without the lock.
    if (!gSkHueRowReady[row].load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> filling(gSkHueFill);
        // Another thread may have filled the row while this one waited, so the flag is read again.
        if (!gSkHueRowReady[row].load(std::memory_order_relaxed)) {
            for (int32_t X = -511; X <= 511; ++X)
                at[X + 511] = qlSkHueIndexComputed(Y, X);
            // The flag must be set after the loop; set earlier, it would let other threads read
            // entries that are still zero.
            gSkHueRowReady[row].store(true, std::memory_order_release);
        }
    }
    // Points at the entry for X = 0, so callers index with the signed X directly.
    return at + 511;
}

}  // namespace

int32_t qlSkHueIndex(int32_t Y, int32_t X)
{
    return qlSkHueRow(qlClamp(Y, -511, 511))[qlClamp(X, -511, 511)];
}

int32_t qlcSK_BC1Proc::HueIndex(int32_t a, int32_t b) const
{
    const qlEC223ExtraParams& p = m_params;
    const int32_t k1 = a >= 0 ? p.skSkewAPos : p.skSkewANeg;
    // The skew factors are in 1/128 and chosen by the sign of a, then of b. X is worked out from
    // the finished Y, so the order counts. With a = 100, b = 64, k1 = 32 and k2 = -64: Y = (100 +
    // 1 + 16) / 2 = 58, then X = (64 + 1 - 29) / 2 = 18.
    const int32_t Y = qlClamp(int32_t((a + 1 + (int64_t(b) * k1) / 128) / 2), -511, 511);
    const int32_t k2 = b >= 0 ? p.skSkewBPos : p.skSkewBNeg;
    const int32_t X = qlClamp(int32_t((b + 1 + (int64_t(Y) * k2) / 128) / 2), -511, 511);
    return qlSkHueRow(Y)[X];
}

int32_t qlcSK_BC1Proc::ProcessLines(int32_t first, int32_t last)
{
    if (!LastInput(kKindHokan) || !LastInput(kKindCSup) || !LastInput(kKindSK_BC_Fdet3) || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    // The window corners are fixed degrees, not develop values, so the two tables are built once
    // and kept.
    if (!m_window1) {
        if (!qlAllocTable(m_window1, kHueEntries))
            return QL_RAW_NO_MEMORY;
        BuildHueWindow(m_window1.get(), 280, 290, 340, 350);
    }
    if (!m_window2) {
        if (!qlAllocTable(m_window2, kHueEntries))
            return QL_RAW_NO_MEMORY;
        BuildHueWindow(m_window2.get(), 80, 90, 120, 130);
    }
    if (const int32_t s = PassA(first, last))
        return s;
    if (const int32_t s = PassB(first, last))
        return s;
    if (const int32_t s = PassC(first, last))
        return s;
    return PassD(first, last);
}

// Colour differences, and saturation relative to the brightness.
int32_t qlcSK_BC1Proc::PassA(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    if (p.skColourShiftSel < 0 || p.skColourShiftSel > 3 || p.skWeightShiftSel < 0 || p.skWeightShiftSel > 3)
        return QL_RAW_BAD_SETTING;
    // Selector 0 divides by 8, selector 3 leaves the value as it is.
    const int32_t s1 = 3 - p.skColourShiftSel;
    const int32_t s2 = 3 - p.skWeightShiftSel;
    qlcImgProc* hokan = LastInput(kKindHokan);
    qlcImgProc* csup = LastInput(kKindCSup);
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* cr = LineOf(hokan, o, 7);
        const int32_t* cb = LineOf(hokan, o, 8);
        const int32_t* lv = LineOf(csup, o, 2);
        int32_t* c1 = GetLineData(o, 0);
        int32_t* c2 = GetLineData(o, 1);
        int32_t* sat = GetLineData(o, 2);
        if (!cr || !cb || !lv || !c1 || !c2 || !sat)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            c1[x] = qlClamp(qlRoundedShift(cr[x], 2), -4097, 4097);
            c2[x] = qlClamp(qlRoundedShift(cb[x], 2), -4097, 4097);
            // The hue needs planes 0 and 1 unweighted, so the limit and the brightness weighting
            // apply to copies used for the saturation alone.
            const int32_t u = qlClamp(qlRoundedShift(c1[x], s1), -255, 255);
            const int32_t v = qlClamp(qlRoundedShift(c2[x], s1), -255, 255);
            int32_t B = qlRoundedShift(qlLevelWeighted(lv[x], u, 5, 3), s2);
            int32_t A = qlRoundedShift(qlLevelWeighted(lv[x], v, 5, 3), s2);
            B = qlAbs(B) >= 256 ? 255 : qlAbs(B);
            A = qlAbs(A) >= 256 ? 255 : qlAbs(A);
            // The saturation is the sum of the two magnitudes, each held to 255.
            sat[x] = B + A;
        }
    }
    return 0;
}

// Membership of the hue in the two windows.
int32_t qlcSK_BC1Proc::PassB(int32_t first, int32_t last)
{
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* c1 = GetLineData(o, 0);
        const int32_t* c2 = GetLineData(o, 1);
        int32_t* w1 = GetLineData(o, 3);
        int32_t* w2 = GetLineData(o, 4);
        if (!c1 || !c2 || !w1 || !w2)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            const int32_t t = HueIndex(c1[x] >> 2, c2[x] >> 2);
            // Membership becomes 0 ... 4, with 4 for the plateau; pass C divides by 4 again.
            w1[x] = m_window1[t] / 256;
            w2[x] = m_window2[t] / 256;
        }
    }
    return 0;
}

// Saturation weight in window 1 and saturation-band weight in window 2.
int32_t qlcSK_BC1Proc::PassC(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    if (p.skSatGainSel < 0 || p.skSatGainSel > 13 || p.skGainCheckSel < 0 || p.skGainCheckSel > 13)
        return QL_RAW_BAD_SETTING;
    // Pass A leaves saturations of 0 ... 510: their ramps are worked out once for the develop.
    const std::array<int32_t, 4> from{p.skSatThreshold, p.skBandLow, p.skBandHigh, p.skSatGainSel};
    if (!m_satTabled || m_satFrom != from) {
        for (int32_t S = 0; S < kSkSaturations; ++S) {
            m_satRamp[S] = qlSaturationRamp(S - p.skSatThreshold, p.skSatGainSel);
            m_satBand[S] = qlSaturationBand(S, p);
        }
        m_satFrom = from;
        m_satTabled = true;
    }
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* sat = GetLineData(o, 2);
        const int32_t* w1 = GetLineData(o, 3);
        const int32_t* w2 = GetLineData(o, 4);
        int32_t* p5 = GetLineData(o, 5);
        int32_t* p6 = GetLineData(o, 6);
        if (!sat || !w1 || !w2 || !p5 || !p6)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            const int32_t S = sat[x];
            const bool tabled = S >= 0 && S < kSkSaturations;
            // A saturation outside the tables is worked out directly with the same result.
            const int32_t ramp = tabled ? m_satRamp[S] : qlSaturationRamp(S - p.skSatThreshold, p.skSatGainSel);
            const int32_t band = tabled ? m_satBand[S] : qlSaturationBand(S, p);
            // The ramp is scaled by quarters of membership: 40 at membership 3 gives 120 >> 2 =
            // 30.
            p5[x] = qlClamp((ramp * w1[x]) >> 2, 0, 63);
            p6[x] = qlClamp((band * w2[x]) >> 2, 0, 63);
        }
    }
    return 0;
}

// Reliability: 127 where the false-colour measure stays below a threshold.
int32_t qlcSK_BC1Proc::PassD(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    for (int i = 0; i < 3; ++i)
        if (p.skRelSel[i] < 0 || p.skRelSel[i] > 15)
            return QL_RAW_BAD_SETTING;
    qlcImgProc* fdet = LastInput(kKindSK_BC_Fdet3);
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* F = LineOf(fdet, o, 0);
        if (!F)
            return QL_RAW_MISSING;
        for (int i = 0; i < 3; ++i) {
            int32_t* out = GetLineData(o, 7 + i);
            if (!out)
                return QL_RAW_MISSING;
            const qlMultiplier mul = qlReliabilityMultiplier(p.skRelSel[i]);
            for (int32_t x = L(); x <= R(); ++x) {
                // A measure at or below the threshold keeps 127. With threshold 100 and selector 8
                // (m = 2), F = 140 gives d = 40, e = 80, e2 = 40 and a reliability of 87; selector
                // 9 gives e2 = 60 and 67. From e2 = 128 on it is 0.
                const int64_t d = int64_t(F[x]) - p.skRelThreshold[i];
                const int64_t e = d >= 512 ? 511 * mul.m : d < 0 ? 0 : d * mul.m;
                const int64_t e2 = (mul.half ? e + e / 2 : e) / 2;
                out[x] = e2 >= 128 ? 0 : int32_t(127 - e2);
            }
        }
    }
    return 0;
}

template <>
int32_t qlcSK_BC2Proc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* bc1 = LastInput(kKindSK_BC1);
    if (!bc1 || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    // Masks name three parts; higher bits weight nothing.
    const int32_t hue1 = m_params.skBoostMaskHue1 & 7, hue2 = m_params.skBoostMaskHue2 & 7;
    const int32_t rel = m_params.skBoostMaskRel & 7;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* p5 = LineOf(bc1, o, 5);
        const int32_t* p6 = LineOf(bc1, o, 6);
        const int32_t* p7 = LineOf(bc1, o, 7);
        const int32_t* p8 = LineOf(bc1, o, 8);
        const int32_t* p9 = LineOf(bc1, o, 9);
        int32_t* out = GetLineData(o, 0);
        if (!p5 || !p6 || !p7 || !p8 || !p9 || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            // The window weights spread one column to each side, cut off at the area's edges,
            // while the reliabilities are taken at x itself. A sample beside a marked one is thus
            // boosted too, unless its own reliability is low.
            const int32_t from = x == L() ? x : x - 1, to = x == R() ? x : x + 1;
            int32_t m5 = p5[from], m6 = p6[from];
            for (int32_t i = from; i <= to; ++i) {
                m5 = p5[i] > m5 ? p5[i] : m5;
                m6 = p6[i] > m6 ? p6[i] : m6;
            }
            // Planes 7 and 8 belong to windows 1 and 2. A weight of 40 with a reliability of 100
            // gives D = 4000 and parts 125, 62 and 31.
            const int32_t P = qlMaskedParts(m5 * p7[x], hue1);
            const int32_t Q = qlMaskedParts(m6 * p8[x], hue2);
            const int32_t J = p9[x];
            // The third reliability boosts without regard to hue; with mask 7 and J = 127 it
            // reaches 127 + 63 + 31 = 221, the same ceiling as the other two.
            const int32_t Rl = ((rel & 4) ? J : 0) + ((rel & 2) ? J / 2 : 0) + ((rel & 1) ? J / 4 : 0);
            // The largest of the three is taken, not their sum, so overlapping reasons do not add
            // up. The gain stage applies it as (B + 128) / 128, at most about 2.7 times.
            out[x] = P > Q ? (P > Rl ? P : Rl) : (Q > Rl ? Q : Rl);
        }
    }
    return 0;
}

}  // namespace ec223
