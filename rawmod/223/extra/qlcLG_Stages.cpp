/*
 * Works out, sample by sample, the gain that scales the sharpening detail. The first detector
 * takes differences and smoothed values from the white-balanced mosaic; the second picks the
 * horizontal or the vertical one by the sign of the direction plane, weights it by brightness and
 * hands it on through the maximum stage. The colour detector turns two colour-difference planes
 * into a factor of 0 ... 32. The gain stage blends these with a table of base gain over
 * brightness. A missing input line ends a call with QL_RAW_MISSING.
 */
#include "extra/qlcLG_Stages.h"

#include "detail/qlDetailStage.h"
#include "extra/qlEC223ExtraKernels.h"

namespace ec223 {

namespace {

// Slopes in quarters of a gain step per unit past the knee, since qlColourRamp divides by 4: -4
// loses one step per unit and reaches zero 32 units past the knee. BuildTables checks that a
// selector lies in 0 ... 12 before it indexes this list.
constexpr int32_t kColourSlopes[] = {-2, -3, -4, -6, -8, -12, -16, -24, -32, -48, -64, -96, -128};

int32_t qlColourRamp(int64_t h)
{
    // The slopes are negative and the distance past the knee is zero or more, so h is at most 0
    // and the ramp stays within 0 ... 32. The division cuts toward zero: h = -3 still gives 32.
    const int64_t r = 32 + h / 4;
    return r < 0 ? 0 : int32_t(r);
}

}  // namespace

int32_t qlLgLevelWeighted(int32_t v, int32_t k, bool colour)
{
    // The factor follows 256 / k in straight pieces that meet at the powers of two: 4 at k = 64, 2
    // at 128, 1 at 256, 1/2 at 512. Below 64 the edge form stays just under 4, while the colour
    // form climbs to 8 at 32 and stays just under that below. So v = 10 at k = 128 gives 10 * 512
    // / 256 = 20.
    int64_t r;
    if (colour && k < 32)
        r = int64_t(v) * 255 / 32;
    else if (k < 64)
        r = colour ? int64_t(v) * (768 - 8 * k) / 64 : int64_t(v) * 127 / 32;
    else if (k < 128)
        r = int64_t(v) * (768 - 4 * k) / 128;
    else if (k < 256)
        r = int64_t(v) * (768 - 2 * k) / 256;
    else if (k < 512)
        r = int64_t(v) * (768 - k) / 512;
    else
        r = int64_t(v) * (512 - (k - 512) / 2) / 1024;
    return int32_t(r);
}

template <>
int32_t qlcLG_F_DET1Proc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* wb = SlotZero(kKindWB);
    if (!wb || !AreaFits(0, 2) || R() - L() < 3)
        return QL_RAW_BAD_SETTING;
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t o = first; o <= last; ++o) {
            const int32_t* c = LineOf(wb, o, 0);
            int32_t* out = GetLineData(o, pass);
            if (!c || !out)
                return QL_RAW_MISSING;
            const bool even = EvenLine(o);
            for (int32_t x = L(); x <= R(); ++x) {
                const bool green = IsGreen(o, x);
                if (pass == 0) {
                    // Horizontal green difference: nothing at the two left columns and at the
                    // right column whose neighbour lies past the area's edge.
                    if (x <= L() + 1 || (even && x == R()) || (!even && x == R() - 1))
                        out[x] = 0;
                    else
                        out[x] = green ? (16 * (c[x - 2] - c[x + 2])) / 4 : (16 * (c[x - 1] - c[x + 1])) / 4;
                    continue;
                }
                // One sample at weight 8 is used here, the same total weight as in the two forms
                // below.
                if (!even && x == L() + 1) {
                    out[x] = 8 * c[L() + 2];
                    continue;
                }
                const int32_t a = green ? qlMirrored(x, -2, L(), R()) : qlMirrored(x, -1, L(), R());
                const int32_t b = green ? qlMirrored(x, 2, L(), R()) : qlMirrored(x, 1, L(), R());
                // Both forms weigh their samples to a total of 8, so the second detector can
                // subtract lines whose green sites alternate: a flat 100 gives 800 at either kind
                // of site.
                out[x] = green ? (16 * c[a] + 96 * c[x] + 16 * c[b]) / 16 : (16 * (c[a] + c[b])) / 4;
            }
        }
    return 0;
}

template <>
int32_t qlcLG_F_DET2Proc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* det1 = LastInput(kKindLG_F_DET1);
    qlcImgProc* vh = LastInput(kKindMakeVHDiff);
    qlcImgProc* csup = LastInput(kKindCSup);
    if (!det1 || !vh || !csup || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* p0[5];
        const int32_t* p1[5];
        for (int j = 0; j < 5; ++j)
            if (!(p0[j] = LineOf(det1, o + j - 2, 0)) || !(p1[j] = LineOf(det1, o + j - 2, 1)))
                return QL_RAW_MISSING;
        const int32_t* V = LineOf(vh, o, 0);
        const int32_t* lv = LineOf(csup, o, 2);
        int32_t* out = GetLineData(o, 0);
        if (!V || !lv || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            // Both directions come out at four times the step. Greens of 100 above and 60 below
            // give (800 + 800 - 480 - 480) / 4 = 160; the same step sideways gives 160 on each of
            // the five lines, and the 1, 4, 6, 4, 1 average keeps it.
            const int32_t b = V[x] < 0 ? (p1[0][x] + p1[1][x] - p1[3][x] - p1[4][x]) / 4
                                       : (p0[0][x] + 4 * p0[1][x] + 6 * p0[2][x] + 4 * p0[3][x] + p0[4][x]) / 16;
            out[x] = qlLgLevelWeighted(qlAbs(b), lv[x] >> 6, false);
        }
    }
    return 0;
}

int32_t qlcLG_C_DETProc::BuildTables()
{
    const qlEC223ExtraParams& p = m_params;
    for (int32_t sel : {p.lgColourSlopeSel1, p.lgColourSlopeSel2, p.lgColourSlopeSel3})
        if (sel < 0 || sel > 12)
            return QL_RAW_BAD_SETTING;
    if ((!m_t1 && !qlAllocTable(m_t1, 512)) || (!m_t2 && !qlAllocTable(m_t2, 512)) ||
        (!m_t3 && !qlAllocTable(m_t3, 512)))
        return QL_RAW_NO_MEMORY;
    struct {
        int32_t* table;
        int32_t knee;
        int32_t slope;
    } const differences[] = {{m_t1.get(), p.lgColourKnee1 - 1, kColourSlopes[p.lgColourSlopeSel1]},
                             {m_t2.get(), p.lgColourKnee2 - 1, kColourSlopes[p.lgColourSlopeSel2]}};
    // Entry g + 256 serves the signed difference g. With a knee setting of 41 the ramp starts at
    // 40; at slope -8, g = 50 gives h = -80 and 32 - 20 = 12, and from g = 56 on the entry is 0.
    for (const auto& d : differences)
        for (int32_t g = -256; g <= 255; ++g)
            d.table[g + 256] = g < d.knee ? 32 : qlColourRamp((int64_t(g) - d.knee) * d.slope);
    // The third table is indexed by the sum of two magnitudes, so it needs no offset. It can cut
    // strongly negative differences too, which the signed tables leave at 32 below their knees.
    const int32_t knee3 = p.lgColourKnee3 - 2, slope3 = kColourSlopes[p.lgColourSlopeSel3];
    for (int32_t v = 0; v < 512; ++v)
        m_t3[v] = v < knee3 ? 32 : qlColourRamp((int64_t(v) - knee3) * slope3);
    return 0;
}

int32_t qlcLG_C_DETProc::ColourGain(int32_t g, int32_t h) const
{
    // Clamping to -255 ... 255 keeps the index within 1 ... 511. Each factor is in 1/32 and at
    // most 32, so the product is as well: 32, 16 and 24 give 512 / 32 = 16, then 16 * 24 / 32 =
    // 12.
    const int32_t a = m_t1[qlClamp(g, -255, 255) + 256];
    const int32_t b = m_t2[qlClamp(h, -255, 255) + 256];
    const int32_t sum = qlAbs(g) + qlAbs(h);
    return ((a * b) / 32 * m_t3[sum > 511 ? 511 : sum]) / 32;
}

int32_t qlcLG_C_DETProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* hokan = LastInput(kKindHokan);
    qlcImgProc* csup = LastInput(kKindCSup);
    if (!hokan || !csup || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    // Rebuilt every call: the tables follow the develop values without being told of a change.
    if (const int32_t s = BuildTables())
        return s;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* cr = LineOf(hokan, o, 7);
        const int32_t* cb = LineOf(hokan, o, 8);
        const int32_t* lv = LineOf(csup, o, 2);
        int32_t* out = GetLineData(o, 0);
        if (!cr || !cb || !lv || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            const int32_t k = lv[x] >> 6;
            // The differences are rounded to 1/64 before the weighting: 96 becomes 2, and at k =
            // 16 that is 2 * 255 / 32 = 15.
            out[x] = ColourGain(qlLgLevelWeighted((cr[x] + 32) >> 6, k, true),
                                qlLgLevelWeighted((cb[x] + 32) >> 6, k, true));
        }
    }
    return 0;
}

void qlcLG_BC_GAINProc::BuildTable()
{
    const qlEC223ExtraParams& p = m_params;
    int32_t v[1024];
    // The segments lie end to end over the 1024 level indices; a split of 1 breaks the second one
    // at 128 with its own start and slope.
    qlFillSegment(v, 1024, 0, 64, int16_t(p.lgGainStart0), p.lgGainSlope0, 5);
    if (p.lgGainSplit == 1) {
        qlFillSegment(v, 1024, 64, 128, int16_t(p.lgGainStart1), p.lgGainSlope1, 6);
        qlFillSegment(v, 1024, 128, 256, int16_t(p.lgGainStart1b), p.lgGainSlope1b, 6);
    } else {
        qlFillSegment(v, 1024, 64, 256, int16_t(p.lgGainStart1), p.lgGainSlope1, 6);
    }
    qlFillSegment(v, 1024, 256, 512, int16_t(p.lgGainStart2), p.lgGainSlope2, 6);
    qlFillSegment(v, 1024, 512, 1024, int16_t(p.lgGainStart3), p.lgGainSlope3, 7);
    for (int32_t k = 0; k < 1024; ++k) {
        const int32_t stored = int16_t(v[k]);
        const int32_t scaled = p.lgGainScale == 0 ? stored : int32_t((int64_t(stored) * p.lgGainScale) >> 6);
        // The low nine bits, read as a signed number.
        const int32_t nine = scaled & 511;
        // Results outside -256 ... 255 wrap: 300 is stored as -212. A scale of 64 leaves a value
        // as it is, as does 0.
        m_table[k] = int16_t(nine >= 256 ? nine - 512 : nine);
    }
}

int32_t qlcLG_BC_GAINProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* boost = LastInput(kKindSK_BC2);
    qlcImgProc* colour = LastInput(kKindLG_C_DET);
    qlcImgProc* edge = LastInput(kKindLG_F_DET3);
    qlcImgProc* bcGain = LastInput(kKindY2BC_BcGain);
    qlcImgProc* csup = LastInput(kKindCSup);
    if (!boost || !colour || !edge || !bcGain || !csup || !AreaFits(0, 2) || R() - L() < 2)
        return QL_RAW_BAD_SETTING;
    // The table is filled only when it is first allocated, so the curve values must be set before
    // the first call. The boost, blend and band settings are read on every call.
    if (!m_table) {
        // The table keeps the size of block it has always had.
        if (!qlAllocTable(m_table, 8192))
            return QL_RAW_NO_MEMORY;
        BuildTable();
    }
    const qlEC223ExtraParams& p = m_params;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* B = LineOf(boost, o, 0);
        const int32_t* C = LineOf(colour, o, 0);
        const int32_t* F = LineOf(edge, o, 0);
        const int32_t* S = LineOf(bcGain, o, 1);
        const int32_t* Y = LineOf(csup, o, 2);
        int32_t* out = GetLineData(o, 0);
        if (!B || !C || !F || !S || !Y || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            // The weights add up to 4 in each branch, so M is a mean. The inner window reaches two
            // columns to the right; at R - 1 it moves one to the left, and at the two ends the
            // middle column counts twice.
            int32_t sum;
            if (x == L())
                sum = S[x] + 2 * S[x + 1] + S[x + 2];
            else if (x == R())
                sum = S[x - 2] + 2 * S[x - 1] + S[x];
            else if (x == R() - 1)
                sum = S[x - 2] + S[x - 1] + S[x] + S[x + 1];
            else
                sum = S[x - 1] + S[x] + S[x + 1] + S[x + 2];
            const int32_t M = sum / 4;
            const int32_t i = qlClamp(Y[x] >> 6, 0, 1023);
            // A counts in eighths: with a base gain of 100, w is 12800, and A = 8 gives (8 *
            // 12800) >> 10 = 100 again, while A = 12 gives 150.
            const int64_t w = int64_t(m_table[i]) * 128;
            int64_t A = 8;
            if (p.lgBoostEnable == 1 && i <= 4 * p.lgBoostLevelLimit && 2 * int64_t(M) > ((p.lgBoostFactor * w) >> 3))
                A = p.lgBoostGain;
            if (p.lgColourBlendMode != 0) {
                int64_t D = 8;
                if (p.lgColourBlendMode == 1 && p.lgEdgeBandEnable == 1) {
                    // The band limits scale with the base gain. Outside the band D equals A, so
                    // the blend below changes nothing.
                    const bool inBand = ((p.lgEdgeBandLow * w) >> 6) <= F[x] && F[x] <= ((p.lgEdgeBandHigh * w) >> 6);
                    D = inBand ? p.lgEdgeBandGain : A;
                }
                // C = 32, small colour differences, takes D in full; C = 0 keeps A. With A = 12, D
                // = 8 and C = 24 the result is (192 + 96) >> 5 = 9.
                A = (C[x] * D + A * (32 - C[x])) >> 5;
            }
            const int64_t gain = (A * w) >> 10;
            // A boost of 0 leaves the gain unchanged and 64 makes it one and a half times as
            // large.
            out[x] = int32_t(gain * (int64_t(B[x]) + 128) / 128);
        }
    }
    return 0;
}

}  // namespace ec223
