/*
 * Turns luminance and colour differences into interleaved 16-bit RGB held in 32-bit words, and
 * separately packs such words into bytes or byte pairs for output. Both steps pair a wide loop
 * over whole eights with a plain loop that continues from the index it returns. The conversion
 * clamps its results, while the packing only cuts off upper bits and so relies on samples that
 * already fit.
 */
#include "colour/qlRgbOutLine.h"

#include <immintrin.h>

#include <cstring>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

using qlwide::load;

// Column x lands at rgb[3x] whatever from is, so a line may be done in pieces with the same
// pointers.
void pixels(const int32_t* y, const int32_t* cb, const int32_t* cr, int32_t* rgb, int32_t from, int32_t to,
            bool truncating)
{
    for (int32_t x = from; x <= to; ++x) {
        const qlRgbSums a = qlRgbSumsOf(y[x], cb[x], cr[x]);
        rgb[3 * x] = qlRgbTo16(a.r, truncating);
        rgb[3 * x + 1] = qlRgbTo16(a.g, truncating);
        rgb[3 * x + 2] = qlRgbTo16(a.b, truncating);
    }
}

// The bias is added after the division, as in qlRgbTo16. With y = 1000 and no colour, 1024000 /
// 128 is 8000, and the bias of 7 makes it 8007.
QL_AVX2 inline __m256i to16(__m256i sum, __m256i bias)
{
    const __m256i v = _mm256_add_epi32(qlwide::divideByPowerOfTwo(sum, 7), bias);
    return qlwide::clamped(v, 0, 65535);
}

QL_AVX2 inline __m256i times(__m256i v, int32_t k)
{
    return _mm256_mullo_epi32(v, _mm256_set1_epi32(k));
}

// Lane i of three channel words made of channel (first + i) % 3 of pixel (first + i) / 3: pixel
// gives the pixels, the masks the lanes of the second and third channels.
template <int gMask, int bMask>
QL_AVX2 inline __m256i interleaved(__m256i r, __m256i g, __m256i b, __m256i pixel)
{
    // Each permutation repeats a pixel's value across the lanes that pixel covers. The blends then
    // keep one channel per lane, and red stays where neither mask has a bit.
    const __m256i v = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(r, pixel), _mm256_permutevar8x32_epi32(g, pixel), gMask);
    return _mm256_blend_epi32(v, _mm256_permutevar8x32_epi32(b, pixel), bMask);
}

// Eights of pixels whose samples lie within 2^19, where the sums keep to 32 bits; an eight with a
// larger one goes pixel by pixel. Returns the first pixel left.
QL_AVX2 int32_t pixelEights(const int32_t* y, const int32_t* cb, const int32_t* cr, int32_t* rgb, int32_t from,
                            int32_t to, bool truncating)
{
    const __m256i bias = _mm256_set1_epi32(truncating ? 0 : 7);
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        const __m256i vy = load(y + x), vb = load(cb + x), vr = load(cr + x);
        // Blue has the largest weights, 1024 + 1814 + 1 = 2839, and 2839 * 2^19 is about 1.49 *
        // 10^9, below 2^31. A limit of 2^20 would let the sum overflow.
        if (!qlwide::allWithin(1 << 19, vy, vb, vr)) {
            pixels(y, cb, cr, rgb, x, x + 7, truncating);
            continue;
        }
        const __m256i y1024 = _mm256_slli_epi32(vy, 10);
        const __m256i r = to16(_mm256_add_epi32(y1024, times(vr, 1436)), bias);
        const __m256i g = to16(_mm256_sub_epi32(_mm256_sub_epi32(y1024, times(vb, 352)), times(vr, 731)), bias);
        const __m256i b = to16(_mm256_sub_epi32(_mm256_add_epi32(y1024, times(vb, 1814)), vr), bias);
        __m256i* out = reinterpret_cast<__m256i*>(rgb + 3 * x);
        // The three registers split the 24 words at 8 and 16, so each begins on a different
        // channel and needs its own masks. Here 0x92 puts green in lanes 1, 4 and 7 and 0x24 puts
        // blue in 2 and 5, giving R0 G0 B0 R1 G1 B1 R2 G2. The next register starts with B2 and
        // the last with G5.
        _mm256_storeu_si256(out, interleaved<0x92, 0x24>(r, g, b, _mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2)));
        _mm256_storeu_si256(out + 1, interleaved<0x24, 0x49>(r, g, b, _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5)));
        _mm256_storeu_si256(out + 2, interleaved<0x49, 0x92>(r, g, b, _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7)));
    }
    return x;
}

void narrowColumns(const int32_t* line, uint8_t* out, uint32_t from, uint32_t samples, int32_t sampleSize)
{
    // Any size other than 1 is written as two bytes. Nothing is clamped: a sample of 300 becomes
    // 44 as a single byte.
    if (sampleSize == 1) {
        for (uint32_t i = from; i < samples; ++i)
            out[i] = uint8_t(line[i]);
        return;
    }
    for (uint32_t i = from; i < samples; ++i) {
        const uint16_t v = uint16_t(line[i]);
        // A copy by bytes works at any address, and out need not be aligned for 16-bit stores.
        std::memcpy(out + 2 * i, &v, 2);
    }
}

// Whole eights of samples; returns the first sample left.
QL_AVX2 uint32_t narrowEights(const int32_t* line, uint8_t* out, uint32_t samples, int32_t sampleSize)
{
    // The low bytes (or byte pairs) of each 128-bit half, gathered to the front of the register.
    const __m256i bytes = sampleSize == 1
                              ? _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8,
                                                 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)
                              : _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5,
                                                 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    // The byte shuffle cannot cross the 128-bit halves, so each half has its samples at its own
    // front. This order brings them together: words 0 and 4 for single bytes, words 0, 1 and 4, 5
    // for pairs.
    const __m256i halves = sampleSize == 1 ? _mm256_setr_epi32(0, 4, 1, 5, 2, 3, 6, 7) : _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    uint32_t i = 0;
    for (; i + 8 <= samples; i += 8) {
        const __m128i v = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(load(line + i), bytes), halves));
        // The stores write exactly 8 or 16 bytes, so the last eight does not run past the samples
        // asked for.
        if (sampleSize == 1)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), v);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), v);
    }
    return i;
}

}  // namespace

void qlRgb16LinePlain(const int32_t* y, const int32_t* cb, const int32_t* cr, int32_t* rgb, int32_t left,
                      int32_t right, bool truncating)
{
    pixels(y, cb, cr, rgb, left, right, truncating);
}

void qlRgb16Line(const int32_t* y, const int32_t* cb, const int32_t* cr, int32_t* rgb, int32_t left, int32_t right,
                 bool truncating)
{
    const int32_t x = ProcessorHasAvx2() ? pixelEights(y, cb, cr, rgb, left, right, truncating) : left;
    pixels(y, cb, cr, rgb, x, right, truncating);
}

void qlNarrowSamplesPlain(const int32_t* line, uint8_t* out, uint32_t samples, int32_t sampleSize)
{
    narrowColumns(line, out, 0, samples, sampleSize);
}

void qlNarrowSamples(const int32_t* line, uint8_t* out, uint32_t samples, int32_t sampleSize)
{
    // The index returned counts samples, not bytes, and narrowColumns scales it by the sample size
    // itself.
    const uint32_t i = ProcessorHasAvx2() ? narrowEights(line, out, samples, sampleSize) : 0;
    narrowColumns(line, out, i, samples, sampleSize);
}
