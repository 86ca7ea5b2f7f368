// The per-pixel blend every renderer draws with: the bilinear sample of the source, the
// colour corrections, the writes into the panorama and the seam ramps that weigh a new
// pixel against an earlier one. Inline, since they sit on the full-size hot path.
#pragma once

#include <cstdint>

#include "renderers/CRenderDib.h"

// Byte v as a double (entry v is v): a load in the per-pixel arithmetic in place of a
// conversion; the values, and so every result, are the same.
extern const double kByteValue[256];

// The base pixel (c, r) of a bilinear sample at real source position (cx, cy). False when
// the position is outside: the base pixel must satisfy 0 <= c < width - 1 and
// 0 <= r < height - 1 after truncation toward zero, and the position must be finite and
// within the 32-bit range.
inline bool SampleBase(const DibView& src, double cx, double cy, int* c, int* r)
{
    if (!(cx > -2147483649.0 && cx < 2147483648.0 && cy > -2147483649.0 && cy < 2147483648.0))
        return false;
    *c = int(cx);
    *r = int(cy);
    return *c >= 0 && *c < src.width - 1 && *r >= 0 && *r < src.height - 1;
}

// Bilinear sample at real source position (cx, cy); false where SampleBase is.
inline bool SampleSource(const DibView& src, double cx, double cy, SourceSample* out)
{
    int c, r;
    if (!SampleBase(src, cx, cy, &c, &r))
        return false;
    const double dx = cx - c > 0 ? cx - c : 0.0;
    const double dy = cy - r > 0 ? cy - r : 0.0;
    const unsigned char* row0 = src.row[r];
    const unsigned char* row1 = src.row[r + 1];
    const uint32_t c0 = src.column[c], c1 = src.column[c + 1];
    const unsigned char *p00 = row0 + c0, *p10 = row0 + c1, *p01 = row1 + c0, *p11 = row1 + c1;
    const double w00 = (1 - dx) * (1 - dy), w10 = dx * (1 - dy), w01 = (1 - dx) * dy,
                 w11 = dx * dy;
    for (int k = 0; k < 3; ++k)
        out->v[k] = int(kByteValue[p00[k]] * w00 + kByteValue[p10[k]] * w10 +
                        kByteValue[p01[k]] * w01 + kByteValue[p11[k]] * w11 + 0.5);
    return true;
}

// num / den with values above 1 made 1; 0 / 0 counts as 0 (the near edge). The caller
// applies the lower bound, since the fades scale between the two bounds.
inline double FractionCapped(double num, double den)
{
    if (num == 0 && den == 0)
        return 0.0;
    const double q = num / den;
    return q > 1 ? 1.0 : q;
}

// Four corner tables (left-top, right-top, left-bottom, right-bottom) weighted
// bilinearly by (fx, fy); each product truncated before the sum.
inline void CornerCorrect(const unsigned char* const corner[4], double fx, double fy,
                          const SourceSample& s, int out[3])
{
    const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    for (int k = 0; k < 3; ++k) {
        const int e = 256 * k + s.v[k];
        out[k] = int(kByteValue[corner[0][e]] * w[0]) + int(kByteValue[corner[1][e]] * w[1]) +
                 int(kByteValue[corner[2][e]] * w[2]) + int(kByteValue[corner[3][e]] * w[3]);
    }
}

// One table faded towards the sampled value: g = 0 is the table, g = 1 the source.
inline void FadeCorrect(const unsigned char* table, double g, const SourceSample& s, int out[3])
{
    // At either end the sum is one of its terms exactly.
    if (g == 1.0) {
        for (int k = 0; k < 3; ++k)
            out[k] = s.v[k];
        return;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = int(kByteValue[table[256 * k + s.v[k]]] * (1 - g) + kByteValue[s.v[k]] * g);
}

// One table, applied or not.
inline void SwitchCorrect(const unsigned char* table, bool on, const SourceSample& s,
                          int out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = on ? table[256 * k + s.v[k]] : s.v[k];
}

// Byte 0 = 255 marks a pixel no image has written.
inline bool IsEmptyPixel(const unsigned char* t)
{
    return t[0] == 255;
}

inline unsigned char CapByte(int v, int cap)
{
    return (unsigned char)(v < cap ? (v < 0 ? 0 : v) : cap);
}

// Byte 0 is capped at 254 so a written pixel never reads as empty.
inline void WritePlain(unsigned char* t, const int out[3])
{
    t[0] = CapByte(out[0], 254);
    t[1] = CapByte(out[1], 255);
    t[2] = CapByte(out[2], 255);
}

// w is the weight of the new pixel.
inline void WriteBlend(unsigned char* t, const int out[3], double w)
{
    t[0] = CapByte(int(t[0] * (1 - w)) + int(out[0] * w), 254);
    t[1] = CapByte(int(t[1] * (1 - w)) + int(out[1] * w), 255);
    t[2] = CapByte(int(t[2] * (1 - w)) + int(out[2] * w), 255);
}

// Weight rising from 0 at d = -b to 1 at d = +b across a limit (d = distance past it).
// With b = 0 the ramp is a step that takes the midpoint value 1/2 on the limit itself.
inline double SeamRampRise(int d, int b)
{
    if (d < -b)
        return 0.0;
    if (d <= b)
        return b > 0 ? double(d + b) / (2.0 * b) : 0.5;
    return 1.0;
}

// Weight rising across the near limit lo and falling back across the far limit hi, as
// the sphere and the two-dimensional plane blend; 1 when the band is 0 (no neighbour).
// Limits must be kept within +-kLimitRange so that differences stay in range.
inline double SeamRampTwoSided(int x, int lo, int hi, int b, int band)
{
    if (band == 0)
        return 1.0;
    const int d = x - lo;
    if (d < -b)
        return 0.0;
    if (d <= b)
        return b > 0 ? double(d + b) / (2.0 * b) : 0.5;
    const int e = x - hi;
    if (e > b || e < -b)
        return 1.0;
    return b > 0 ? double(b + hi - x) / (2.0 * b) : 0.5;
}
