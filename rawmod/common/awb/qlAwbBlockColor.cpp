/*
 * Turns four channel values into four outputs through a 4 by 4 matrix kept as sign, shift and
 * enable bytes, and clamps the outputs to 0 ... 2047. The entry point at the end picks an AVX2
 * version or a plain loop by processor. Both must round alike, or the result would depend on the
 * machine.
 */
#include <immintrin.h>

#include <algorithm>

#include "awb/qlAwbIntegration.h"
#include "cpu/ProcessorFeatures.h"

namespace {

// Eight of the sixteen matrix codes (bytes) as words.
QL_AVX2 inline __m256i words(const uint8_t* bytes)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
}

// The terms of rows 2r and 2r + 1: ((2 in) >> (3 - shift)) * enable * (1 - 2 sign) + sign.
QL_AVX2 inline __m256i terms(__m256i twice, const uint8_t* sign, const uint8_t* shift, const uint8_t* enable)
{
    const __m256i s = words(sign);
    const __m256i factor = _mm256_mullo_epi32(words(enable), _mm256_sub_epi32(_mm256_set1_epi32(1), _mm256_slli_epi32(s, 1)));
    // Shift codes 0 ... 3 move the doubled input right by 3 ... 0: an input of 100 gives 25, 50,
    // 100 or 200. The later halving makes the weights 1/8, 1/4, 1/2 and 1.
    const __m256i shifted = _mm256_srav_epi32(twice, _mm256_sub_epi32(_mm256_set1_epi32(3), words(shift)));
    return _mm256_add_epi32(_mm256_mullo_epi32(shifted, factor), s);
}

QL_AVX2 void convertWide(const int32_t in[4], int32_t out[4], const uint8_t sign[16], const uint8_t shift[16],
                         const uint8_t enable[16])
{
    const __m256i twice =
        _mm256_slli_epi32(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))), 1);
    const __m256i rows01 = terms(twice, sign, shift, enable);
    const __m256i rows23 = terms(twice, sign + 8, shift + 8, enable + 8);
    // Pair sums: rows 0 and 2 in the low half, 1 and 3 in the high; halved, then added.
    const __m256i halves = _mm256_srai_epi32(_mm256_hadd_epi32(rows01, rows23), 1);
    const __m256i sums = _mm256_hadd_epi32(halves, halves);
    const __m256i clamped = _mm256_min_epi32(_mm256_max_epi32(sums, _mm256_setzero_si256()), _mm256_set1_epi32(2047));
    // The second pairwise add leaves rows 0 and 2 in the low lane, 1 and 3 in the high one; words
    // 0, 4, 1, 5 restore their order.
    const __m256i ordered = _mm256_permutevar8x32_epi32(clamped, _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(ordered));
}

}  // namespace

void qlAwbConvertBlockColorPlain(const int32_t in[4], int32_t out[4], const uint8_t sign[16], const uint8_t shift[16],
                                 const uint8_t enable[16])
{
    for (int i = 0; i < 4; ++i) {
        int32_t t[4];
        for (int j = 0; j < 4; ++j) {
            const int n = 4 * i + j;
            t[j] = ((2 * in[j]) >> (3 - shift[n])) * enable[n] * (1 - 2 * sign[n]) + sign[n];
        }
        // The pairs are halved before they are added: pair sums 3 and 3 give 1 + 1 = 2, not 6 >> 1
        // = 3.
        out[i] = std::clamp(((t[0] + t[1]) >> 1) + ((t[2] + t[3]) >> 1), 0, 2047);
    }
}

void qlAwbConvertBlockColor(const int32_t in[4], int32_t out[4], const uint8_t sign[16], const uint8_t shift[16],
                            const uint8_t enable[16])
{
    if (ProcessorHasAvx2())
        convertWide(in, out, sign, shift, enable);
    else
        qlAwbConvertBlockColorPlain(in, out, sign, shift, enable);
}
