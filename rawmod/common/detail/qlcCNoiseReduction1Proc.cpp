/*
 * Reduces colour noise in two passes over the same lines. DetailMaximum fills plane 0 with the
 * largest detail found in the window around each column. NeighbourPass then reads that plane back
 * while it writes the two colour planes 1 and 2 from the suppression stage, so the passes must
 * keep this order. Both take their settings through RowOfDevelop, which also checks that the
 * layout fits.
 */
#include "detail/qlcCNoiseReduction1Proc.h"

#include <algorithm>
#include <cstdlib>

#include "detail/qlChromaNeighbourLine.h"
#include "detail/qlDetailStage.h"
#include "detail/qlNoiseWindow.h"

namespace {

// 17 / 2 gives 8: a window runs from 8 before its centre to 8 after it.
constexpr int32_t kReach = qlcCNoiseReduction1Proc::kWindow / 2;
// The neighbour pass keeps the input in the first eight and the last eight columns of its even
// range (which runs two past R'), where a draw could leave the line.
constexpr int32_t kKeptLeft = 8;
// Six columns up to R' and the two beyond it make the eight kept: with R' = 100, columns 95 to
// 102.
constexpr int32_t kKeptRight = 6;
constexpr int32_t kBeyondRight = 2;

}  // namespace

qlcCNoiseReduction1Proc::qlcCNoiseReduction1Proc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, kWindow, layout, sampleSize, 3)
{
    m_kind = kKind;
}

int32_t qlcCNoiseReduction1Proc::ProcessLines(int32_t first, int32_t last)
{
    if (const int32_t s = DetailMaximum(first, last))
        return s;
    return NeighbourPass(first, last);
}

int32_t qlcCNoiseReduction1Proc::RowOfDevelop(qlNoiseReductionRow* row) const
{
    if (const int32_t s = qlNoiseReductionRowOf(m_raw, row))
        return s;
    // The line arrays and the window maximum are sized by kWindow at compile time, so a develop
    // asking for any other chroma window is refused.
    if (row->chromaHeight != kWindow || row->chromaWidth != kWindow)
        return QL_RAW_BAD_SETTING;
    if (!qlEvenColumnsFit(m_layout, 0, kBeyondRight) || !qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    return 0;
}

int32_t qlcCNoiseReduction1Proc::DetailMaximum(int32_t first, int32_t last)
{
    qlNoiseReductionRow row;
    if (const int32_t s = RowOfDevelop(&row))
        return s;
    qlcImgProc* chain = qlNoiseInputOfKind(*this, kKindYRAPC3);
    if (!chain)
        return QL_RAW_MISSING;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t y = first; y <= last; ++y) {
        const int32_t* D[kWindow];
        if (!qlWindowLines(*chain, y, 1, D))
            return QL_RAW_MISSING;
        int32_t* out = GetLineData(y, 0);
        if (!out)
            return QL_RAW_MISSING;
        // Columns without a full window inside the area take the centre line's own value. With L =
        // 0 and R = 99 the two loops write 0 to 7 and 92 to 99, leaving 8 to 91 for the maximum.
        // Below 17 columns the loops cover the whole area and that range is empty.
        for (int32_t x = L; x <= std::min(L + kReach - 1, R); ++x)
            out[x] = D[kReach][x];
        for (int32_t x = std::max(R - kReach + 1, L); x <= R; ++x)
            out[x] = D[kReach][x];
        qlWindowMaximum<kWindow>(D, L + kReach, R - kReach, out);
    }
    return 0;
}

int32_t qlcCNoiseReduction1Proc::NeighbourPass(int32_t first, int32_t last)
{
    qlNoiseReductionRow row;
    if (const int32_t s = RowOfDevelop(&row))
        return s;
    qlcImgProc* suppression = qlNoiseInputOfKind(*this, kKindCSup);
    if (!suppression)
        return QL_RAW_MISSING;
    qlDetailRamp ramp;
    if (!ramp.Set(row.firstChromaLow, row.firstChromaHigh))
        return QL_RAW_BAD_SETTING;
    // Sixteenths become whole units, rounded down: 40 gives 2.
    const int32_t T = int16_t(row.similaritySixteenths) >> 4;
    const int64_t k = row.strength;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    const int32_t L2 = c.F, R2 = c.R2;
    // Seeded once per call, not per line, so the grain depends on how the lines are grouped into
    // calls.
    m_draws.Seed(uint32_t(first + m_currentLine));
    qlChromaNeighbourLine line{};
    line.ramp = ramp;
    line.similarity = T;
    line.strength = k;
    for (int32_t y = first; y <= last; ++y) {
        for (int j = 0; j < kWindow; ++j)
            if (!(line.c1[j] = suppression->GetLineData(y + j - kReach, 0)) ||
                !(line.c2[j] = suppression->GetLineData(y + j - kReach, 1)))
                return QL_RAW_MISSING;
        line.detail = GetLineData(y, 0);
        int32_t* out1 = line.out1 = GetLineData(y, 1);
        int32_t* out2 = line.out2 = GetLineData(y, 2);
        if (!line.detail || !out1 || !out2)
            return QL_RAW_MISSING;
        const int32_t* c1 = line.c1[kReach];
        const int32_t* c2 = line.c2[kReach];
        const auto keep = [&](int32_t from, int32_t to) {
            for (int32_t x = std::max(from, L2); x <= to; ++x) {
                out1[x] = c1[x];
                out2[x] = c2[x];
            }
        };
        // With L2 = 0 and R2 = 99 the input stays in columns 0 to 7 and 94 to 101, and the draws
        // fill 8 to 93. The limits in keep and in this call hold a narrow range inside L2 ... R2 +
        // 2.
        keep(L2, std::min(L2 + kKeptLeft - 1, R2 + kBeyondRight));
        keep(R2 - kKeptRight + 1, R2 + kBeyondRight);
        qlChromaNeighbours(line, L2 + kKeptLeft, R2 - kKeptRight, m_draws);
    }
    return 0;
}
