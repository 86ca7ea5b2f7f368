/*
 * Edits one layout in place on its way from the sensor frame to the area a develop computes:
 * scaled first, then narrowed to the request, then widened. The order matters, because the
 * rectangle counts from the left and top already in the layout, and margins added earlier would
 * shift it by up to eight columns. Right and bottom are inclusive throughout.
 */
#include "qlEC223Layouts.h"

#include <algorithm>

#include "qlRawModStatus.h"

namespace ec223 {

namespace {

int32_t scaled(int32_t v, int32_t scale)
{
    return int32_t((int64_t(v) * scale + 2048) / 4096);
}

}  // namespace

void qlScaleLayout(int32_t scale, qlcImgLayout& l)
{
    if (scale == 0 || scale == 4096)
        return;
    const int32_t left = scaled(l.left, scale), top = scaled(l.top, scale);
    // The far edge comes from the scaled width, so rounding the left edge cannot change the number
    // of columns: 101 to 4100 at scale 2048 gives left 51 and right 2050.
    const int32_t right = scaled(l.right - l.left + 1, scale) + left - 1;
    const int32_t bottom = scaled(l.bottom - l.top + 1, scale) + top - 1;
    l.left = uint16_t(left);
    l.right = uint16_t(right);
    l.top = uint16_t(top);
    l.bottom = uint16_t(bottom);
    l.width = uint16_t(scaled(l.width, scale));
    l.height = uint16_t(scaled(l.height, scale));
}

int32_t qlSetRequestArea(int32_t left, int32_t right, int32_t top, int32_t bottom, int16_t* partialArea,
                         qlcImgLayout& l)
{
    *partialArea = 0;
    // An empty rectangle, such as all zeros, succeeds and keeps the area.
    if (!(uint32_t(left) < uint32_t(right) && uint32_t(top) < uint32_t(bottom)))
        return 0;
    const int64_t newRight = int64_t(l.left) + uint32_t(right), newBottom = int64_t(l.top) + uint32_t(bottom);
    // The stages compute the area's columns and lines: none of them may lie outside the frame.
    if (newRight >= l.width || newBottom >= l.height)
        return QL_RAW_BAD_SETTING;
    const bool nearlyAll = int64_t(right - left) * (bottom - top) * 10 > int64_t(l.width) * l.height * 9;
    *partialArea = nearlyAll && left == 0 && top == 0 ? 0 : 1;
    const int32_t areaLeft = l.left, areaTop = l.top;
    l.left = uint16_t(areaLeft + left);
    l.right = uint16_t(newRight);
    l.top = uint16_t(areaTop + top);
    l.bottom = uint16_t(newBottom);
    return 0;
}

void qlAddMargins(int32_t scale, qlcImgLayout& l)
{
    if (scale > 4095) {
        l.left = uint16_t(std::max(int32_t(l.left) - 8, 0));
        l.right = uint16_t(std::min(int32_t(l.right) + 8, int32_t(l.width) - 1));
    }
    l.bottom = uint16_t(std::min(int32_t(l.bottom) + 2, int32_t(l.height) - 1));
}

}  // namespace ec223
