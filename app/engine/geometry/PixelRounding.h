// Conversions of mapped coordinates to whole pixels. A degenerate geometry (a singular
// transform, a zero size) yields non-finite or huge doubles, whose plain conversion to
// int is undefined; these saturate instead and give 0 for NaN.
#pragma once

#include <climits>

inline int TruncToInt(double v)
{
    if (v < 2147483647.0 && v > -2147483649.0)
        return static_cast<int>(v);
    if (v != v)
        return 0;
    return v > 0 ? INT_MAX : INT_MIN;
}

// The inverse mappings round by adding one half and truncating toward zero, so values
// in (-1.5, 0.5) all become 0.
inline int RoundHalfUpTrunc(double v)
{
    return TruncToInt(v + 0.5);
}
