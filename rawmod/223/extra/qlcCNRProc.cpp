/*
 * Smooths the two colour-difference planes along each line with a 23-column mean that skips unlike
 * neighbours, and falls back on the median stage's values where the two results disagree too much.
 * One table, indexed by level, supplies both limits: the one for accepting a neighbour and the one
 * for accepting the mean. It is built from the develop values on first use and kept for later
 * calls.
 */
#include "extra/qlcCNRProc.h"

#include "detail/qlDetailStage.h"
#include "extra/qlEC223ExtraKernels.h"

namespace ec223 {

// Five curve segments fill the table end to end, then the gain scales every entry.
void qlcCNRProc::BuildTable()
{
    const qlEC223ExtraParams& p = m_params;
    static constexpr int32_t kStart[] = {0, 4096, 8192, 16384, 32768, 65536};
    static constexpr int32_t kShift[] = {6, 7, 7, 7, 8};
    for (int s = 0; s < 5; ++s)
        qlFillSegment(m_table.get(), kEntries, kStart[s], kStart[s + 1], p.cnrCurveStart[s], p.cnrCurveSlope[s],
                      kShift[s]);
    // A gain of 0 stands for 64, which the shift by 6 makes a factor of one.
    const int64_t g = p.cnrCurveGain == 0 ? 64 : p.cnrCurveGain;
    for (int32_t k = 0; k < kEntries; ++k)
        m_table[k] = int32_t((g * m_table[k]) >> 6);
}

int32_t qlcCNRProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* hokan = LastInput(kKindHokan);
    qlcImgProc* median = LastInput(kKindCrCbMedian);
    if (!hokan || !median)
        return QL_RAW_MISSING;
    if (!AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    // Later calls skip this, so the curve values must be in m_params before the first call.
    if (!m_table) {
        if (!qlAllocTable(m_table, kEntries))
            return QL_RAW_NO_MEMORY;
        BuildTable();
    }
    const qlEC223ExtraParams& p = m_params;
    // For a level of 0 or more the added 65535 drives D to its maximum, so the thresholds then no
    // longer depend on the level.
    const bool raised = p.markerSum == kRaisedMarkerSum;
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* level = LineOf(hokan, o, 4);
        const int32_t* a = LineOf(hokan, o, 7);
        const int32_t* b = LineOf(hokan, o, 8);
        const int32_t* m0 = LineOf(median, o, 0);
        const int32_t* m1 = LineOf(median, o, 1);
        int32_t* out0 = GetLineData(o, 0);
        int32_t* out1 = GetLineData(o, 1);
        if (!level || !a || !b || !m0 || !m1 || !out0 || !out1)
            return QL_RAW_MISSING;
        for (int32_t x = L(); x <= R(); ++x) {
            // The columns whose window would leave the area keep the median's values.
            if (x < L() + kReach || x > R() - kReach) {
                // An area of 22 columns or fewer is copied whole.
                out0[x] = m0[x];
                out1[x] = m1[x];
                continue;
            }
            int64_t d = 4 * int64_t(level[x]) + (raised ? 65535 : 0);
            const int32_t D = int32_t(d < 0 ? 0 : d > 65535 ? 65535 : d);
            const int32_t T = int32_t(((int64_t(m_table[D >> 2]) * p.cnrThresholdGain) >> 5) * 4);
            int64_t Sa = 0, Sb = 0;
            for (int32_t k = -kReach; k <= kReach; ++k) {
                // A neighbour that differs too much is counted as the centre's value, which keeps
                // the divisor at 23. Since 23 x 89 is 2047, a flat 1000 comes out as 999.
                const bool near = int64_t(qlAbs(a[x + k] - a[x])) + qlAbs(b[x + k] - b[x]) < T;
                Sa += near ? a[x + k] : a[x];
                Sb += near ? b[x + k] : b[x];
            }
            // 89 / 2048 for 1 / 23.
            const int32_t Ma = int32_t((Sa * 89) >> 11), Mb = int32_t((Sb * 89) >> 11);
            // This test reads the table at D itself, the neighbour test at D / 4.
            const bool take = int64_t(qlAbs(m0[x] - Ma)) + qlAbs(m1[x] - Mb) < m_table[D];
            out0[x] = take ? Ma : m0[x];
            out1[x] = take ? Mb : m1[x];
        }
    }
    return 0;
}

}  // namespace ec223
