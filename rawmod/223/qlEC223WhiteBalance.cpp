/*
 * Fills a qlWbResult with four channel gains, a temperature and a tint by one of three routes,
 * reading calibration words from the colour record by byte offset. A clicked point is averaged per
 * channel, turned into white-point coordinates and then into gains. A colour temperature joins
 * that chain at the coordinates, which it interpolates from the record's table. A preset's values
 * are copied without computation. A step that refuses returns a nonzero status, which the routes
 * pass straight up, and nothing is kept between calls.
 */
#include "qlEC223WhiteBalance.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "awb/qlClickPatch.h"
#include "memory/qlHandleMemory.h"
#include "qlEC223Records.h"
#include "qlRawModStatus.h"
#include "qlWrap32.h"

namespace ec223 {

using namespace w32;

namespace {

// The colour record's fields, by byte offset.
enum : uint32_t {
    kPresets = 8,
    kPresetBytes = 32,
    kBlackLevel = kWbDataBlackLevel,
    kT0 = 372,
    kU0 = 376,
    kP1 = 388,
    // The centre, like P1 and P2, is a pair of words: x here and y four bytes on.
    kCentre = 396,
    kP2 = 404,
    kTintScale = 460,
    // The matrix words carry ten fraction bits, so 1024 stands for 1.
    kM11 = 464,
    kM12 = 468,
    kM21 = 472,
    kM22 = 476,
    // Four segments of 24 bytes fill bytes 480 to 575, right up to the temperature tables of six
    // words each.
    kLocus = 480,
    kLocusBytes = 24,
    kTempX = 576,
    kTempK = 600
};

constexpr int32_t kNoPoint = 0x7FFFFFFF;
constexpr int32_t kPatch = kClickPatchSize;

// The sensor's channel at a sample: (1, 0, 3, 2) by row and column parity.
int32_t channelAt(int32_t row, int32_t column)
{
    // Indexed by twice the row's parity plus the column's: row 3, column 2 gives index 2, channel
    // 3.
    static constexpr int32_t kChannels[4] = {1, 0, 3, 2};
    return kChannels[2 * (row & 1) + (column & 1)];
}

// The preset entry a white-balance mode takes; -1 when none.
int32_t presetOf(int32_t mode)
{
    // Modes 9 and -1 have no entry here; qlWbFromPreset takes mode 9 to the colour temperature
    // before it asks.
    switch (mode) {
    case 0: case 1: case 2: case 3: case 4: return mode;
    case 14: return 5;
    case 17: return 6;
    case 5: return 7;
    case 6: case 15: return 8;
    case 16: return 9;
    default: return -1;
    }
}

}  // namespace

int32_t qlWbAveragesToCoords(const int32_t m[4], int32_t* x, int32_t* y)
{
    // Red and blue are weighted by 511/256, nearly 2, against 1 for the greens. With equal greens
    // x sets red against blue, while y sets red plus blue against the greens; dividing by the
    // level n makes both independent of brightness. Averages of 1000 in all four channels give a =
    // d = 1996, n = 749, x = 0 and y = 1362.
    const int32_t a = div(add(mul(m[1], 511), 128), 256);
    const int32_t d = div(add(mul(m[2], 511), 128), 256);
    const int32_t b = div(add(mul(m[0], 256), 128), 256);
    const int32_t c = div(add(mul(m[3], 256), 128), 256);
    const int32_t p = div(add(add(a, c), 1), 2);
    const int32_t q = div(add(add(b, d), 1), 2);
    const int32_t r = div(add(add(a, d), 1), 2);
    const int32_t s = div(add(add(b, c), 1), 2);
    const int32_t sum = add(add(p, q), add(r, s));
    const int32_t n = div(sum, 8);
    if (n <= 0)
        return QL_RAW_BAD_SETTING;
    *x = div(add(mul(sub(p, q), 1024), div(sum, 16)), n);
    *y = div(add(mul(sub(r, s), 1024), div(sum, 16)), n);
    return 0;
}

int32_t qlWbCoordsToGains(int32_t x, int32_t y, qlWbResult* result)
{
    // Turns the coordinates back into green, red and blue levels, whose reciprocals, scaled by k,
    // are the gains. For x = y = 0 the levels are 1024, 513 and 513, the raw gains 768, 1533 and
    // 1533 and n is 1150, so green ends at 854 and red and blue at 1706.
    const int32_t g = div(mul(sub(4096, y), 256), 1024);
    const int32_t r = div(add(mul(add(mul(2, x), y), 256), 1048576), 2044);
    const int32_t b = div(add(mul(sub(y, mul(2, x)), 256), 1048576), 2044);
    // Degenerate levels give no gains: refused, the record keeps what it held.
    if (g == 0 || r == 0 || b == 0)
        return QL_RAW_BAD_SETTING;
    const int32_t k = mul(div(add(add(mul(2, g), r), b), 4), 1024);
    const int32_t gainG = div(k, g), gainR = div(k, r), gainB = div(k, b);
    const int32_t n = div(add(add(mul(2, gainG), gainR), gainB), 4);
    if (n == 0)
        return QL_RAW_BAD_SETTING;
    result->wbGainR = div(mul(gainR, 1280), n);
    result->wbGainG1 = result->wbGainG2 = div(mul(gainG, 1280), n);
    result->wbGainB = div(mul(gainB, 1280), n);
    return 0;
}

int32_t qlWbMapCoords(int32_t x, int32_t y, const uint8_t* w, int32_t* t, int32_t* u)
{
    // The offset from the centre goes through the 2 x 2 matrix, so the centre itself maps exactly
    // to T0 and U0.
    const int32_t cx = qlInt32At(w, kCentre), cy = qlInt32At(w, kCentre + 4);
    const int32_t dx = sub(x, cx), dy = sub(y, cy);
    *t = add(add(div(mul(dx, qlInt32At(w, kM11)), 1024), div(mul(dy, qlInt32At(w, kM12)), 1024)), qlInt32At(w, kT0));
    *u = add(add(qlInt32At(w, kU0), div(mul(dx, qlInt32At(w, kM21)), 1024)), div(mul(dy, qlInt32At(w, kM22)), 1024));
    const int32_t p1x = sub(qlInt32At(w, kP1), cx), p1y = sub(qlInt32At(w, kP1 + 4), cy);
    const int32_t p2x = sub(qlInt32At(w, kP2), cx), p2y = sub(qlInt32At(w, kP2 + 4), cy);
    return mul(p1x, p2y) == mul(p2x, p1y) ? QL_RAW_BAD_SETTING : 0;
}

int32_t qlWbLocusValue(int32_t t, const uint8_t* w, int32_t* v)
{
    // The words used of a segment are its slope in 1024ths, its intercept, its upper end and its
    // lower end, in that order.
    const auto segment = [w](int k, int word) { return qlInt32At(w, kLocus + kLocusBytes * uint32_t(k) + 4 * uint32_t(word)); };
    int found = -1;
    for (int k = 0; k < 4 && found < 0; ++k)
        if (segment(k, 3) <= t && t <= segment(k, 2))
            found = k;
    // Below the first segment and above the last their lines are carried on, so a t beyond either
    // end still gets a value.
    if (found < 0 && t < segment(0, 3))
        found = 0;
    if (found < 0 && t > segment(3, 2))
        found = 3;
    if (found < 0)
        return QL_RAW_BAD_SETTING;
    const int32_t sum = add(mul(segment(found, 0), t), mul(segment(found, 1), 1024));
    *v = div(t >= 0 ? add(sum, 512) : sub(sum, 512), 1024);
    return 0;
}

int32_t qlWbFromClickPoint(qllStream* plane, int32_t clickPoint, const qlcImgLayout& layout, const uint8_t* w,
                           qlWbResult* result)
{
    if (clickPoint == kNoPoint)
        return QL_RAW_BAD_SETTING;
    if (!plane || !plane->open || !plane->seek || !plane->read || !plane->close)
        return QL_RAW_MISSING;
    const int32_t width = layout.width;
    // Columns x0 - 10 ... x0 + 9 and lines y0 ... y0 + 19 around the point, moved onto the plane
    // near its edge; a plane smaller than the patch has no place for it.
    qlClickPatch patch{};
    // The int16_t casts restore the signs of the packed halves, and the 64-bit sums cannot
    // overflow when the layout's offsets are added.
    if (!qlPlaceClickPatch(int64_t(int16_t(uint32_t(clickPoint) >> 16)) + layout.left - kPatch / 2,
                           int64_t(int16_t(clickPoint & 0xFFFF)) + layout.top - kPatch / 2, width, layout.height, &patch))
        return QL_RAW_BAD_SETTING;
    const int32_t x0 = patch.left + kPatch / 2, y0 = patch.top;
    qlMemBlock<uint16_t> rows(static_cast<uint16_t*>(qlAllocMem(uint32_t(width) * kPatch * 2)));
    if (!rows)
        return QL_RAW_NO_MEMORY;
    qllStatus st = 0;
    plane->open(plane->context, QLL_OPEN_READ, &st);
    if (st)
        return st;
    plane->seek(plane->context, QLL_SEEK_START, y0 * width * 2, &st);
    if (st)
        return st;
    uint32_t length = uint32_t(width) * kPatch * 2;
    plane->read(plane->context, rows.get(), &length, &st);
    if (st)
        return st;
    plane->close(plane->context, &st);
    if (st)
        return st;
    const int32_t black = qlInt32At(w, kBlackLevel);
    int32_t sums[4] = {}, counts[4] = {};
    for (int32_t r = 0; r < kPatch; ++r)
        for (int32_t c = x0 - kPatch / 2; c < x0 + kPatch / 2; ++c) {
            // The parity must come from the plane's own line and column, not from the place in the
            // patch: a patch starting on an odd line would otherwise swap the channels.
            const int32_t ch = channelAt(y0 + r, c);
            sums[ch] = add(sums[ch], sub(rows.get()[size_t(r) * size_t(width) + size_t(c)], black));
            ++counts[ch];
        }
    int32_t averages[4];
    for (int ch = 0; ch < 4; ++ch)
        averages[ch] = counts[ch] ? sums[ch] / counts[ch] : 0;
    int32_t x = 0, y = 0, t = 0, u = 0, v = 0;
    if (const int32_t s = qlWbAveragesToCoords(averages, &x, &y))
        return s;
    // The gains are stored here, before the map and locus steps can refuse, so a nonzero status
    // may come with new gains beside the old temperature and tint.
    if (const int32_t s = qlWbCoordsToGains(x, y, result))
        return s;
    if (const int32_t s = qlWbMapCoords(x, y, w, &t, &u))
        return s;
    if (const int32_t s = qlWbLocusValue(t, w, &v))
        return s;
    result->wbTemperature = t;
    // The tint is the distance from the locus, so a point lying on it gets 0.
    result->wbTint = sub(v, u);
    return 0;
}

int32_t qlWbFromColourTemp(const qlEC223UserParams& user, const uint8_t* w, qlWbResult* result)
{
    const int32_t t = user.colourTemp, tint = user.colourTint;
    if (t < 2000 || t > 10000 || tint < -100 || tint > 100)
        return QL_RAW_BAD_SETTING;
    const auto tempK = [w](int i) { return qlInt32At(w, kTempK + 4 * uint32_t(i)); };
    const auto tempX = [w](int i) { return qlInt32At(w, kTempX + 4 * uint32_t(i)); };
    // Stops at 4 at the latest, so entry i + 1 stays within the six breakpoints; temperatures
    // outside the table use the line of its nearest end pair.
    int i = 0;
    while (i < 4 && t > tempK(i + 1))
        ++i;
    const int32_t span = sub(tempK(i + 1), tempK(i));
    // Breakpoints that do not ascend give no line through them.
    if (span == 0)
        return QL_RAW_BAD_SETTING;
    // With breakpoints 4000 and 5000 at coordinates 100 and 300, a temperature of 4500 gives 100 +
    // 200 * 500 / 1000 = 200.
    const int32_t d = add(tempX(i), div(mul(sub(tempX(i + 1), tempX(i)), sub(t, tempK(i))), span));
    int32_t bigV = 0;
    if (const int32_t s = qlWbLocusValue(d, w, &bigV))
        return s;
    // The tint moves the point off the locus: at a scale word of 1024, a tint of 100 adds 500.
    const int32_t v = add(bigV, div(mul(mul(tint, qlInt32At(w, kTintScale)), 5), 1024));
    if (const int32_t s = qlWbCoordsToGains(d, v, result))
        return s;
    int32_t mapped = 0, unused = 0;
    if (const int32_t s = qlWbMapCoords(d, v, w, &mapped, &unused))
        return s;
    result->wbTemperature = mapped;
    // Locus minus point, the same sign as for a clicked point, brought to the map's scale by M22.
    result->wbTint = div(mul(sub(bigV, v), qlInt32At(w, kM22)), 1024);
    return 0;
}

int32_t qlWbFromPreset(const qlEC223UserParams& user, const uint8_t* w, qlWbResult* result)
{
    int32_t status = 0;
    if (user.wbMode == 9) {
        status = qlWbFromColourTemp(user, w, result);
    } else {
        const int32_t entry = presetOf(user.wbMode);
        if (entry < 0)
            return QL_RAW_BAD_SETTING;
        const uint32_t e = kPresets + kPresetBytes * uint32_t(entry);
        // A preset holds its gains in channel order 0 to 3, which is G1, R, B, G2; the word at e +
        // 20 is not read.
        result->wbGainG1 = qlInt32At(w, e);
        result->wbGainR = qlInt32At(w, e + 4);
        result->wbGainB = qlInt32At(w, e + 8);
        result->wbGainG2 = qlInt32At(w, e + 12);
        result->wbTemperature = qlInt32At(w, e + 16);
        result->wbTint = qlInt32At(w, e + 24);
    }
    result->wbDone = 1;
    return status;
}

}  // namespace ec223
