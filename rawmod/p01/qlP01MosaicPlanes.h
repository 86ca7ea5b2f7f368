// The mosaic's colour planes: each channel separated from a white-balanced mosaic line and
// interpolated bilinearly over a 3 x 3 window; the two per-sample steps of the interpolation
// along the smoother direction; and the 5 x 5 median of the chroma lines. Neighbouring lines
// come from line-queue windows (oldest first).
#pragma once

#include <stdint.h>

#include "qlP01LineQueue.h"
#include "qlP01WorkParams.h"

namespace p01 {

// Keeps the samples of the channel at that row (the mosaic channel map) and clears the others; a
// channel outside 0 ... 3 leaves the line as it is.
void VkfPlay_MaskPlane(uint16_t* line, uint16_t length, int16_t channel, uint16_t row);
// Masks the queue's newest line in place (its line number as row) and copies it to *destination,
// the length rounded down to even.
void VkfPlay_MaskNewestLine(VkfPlay_LineQueue* queue, uint16_t** destination, uint16_t length, int16_t channel);
// The 1-2-1 by 1-2-1 kernel over window entries 1, 2 and 3, divided by 4; the first and last
// columns the mean of entries 1 and 3.
void VkfPlay_Interpolate3x3(const uint16_t* const* window, uint16_t** destination, uint16_t n);
void VkfPlay_InterpolateWindow(const VkfPlay_LineQueue* queue, uint16_t** destination, uint16_t n);
// metric[x] = horizontal minus vertical activity at x, clamped to -32767 ... 32767.
void VkfPlay_DirectionMetric(const uint16_t* twoAbove, const uint16_t* above, const uint16_t* centre,
                             const uint16_t* below, const uint16_t* twoBelow, int16_t* destination, int16_t* metric,
                             uint16_t x);
// The missing sample at x: a blend of the horizontal and vertical pairs inside the threshold band,
// else the pair of the smoother direction. The first and fifth arguments are not read.
void VkfPlay_DirectionalSample(const uint16_t* unusedCentre, const uint16_t* above, const uint16_t* centre,
                               const uint16_t* below, const uint16_t* unusedTwoBelow, int16_t* destination,
                               const int16_t* metric, uint16_t x, int32_t threshold,
                               const VkfPlay_DirectionalParams& params);
// Mode 1: the median of the width x height window at every column the window fits (the two
// columns at each end of a five-wide window copied from the centre line); any other mode copies
// the centre line.
void VkfPlay_Median(const int16_t* const* window, int16_t* destination, uint16_t n, uint16_t width, uint16_t height,
                    int16_t mode);
void VkfPlay_MedianWindow(const VkfPlay_LineQueue* queue, int16_t* destination, uint16_t n, int16_t mode);

}  // namespace p01
