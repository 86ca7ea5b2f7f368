/*
 * Applies the colour matrix to six input lines and writes luminance and two colour differences.
 * The differences use truncated products and the luminance rounded ones, and all three outputs are
 * multiples of 4. The wide loop repeats the plain loop's shifts in the same order, because moving
 * a shift across a product or a sum changes the low bits.
 */
#include "colour/qlMatrixLine.h"

#include <immintrin.h>

#include "cpu/ProcessorFeatures.h"

namespace {

// Gives v * k / 4096 rounded to nearest, after v's low two bits are dropped. For v = 1000 and k =
// 307, 250 * 307 >> 9 is 149, and (149 + 1) >> 1 is 75.
int32_t rounded(int32_t v, int32_t k)
{
    return ((((v >> 2) * k) >> 9) + 1) >> 1;
}

void columns(const qlMatrixLine& m, int32_t from, int32_t to)
{
    const int16_t* k = m.k;
    for (int32_t x = from; x <= to; ++x) {
        // All six inputs are read before the first store, here and in the wide loop, so an output
        // may be the same line as an input.
        const int32_t i0 = m.red[x], i1 = m.green1[x], i2 = m.green2[x], i3 = m.blue[x];
        const int32_t i4 = m.redDiff[x], i5 = m.blueDiff[x];
        m.cr[x] = 4 * (((i4 >> 2) * k[0]) >> 11) + 4 * (((i5 >> 2) * k[2]) >> 11);
        const int32_t s = rounded(i0, k[4]) + rounded(i1, k[5]);
        // The second pair's sum is made even before the first is added, and this shows in the
        // result: s = 75 with a sum of 51 gives (75 + 50) >> 1 = 62, not 63.
        const int32_t u = (rounded(i3, k[6]) + rounded(i2, k[7])) & ~1;
        m.y[x] = ((s + u) >> 1) * 4;
        m.cb[x] = 4 * (((i4 >> 2) * k[8]) >> 11) + 4 * (((i5 >> 2) * k[10]) >> 11);
    }
}

QL_AVX2 inline __m256i load(const int32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// 4 * (((v >> 2) * k) >> 11), one term of a colour difference.
QL_AVX2 inline __m256i term(__m256i v, int32_t k)
{
    // The shift by 11 has to come before the one back up by 2, since it discards the fraction and
    // leaves a multiple of 4.
    return _mm256_slli_epi32(_mm256_srai_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 2), _mm256_set1_epi32(k)), 11), 2);
}

QL_AVX2 inline __m256i roundedProduct(__m256i v, int32_t k)
{
    const __m256i p = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 2), _mm256_set1_epi32(k)), 9);
    return _mm256_srai_epi32(_mm256_add_epi32(p, _mm256_set1_epi32(1)), 1);
}

QL_AVX2 int32_t columnEights(const qlMatrixLine& m, int32_t from, int32_t to)
{
    const int16_t* k = m.k;
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        const __m256i i4 = load(m.redDiff + x), i5 = load(m.blueDiff + x);
        const __m256i cr = _mm256_add_epi32(term(i4, k[0]), term(i5, k[2]));
        const __m256i s = _mm256_add_epi32(roundedProduct(load(m.red + x), k[4]), roundedProduct(load(m.green1 + x), k[5]));
        const __m256i u = _mm256_and_si256(
            _mm256_add_epi32(roundedProduct(load(m.blue + x), k[6]), roundedProduct(load(m.green2 + x), k[7])),
            _mm256_set1_epi32(~1));
        const __m256i y = _mm256_slli_epi32(_mm256_srai_epi32(_mm256_add_epi32(s, u), 1), 2);
        const __m256i cb = _mm256_add_epi32(term(i4, k[8]), term(i5, k[10]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.cr + x), cr);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.y + x), y);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.cb + x), cb);
    }
    return x;
}

}  // namespace

void qlMatrixFromMedianLinePlain(const qlMatrixLine& line, int32_t left, int32_t right)
{
    columns(line, left, right);
}

void qlMatrixFromMedianLine(const qlMatrixLine& line, int32_t left, int32_t right)
{
    // The plain loop takes the up to seven columns after the last whole eight, or the whole line
    // without AVX2.
    const int32_t x = ProcessorHasAvx2() ? columnEights(line, left, right) : left;
    columns(line, x, right);
}
