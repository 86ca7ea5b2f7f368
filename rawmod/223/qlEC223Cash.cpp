/*
 * Picks by scale whether a reduced cache is needed and how it is built, and decodes the plane only
 * when the held cache cannot serve the request.
 */
#include "qlEC223Cash.h"

#include "qlRawModStatus.h"
#include "streams/qlStreams.h"

namespace ec223 {

namespace {

constexpr int32_t kStoredScale = 512;
constexpr int32_t kLargestFilteredScale = 1365;
constexpr int32_t kFullScale = 4096;

}  // namespace

int32_t qlMakeEC223Cash(qlcCash& cash, int32_t scale, const qlcImgLayout& layout, const qllStream* progress,
                        int16_t crop)
{
    if (scale == kStoredScale)
        return 0;
    if (scale < kStoredScale)
        return kNoCashBuilder;
    // Nothing to reduce: no decode for a cache no develop reads.
    if (scale > kFullScale)
        return 0;
    if (qlcRG1G2B_DataCash* held = cash.RG1G2B(); held && held->complete && held->Covers(scale, layout))
        return 0;
    // The old cache goes before the decode, so a failed decode leaves no cache rather than an
    // incomplete or too small one. Dropping it any earlier would defeat the reuse test above.
    cash.DropRG1G2B();
    int32_t status = 0;
    qllStream* plane = cash.GetPlaneStream(progress, &status);
    if (!plane)
        return status;
    const auto* raw = static_cast<const uint16_t*>(qlGetMemStreamBuffer(plane));
    if (scale <= kLargestFilteredScale)
        return cash.MakeFilteredCash(scale, layout, raw, progress, crop);
    return cash.MakeSampledCash(scale, layout, raw, progress, crop);
}

const qlCashRules kCashRules = {.marginLines = kCashMarginLines, .makeCash = &qlMakeEC223Cash};

}  // namespace ec223
