/*
 * Turns the adjustment table and the shot's conditions into the values one integration is
 * programmed with, and into its pixel counts. The x range bounds both the locus breaks and the
 * zones, while the band distances are limited by the extremes of the locus. Word 0 of the table
 * decides which of two windows the table programs: with 2 it is window B, otherwise window A, and
 * the other keeps its initial size. AwbSettingsFor gathers the results, and nothing is kept
 * between calls.
 */
#include "qlP02AwbSettings.h"

#include <algorithm>

namespace p02 {

namespace {

// A locus' five values that bound a band: word 7 of each segment and word 6 of the last.
void LocusValues(const AwbTable& t, int locus, int16_t& smallest, int16_t& largest)
{
    const int16_t v[5] = {t.W(locus + 7), t.W(locus + 15), t.W(locus + 23), t.W(locus + 31), t.W(locus + 30)};
    smallest = *std::min_element(v, v + 5);
    largest = *std::max_element(v, v + 5);
}

// The library's integration matrix, one coded row per output.
constexpr uint16_t kMatrixRows[4] = {0x0110, 0x1001, 0x3030, 0x0303};

// The window the block grid is reported from when the table programs the other one.
constexpr AwbWindow kInitialWindowA = {32, 14, 2272, 1696};

// A window as the integration driver keeps it: its column and row ranges, the end exclusive.
struct DriverWindow {
    int16_t x0, x1, y0, y1;
};
constexpr DriverWindow kInitialWindowB = {16, 1040, 14, 207};

uint32_t Span(int16_t from, int16_t to) { return uint16_t(to - from); }

}  // namespace

int16_t AwbXMin(const AwbTable& t, const AwbConditions& c)
{
    // Flash takes precedence over the type here, unlike in AwbXMax, where type 0 keeps its
    // scene-level limit even with flash.
    int16_t v;
    if (c.flash)
        v = t.W(254);
    else if (AwbIsPresetType(c.type))
        v = t.W(241 + c.type);
    else
        v = AwbInterpWords(t, 294, 295, 240, 241, c.sceneLevel);
    return std::max<int16_t>(v, -1023);
}

int16_t AwbXMax(const AwbTable& t, const AwbConditions& c)
{
    int16_t v = AwbIsPresetType(c.type) ? t.W(248 + c.type) : AwbInterpWords(t, 296, 297, 247, 248, c.sceneLevel);
    if (c.type != 0 && c.flash)
        v = t.W(255);
    return std::min<int16_t>(v, 1023);
}

int16_t AwbBandUpperWithin(const AwbTable& t, int locus, int32_t v)
{
    int16_t lo = 0, hi = 0;
    LocusValues(t, locus, lo, hi);
    if (hi - v > 1022)
        v = 1023 - hi;
    return int16_t(std::min<int32_t>(v, 255));
}

int16_t AwbBandLowerWithin(const AwbTable& t, int locus, int32_t v)
{
    int16_t lo = 0, hi = 0;
    LocusValues(t, locus, lo, hi);
    // With a smallest locus value of -900 and v of 200 the edge would lie at -1100, so v becomes
    // 123 and the edge -1023.
    if (lo - v <= -1023)
        v = lo + 1023;
    return int16_t(std::max<int32_t>(v, -255));
}

int16_t AwbIntegBandUpper(const AwbTable& t, const AwbConditions& c)
{
    return AwbBandUpperWithin(t, kIntegrationLocus, AwbIsPresetType(c.type) ? t.W(349 + c.type) : t.W(349));
}

int16_t AwbIntegBandLower(const AwbTable& t, const AwbConditions& c)
{
    return AwbBandLowerWithin(t, kIntegrationLocus,
                              AwbIsPresetType(c.type) ? t.W(343 + c.type)
                                                      : AwbInterpWords(t, 290, 291, 342, 343, c.sceneLevel));
}

void AwbZoneBounds(const AwbTable& t, const AwbConditions& c, int16_t bounds[7])
{
    const int16_t xmin = AwbXMin(t, c), xmax = AwbXMax(t, c);
    const int first = c.flash ? 171 : 131;
    for (int k = 0; k < 7; ++k) {
        // Rounds to a multiple of 8, then pulls the bound back into the range. A table value of
        // 100 becomes 104; with xmax 102 the rounded limit is again 104, still too high, so the
        // last step truncates 102 to 96.
        int32_t v = (t.W(first + 5 * k) + 4) / 8 * 8;
        if (v > xmax)
            v = (xmax + 4) / 8 * 8;
        if (v > xmax)
            v = xmax / 8 * 8;
        if (v < xmin)
            v = xmin / 8 * 8;
        bounds[k] = int16_t(v);
    }
}

AwbWindow AwbIntegWindow(const AwbTable& t, const AwbConditions& c)
{
    AwbWindow w;
    w.x = t.W(757);
    w.width = t.W(759);
    const int16_t height = c.type == 0 ? AwbInterpWords(t, 761, 762, 763, 764, c.sceneLevel) : t.W(760);
    const int16_t rows = t.W(0) == 2 ? 16 : 32;
    // The division must come first, as it drops the incomplete rows: with 32 rows a height of 1000
    // becomes 992. If words 760 and 758 are 1200 and 100, y is then 308 and the bottom edge stays
    // at 1300.
    w.height = int16_t(height / rows * rows);
    // The window's bottom edge stays where the table puts it.
    w.y = int16_t(t.W(760) + t.W(758) - w.height);
    return w;
}

uint32_t AwbPixelCountA(const AwbTable& t, const AwbConditions& c)
{
    const AwbWindow w = t.W(0) == 2 ? kInitialWindowA : AwbIntegWindow(t, c);
    const DriverWindow d = {w.x, int16_t(w.x + w.width), w.y, int16_t(w.y + w.height)};
    // One line is left out of the height. The initial window gives 2272 * 1695 / 16 = 240690.
    return Span(d.x0, d.x1) * uint16_t(Span(d.y0, d.y1) - 1) / 16;
}

uint32_t AwbPixelCountB(const AwbTable& t, const AwbConditions& c)
{
    DriverWindow d = kInitialWindowB;
    if (t.W(0) == 2) {
        const AwbWindow w = AwbIntegWindow(t, c);
        // Columns are halved, and the end gets one extra line that the subtraction below takes off
        // again, so the full window height counts.
        d = {int16_t(w.x / 2), int16_t((w.x + w.width) / 2), w.y, int16_t(w.y + w.height + 1)};
    }
    // The initial window spans 1024 columns and 193 lines, giving 2 * 1024 * 192 / 8 = 49152.
    return 2 * Span(d.x0, d.x1) * uint16_t(Span(d.y0, d.y1) - 1) / 8;
}

AwbIntegSettings AwbSettingsFor(const AwbTable& t, const AwbConditions& c)
{
    AwbIntegSettings s;
    AwbMatrixCodes(kMatrixRows, s.matrix);
    // The grid is reported from window A, which a table of kind 2 leaves as it starts.
    const AwbWindow w = t.W(0) == 2 ? kInitialWindowA : AwbIntegWindow(t, c);
    // Going through the codes cuts the window to whole units of 8 columns and 32 lines: a width of
    // 1001 gives code 124 and is reported as 1000.
    const int16_t widthCode = int16_t(uint16_t(w.width) / 8 - 1), heightCode = int16_t(uint16_t(w.height) / 32 - 1);
    const int16_t width = int16_t(widthCode * 8 + 8), height = int16_t(heightCode * 32 + 32);
    s.blockWidthCode = int16_t(width / 8 - 1);
    s.blockRowsCode = int16_t(height / 32 - 1);
    s.x0 = w.x;
    s.x1 = int16_t(w.x + width);
    s.y0 = w.y;
    s.y1 = int16_t(w.y + height);
    const int16_t xmin = AwbXMin(t, c), xmax = AwbXMax(t, c);
    for (int k = 0; k < 4; ++k) {
        s.slopes[k] = t.W(98 + 8 * k);
        s.intercepts[k] = t.W(99 + 8 * k);
    }
    s.breaks[0] = xmin;
    // A break outside the x range collapses onto its nearer end, leaving that segment empty. With
    // xmax 900, a break at 950 becomes 900.
    for (int k = 0; k < 3; ++k)
        s.breaks[k + 1] = std::max(std::min(t.W(109 + 8 * k), xmax), xmin);
    s.breaks[4] = xmax;
    int16_t bounds[7];
    AwbZoneBounds(t, c, bounds);
    // The outer ends are the x limits themselves, not rounded to 8; with the seven inner bounds
    // they frame eight zones.
    s.zoneBounds[0] = xmin;
    for (int k = 0; k < 7; ++k)
        s.zoneBounds[k + 1] = bounds[k];  // already multiples of 8
    s.zoneBounds[8] = xmax;
    s.locusUpper = AwbIntegBandUpper(t, c);
    // The lower distance is stored as a signed offset from the locus: a distance of 40 becomes
    // -40.
    s.locusLower = int16_t(-AwbIntegBandLower(t, c));
    return s;
}

}  // namespace p02
