/*
 * Spreads the mosaic into four full planes in three passes. The vertical pass reads the mosaic
 * line with its two neighbours, the horizontal pass completes the same planes in place, and
 * FinishPlanes then exchanges the greens by the direction map unless a derived stage replaces that
 * step. Each pass needs the results of the one before it for all lines of the range.
 */
#include "stages/qlcHokan_VH.h"

#include "qlRawModStatus.h"
#include "stages/qlHokanVHLines.h"
#include "stages/qlStageConventions.h"

namespace {

constexpr int kThresholdWord = 11;

}  // namespace

qlcHokan_VH::qlcHokan_VH(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 3, layout, sampleSize, 4)
{
    m_kind = kKind;
}

int32_t qlcHokan_VH::ProcessLines(int32_t first, int32_t last)
{
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = InterpolateVertical(first, last))
        return s;
    if (const int32_t s = InterpolateHorizontal(first, last))
        return s;
    return FinishPlanes(first, last);
}

int32_t qlcHokan_VH::InterpolateVertical(int32_t first, int32_t last)
{
    qlcImgProc* in = FindInput(MosaicKind());
    if (!in)
        return QL_RAW_MISSING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    // The window of 3 gives the mosaic stage one more line on either side; if this stage keeps one
    // line, its input keeps three, at offsets -1 to 1.
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* u = in->GetLineData(l - 1, 0);
        const int32_t* c = in->GetLineData(l, 0);
        const int32_t* d = in->GetLineData(l + 1, 0);
        int32_t* p0 = GetLineData(l, 0);
        int32_t* p1 = GetLineData(l, 1);
        int32_t* p2 = GetLineData(l, 2);
        int32_t* p3 = GetLineData(l, 3);
        if (!u || !c || !d || !p0 || !p1 || !p2 || !p3)
            return QL_RAW_MISSING;
        qlHokanVHVertical({u, c, d, {p0, p1, p2, p3}, qlIsRLine(m_currentLine + l)}, w.L, w.R);
    }
    return 0;
}

int32_t qlcHokan_VH::InterpolateHorizontal(int32_t first, int32_t last)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        // Columns are filled up to R + 2, the same end that SwapGreens uses. The two green planes,
        // 1 and 2, are passed different last arguments, so they cannot be treated alike here.
        qlInterpolatePairRow(GetLineData(l, 0), w.L, w.R + 2, 0);
        qlInterpolatePairRow(GetLineData(l, 2), w.L, w.R + 2, 0);
        qlInterpolatePairRow(GetLineData(l, 1), w.L, w.R + 2, 1);
        qlInterpolatePairRow(GetLineData(l, 3), w.L, w.R + 2, 1);
    }
    return 0;
}

// The setting is taken as a signed 16-bit value, so a stored 65280 would become -256.
int32_t qlcHokan_VH::ExchangeThreshold(int32_t* threshold) const
{
    *threshold = int16_t(qlStageSetting(*this, kThresholdWord, kReferenceThreshold));
    return 0;
}

int32_t qlcHokan_VH::SwapGreens(int32_t first, int32_t last)
{
    qlcImgProc* map = FindInput(DirectionKind());
    if (!map)
        return QL_RAW_MISSING;
    int32_t threshold = 0;
    if (const int32_t s = ExchangeThreshold(&threshold))
        return s;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    // The green lines are not checked because the vertical pass has already done so for this
    // range; the direction line comes from another stage and can still be null.
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* d = map->GetLineData(l, 0);
        int32_t* g1 = GetLineData(l, 1);
        int32_t* g2 = GetLineData(l, 2);
        if (!d)
            return QL_RAW_MISSING;
        qlSwapGreensLine(d, threshold, g1, g2, w.L, w.R + 2);
    }
    return 0;
}
