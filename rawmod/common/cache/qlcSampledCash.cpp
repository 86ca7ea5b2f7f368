// The R, G, B cache of a scale above the filtered builder's: for every output pixel the Bayer
// cell at its source position, each colour taken from its own site of the cell, no smoothing.
// The samples are 4 x the sensor's, as every reduced cache holds them.
#include <algorithm>

#include "cache/qlcCash.h"
#include "qlRawModStatus.h"

namespace {

uint16_t fourTimes(int32_t v)
{
    return uint16_t(std::min(v * 4, 65535));
}

}  // namespace

int32_t qlcCash::MakeSampledCash(int32_t scale, const qlcImgLayout& layout, const uint16_t* raw,
                                 const qllStream* progress, int16_t crop)
{
    const qlcImgLayout& s = m_info.sensor;
    // The cells are read inside the sensor area; an area without a whole cell, or a scale that
    // does not reduce, is refused instead of read past.
    if (scale <= 0 || scale > 4096 || s.right <= s.left || s.bottom <= s.top || s.right >= s.width ||
        s.bottom >= s.height)
        return QL_RAW_BAD_SETTING;
    if (!m_rgb)
        m_rgb = NewRG1G2B(scale, layout);
    if (!m_rgb->IsValid()) {
        m_rgb.reset();
        return QL_RAW_NO_MEMORY;
    }
    const int32_t x0 = crop == 1 ? layout.left * 4096 / scale : s.left;
    const int32_t y0 = crop == 1 ? layout.top * 4096 / scale : s.top;
    const size_t W = s.width;
    qlcRG1G2B_DataCash& c = *m_rgb;
    for (int32_t i = layout.top; i <= layout.bottom; ++i) {
        // The cell's red site is on an even line and column of the sensor.
        const int32_t row = std::clamp(y0 + (i - layout.top) * 4096 / scale, int32_t(s.top), s.bottom - 1) & ~1;
        const size_t at = size_t(i - layout.top) * size_t(c.R().Width());
        for (int32_t j = layout.left; j <= layout.right; ++j) {
            const int32_t column =
                std::clamp(x0 + (j - layout.left) * 4096 / scale, int32_t(s.left), s.right - 1) & ~1;
            const uint16_t* top = raw + size_t(row) * W + size_t(column);
            const uint16_t* below = top + W;
            const size_t o = at + size_t(j - layout.left);
            c.R().GetBuffer()[o] = fourTimes(top[0]);
            c.G().GetBuffer()[o] = uint16_t(std::min((int32_t(top[1]) + below[0]) * 2, 65535));
            c.B().GetBuffer()[o] = fourTimes(below[1]);
        }
        if (i % 50 == 0)
            if (const int32_t st = qllReportProgress(progress, 5))
                return st;
    }
    c.complete = 1;
    return 0;
}
