/*
 * Smooths the luminance in two passes, the horizontal one taking the vertical one's output as its
 * input. Each pass builds a table of thresholds by brightness from its own knee curve on the first
 * call and keeps it from then on. A sample is then replaced by the mean of the neighbours that
 * differ from it by less than its threshold. The vertical pass drops three bits of scale and the
 * horizontal pass multiplies by 8 to restore it, so the two belong together.
 */
#include "extra/qlcVK2YNRStages.h"

#include "detail/qlDetailStage.h"
#include "extra/qlEC223ExtraKernels.h"

namespace ec223 {

namespace {

constexpr int32_t kEntries = 1024;

// The mean of the neighbours within t of the centre c, or c when fewer than two are.
int32_t qlSigmaMean(int32_t c, const int32_t* n, int count, int32_t t)
{
    // The centre is not part of the mean, and the comparison is strict, so t = 0 takes nothing and
    // c comes back. With c = 100, t = 10 and neighbours 95, 108 and 111, the first two count and
    // the result is 203 / 2 = 101.
    int64_t sum = 0;
    int taken = 0;
    for (int i = 0; i < count; ++i)
        if (qlAbs(c - n[i]) < t) {
            sum += n[i];
            ++taken;
        }
    return taken < 2 ? c : int32_t(sum / taken);
}

// Negative levels use entry 0 and levels from 8192 on use entry 1023. The callers pass an eighth
// of the level as index, so 8191 also lands on 1023.
int32_t qlThresholdIndex(int32_t scaled, int32_t index)
{
    return scaled < 0 ? 0 : scaled < 8192 ? index : kEntries - 1;
}

}  // namespace

void qlBuildSigmaThresholds(const qlKneeCurve& curve, int32_t strength, int32_t developVariant, int32_t* table)
{
    // Levels past the last knee keep this zero; their threshold is then 0 and the samples stay as
    // they are.
    for (int32_t k = 0; k < kEntries; ++k)
        table[k] = 0;
    // Segment j runs from knee j to knee j + 1; the first also covers the levels below knee 0.
    // A segment whose knees coincide has no levels and is skipped.
    for (int j = 0; j < 6; ++j) {
        const int32_t x0 = curve.x[j], x1 = curve.x[j + 1];
        if (x1 <= x0)
            continue;
        // Below knee 0 the first segment's line is extended backwards: with knees (64, 20) and
        // (128, 40), level 32 gets 20 + (-32 * 20) / 64 = 10.
        for (int32_t k = j == 0 ? 0 : x0; k < x1 && k < kEntries; ++k)
            if (k >= 0)
                table[k] = int32_t(curve.y[j] + ((int64_t(k) - x0) * (int64_t(curve.y[j + 1]) - curve.y[j])) / (x1 - x0));
    }
    const int64_t s = strength;
    // The gain is quadratic in the strength; 64 is unity because of the shift by 6 below.
    int64_t G = (int64_t(curve.q1) * s) / 256 + (int64_t(curve.q2) * s * s) / 512 + curve.q0;
    if (developVariant != 0)
        G = (int64_t(curve.qv) * G) / 256;
    const int32_t shift = qlShiftCount(2 - curve.z);
    for (int32_t k = 0; k < kEntries; ++k) {
        int64_t e = table[k] < 0 ? 0 : table[k] > 1023 ? 1023 : table[k];
        e = (G * e) >> 6;
        e = e > 65535 ? 65535 : e < 0 ? 0 : e;
        e >>= shift;
        table[k] = int32_t(e > 8191 ? 8191 : e);
    }
}

int32_t qlcVK2YNR_VProc::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    qlcImgProc* in = LastInput(p.jagEnable == 1 ? kKindJaggy : kKindYMain);
    if (!in || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    if (!m_table) {
        if (!qlAllocTable(m_table, kEntries))
            return QL_RAW_NO_MEMORY;
        qlBuildSigmaThresholds(p.vk2YnrVCurve, p.vk2YnrStrength, p.developVariant, m_table.get());
    }
    static constexpr int32_t kRows[] = {-12, -8, -4, 4, 8, 12};
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* src = LineOf(in, o, 0);
        const int32_t* rows[6];
        for (int j = 0; j < 6; ++j)
            if (!(rows[j] = LineOf(in, o + kRows[j], 0)))
                return QL_RAW_MISSING;
        int32_t* out = GetLineData(o, 0);
        if (!src || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            const int32_t c = src[x] >> 3;
            // The outer four columns lack neighbours on one side and are copied, but still in the
            // reduced scale, since the horizontal pass multiplies border samples by 8 too.
            if (x < L() + 4 || x > R() - 4) {
                out[x] = c;
                continue;
            }
            const int32_t T = m_table[qlThresholdIndex(c, src[x] >> 6)];
            int32_t n[20];
            int count = 0;
            for (const int32_t* r : rows)
                for (int32_t dx : {-4, 0, 4})
                    n[count++] = r[x + dx] >> 3;
            n[count++] = src[x - 4] >> 3;
            n[count++] = src[x + 4] >> 3;
            out[x] = qlSigmaMean(c, n, count, T);
        }
    }
    return 0;
}

int32_t qlcVK2YNR_HProc::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223ExtraParams& p = m_params;
    qlcImgProc* in = LastInput(kKindVK2YNR_V);
    if (!in || !AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    if (!m_table) {
        if (!qlAllocTable(m_table, kEntries))
            return QL_RAW_NO_MEMORY;
        qlBuildSigmaThresholds(p.vk2YnrHCurve, p.vk2YnrStrength, p.developVariant, m_table.get());
    }
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* up = LineOf(in, o - 4, 0);
        const int32_t* v = LineOf(in, o, 0);
        const int32_t* down = LineOf(in, o + 4, 0);
        int32_t* out = GetLineData(o, 0);
        if (!up || !v || !down || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            const int32_t c = v[x];
            if (x < L() + 12 || x > R() - 12) {
                out[x] = c * 8;
                continue;
            }
            // The samples have already lost their three bits here, so c is the level itself and c
            // >> 3 its index.
            const int32_t T = m_table[qlThresholdIndex(c, c >> 3)];
            int32_t n[20];
            int count = 0;
            for (int32_t dx = -12; dx <= 12; dx += 4) {
                n[count++] = up[x + dx];
                n[count++] = down[x + dx];
                if (dx != 0)
                    n[count++] = v[x + dx];
            }
            out[x] = qlSigmaMean(c, n, count, T) * 8;
        }
    }
    return 0;
}

}  // namespace ec223
