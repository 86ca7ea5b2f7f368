/*
 * Prepares what the stair-step detectors share: a level for each sample, low-passed colour planes,
 * and the table that turns a level into a detector weight. ProcessLines works in two passes over
 * the same lines. SumsAndLevel writes the level to plane 3 and vertical sums to planes 4 to 6, and
 * LowPass filters those sums along the line into planes 0 to 2, so the order cannot be swapped.
 */
#include "extra/qlcJaggyBaseStages.h"

#include <cmath>

#include "extra/qlEC223ExtraKernels.h"

namespace ec223 {

// Builds a piecewise linear curve from start values and slopes. With P[2] = 10 and P[1] = 2, entry
// 20 is 1280 + 16 x 4 = 1344. Nothing forces the pieces to meet: at entry 16 they do so only if
// P[2] equals P[0].
void qlBuildLevelWeightTable(const int32_t (&P)[11], int32_t* table)
{
    for (int32_t i = 0; i < kLevelWeightEntries; ++i) {
        int64_t v;
        if (i < 16)
            v = 8 * int64_t(P[0]) * i;
        else if (i < 32)
            v = 128 * int64_t(P[2]) + 8 * int64_t(P[1]) * (i - 16);
        else if (i < 64)
            v = 128 * int64_t(P[4]) + 8 * int64_t(P[3]) * (i - 32);
        else if (i < 128)
            v = 128 * int64_t(P[6]) + 8 * int64_t(P[5]) * (i - 64);
        else if (i < 256)
            v = 128 * int64_t(P[8]) + int64_t(P[7]) * (i - 128);
        else if (i < 512)
            v = 128 * int64_t(P[10]) - (i - 256);
        else
            v = (512 * int64_t(P[9]) - (i - 512)) / 4;
        table[i] = int32_t(v);
    }
}

// Builds the table once for each stage object and returns 0 when it is ready. The curve must be
// set before the first call.
int32_t qlJaggyLevelStage::HoldLevelTable()
{
    if (m_levelWeights)
        return 0;
    if (!qlAllocTable(m_levelWeights, kLevelWeightEntries))
        return QL_RAW_NO_MEMORY;
    qlBuildLevelWeightTable(m_params.jagLevelCurve, m_levelWeights.get());
    return 0;
}

// The setting counts in steps of 1/32 stop: -64 gives 0.25, 0 gives 1, and from 32 upwards the
// gain stays at 2. Outside the range the gain is left untouched.
bool qlcJaggy_DC_BASW_OGProc::ExposureGain(int32_t e, double* gain)
{
    if (e < -64 || e > 64)
        return false;
    *gain = e >= 32 ? 2.0 : std::pow(2.0, e / 32.0);
    return true;
}

int32_t qlcJaggy_DC_BASW_OGProc::ProcessLines(int32_t first, int32_t last)
{
    if (!LastInput(kKindHokan))
        return QL_RAW_BAD_SETTING;
    if (!AreaFits(0, 0) || R() - L() < 3)
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = SumsAndLevel(first, last))
        return s;
    return LowPass(first, last);
}

int32_t qlcJaggy_DC_BASW_OGProc::SumsAndLevel(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    qlcImgProc* hokan = LastInput(kKindHokan);
    const int32_t s = p.jagYShift & 31;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* in[4][3];
        for (int c = 0; c < 4; ++c)
            for (int j = 0; j < 3; ++j)
                if (!(in[c][j] = LineOf(hokan, o + j - 1, c)))
                    return QL_RAW_MISSING;
        int32_t* level = GetLineData(o, 3);
        int32_t* sums[3] = {GetLineData(o, 4), GetLineData(o, 5), GetLineData(o, 6)};
        if (!level || !sums[0] || !sums[1] || !sums[2])
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            auto column = [&](int c) { return 4 * in[c][0][x] + 8 * in[c][1][x] + 4 * in[c][2][x]; };
            // The column weights add up to 16 and the middle sum holds both greens, so a flat 100
            // gives 1600, 3200 and 1600.
            sums[0][x] = column(0);
            sums[1][x] = column(1) + column(2);
            sums[2][x] = column(3);
            // Shifted in 64 bits: a large shift saturates the level instead of wrapping.
            auto shifted = [&](int c, int32_t black) { return (int64_t(4) * in[c][1][x] << s) - 64 * int64_t(black); };
            // The weights 38, 38, 38 and 14 add up to 128. With a shift of 4 and no black level, a
            // flat 100 gives 128 x 6400 >> 13 = 100.
            const int64_t t = 38 * (shifted(0, p.jagYBlackR) + shifted(1, p.jagYBlackG) + shifted(2, p.jagYBlackG)) +
                              14 * shifted(3, p.jagYBlackB);
            level[x] = t < 0 ? 0 : int32_t(std::min<int64_t>(t >> 13, 1023));
        }
    }
    return 0;
}

int32_t qlcJaggy_DC_BASW_OGProc::LowPass(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    double g = 1.0;
    // A bad exposure setting ends the pass before any of planes 0 to 2 is written.
    if (!ExposureGain(p.exposureSetting, &g))
        return QL_RAW_BAD_SETTING;
    const int32_t blacks[3] = {p.jagBlackR, p.jagBlackG, p.jagBlackB};
    for (int32_t o = first; o <= last; ++o)
        for (int c = 0; c < 3; ++c) {
            const int32_t* P = GetLineData(o, 4 + c);
            int32_t* out = GetLineData(o, c);
            if (!P || !out)
                return QL_RAW_MISSING;
            // Columns past the area's edges take the edge column's value.
            auto at = [&](int32_t x) { return int64_t(P[qlClamp(x, L(), R())]); };
            for (int32_t x = L(); x <= R(); ++x) {
                // The different shifts even out the doubled green sum: for a flat 100, 3200 x 4 >>
                // 5 and 1600 x 16 >> 6 both give 400.
                const int64_t F = c == 1 ? (at(x - 1) + 2 * at(x) + at(x + 1)) >> 5
                                         : (at(x - 2) + 4 * at(x - 1) + 6 * at(x) + 4 * at(x + 1) + at(x + 2)) >> 6;
                // The black level comes off before the gain, on this fourfold scale, and the
                // fraction is cut towards zero.
                const double v = std::trunc(double(F - blacks[c]) * g);
                out[x] = v < 0 ? 0 : v > 65535 ? 65535 : int32_t(v);
            }
        }
    return 0;
}

}  // namespace ec223
