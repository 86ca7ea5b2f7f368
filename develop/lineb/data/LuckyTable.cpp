/*
 * Samples a cubic colour polynomial, with optional hue, saturation and lightness records, into an
 * integer grid. CalcLucky scales the coefficients once, then runs its samples through
 * EvalLuckyPoly and, when the parameters ask for it, ApplyLuckyRecords, which works in HSL and
 * returns to RGB. Nodes past index 7 are extrapolated from two samples. CallTandemLucky does none
 * of this arithmetic: it hands its inputs to a function in an already loaded bundle.
 */
#include "LuckyTable.h"

#include <algorithm>
#include <cmath>

#include "bundle/Bundle.h"

namespace devlibb {
namespace {

// Index 7 gives 224/255, about 0.878; 8 would give 256/255 and is capped, so indices 8 and 9 both
// stand for the full level 1.
double NodeLevel(int index) { return std::min(1.0, 32.0 * index / 255.0); }

// Centre, bounds and shift of one of hue, saturation and lightness.
struct Axis {
    double centre = 0;
    double lower = 0;
    double upper = 0;
    double shift = 0;
    double lowerWidth = 0;
    double upperWidth = 0;

    // Has to run before a weight is asked for, since both weights read these widths. With centre
    // 0.5 and upper 0.8 a shift of 0.4 is cut to 0.3.
    void Limit()
    {
        upperWidth = upper - centre;
        lowerWidth = centre - lower;
        if (shift > upperWidth)
            shift = upperWidth;
        if (shift < -lowerWidth)
            shift = -lowerWidth;
    }

    double LinearWeight(double value) const
    {
        if (lowerWidth == 0 || upperWidth == 0)
            return 1;
        double a = value - centre;
        if (a >= -lowerWidth && a <= 0)
            return 1 + a / lowerWidth;
        if (a >= 0 && a <= upperWidth)
            return 1 - a / upperWidth;
        return 0;
    }

    double HueWeight(double value) const
    {
        if (lowerWidth == 0 || upperWidth == 0)
            return 1;
        double a = value - centre;
        // After this a is the distance upward round the hue circle and 6 - a the distance
        // downward. Centre 0.5, hue 5.9 and both widths 1 give a = 5.4 and a weight of 1 - 0.6 =
        // 0.4.
        while (a < 0)
            a += 6;
        if (a <= upperWidth)
            return 1 - a / upperWidth;
        if (6 - a <= lowerWidth)
            return 1 - (6 - a) / lowerWidth;
        return 0;
    }
};

// Moves a centre component that lies between grid levels to the neighbouring level toward the
// current colour.
double SnapTowards(double u, double c)
{
    double scaled = 256.0 * u;
    // The fraction is dropped first, so 64.7 counts as lying on level 64. A u of 0.3 scales to
    // 76.8, cell 2, and goes up to 0.375 or down to 0.25.
    if (int64_t(std::trunc(scaled)) % 32 == 0)
        return u;
    double cell = std::floor(scaled / 32.0);
    if (u < c)
        return 32.0 * (cell + 1) / 256.0;
    if (u > c)
        return 32.0 * cell / 256.0;
    return u;
}

}  // namespace

LuckyHsl RgbToHsl(double r, double g, double b)
{
    double max = std::max({r, g, b});
    double min = std::min({r, g, b});
    LuckyHsl out{0, 0, (max + min) / 2};
    if (max == min) {
        out.l = max;
        return out;
    }
    double delta = max - min;
    // The divisor is the larger of max + min and 2 - max - min; HslToRgb multiplies by the same
    // amount, so the two must change together. Max 0.9 and min 0.5 give l 0.7 and s 0.4 / 1.4.
    out.s = out.l >= 0.5 ? delta / (max + min) : delta / (2 - max - min);
    if (r == max)
        out.h = (g - b) / delta;
    else if (g == max)
        out.h = 2 + (b - r) / delta;
    else
        out.h = 4 + (r - g) / delta;
    while (out.h < 0)
        out.h += 6;
    return out;
}

bool HslToRgb(const LuckyHsl& hsl, double rgb[3])
{
    if (hsl.s == 0) {
        rgb[0] = rgb[1] = rgb[2] = hsl.l;
        return true;
    }
    double hi = hsl.l + hsl.s * (1 + std::fabs(2 * hsl.l - 1)) / 2;
    double lo = 2 * hsl.l - hi;
    double c = hi - lo;
    double h = hsl.h;
    double t = std::trunc(h);
    if (!(t >= 0 && t <= 5))
        return false;
    switch (int(t)) {
    case 0: rgb[0] = hi; rgb[1] = hi - (1 - h) * c; rgb[2] = lo; break;
    case 1: rgb[0] = hi - (h - 1) * c; rgb[1] = hi; rgb[2] = lo; break;
    case 2: rgb[0] = lo; rgb[1] = hi; rgb[2] = hi - (3 - h) * c; break;
    case 3: rgb[0] = lo; rgb[1] = hi - (h - 3) * c; rgb[2] = hi; break;
    case 4: rgb[0] = hi - (5 - h) * c; rgb[1] = lo; rgb[2] = hi; break;
    default: rgb[0] = hi; rgb[1] = lo; rgb[2] = hi - (h - 5) * c; break;
    }
    return true;
}

void LuckyMonomials(double r, double g, double b, double out[19])
{
    const double m[19] = {r,         g,         b,         r * r,     r * g,     r * b,    g * g,
                          g * b,     b * b,     r * r * r, r * r * g, r * r * b, r * g * g,
                          r * g * b, r * b * b, g * g * g, g * g * b, g * b * b, b * b * b};
    std::copy(m, m + 19, out);
}

void EvalLuckyPoly(const double coefficients[3][19], double r, double g, double b, double out[3])
{
    double m[19];
    LuckyMonomials(r, g, b, m);
    for (int p = 0; p < 3; ++p) {
        double sum = 0;
        for (int i = 0; i < 19; ++i)
            sum += coefficients[p][i] * m[i];
        out[p] = sum;
    }
}

// Works on colour in place, each record starting from the result of the one before, so their order
// matters.
void ApplyLuckyRecords(const LuckyParams& params, double colour[3])
{
    Axis hue, sat, light;
    // A negative lightness marks that no target was given. The axes and the target are set up
    // once, before the loop, so a kind missing from a later record keeps its earlier value.
    double target[3] = {0, 0, -1};
    uint32_t count = std::min(params.count, kLuckyMaxRecords);
    // Every record has the stride of the first; the library builds records of four points, so a
    // first record claiming more is cut to the four that exist.
    uint32_t points = std::min<uint32_t>(params.records[0].pointCount, 4);
    for (uint32_t r = 0; r < count; ++r) {
        const LuckyRecord& record = params.records[r];
        for (uint32_t p = 0; p < points; ++p) {
            const LuckyPoint& point = record.points[p];
            double h = point.hue / 60.0, s = point.saturation / 100.0, l = point.lightness / 100.0;
            switch (point.kind) {
            case 0: hue.centre = h; sat.centre = s; light.centre = l; break;
            case 1: hue.lower = h; sat.lower = s; light.lower = l; break;
            case 2: hue.upper = h; sat.upper = s; light.upper = l; break;
            case 3: hue.shift = h; sat.shift = s; light.shift = l; break;
            case 4: target[0] = h; target[1] = s; target[2] = l; break;
            default: break;
            }
        }
        // A range across red arrives with lower above upper: 330 to 30 degrees is 5.5 to 0.5, and
        // becomes -0.5 to 0.5, half a sextant on each side of a centre at 0.
        if (hue.lower > hue.upper)
            hue.lower -= 6;
        hue.Limit();
        sat.Limit();
        light.Limit();
        if (target[2] >= 0) {
            // These replace the shifts after Limit has run, so the bounds do not cap them. They
            // use the centre as given; snapping it below moves only the peak of the weight.
            hue.shift = target[0] - hue.centre;
            sat.shift = target[1] - sat.centre;
            light.shift = target[2] - light.centre;
            double u[3];
            if (HslToRgb({hue.centre, sat.centre, light.centre}, u)) {
                for (int c = 0; c < 3; ++c)
                    u[c] = SnapTowards(u[c], colour[c]);
                LuckyHsl moved = RgbToHsl(u[0], u[1], u[2]);
                hue.centre = moved.h;
                sat.centre = moved.s;
                light.centre = moved.l;
            }
        }
        LuckyHsl now = RgbToHsl(colour[0], colour[1], colour[2]);
        double wH = hue.HueWeight(now.h);
        double wS = sat.LinearWeight(now.s);
        double wL = light.LinearWeight(now.l);
        if (wH == 0 || wS == 0 || wL == 0)
            continue;
        double strength = 1 - (1 - wH * wS * wL);
        LuckyHsl next;
        next.h = now.h + strength * hue.shift;
        if (next.h < 0)
            next.h += 6;
        else if (next.h > 6)
            next.h -= 6;
        next.s = std::max(0.0, std::min(now.s + strength * sat.shift, 2 * (0.5 - std::fabs(0.5 - now.l))));
        next.l = std::clamp(now.l + strength * light.shift, 0.0, 1.0);
        double n[3];
        // A hue of exactly 6 has no sextant: the record then keeps the current colour.
        if (!HslToRgb(next, n))
            continue;
        for (int c = 0; c < 3; ++c)
            colour[c] = colour[c] + (n[c] - colour[c]);
    }
}

void CalcLucky(const LuckyPolyTable* poly, const LuckyParams* params, LuckyGrid* grid)
{
    double c[3][19];
    for (int p = 0; p < 3; ++p)
        for (int m = 0; m < 19; ++m)
            c[p][m] = std::trunc(poly->rows[p][m] / 65536.0 * 1000000.0) / 1000000.0;
    const bool adjust = params != nullptr && params->enable == 0;
    auto evaluate = [&](int i, int j, int k, double out[3]) {
        EvalLuckyPoly(c, NodeLevel(i), NodeLevel(j), NodeLevel(k), out);
        if (adjust)
            ApplyLuckyRecords(*params, out);
    };
    for (int i = 0; i < kLuckyGridSize; ++i)
        for (int j = 0; j < kLuckyGridSize; ++j)
            for (int k = 0; k < kLuckyGridSize; ++k) {
                double x[3];
                if (i < 8 && j < 8 && k < 8) {
                    evaluate(i, j, k, x);
                } else {
                    double e1[3], e2[3];
                    // Coordinates up to 7 are the same in both samples, so only the outer ones are
                    // carried past full level. An identity polynomial gives 224 and 255 on the 255
                    // scale, hence (8160 - 246.4) / 30.9 = 256.1. Index 9 repeats 8.
                    evaluate(std::min(i, 7), std::min(j, 7), std::min(k, 7), e1);
                    evaluate(std::min(i, 8), std::min(j, 8), std::min(k, 8), e2);
                    for (int p = 0; p < 3; ++p)
                        x[p] = (32 * e2[p] - 1.1 * e1[p]) / 30.9;
                }
                for (int p = 0; p < 3; ++p) {
                    double scaled = x[p] * 255;
                    // Values over 255 are kept up to 288; the fraction is dropped, so 0.5 gives
                    // 127.
                    int32_t value = scaled < 0 ? 0 : scaled > 288 ? 288 : int32_t(scaled);
                    grid->planes[p][LuckyNodeIndex(i, j, k)] = value;
                }
            }
}

int CallTandemLucky(uintptr_t a, uintptr_t b, const LuckyPolyTable* poly, uint32_t colourSpace,
                    const LuckyParams* params, uint32_t, LuckyGridDouble* grid)
{
    platform::Bundle tandem;
    if (platform::Bundle::FindLoaded(kTandemIdentifier, tandem) != 0)
        return 0;
    auto proc = reinterpret_cast<TandemCalcLuckyExProc>(tandem.GetFunction("TANDEMcalcLuckyEx"));
    if (proc == nullptr)
        return 0;
    // The caller's mode is not read: 1 is passed in any case. The function's own result is
    // dropped, so the 1 returned here says nothing about its success.
    proc(a, b, poly, colourSpace, params, 1, grid);
    return 1;
}

}  // namespace devlibb
