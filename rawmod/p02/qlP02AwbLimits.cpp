#include "qlP02AwbLimits.h"

#include <algorithm>

#include "qlP02AwbSettings.h"

namespace p02 {

namespace {

bool IsPreset(uint8_t type) { return type >= 1 && type <= 5; }

// The five locus values of the second locus that keep the clamp band inside the plane.
void SecondLocusValues(const AwbTable& t, int16_t& smallest, int16_t& largest)
{
    const int16_t v[5] = {t.W(215), t.W(223), t.W(231), t.W(239), t.W(238)};
    smallest = *std::min_element(v, v + 5);
    largest = *std::max_element(v, v + 5);
}

// The automatic upper limit pulled toward the limit of the point's colour temperature: the x
// axis is mapped onto a temperature scale through six points, a temperature below the table's
// knee is remapped, carried back to x and mixed into the limit by the scene level.
int16_t TemperaturePulledXMax(const AwbTable& t, const AwbConditions& c, int16_t x, int16_t xmax)
{
    int16_t p[6], v[6];
    for (int k = 0; k < 6; ++k) {
        p[k] = AwbRefScaleX(t, t.W(431 + k));  // descending in x
        v[k] = t.W(437 + k);                    // ascending
    }
    int16_t e;
    if (x < p[4])
        e = AwbInterpolate(p[5], p[4], v[5], v[4], x);
    else if (x < p[3])
        e = AwbInterpolate(p[4], p[3], v[4], v[3], x);
    else if (x < p[2])
        e = AwbInterpolate(p[3], p[2], v[3], v[2], x);
    else if (x < p[1])
        e = AwbInterpolate(p[2], p[1], v[2], v[1], x);
    else
        e = AwbInterpolate(p[1], p[0], v[1], v[0], x);
    if (e > t.W(443))
        return xmax;
    if (e < t.W(444))
        e = AwbInterpWords(t, 445, 444, 448, 447, e);
    else if (e < t.W(443))
        e = AwbInterpWords(t, 444, 443, 447, 446, e);
    int16_t back;
    if (e < v[1])
        back = AwbInterpolate(v[0], v[1], p[0], p[1], e);
    else if (e < v[2])
        back = AwbInterpolate(v[1], v[2], p[1], p[2], e);
    else if (e < v[3])
        back = AwbInterpolate(v[2], v[3], p[2], p[3], e);
    else if (e < v[4])
        back = AwbInterpolate(v[3], v[4], p[3], p[4], e);
    else
        back = AwbInterpolate(v[4], v[5], p[4], p[5], e);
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
    else if (IsPreset(c.type))
        v = t.W(257 + c.type);
    else
        v = AwbInterpWords(t, 314, 315, 256, 257, c.sceneLevel);
    return std::max<int16_t>(v, -1023);
}

int16_t AwbClampXMax(const AwbTable& t, const AwbConditions& c, int flag)
{
    const int16_t r = AwbInterpWords(t, 316, 317, 263, 264, c.sceneLevel);
    if (!flag)
        return IsPreset(c.type) ? t.W(264 + c.type) : r;
    const int16_t flash = c.lightCode == 1 ? AwbInterpWords(t, 336, 335, 272, 271, c.limitLevel)
                                           : AwbInterpWords(t, 341, 340, 275, 274, c.limitLevel);
    return std::min(r, flash);
}

int16_t AwbClampBandUpper(const AwbTable& t, const AwbConditions& c)
{
    int32_t v = IsPreset(c.type) ? t.W(362 + c.type) : t.W(362);
    int16_t lo = 0, hi = 0;
    SecondLocusValues(t, lo, hi);
    if (hi - v > 1022)
        v = 1023 - hi;
    return int16_t(std::min<int32_t>(v, 255));
}

int16_t AwbClampBandLower(const AwbTable& t, const AwbConditions& c, int16_t x)
{
    int32_t v;
    if (IsPreset(c.type)) {
        v = t.W(356 + c.type);
    } else {
        int16_t q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = AwbRefScaleX(t, t.W(368 + k));
        const int16_t e = t.W(356), d = AwbInterpWords(t, 292, 293, 355, 356, c.sceneLevel);
        v = x < q[2] ? AwbInterpolate(q[0], q[1], e, d, x) : AwbInterpolate(q[2], q[3], d, e, x);
    }
    int16_t lo = 0, hi = 0;
    SecondLocusValues(t, lo, hi);
    if (lo - v <= -1023)
        v = lo + 1023;
    return int16_t(std::max<int32_t>(v, -255));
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
