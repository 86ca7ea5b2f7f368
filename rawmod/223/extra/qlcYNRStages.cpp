/*
 * Finds edges and separates the colours on the mosaic of the kKindWB input, then pulls three
 * colour signals towards vertically smoothed copies where no strong edge stands in the way. The
 * edge and interpolation stages each read that input alone; qlcYNRmixKDetProc needs the results of
 * both, plus the kKindOnlyRamen and kKindHokan inputs. Within it the tables come first, then the
 * smoothed and level planes 0 to 5, which Mix reads back to fill planes 6 to 8. Interpolated and
 * smoothed planes hold sixteen times the sample scale, and coring works on that scale.
 */
#include "extra/qlcYNRStages.h"

#include "detail/qlDetailStage.h"
#include "extra/qlEC223ExtraKernels.h"

namespace ec223 {

namespace {

// The five segments of the curves over the level index.
constexpr int32_t kSegmentStart[] = {0, 64, 128, 256, 512, 1024};

// The last segment, levels 512 to 1024 and so half of the table, takes its own shift: 5 against 4
// for coring, 7 against 6 for the edge threshold.
void qlBuildCurve(const qlSlopeStart (&curve)[5], int32_t shift, int32_t lastShift, int32_t* out)
{
    for (int s = 0; s < 5; ++s)
        qlFillSegment(out, qlcYNRmixKDetProc::kEntries, kSegmentStart[s], kSegmentStart[s + 1], curve[s].start,
                      curve[s].slope, s == 4 ? lastShift : shift);
}

// d cored by 4 t: what lies within the band is taken as noise.
int32_t qlCore(int32_t d, int32_t t)
{
    // Subtracting the band, not just zeroing inside it, keeps the result continuous: with t = 10
    // the band is 40, so 30 gives 0, 41 gives 1 and -50 gives -10.
    const int32_t b = 4 * t;
    return d < -b ? d + b : d > b ? d - b : 0;
}

}  // namespace

template <>
int32_t qlcYNRedgeSigProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* wb = SlotZero(kKindWB);
    if (!wb || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* u2 = LineOf(wb, o - 2, 0);
        const int32_t* u1 = LineOf(wb, o - 1, 0);
        const int32_t* c = LineOf(wb, o, 0);
        const int32_t* d1 = LineOf(wb, o + 1, 0);
        const int32_t* d2 = LineOf(wb, o + 2, 0);
        int32_t* e0 = GetLineData(o, 0);
        int32_t* e1 = GetLineData(o, 1);
        if (!u2 || !u1 || !c || !d1 || !d2 || !e0 || !e1)
            return QL_RAW_MISSING;
        // Both branches work on the same scale: a green sample 10 above its neighbours two lines
        // up and down gives V = 320, and so does a green step of 10 across a red or blue sample.
        for (int32_t x = L(); x <= R(); ++x) {
            int32_t V, H;
            if (IsGreen(o, x)) {
                V = qlAbs(32 * c[x] - 16 * (u2[x] + d2[x]));
                H = qlAbs(32 * c[x] - 16 * (c[qlMirrored(x, -2, L(), R())] + c[qlMirrored(x, 2, L(), R())]));
            } else {
                V = 32 * qlAbs(d1[x] - u1[x]);
                // A missing neighbour at either border makes the horizontal part 0, whereas the
                // green case mirrors the column.
                H = x - 1 < L() || x + 1 > R() ? 0 : 32 * qlAbs(c[x + 1] - c[x - 1]);
            }
            e0[x] = V + H;
        }
        // A separate pass, since the maximum needs e0[x + 1] already worked out. It widens an edge
        // by one column to each side; the rounding shift then turns 320 into (320 + 32) >> 6 = 5.
        for (int32_t x = L(); x <= R(); ++x) {
            int32_t m = e0[x];
            if (x > L() && e0[x - 1] > m)
                m = e0[x - 1];
            if (x < R() && e0[x + 1] > m)
                m = e0[x + 1];
            e1[x] = (m + 32) >> 6;
        }
    }
    return 0;
}

template <>
int32_t qlcYNRhFilProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* wb = SlotZero(kKindWB);
    if (!wb || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* c = LineOf(wb, o, 0);
        int32_t* planes[3] = {GetLineData(o, 0), GetLineData(o, 1), GetLineData(o, 2)};
        if (!c || !planes[0] || !planes[1] || !planes[2])
            return QL_RAW_MISSING;
        // Green and the line's other colour (red on even lines, blue on odd ones); the absent
        // colour's plane is zero.
        int32_t* other = EvenLine(o) ? planes[1] : planes[2];
        // The zeros have to be written: SmoothAndLevel adds seven lines of this plane without
        // testing which of them carry the colour, so leftover values would enter its sum.
        int32_t* absent = EvenLine(o) ? planes[2] : planes[1];
        auto at = [&](int32_t x, int32_t k) { return c[qlMirrored(x, k, L(), R())]; };
        for (int32_t x = L(); x <= R(); ++x) {
            // Weights 32, 16, 16 over 4 and 48, 48, 16, 16 over 8 both give sixteen times the
            // sample, so a flat 100 becomes 1600 in either plane. The line's own colour is
            // low-passed too, not copied.
            const int32_t own = (32 * c[x] + 16 * (at(x, -2) + at(x, 2))) / 4;
            const int32_t across = (48 * (at(x, -1) + at(x, 1)) + 16 * (at(x, -3) + at(x, 3))) / 8;
            const bool green = IsGreen(o, x);
            planes[0][x] = green ? own : across;
            other[x] = green ? across : own;
            absent[x] = 0;
        }
    }
    return 0;
}

const int32_t* qlcYNRmixKDetProc::Table(int which) const
{
    const qlTable<int32_t>* tables[] = {&m_coreG, &m_coreR, &m_coreB, &m_edge};
    return which >= 0 && which < 4 ? tables[which]->get() : nullptr;
}

// Tables are filled once and kept, so the curve and gain settings take effect when the stage
// object first builds them. The three coring tables are tested together: after a failed allocation
// a later call fills all three again.
int32_t qlcYNRmixKDetProc::BuildTables()
{
    const qlEC223ExtraParams& p = m_params;
    if (!m_coreG || !m_coreR || !m_coreB) {
        if (!qlAllocTable(m_coreG, kEntries) || !qlAllocTable(m_coreR, kEntries) || !qlAllocTable(m_coreB, kEntries))
            return QL_RAW_NO_MEMORY;
        int32_t base[kEntries];
        qlBuildCurve(p.ynrCoringCurve, 4, 5, base);
        static constexpr int32_t kMul[] = {0, 2, 4, 8};
        static constexpr int32_t kDiv[] = {32, 16, 8, 1};
        struct {
            int32_t* table;
            const int32_t* scale;
        } const colours[] = {{m_coreG.get(), p.ynrCoringScaleG}, {m_coreR.get(), p.ynrCoringScaleR},
                             {m_coreB.get(), p.ynrCoringScaleB}};
        for (const auto& colour : colours) {
            // The threshold is m * base + base * n / q. With scale {1, 1, 3} and a base of 100
            // that is 200 + 300 / 16 = 218. A second selector of 3 adds the whole base once and
            // ignores scale[2].
            const int32_t m = kMul[colour.scale[0]], q = kDiv[colour.scale[1]];
            const int32_t n = colour.scale[1] == 3 ? 1 : colour.scale[2];
            for (int32_t k = 0; k < kEntries; ++k) {
                const int64_t e = int64_t(m) * base[k] + (int64_t(base[k]) * n) / q;
                colour.table[k] = e > 16383 ? 16383 : int32_t(e);
            }
        }
    }
    if (!m_edge) {
        if (!qlAllocTable(m_edge, kEntries))
            return QL_RAW_NO_MEMORY;
        int32_t base[kEntries];
        qlBuildCurve(p.ynrEdgeCurve, 6, 7, base);
        // 64 is unity because of the shift by 6. A gain of 96 on a base of 110 gives 165; in add
        // mode the base comes on top, and the 275 is held to 255.
        const int64_t g = p.ynrEdgeGainSel == 1 ? 64 : p.ynrEdgeGain;
        for (int32_t k = 0; k < kEntries; ++k) {
            const int64_t scaled = (g * base[k]) >> 6;
            const int64_t e = p.ynrEdgeAddMode == 1 ? base[k] + scaled : scaled;
            m_edge[k] = e > 255 ? 255 : int32_t(e);
        }
    }
    return 0;
}

int32_t qlcYNRmixKDetProc::ProcessLines(int32_t first, int32_t last)
{
    if (!LastInput(kKindYNRhFil) || !LastInput(kKindOnlyRamen) || !LastInput(kKindYNRedgeSig) ||
        !LastInput(kKindHokan))
        return QL_RAW_MISSING;
    const qlEC223ExtraParams& p = m_params;
    // These selectors index kMul and kDiv in BuildTables, so they must be checked before it runs.
    for (const int32_t* scale : {p.ynrCoringScaleR, p.ynrCoringScaleG, p.ynrCoringScaleB})
        if (scale[0] < 0 || scale[0] > 3 || scale[1] < 0 || scale[1] > 3)
            return QL_RAW_BAD_SETTING;
    if (p.ynrBlendDivSel < 0 || p.ynrBlendDivSel > 3 || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = BuildTables())
        return s;
    if (const int32_t s = SmoothAndLevel(first, last))
        return s;
    return Mix(first, last);
}

int32_t qlcYNRmixKDetProc::SmoothAndLevel(int32_t first, int32_t last)
{
    // The window is centred on line o and needs three lines above and below it. For red or blue it
    // meets the weights 2 + 4 + 2 or 1 + 3 + 3 + 1, depending on the line.
    static constexpr int32_t kWeights[] = {1, 2, 3, 4, 3, 2, 1};
    const qlEC223ExtraParams& p = m_params;
    qlcImgProc* h = LastInput(kKindYNRhFil);
    const int32_t offset = p.markerSum == kRaisedMarkerSum ? 96 : 0;
    const int32_t gains[3] = {p.ynrLevelGainG, p.ynrLevelGainR, p.ynrLevelGainB};
    for (int32_t o = first; o <= last; ++o)
        for (int colour = 0; colour < 3; ++colour) {
            const int32_t* lines[7];
            for (int j = 0; j < 7; ++j)
                if (!(lines[j] = LineOf(h, o + j - 3, colour)))
                    return QL_RAW_MISSING;
            int32_t* smooth = GetLineData(o, colour);
            int32_t* level = GetLineData(o, 3 + colour);
            if (!smooth || !level)
                return QL_RAW_MISSING;
            // Red and blue lines alternate with zero lines: the weights present sum to 8.
            const int32_t divisor = colour == 0 ? 16 : 8;
            for (int32_t x = L(); x <= R(); ++x) {
                int32_t sum = 0;
                for (int j = 0; j < 7; ++j)
                    sum += kWeights[j] * lines[j][x];
                smooth[x] = sum / divisor;
                // A gain of 128 is unity: a flat sample of 1000 is smoothed to 16000, shifted to
                // 250 and, without offset, looked up by Mix at 250 >> 2 = 62.
                level[x] = int32_t((int64_t(offset + (smooth[x] >> 6)) * gains[colour]) / 128);
            }
        }
    return 0;
}

int32_t qlcYNRmixKDetProc::Mix(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    qlcImgProc* ramen = LastInput(kKindOnlyRamen);
    qlcImgProc* hokan = LastInput(kKindHokan);
    qlcImgProc* edge = LastInput(kKindYNRedgeSig);
    const int32_t D = 8 << p.ynrBlendDivSel;
    // Gain and offset can push a level past the tables, so the index is held to their range.
    auto index = [](int32_t level) { return qlClamp(level >> 2, 0, kEntries - 1); };
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* N = LineOf(ramen, o, 0);
        const int32_t* K5 = LineOf(hokan, o, 5);
        const int32_t* K6 = LineOf(hokan, o, 6);
        const int32_t* E1 = LineOf(edge, o, 1);
        const int32_t* S[3];
        const int32_t* lv[3];
        int32_t* out[3];
        for (int c = 0; c < 3; ++c) {
            S[c] = GetLineData(o, c);
            lv[c] = GetLineData(o, 3 + c);
            out[c] = GetLineData(o, 6 + c);
            if (!S[c] || !lv[c] || !out[c])
                return QL_RAW_MISSING;
        }
        if (!N || !K5 || !K6 || !E1)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            const int32_t iG = index(lv[0][x]), iR = index(lv[1][x]), iB = index(lv[2][x]);
            // The green level picks the edge threshold for all three colours. An entry of 20 with
            // a gain of 64 gives T = 80; at E1 = 100, slope 16 and D = 16, W becomes 64 - 320 / 16
            // = 44.
            const int32_t T = (m_edge[iG] * p.ynrEdgeThresholdGain / 64) * 4;
            int32_t W = 64;
            if (E1[x] >= T) {
                W = int32_t(64 - int64_t(p.ynrBlendSlope) * (E1[x] - T) / D);
                if (W < 0)
                    W = 0;
            }
            const int32_t P = 64 - W;
            // W weighs the cored signal and P the untouched one; they sum to 64. With S = 1600, N
            // = 1700 and a table entry of 10, coring gives 1660; W = 44 blends that to 1672, and W
            // = 0 returns N itself.
            out[0][x] = ((S[0][x] + qlCore(N[x] - S[0][x], m_coreG[iG])) * W + N[x] * P) / 64;
            // Red and blue are multiplied by 4 to meet the scale of the smoothed planes before the
            // subtraction, and the final shift by 2 takes them back. Green is used as it comes.
            const int32_t r = 4 * K5[x], b = 4 * K6[x];
            out[1][x] = (((S[1][x] + qlCore(r - S[1][x], m_coreR[iR])) * W + r * P) / 64) >> 2;
            out[2][x] = (((S[2][x] + qlCore(b - S[2][x], m_coreB[iB])) * W + b * P) / 64) >> 2;
        }
    }
    return 0;
}

}  // namespace ec223
