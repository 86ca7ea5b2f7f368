/*
 * Carries a line of three planes through colour steps in place: luminance and two differences
 * become red, green and blue, offsets are taken off, and red, green and blue become two
 * differences again, with red left in plane 0. Each step pairs a column loop with an AVX2 loop of
 * matching arithmetic. The AVX2 loop returns the first column it did not do, and the column loop
 * carries on from there to the end of the line.
 */
#include "colour/qlColourLines.h"

#include <immintrin.h>

#include <algorithm>

#include "colour/qlColourStage.h"
#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

using qlwide::divideByPowerOfTwo;
using qlwide::allWithin;
using qlwide::clamped;
using qlwide::load;
using qlwide::store;

void yccColumns(int32_t* p0, int32_t* p1, int32_t* p2, int32_t from, int32_t to)
{
    for (int32_t x = from; x <= to; ++x) {
        // 32-bit sums and products as the stage's, wrapping where samples made of a damaged
        // file's values would overflow them.
        const int32_t y = p0[x];
        const int32_t r = int32_t(uint32_t(y) + uint32_t(p1[x]));
        const int32_t b = int32_t(uint32_t(y) + uint32_t(p2[x]));
        p0[x] = r;
        // The wrapped sum is made signed before the division, so a negative green divides toward
        // zero. As 27 - 3 - 8 = 16, zero differences give green equal to y; with y = 1000, Cr =
        // 160 and Cb = 0, green is 14720 / 16 = 920.
        p1[x] = int32_t(uint32_t(27) * uint32_t(y) - uint32_t(3) * uint32_t(b) - uint32_t(8) * uint32_t(r)) / 16;
        p2[x] = b;
    }
}

QL_AVX2 int32_t yccEights(int32_t* p0, int32_t* p1, int32_t* p2, int32_t from, int32_t to)
{
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        const __m256i y = load(p0 + x);
        const __m256i r = _mm256_add_epi32(y, load(p1 + x)), b = _mm256_add_epi32(y, load(p2 + x));
        // These products and sums wrap modulo 2^32 like the unsigned ones in yccColumns; the shift
        // by 3 is the 8 * r.
        const __m256i g = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(27)),
                                                            _mm256_mullo_epi32(b, _mm256_set1_epi32(3))),
                                           _mm256_slli_epi32(r, 3));
        store(p0 + x, r);
        store(p1 + x, divideByPowerOfTwo(g, 4));
        store(p2 + x, b);
    }
    return x;
}

void offsetColumns(int32_t* p0, int32_t* p1, int32_t* p2, int32_t from, int32_t to, qlColourOffsets o)
{
    for (int32_t x = from; x <= to; ++x) {
        p0[x] = qlClamp(p0[x] - o.r, -512, 8191);
        p1[x] = qlClamp(p1[x] - o.g, -512, 8191);
        p2[x] = qlClamp(p2[x] - o.b, -512, 8191);
    }
}

QL_AVX2 int32_t offsetEights(int32_t* p0, int32_t* p1, int32_t* p2, int32_t from, int32_t to, qlColourOffsets o)
{
    const __m256i r = _mm256_set1_epi32(o.r), g = _mm256_set1_epi32(o.g), b = _mm256_set1_epi32(o.b);
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        store(p0 + x, clamped(_mm256_sub_epi32(load(p0 + x), r), -512, 8191));
        store(p1 + x, clamped(_mm256_sub_epi32(load(p1 + x), g), -512, 8191));
        store(p2 + x, clamped(_mm256_sub_epi32(load(p2 + x), b), -512, 8191));
    }
    return x;
}

void chromaColumns(int32_t* p0, int32_t* p1, int32_t* p2, int32_t from, int32_t to, int32_t k)
{
    for (int32_t x = from; x <= to; ++x) {
        // 64 bits: the tone table of a damaged file can give levels far outside 16 bits.
        const int64_t r = p0[x], g = p1[x], b = p2[x];
        // The weights of each sum cancel (512 = 429 + 83 = 172 + 340), so equal r, g and b give 0.
        // For r = 1000, g = b = 0 and k = 8 the results are 500 and -167.
        p1[x] = int32_t(std::clamp<int64_t>((512 * r - 429 * g - 83 * b) / 1024, -4096, 4095));
        p2[x] = int32_t(std::clamp<int64_t>((512 * b - 172 * r - 340 * g) * k / 8192, -4096, 4095));
    }
}

// The bound below which every sample of an eight keeps the weighted sums, and the blue one times
// k, within 32 bits: |sum| < 1024 * bound and |k| <= 2^c give a product below 2^31.
int32_t narrowBound(int32_t k)
{
    // Widened before the negation, as -k would overflow for the smallest int32. c then becomes the
    // log2 of this size, rounded up.
    const uint32_t size = uint32_t(k < 0 ? -int64_t(k) : k);
    int c = 0;
    while ((1u << c) < size)
        ++c;
    // k = 8 gives c = 3 and a bound of 2^18. Samples clamped to -512 ... 8191 stay below the bound
    // while |k| is at most 256, where it is 8192.
    return c > 21 ? 0 : int32_t(1) << (21 - c);
}

QL_AVX2 inline __m256i weighted(__m256i a, int32_t wa, __m256i b, int32_t wb, __m256i c, int32_t wc)
{
    return _mm256_add_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(a, _mm256_set1_epi32(wa)), _mm256_mullo_epi32(b, _mm256_set1_epi32(wb))),
        _mm256_mullo_epi32(c, _mm256_set1_epi32(wc)));
}

// Eights of samples below the bound in 32 bits, others column by column.
QL_AVX2 int32_t chromaEights(int32_t* p0, int32_t* p1, int32_t* p2, int32_t from, int32_t to, int32_t k)
{
    const int32_t bound = narrowBound(k);
    // With so large a k the whole line is left to chromaColumns.
    if (bound == 0)
        return from;
    const __m256i kk = _mm256_set1_epi32(k);
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        const __m256i r = load(p0 + x), g = load(p1 + x), b = load(p2 + x);
        if (!allWithin(bound, r, g, b)) {
            // One large sample sends only its own eight through 64 bits; the next eight is tested
            // anew.
            chromaColumns(p0, p1, p2, x, x + 7, k);
            continue;
        }
        const __m256i red = weighted(r, 512, g, -429, b, -83);
        const __m256i blue = _mm256_mullo_epi32(weighted(b, 512, r, -172, g, -340), kk);
        store(p1 + x, clamped(divideByPowerOfTwo(red, 10), -4096, 4095));
        store(p2 + x, clamped(divideByPowerOfTwo(blue, 13), -4096, 4095));
    }
    return x;
}

}  // namespace

void qlYccToRgbLinePlain(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right)
{
    yccColumns(p0, p1, p2, left, right);
}

void qlYccToRgbLine(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right)
{
    // The eights run while the arguments are evaluated, so they are done before yccColumns starts.
    // If they reach the end, the start lies past right and the loop does nothing.
    yccColumns(p0, p1, p2, ProcessorHasAvx2() ? yccEights(p0, p1, p2, left, right) : left, right);
}

void qlSubtractOffsetsLinePlain(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right, qlColourOffsets o)
{
    offsetColumns(p0, p1, p2, left, right, o);
}

void qlSubtractOffsetsLine(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right, qlColourOffsets o)
{
    offsetColumns(p0, p1, p2, ProcessorHasAvx2() ? offsetEights(p0, p1, p2, left, right, o) : left, right, o);
}

void qlRgbToChromaLinePlain(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right, int32_t k)
{
    chromaColumns(p0, p1, p2, left, right, k);
}

void qlRgbToChromaLine(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right, int32_t k)
{
    chromaColumns(p0, p1, p2, ProcessorHasAvx2() ? chromaEights(p0, p1, p2, left, right, k) : left, right, k);
}
