/*
 * Blends each luminance sample with the median of its 5 x 5 window, by a weight taken from the
 * detail around it. Two passes share plane 0: the first fills it with the local maximum of the
 * detail signal, and the second reads it to weight the medians and writes the result to plane 1.
 * The first pass must therefore have covered a line before the second reaches it.
 */
#include "detail/qlcYNoiseReductionProc.h"

#include <algorithm>

#include "detail/qlDetailStage.h"
#include "detail/qlNoiseWindow.h"
#include "stages/qlMedianSelect.h"

namespace {

constexpr int32_t kWindow = 5;
constexpr int32_t kReach = kWindow / 2;
constexpr int kDetailPlane = 1;  // of the luminance sharpening stage
constexpr int32_t kRun = 64;     // medians taken together

}  // namespace

qlcYNoiseReductionProc::qlcYNoiseReductionProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, kWindow, layout, sampleSize, 2)
{
    m_kind = kKind;
}

int32_t qlcYNoiseReductionProc::ProcessLines(int32_t first, int32_t last)
{
    if (const int32_t s = DetailMaximum(first, last))
        return s;
    return MedianBlend(first, last);
}

int32_t qlcYNoiseReductionProc::RowOfDevelop(qlNoiseReductionRow* row) const
{
    if (const int32_t s = qlNoiseReductionRowOf(m_raw, row))
        return s;
    // Both passes are built for a window of 5, so a row that names another size is refused instead
    // of being filtered with the wrong reach.
    if (row->luminanceWindow != kWindow)
        return QL_RAW_BAD_SETTING;
    // The passes write two columns beyond the area's right edge.
    if (!qlColumnsInside(m_layout, m_layout.left, m_layout.right + kReach))
        return QL_RAW_BAD_SETTING;
    return 0;
}

int32_t qlcYNoiseReductionProc::DetailMaximum(int32_t first, int32_t last)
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
        if (!qlWindowLines(*chain, y, kDetailPlane, D))
            return QL_RAW_MISSING;
        int32_t* out = GetLineData(y, 0);
        if (!out)
            return QL_RAW_MISSING;
        // A window centred on column R already reaches R + 2, so the maximum stops there. The two
        // columns on either side of the span take their own detail sample instead.
        for (int32_t x : {L, L + 1, R + 1, R + 2})
            out[x] = D[kReach][x];
        qlWindowMaximum<kWindow>(D, L + 2, R, out);
    }
    return 0;
}

int32_t qlcYNoiseReductionProc::MedianBlend(int32_t first, int32_t last)
{
    qlNoiseReductionRow row;
    if (const int32_t s = RowOfDevelop(&row))
        return s;
    qlcImgProc* main = qlNoiseInputOfKind(*this, kKindYMain);
    if (!main)
        return QL_RAW_MISSING;
    qlDetailRamp ramp;
    if (!ramp.Set(row.luminanceLow, row.luminanceHigh))
        return QL_RAW_BAD_SETTING;
    const int64_t k = row.strength;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t y = first; y <= last; ++y) {
        const int32_t* Y[kWindow];
        if (!qlWindowLines(*main, y, 0, Y))
            return QL_RAW_MISSING;
        const int32_t* detail = GetLineData(y, 0);
        int32_t* out = GetLineData(y, 1);
        if (!detail || !out)
            return QL_RAW_MISSING;
        const int32_t* c = Y[kReach];
        for (int32_t x : {L, L + 1, R + 1, R + 2})
            out[x] = c[x];
        // The medians a run at a time, so that the wide loop takes eight windows together.
        for (int32_t x0 = L + 2; x0 <= R; x0 += kRun) {
            // The buffer holds 64 medians, so the last run is cut at R: with L = 0 and R = 99 the
            // runs are 2 to 65 and 66 to 99.
            const int32_t x1 = std::min(R, x0 + kRun - 1);
            int32_t median[kRun];
            qlMedianRun5x5(Y, x0, x1, median);
            for (int32_t x = x0; x <= x1; ++x) {
                const int64_t w = ramp(detail[x]);
                // A weight of 1024 gives the pure median and 0 leaves the sample as it was. With w
                // = 256, a median of 100 and a sample of 500, t is (25600 + 384000) / 1024 = 400,
                // which is then mixed with the sample by the strength.
                const int64_t t = (w * median[x - x0] + (1024 - w) * c[x]) / 1024;
                out[x] = qlMixByStrength(t, c[x], k);
            }
        }
    }
    return 0;
}
