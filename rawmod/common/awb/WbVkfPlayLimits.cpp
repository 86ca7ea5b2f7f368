// Colour temperature against the x coordinate through the table's six temperature points,
// temperature and tint to gains, and holding a point inside the locus band of a type.
#include "awb/WbVkfPlay.h"

#include <algorithm>

#include "awb/AwbLibrary.h"

namespace {

// Turns white point coordinates into colour temperature and back, temperature and tint into gains,
// and pulls points into a band around the locus. The temperature conversions share the six table
// points that PointX and PointT read. ZoneLimitedRange supplies x limits from the table's zones to
// both ClampToLimits and ClassifyZones, and both finish in ClampToLocusBand. Table words are read
// through m_bind and further limits come from m_library.ctrl, so a table has to be bound before
// these methods are called.
constexpr int kZoneCount = 12;
constexpr int kMaxListRecords = 64;  // one block list holds the 8 x 8 grid

}  // namespace

int WbVkfPlay::W(int word) const
{
    return AwbTableOf(m_bind).w[size_t(word)];
}

int16_t WbVkfPlay::PointX(int i) const
{
    // The six x words start at 509, so i runs from 0 to 5. They are stored as reference values and
    // have to pass through RefToSensorX before they can be compared with a measured x.
    return m_library.adj.RefToSensorX(int16_t(W(509 + i)));
}

int16_t WbVkfPlay::XToTemperature(int16_t x) const
{
    // The x values fall as the temperatures rise: the first segment whose lower x the point
    // reaches.
    int a = 5, b = 4;
    // Point 5 is not tested: an x below point 4 keeps the preset segment 5 to 4. An x above point
    // 0 already stops at i = 1 and uses segment 1 to 0.
    for (int i = 1; i <= 4; ++i)
        if (x >= PointX(i)) {
            a = i;
            b = i - 1;
            break;
        }
    // Both branches take the same segment, lower x first. TemperatureToX asks the same switch, so
    // the two directions treat the ends alike.
    if (m_library.generation().switches.temperatureHeldAtEnds)
        return AWBadj::Interpolate(PointX(a), PointX(b), PointT(a), PointT(b), x, 1024);
    return AWBadj::Extrapolate(PointX(a), PointX(b), PointT(a), PointT(b), x, 1024);
}

int16_t WbVkfPlay::TemperatureToX(int16_t t) const
{
    int a = 4, b = 5;
    // A temperature equal to an inner point belongs to the segment above it: t equal to PointT(2)
    // fails at i = 2 and stops at 3, using points 2 and 3. From PointT(4) upward the preset
    // segment 4 to 5 stays.
    for (int i = 1; i <= 4; ++i)
        if (t < PointT(i)) {
            a = i - 1;
            b = i;
            break;
        }
    if (m_library.generation().switches.temperatureHeldAtEnds)
        return AWBadj::Interpolate(PointT(a), PointT(b), PointX(a), PointX(b), t, 1024);
    return AWBadj::Extrapolate(PointT(a), PointT(b), PointX(a), PointX(b), t, 1024);
}

int16_t WbVkfPlay::GainsToTemperature(const AwbGains& gains) const
{
    int16_t x = 0, y = 0;
    // Only x goes on to the temperature; y is dropped, so two sets of gains that differ in y alone
    // give the same temperature.
    m_library.adj.GainsToCoords(gains, &x, &y);
    return CoordToTemperature(x);
}

int WbVkfPlay::TemperatureToGains(int32_t temperature, int32_t tintTimes20, uint16_t cellGains[4]) const
{
    const int16_t x = TemperatureToCoord(int16_t(temperature));
    const int span = (W(23) < x ? W(22) : W(26)) - W(24);
    // The tint is a share of the span in 1/1024: with a span of 200, a tint of 512 moves y by 100
    // off the locus. The span itself depends on which side of W(23) the point lies.
    const int offset = int(int16_t(tintTimes20)) * span / 1024;
    const int16_t y = int16_t(m_library.ctrl.LocusY(x) + offset);
    // A point that has no gains gives neutral ones rather than none.
    AwbGains gains{{1024, 1024, 1024, 1024}};
    m_library.adj.CoordsToGains(x, y, &gains);
    AWBadj::NormalizeGains(1280, &gains);
    // Channels 0 and 1 change places, and so do 2 and 3, to give the cell order of the interface.
    cellGains[0] = gains.g[1];
    cellGains[1] = gains.g[0];
    cellGains[2] = gains.g[3];
    cellGains[3] = gains.g[2];
    return 0;
}

void WbVkfPlay::ClampToLocusBand(int16_t* x, int16_t* y, int16_t xmin, int16_t xmax, Band inside, Band atMin,
                                 Band atMax) const
{
    const WbCtrl& ctrl = m_library.ctrl;
    auto limit = [](int v, int locus, Band band) {
        if (v > locus + band.upper)
            return locus + band.upper;
        if (v < locus - band.lower)
            return locus - band.lower;
        return v;
    };
    if (*x >= xmin && *x <= xmax) {
        *y = int16_t(limit(*y, ctrl.LocusY(*x), inside));
        return;
    }
    // Outside the range the point slides along the locus to the nearer end.
    const bool low = *x < xmin;
    const int16_t end = low ? xmin : xmax;
    // The distance from the locus is kept while x moves, so this must be worked out before x is
    // overwritten. With y 50, a locus of 40 at the old x and 60 at the end, moved is 70; an upper
    // band of 8 then limits it to 68.
    const int moved = *y - ctrl.LocusY(*x) + ctrl.LocusY(end);
    *x = end;
    *y = int16_t(limit(moved, ctrl.LocusY(end), low ? atMin : atMax));
}

void WbVkfPlay::ZoneLimitedRange(int zoneKind, bool alternativeSet, int16_t* lo, int16_t* hi) const
{
    const WbCtrl& ctrl = m_library.ctrl;
    uint8_t first = 0, last = kZoneCount - 1;
    ctrl.GetZoneRange(AwbStatusOf(m_bind).type, zoneKind, &first, &last);
    // Zone numbers come from the camera file: one past the grid reads no other words.
    first = std::min<uint8_t>(first, kZoneCount - 1);
    last = std::min<uint8_t>(last, kZoneCount - 1);
    // Each zone takes five words. The low limit comes from the first zone and the high one from
    // the last: zones 0 to 11 of the set at 152 read words 156 and 210. The limits of ctrl can
    // only narrow that range.
    const int set = alternativeSet ? 212 : 152;
    *lo = int16_t(std::max<int>(ctrl.GetXMin(), W(set + 4 + 5 * first)));
    *hi = int16_t(std::min<int>(ctrl.GetXMax(), W(set + 3 + 5 * last)));
}

void WbVkfPlay::ClampToLimits(int16_t x, int16_t y, int kind, int16_t* xOut, int16_t* yOut) const
{
    const WbCtrl& ctrl = m_library.ctrl;
    const AwbStatus& s = AwbStatusOf(m_bind);
    // No x lies below -32768, so a kind that leaves xmin alone has no lower limit.
    int16_t xmin = -32768, xmax = 0;
    switch (kind) {
    case 0:
        xmin = ctrl.GetClampXMin(0);
        xmax = ctrl.GetClampXMax(0);
        if (s.type == 0) {
            // Warm light under the auto type is corrected only partly, the more so the
            // brighter the scene.
            const int16_t t = XToTemperature(x);
            if (t <= W(521)) {
                int16_t u = t;
                if (t < W(522))
                    u = AWBadj::Interpolate(int16_t(W(523)), int16_t(W(522)), int16_t(W(526)), int16_t(W(525)), t, 1024);
                else if (t < W(521))
                    u = AWBadj::Interpolate(int16_t(W(522)), int16_t(W(521)), int16_t(W(525)), int16_t(W(524)), t, 1024);
                const int a = TemperatureToX(u);
                const int share = AWBadj::Interpolate(int16_t(W(527)), int16_t(W(528)), 100, 0, s.sceneLevel, 1024) & 0xFF;
                // A weighted mean in percent: share 25, a = 400 and xmax = 800 give (10000 +
                // 60000) / 100 = 700.
                xmax = int16_t((share * a + (100 - share) * xmax) / 100);
            }
        }
        break;
    case 1:
        xmin = ctrl.GetFlashXMin(s.flashWord);
        xmax = ctrl.GetFlashXMax(s.flashWord);
        break;
    case 2:
        if (m_library.generation().switches.flashClampBothEnds)
            xmin = ctrl.GetClampXMin(1);
        xmax = ctrl.GetClampXMax(1);
        break;
    case 3:
        xmax = ctrl.GetClampXMax(0);
        break;
    case 4:
    case 5: {
        ZoneLimitedRange(kind == 4 ? 0 : 2, false, &xmin, &xmax);
        const Band band{ctrl.GetIntegBandUpper(), ctrl.GetIntegBandLower()};
        *xOut = x;
        *yOut = y;
        ClampToLocusBand(xOut, yOut, xmin, xmax, band, band, band);
        return;
    }
    default:
        *xOut = x;
        *yOut = y;
        return;
    }
    const int16_t upper = ctrl.GetClampBandUpper(kind);
    // The lower band depends on x, so it is looked up at an x held inside the range. For a point
    // outside, ClampToLocusBand uses the band of the end it moves to.
    const int16_t v = x < xmin ? xmin : x > xmax ? xmax : x;
    const Band inside{upper, ctrl.GetClampBandLower(kind, v)};
    const Band atMin{upper, ctrl.GetClampBandLower(kind, xmin)};
    const Band atMax{upper, ctrl.GetClampBandLower(kind, xmax)};
    *xOut = x;
    *yOut = y;
    ClampToLocusBand(xOut, yOut, xmin, xmax, inside, atMin, atMax);
}

int WbVkfPlay::ClassifyZones(int mode, AwbBlock* list) const
{
    const WbCtrl& ctrl = m_library.ctrl;
    int16_t lo, hi;
    ZoneLimitedRange(0, AwbStatusOf(m_bind).flashFired == 1, &lo, &hi);
    const Band band{ctrl.GetIntegBandUpper(), ctrl.GetIntegBandLower()};
    int walked = 0;
    // The count includes skipped blocks and also ends the walk on a list that loops back on
    // itself.
    for (AwbBlock* block = list; block && walked < kMaxListRecords; block = block->next, ++walked) {
        const bool flagged = block->selectFlag != 0;
        bool treated = false;
        switch (mode) {
        case 0: treated = !flagged; break;
        case 1: treated = block->selectFlag == 1; break;
        case 2:
        case 3: treated = true; break;
        default: break;
        }
        // Blocks the mode passes over keep their earlier bandMark and bandPoint.
        if (!treated)
            continue;
        // In mode 3 a flagged block gets the empty range 0 to 0, so unless its x is 0 it is marked
        // 2 and its bandPoint moves to x = 0.
        const int16_t rangeLo = mode == 3 && flagged ? 0 : lo;
        const int16_t rangeHi = mode == 3 && flagged ? 0 : hi;
        const int16_t x = block->point.x, y = block->point.y;
        const int locus = ctrl.LocusY(x);
        const bool outside = x < rangeLo || x > rangeHi || y > locus + band.upper || y < locus - band.lower;
        block->bandMark = outside ? 2 : 1;
        block->bandPoint = block->point;
        if (outside)
            ClampToLocusBand(&block->bandPoint.x, &block->bandPoint.y, rangeLo, rangeHi, band, band, band);
    }
    return 0;
}
