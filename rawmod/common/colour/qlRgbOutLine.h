// The output stage's Y, Cb, Cr into interleaved R, G, B of 16 bits along one line.
#pragma once

#include <stdint.h>

#include <algorithm>

// The three weighted sums of a pixel, 1024 times its R, G, B.
struct qlRgbSums {
    int64_t r, g, b;
};

inline qlRgbSums qlRgbSumsOf(int64_t y, int64_t cb, int64_t cr)
{
    return {1024 * y + 1436 * cr, 1024 * y - 352 * cb - 731 * cr, 1024 * y + 1814 * cb - cr};
}

// A sum brought to 16 bits; the framework's kernels round, a truncating module's do not.
inline int32_t qlRgbTo16(int64_t a, bool truncating = false)
{
    return int32_t(std::clamp<int64_t>(a / 128 + (truncating ? 0 : 7), 0, 65535));
}

// rgb[3x ... 3x + 2] for x in left ... right; eight pixels at a time where the processor has
// AVX2.
void qlRgb16Line(const int32_t* y, const int32_t* cb, const int32_t* cr, int32_t* rgb, int32_t left, int32_t right,
                 bool truncating);
// The same one pixel at a time whatever the processor: the wide loop's plain twin.
void qlRgb16LinePlain(const int32_t* y, const int32_t* cb, const int32_t* cr, int32_t* rgb, int32_t left,
                      int32_t right, bool truncating);

// The output line's samples as the stream takes them: the low byte of each (sampleSize 1), or
// its low 16 bits in the machine's order (2); sixteen at a time where the processor has AVX2.
void qlNarrowSamples(const int32_t* line, uint8_t* out, uint32_t samples, int32_t sampleSize);
void qlNarrowSamplesPlain(const int32_t* line, uint8_t* out, uint32_t samples, int32_t sampleSize);
