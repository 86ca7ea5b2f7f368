// Where a module's caches differ from the framework's: how many lines every plane cache keeps
// above and below its area, and which builder makes a reduced-scale cache for which scale.
#pragma once

#include <stdint.h>

#include "cache/qlcPlaneCash.h"
#include "qlcImgLayout.h"
#include "qllStream.h"

class qlcCash;

struct qlCashRules {
    // The margin lines of every plane cache the holder makes (the framework's keep 10); the
    // filtered builder's work plane grows by as many lines below the sensor.
    int32_t marginLines = qlcPlaneCash::kMarginLines;
    // The module's dispatcher of reduced-scale caches in place of qlcCash::MakeCash's own; null
    // for the framework's. It builds through the holder's public builders.
    int32_t (*makeCash)(qlcCash& cash, int32_t scale, const qlcImgLayout& layout, const qllStream* progress,
                        int16_t crop) = nullptr;
};
