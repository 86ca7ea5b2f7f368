#include "qlP02AwbLimits.h"

#include <algorithm>

#include "qlP02AwbSettings.h"

namespace p02 {

namespace {

// The automatic upper limit pulled toward the limit of the point's colour temperature: the x
// axis is mapped onto a temperature scale through six points, a temperature below the table's
// knee is remapped, carried back to x and mixed into the limit by the scene level.
int16_t TemperaturePulledXMax(const AwbTable& t, const AwbConditions& c, int16_t x, int16_t xmax)
{
    // The table lists the points falling in x with rising temperatures; the curve takes them
    // the other way round.
    int16_t p[6], v[6];
    for (int k = 0; k < 6; ++k) {
        p[5 - k] = AwbRefScaleX(t, t.W(431 + k));
        v[5 - k] = t.W(437 + k);
    }
    int16_t e = AwbCurve(p, v, x);
    if (e > t.W(443))
        return xmax;
    if (e < t.W(444))
        e = AwbInterpWords(t, 445, 444, 448, 447, e);
    else if (e < t.W(443))
        e = AwbInterpWords(t, 444, 443, 447, 446, e);
    // Back to x through the temperatures in their own order, rising.
    int16_t temperatures[6], xs[6];
    for (int k = 0; k < 6; ++k) {
        temperatures[k] = t.W(437 + k);
        xs[k] = AwbRefScaleX(t, t.W(431 + k));
    }
    const int16_t back = AwbCurve(temperatures, xs, e);
    const int32_t u = uint8_t(AwbInterpolate(t.W(449), t.W(450), 100, 0, c.sceneLevel));
    return int16_t((int32_t(back) * u + int32_t(xmax) * (100 - u)) / 100);
}

struct Limits {
    int16_t xmin, xmax, upper, lower;
};

// The x range of the statistics: the integration range cut to the type's zones.
void IntegrationRange(const AwbTable& t, const AwbConditions& c, int16_t* xmin, int16_t* xmax)
{
    *xmin = AwbXMin(t, c);
    *xmax = AwbXMax(t, c);
    int first = 0, last = 0;
    if (AwbZoneRange(t, c, 0, &first, &last)) {
        *xmin = std::max(*xmin, t.W(132 + 5 * first));
        *xmax = std::min(*xmax, t.W(131 + 5 * last));
    }
}

int16_t Clamp(int32_t y, int32_t bottom, int32_t top)
{
    // A band turned over by its distances keeps its top.
    if (y > top)
        return int16_t(top);
    if (y < bottom)
        return int16_t(bottom);
    return int16_t(y);
}

}  // namespace

int16_t AwbLocusY(const AwbTable& t, int locus, int16_t x)
{
    int k = 3;
    if (x <= t.W(locus + 8 + 5))
        k = 0;
    else if (x < t.W(locus + 16 + 5))
        k = 1;
    else if (x < t.W(locus + 24 + 5))
        k = 2;
    return int16_t(t.W(locus + 8 * k + 3) + int32_t(t.W(locus + 8 * k + 2)) * x / 1024);
}

int16_t AwbClampXMin(const AwbTable& t, const AwbConditions& c, int flag)
{
    int16_t v;
    if (flag)
        v = t.W(c.lightCode == 1 ? 270 : 273);
    else if (AwbIsPresetType(c.type))
        v = t.W(257 + c.type);
    else
        v = AwbInterpWords(t, 314, 315, 256, 257, c.sceneLevel);
    return std::max<int16_t>(v, -1023);
}

int16_t AwbClampXMax(const AwbTable& t, const AwbConditions& c, int flag)
{
    const int16_t r = AwbInterpWords(t, 316, 317, 263, 264, c.sceneLevel);
    if (!flag)
        return AwbIsPresetType(c.type) ? t.W(264 + c.type) : r;
    const int16_t flash = c.lightCode == 1 ? AwbInterpWords(t, 336, 335, 272, 271, c.limitLevel)
                                           : AwbInterpWords(t, 341, 340, 275, 274, c.limitLevel);
    return std::min(r, flash);
}

int16_t AwbClampBandUpper(const AwbTable& t, const AwbConditions& c)
{
    return AwbBandUpperWithin(t, kSecondLocus, AwbIsPresetType(c.type) ? t.W(362 + c.type) : t.W(362));
}

int16_t AwbClampBandLower(const AwbTable& t, const AwbConditions& c, int16_t x)
{
    if (AwbIsPresetType(c.type))
        return AwbBandLowerWithin(t, kSecondLocus, t.W(356 + c.type));
    // A trapezoid over x: the end value outside, the scene level's value in the middle.
    int16_t q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = AwbRefScaleX(t, t.W(368 + k));
    const int16_t e = t.W(356), d = AwbInterpWords(t, 292, 293, 355, 356, c.sceneLevel);
    return AwbBandLowerWithin(t, kSecondLocus, x < q[2] ? AwbInterpolate(q[0], q[1], e, d, x)
                                                        : AwbInterpolate(q[2], q[3], d, e, x));
}

void AwbClampToLimits(const AwbTable& t, const AwbConditions& c, AwbLimits which, int flag, int16_t* x, int16_t* y)
{
    const bool gains = which == AwbLimits::Gains;
    Limits l;
    if (gains) {
        l = {AwbClampXMin(t, c, flag), AwbClampXMax(t, c, flag), AwbClampBandUpper(t, c),
             AwbClampBandLower(t, c, *x)};
        if (c.type == 0 && !flag)
            l.xmax = TemperaturePulledXMax(t, c, *x, l.xmax);
    } else {
        IntegrationRange(t, c, &l.xmin, &l.xmax);
        l.upper = AwbIntegBandUpper(t, c);
        l.lower = AwbIntegBandLower(t, c);
    }
    const int32_t at = AwbLocusY(t, kIntegrationLocus, *x);
    if (*x >= l.xmin && *x <= l.xmax) {
        *y = Clamp(*y, at - l.lower, at + l.upper);
        return;
    }
    // Outside the x range the point goes to the nearer end, keeping its distance from the locus.
    const int16_t edge = *x < l.xmin && *x < l.xmax ? l.xmin : l.xmax;
    const int32_t there = AwbLocusY(t, kIntegrationLocus, edge);
    const int32_t low = gains ? AwbClampBandLower(t, c, edge) : l.lower;
    *y = Clamp(int32_t(*y) + there - at, there - low, there + l.upper);
    *x = edge;
}

void AwbClassifyBlocks(const AwbTable& t, const AwbConditions& c, AwbBlockRecord* first)
{
    int16_t xmin, xmax;
    IntegrationRange(t, c, &xmin, &xmax);
    const int32_t upper = AwbIntegBandUpper(t, c), lower = AwbIntegBandLower(t, c);
    for (AwbBlockRecord* r = first; r; r = r->next) {
        const int32_t at = AwbLocusY(t, kIntegrationLocus, r->x);
        r->bandX = r->x;
        r->bandY = r->y;
        if (r->x < xmin || r->x > xmax || r->y < at - lower || r->y > at + upper) {
            r->bandClass = 2;
            AwbClampToLimits(t, c, AwbLimits::Integration, 0, &r->bandX, &r->bandY);
        } else {
            r->bandClass = 1;
        }
    }
}

}  // namespace p02
