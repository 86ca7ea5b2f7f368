/*
 * Scaling runs each coordinate and size through one rounding rule, while shifting moves a
 * rectangle inside the bounds before cutting what cannot fit.
 */
#include "FractionScale.h"

#include <algorithm>
#include <cstdint>

// 10 by 3/2 gives 15 + 1 = 16, and even 0 gives 1; the 64-bit product keeps large coordinates from
// overflowing before the division.
int ScaleByFraction(int x, int numerator, int denominator)
{
    if (numerator == 0 || denominator == 0)
        return x;
    // The added 1 depends on the fraction alone, not on x.
    return int(int64_t(x) * numerator / denominator) + (numerator % denominator != 0 ? 1 : 0);
}

tagRECT ScaleRectByFraction(const tagRECT& rect, int numerator, int denominator)
{
    tagRECT scaled;
    scaled.left = ScaleByFraction(rect.left, numerator, denominator);
    scaled.top = ScaleByFraction(rect.top, numerator, denominator);
    // Scaling the right edge directly would cancel the added 1 and let the size vary with
    // position.
    scaled.right = scaled.left + ScaleByFraction(rect.right - rect.left, numerator, denominator);
    scaled.bottom = scaled.top + ScaleByFraction(rect.bottom - rect.top, numerator, denominator);
    return scaled;
}

tagRECT ShiftRectInto(tagRECT rect, int width, int height)
{
    if (rect.left < 0) {
        rect.right -= rect.left;
        rect.left = 0;
    }
    if (rect.top < 0) {
        rect.bottom -= rect.top;
        rect.top = 0;
    }
    if (rect.right > width) {
        rect.left -= rect.right - width;
        rect.right = width;
    }
    if (rect.bottom > height) {
        rect.top -= rect.bottom - height;
        rect.bottom = height;
    }
    // 0..150 in a width of 100 is -50..100 by now; this cuts it to 0..100.
    rect.left = std::max<int32_t>(rect.left, 0);
    rect.top = std::max<int32_t>(rect.top, 0);
    return rect;
}
