// Histograms of 24-bit pixel data and the tone-curve calls of the develop libraries.
#pragma once

#include <stdint.h>

#include "ihlDevelopApi.h"

namespace ihl {

enum class HistogramPass { Luminance, Colour };

// One pass over the rectangle (the whole image without one) into 256 bins each; the colour pass
// fills all three of red, green and blue.
int32_t HistogramOf(qllStream* pixels, const qlSize& size, const qlRect* rect, bool normalise, HistogramPass pass,
                    uint32_t* bins[3]);

int32_t SplineArray(uint32_t modelId, uint16_t count, const void* points, uint16_t length, uint16_t maximum,
                    uint16_t* table);

}  // namespace ihl
