/*
 * Builds the geometry record from a sensor layout and derives smaller versions of it. The full
 * record comes first; the one-sixth and request-scale records are both computed from it. All sizes
 * are 16-bit pixel counts, and each field is rounded on its own, so a scaled left plus width need
 * not equal the scaled right edge.
 */
#include "qlP01Geometry.h"

#include "qlP01Status.h"

namespace p01 {

namespace {

// Both bounds are included: 10 to 13 is 4 pixels, and a last one below first gives 0.
uint16_t span(uint16_t first, uint16_t last)
{
    return uint16_t(last - first + 1);
}

}  // namespace

qlAwbGeometry VkfPlay_FullGeometry(const qlcImgLayout& s)
{
    qlAwbGeometry g{};
    g.tag[0] = g.tag[1] = 'I';
    g.sensorWidth = s.width;
    g.sensorHeight = s.height;
    g.activeLeft = s.left;
    g.activeTop = s.top;
    g.activeWidth = span(s.left, s.right);
    g.activeHeight = span(s.top, s.bottom);
    g.blackLeft = s.left2;
    g.blackTop = s.top2;
    g.blackWidth = span(s.left2, s.right2);
    g.blackHeight = span(s.top2, s.bottom2);
    // At full size the line count and the output area simply follow the active area; a request's
    // rectangle narrows the output later.
    g.lineCount = g.activeHeight;
    g.outputLeft = g.activeLeft;
    g.outputTop = g.activeTop;
    g.outputWidth = g.activeWidth;
    g.outputHeight = g.activeHeight;
    return g;
}

void VkfPlay_ReduceGeometry(const qlAwbGeometry* full, qlAwbGeometry* reduced)
{
    const qlAwbGeometry& f = *full;
    qlAwbGeometry& r = *reduced;
    r.tag[0] = r.tag[1] = 'I';
    // Dividing by 12 before doubling keeps the sensor size even: 106 gives 16, where 106 / 6 would
    // give 17.
    r.sensorWidth = uint16_t(f.sensorWidth / 12 * 2);
    r.sensorHeight = uint16_t(f.sensorHeight / 12 * 2);
    // The two arrays are paired by index, so a field added to one must be added at the same place
    // in the other.
    uint16_t* const to[] = {&r.activeLeft, &r.activeTop, &r.activeWidth, &r.activeHeight, &r.blackLeft,
                            &r.blackTop, &r.blackWidth, &r.lineCount, &r.outputLeft, &r.outputTop,
                            &r.outputWidth, &r.outputHeight};
    const uint16_t from[] = {f.activeLeft, f.activeTop, f.activeWidth, f.activeHeight, f.blackLeft, f.blackTop,
                             f.blackWidth, f.lineCount, f.outputLeft, f.outputTop, f.outputWidth, f.outputHeight};
    for (size_t i = 0; i < sizeof from / sizeof from[0]; ++i)
        *to[i] = uint16_t(from[i] / 6);
    r.blackHeight = 0;
}

int32_t VkfPlay_ScaleGeometry(const qlAwbGeometry* full, qlAwbGeometry* out, qlcDevelopRequest request)
{
    // Above 4096 the scaled frame would be larger than the sensor the planes hold.
    if (request.scale <= 0 || request.scale > 4096)
        return P01_BAD_ARGUMENT;
    const qlAwbGeometry& f = *full;
    // Rounds to the nearest pixel: 3001 at scale 2048 is 1500.5 and becomes 1501. With the scale
    // at most 4096 the product fits 32 bits and the result never exceeds v.
    const auto scaled = [&](uint16_t v) { return uint16_t((uint32_t(v) * uint32_t(request.scale) + 2048) >> 12); };
    // The copy starts from the caller's record because blackHeight is not set below and keeps the
    // value it came in with.
    qlAwbGeometry g = *out;
    g.tag[0] = g.tag[1] = 'I';
    g.sensorWidth = scaled(f.sensorWidth);
    g.sensorHeight = scaled(f.sensorHeight);
    g.activeLeft = scaled(f.activeLeft);
    g.activeTop = scaled(f.activeTop);
    g.activeWidth = scaled(f.activeWidth);
    g.activeHeight = scaled(f.activeHeight);
    g.blackLeft = scaled(f.blackLeft);
    g.blackTop = scaled(f.blackTop);
    g.blackWidth = scaled(f.blackWidth);
    g.lineCount = scaled(f.lineCount);
    g.outputLeft = scaled(f.outputLeft);
    g.outputTop = scaled(f.outputTop);
    g.outputWidth = scaled(f.outputWidth);
    g.outputHeight = scaled(f.outputHeight);

    // As unsigned values, negative bounds turn very large: a right of -1 is clipped to the last
    // column.
    const uint32_t left = uint32_t(request.left), right = uint32_t(request.right);
    const uint32_t top = uint32_t(request.top), bottom = uint32_t(request.bottom);
    // Four zeros ask for the whole scaled area. A rectangle with left >= right or top >= bottom is
    // passed over as well, and the whole area is returned with status 0.
    const bool whole = left == 0 && right == 0 && top == 0 && bottom == 0;
    if (!whole && left < right && top < bottom) {
        // The develop paths read every pixel of the output area from the plane: a rectangle
        // reaching outside the active area would take them past the sensor's samples.
        if (left >= g.activeWidth || top >= g.activeHeight)
            return P01_BAD_ARGUMENT;
        // The right and bottom bounds are inclusive. With an active width of 1000, left 100 and
        // right 1200 give last column 999 and an output width of 900. The check above has already
        // refused a width of 0, so the subtraction cannot wrap.
        const uint32_t lastColumn = right < g.activeWidth ? right : g.activeWidth - 1u;
        const uint32_t lastLine = bottom < g.activeHeight ? bottom : g.activeHeight - 1u;
        // The active origin moves to the rectangle, while activeWidth and activeHeight keep the
        // size of the whole scaled area.
        g.activeLeft = uint16_t(g.activeLeft + left);
        g.activeTop = uint16_t(g.activeTop + top);
        g.outputLeft = g.activeLeft;
        g.outputTop = g.activeTop;
        g.outputWidth = uint16_t(lastColumn - left + 1);
        g.outputHeight = uint16_t(lastLine - top + 1);
    }
    *out = g;
    return 0;
}

}  // namespace p01
