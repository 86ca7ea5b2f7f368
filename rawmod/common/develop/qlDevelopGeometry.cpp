/*
 * Works out, in 16-bit layout words, which columns and lines a develop writes and which wider area
 * its stages compute. The active area and the scale give the output size; a kind-1 request shrinks
 * the whole layout, a rectangle then cuts into it, and the margins come last. Sizes are computed
 * in 64 bits and checked before they are narrowed. The whole-frame widening works on a geometry
 * already computed.
 */
#include "develop/qlDevelopGeometry.h"

#include <algorithm>

#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace {

constexpr int32_t kFullScale = 4096;
constexpr int32_t kThumbnailScale = 512;
constexpr int64_t kLargestWord = 0xFFFF;

// Rounds half up for n >= 0, with 4096 standing for 1: 5204 at 512 is 650.5 and gives 651.
int64_t scaled(int64_t n, int64_t s)
{
    return (n * s + 2048) / 4096;
}

bool fitsWord(int64_t v)
{
    return v >= 0 && v <= kLargestWord;
}

}  // namespace

int32_t qlComputeDevelopGeometry(const qlcImgLayout& sensor, uint32_t mode, qlcDevelopRequest& request,
                                 qlDevelopGeometry& g)
{
    g = {};
    g.thumbnail = mode == 1 || mode == 3;
    if (g.thumbnail)
        request.kind = 1;
    g.scale = g.thumbnail ? kThumbnailScale : int32_t(request.scale);
    if (g.scale <= 0)
        return QL_RAW_BAD_SETTING;
    const int64_t S = g.scale;
    const int64_t activeWidth = int64_t(sensor.right) - sensor.left + 1;
    const int64_t activeHeight = int64_t(sensor.bottom) - sensor.top + 1;
    if (activeWidth <= 0 || activeHeight <= 0)
        return QL_RAW_BAD_SETTING;
    const int64_t outW = scaled(activeWidth, S);
    const int64_t outH = scaled(activeHeight, S);
    // A very small area can round to nothing: 3 columns at 512 give (1536 + 2048) / 4096 = 0.
    if (!fitsWord(outW) || !fitsWord(outH) || outW == 0 || outH == 0)
        return QL_RAW_BAD_SETTING;
    g.outWidth = int32_t(outW);
    g.outHeight = int32_t(outH);

    qlcImgLayout a = sensor;
    if (request.kind == 1) {
        const int64_t width = scaled(sensor.width, S), height = scaled(sensor.height, S);
        const int64_t left = scaled(sensor.left, S), top = scaled(sensor.top, S);
        if (!fitsWord(width) || !fitsWord(height) || !fitsWord(left + outW - 1) || !fitsWord(top + outH - 1))
            return QL_RAW_BAD_SETTING;
        a.width = uint16_t(width);
        a.height = uint16_t(height);
        a.left = uint16_t(left);
        // The right edge follows from the scaled left and outW, as rounding it by itself could add
        // a column: 2 ... 11 at 2048 gives left 1, width 5 and right 5, while 11 alone rounds to
        // 6.
        a.right = uint16_t(left + outW - 1);
        a.top = uint16_t(top);
        a.bottom = uint16_t(top + outH - 1);
    }
    if (qlRequestHasRectangle(request)) {
        // Only the rectangle's low 16 bits count, as in the layout words themselves.
        const uint16_t left = uint16_t(request.left), right = uint16_t(request.right);
        const uint16_t top = uint16_t(request.top), bottom = uint16_t(request.bottom);
        // Both edges count from the area's old left, so right must be set before left is
        // overwritten: left 100 with a request of 10 ... 59 gives 110 ... 159. Top and bottom
        // follow the same order.
        a.right = uint16_t(a.left + right);
        a.left = uint16_t(a.left + left);
        a.bottom = uint16_t(a.top + bottom);
        a.top = uint16_t(a.top + top);
        g.cropSet = true;
        // Compares the layout with the output size: 100 x 100 against 95 x 95 is 90000 < 90250 and
        // gives 0 for a rectangle starting at 0, 0; against 94 x 94 it gives 1.
        g.crop = int64_t(a.width) * a.height * 9 < int64_t(outW) * outH * 10 && left == 0 && top == 0 ? 0 : 1;
    }
    // An area that wrapped or lies beyond the image would send the stages past their planes.
    if (a.left > a.right || a.top > a.bottom || a.right >= a.width || a.bottom >= a.height)
        return QL_RAW_BAD_SETTING;
    g.output = a;

    qlcImgLayout m = a;
    if (request.scale >= kFullScale) {
        m.left = uint16_t(std::max(int32_t(a.left) - 8, 0));
        m.right = uint16_t(std::min(int32_t(a.right) + 8, int32_t(a.width) - 1));
    }
    m.bottom = uint16_t(std::min(int32_t(a.bottom) + 2, int32_t(a.height) - 1));
    if (mode == 0) {
        m.right = uint16_t(m.right + 12);
        m.left = 8;
    }
    // The stages read and write up to three columns beyond their area's right edge (rounded
    // down to even), so the margin stops where the planes do; the output columns must stay
    // inside what the stages compute.
    while (m.right > a.right && !qlWorkRangeFits(m))
        m.right = uint16_t(m.right - 1);
    // The loop stops at the output's right edge even when the range still does not fit, hence the
    // second test.
    if (m.left > m.right || !qlWorkRangeFits(m))
        return QL_RAW_BAD_SETTING;
    g.processing = m;
    return 0;
}

void qlWidenWholeFrameMargin(qlDevelopGeometry& g, int16_t objectCrop, uint16_t columns)
{
    const int16_t crop = g.cropSet ? g.crop : objectCrop;
    if (columns == 0 || g.scale >= kFullScale || crop != 0)
        return;
    qlcImgLayout& m = g.processing;
    const int32_t wanted = std::min(int32_t(g.output.right) + columns, int32_t(m.width) - 1);
    const uint16_t before = m.right;
    if (wanted > m.right)
        m.right = uint16_t(wanted);
    // Trimming ends at the edge found on entry, so this step never narrows the margin.
    while (m.right > before && !qlWorkRangeFits(m))
        m.right = uint16_t(m.right - 1);
}
