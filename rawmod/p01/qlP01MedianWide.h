// The 5 x 5 median of the mosaic planes sixteen columns at a time with AVX2: a sorting network
// over the window's 25 samples in every lane, so each column's median is the plain one exactly.
#pragma once

#include <cstdint>

namespace p01 {

// Columns x, x + 1, ... of destination, sixteen at a time while the window of every column of a
// whole sixteen lies inside columns 0 ... end + 1 of the five lines; returns the first column it
// left. Without AVX2 it leaves every column to the caller.
int32_t VkfPlay_MedianFiveWide(const int16_t* const* window, int32_t x, int32_t end, int16_t* destination);

}  // namespace p01
