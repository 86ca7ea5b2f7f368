// The fixed-point pieces that several of the module's own stages compute alike: the rounded
// shift, the brightness weighting by octave, and the segment tables built from a start and a
// slope per segment. Shift counts that come from develop values are held to 0 ... 31, and a
// segment writes only the entries of its table that exist.
#pragma once

#include <stdint.h>

namespace ec223 {

inline int32_t qlShiftCount(int32_t s)
{
    return s < 0 ? 0 : s > 31 ? 31 : s;
}

// (x + 2^(s-1)) >> s, nothing added for s = 0.
inline int32_t qlRoundedShift(int32_t x, int32_t s)
{
    s = qlShiftCount(s);
    return s == 0 ? x : int32_t((int64_t(x) + (int64_t(1) << (s - 1))) >> s);
}

// h weighted by the brightness L: the octave n is the first from `firstOctave` to 8 with
// (L >> n) <= 128, else 9; the weight is 127 up to 64, falls to 64 at 128 and stays there; the
// product is divided by 2^(n - octaveBias), truncating.
inline int32_t qlLevelWeighted(int32_t L, int32_t h, int32_t firstOctave, int32_t octaveBias)
{
    int32_t n = firstOctave;
    while (n <= 8 && (L >> n) > 128)
        ++n;
    const int32_t v = L >> n;
    const int32_t w = v <= 64 ? 127 : v <= 128 ? 192 - v : 64;
    return int32_t((int64_t(h) * w) / (int64_t(1) << (n - octaveBias)));
}

// Entries from ... to - 1 of a table of `size`: start + (((k - from) * slope) >> shift); only the
// entries inside the table are written.
inline void qlFillSegment(int32_t* table, int32_t size, int32_t from, int32_t to, int32_t start, int32_t slope,
                          int32_t shift)
{
    const int32_t s = qlShiftCount(shift);
    for (int32_t k = from < 0 ? 0 : from; k < to && k < size; ++k)
        table[k] = int32_t(start + ((int64_t(k - from) * slope) >> s));
}

// Column x + k, or x - k where x + k leaves L ... R: the counterpart on the other side of x.
inline int32_t qlMirrored(int32_t x, int32_t k, int32_t L, int32_t R)
{
    int32_t i = x + k;
    if (i < L || i > R)
        i = x - k;
    return i < L ? L : i > R ? R : i;
}

// A falling ramp: 128 - (v - t) s / 8, held to 0 ... 128.
inline int32_t qlFallingRamp(int32_t v, int32_t t, int32_t s)
{
    const int64_t r = 128 - (int64_t(v) - t) * s / 8;
    return r < 0 ? 0 : r > 128 ? 128 : int32_t(r);
}

}  // namespace ec223
