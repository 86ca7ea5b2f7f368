// The cache rules of an EC223 RAW object: 40 margin lines on every plane cache (the stage
// windows of its full-size graph reach further above and below than the framework's), and its
// own choice of builder by scale. The scale-512 cache is not built here: it comes from the
// image the file stores (qlMakePreviewCash).
#pragma once

#include "cache/qlcCash.h"

namespace ec223 {

constexpr int32_t kCashMarginLines = 40;
// The status of a reduced cache below scale 512, which no builder makes.
constexpr int32_t kNoCashBuilder = 2;

// 0 without building at scale 512 and above 4096; 2 below 512; otherwise a complete cache
// that covers the request is kept, else it is rebuilt from the decoded plane: filtered for 513
// to 1365, sampled Bayer cells for 1366 to 4096 (at 2048 that is one cell a pixel). The
// decoder's or a builder's status is returned.
int32_t qlMakeEC223Cash(qlcCash& cash, int32_t scale, const qlcImgLayout& layout, const qllStream* progress,
                        int16_t crop);

extern const qlCashRules kCashRules;

}  // namespace ec223
