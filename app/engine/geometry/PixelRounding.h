// Conversions of mapped coordinates to whole pixels. A degenerate geometry (a singular
// transform, a zero size) yields non-finite or huge doubles, whose plain conversion to
// int is undefined; these saturate instead and give 0 for NaN.
#pragma once

#include <climits>
#include <cmath>

inline int TruncToInt(double v)
{
    if (v < 2147483647.0 && v > -2147483649.0)
        return static_cast<int>(v);
    if (v != v)
        return 0;
    return v > 0 ? INT_MAX : INT_MIN;
}

// The inverse mappings round to the nearest pixel, halves upward. Panorama coordinates
// are negative left of and above the reference image, and truncating v + 0.5 toward
// zero there would move every such point up to a pixel towards the origin.
inline int RoundToNearest(double v)
{
    return TruncToInt(std::floor(v + 0.5));
}
