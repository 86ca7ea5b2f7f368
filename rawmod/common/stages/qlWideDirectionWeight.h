// The direction weight of eight columns at a time with AVX2, as qlDirectionWeights gives it one
// column at a time: the size of the direction scaled by the brightness of the green, then looked
// up in the stage's table.
#pragma once

#include <immintrin.h>

#include "cpu/ProcessorFeatures.h"

namespace qlwide {

// The low word of (v * f) >> shift for eight signed words, each product taken in 64 bits.
QL_AVX2 inline __m256i productShifted(__m256i v, __m256i f, int shift)
{
    const __m128i s = _mm_cvtsi32_si128(shift);
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epi32(v, f), s);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epi32(_mm256_srli_epi64(v, 32), _mm256_srli_epi64(f, 32)), s);
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// Weight(ScaleByLevel(|d|, level)) with the level clamp(green >> 8, 0, 64), or Weight(|d|)
// without the level; words holds the table's 256 weights.
QL_AVX2 inline __m256i directionWeight(__m256i d, __m256i green, const int32_t* words, bool levelScaling)
{
    __m256i v = _mm256_abs_epi32(d);
    if (levelScaling) {
        const __m256i level =
            _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(green, 8), _mm256_setzero_si256()), _mm256_set1_epi32(64));
        const __m256i k192 = _mm256_set1_epi32(192);
        const __m256i mid = productShifted(v, _mm256_sub_epi32(k192, _mm256_slli_epi32(level, 2)), 8);
        const __m256i bright = productShifted(v, _mm256_sub_epi32(k192, _mm256_slli_epi32(level, 1)), 9);
        const __m256i scaled = _mm256_blendv_epi8(bright, mid, _mm256_cmpgt_epi32(_mm256_set1_epi32(33), level));
        v = _mm256_blendv_epi8(scaled, _mm256_srai_epi32(v, 1), _mm256_cmpgt_epi32(_mm256_set1_epi32(17), level));
    }
    const __m256i looked = _mm256_i32gather_epi32(words, _mm256_min_epu32(v, _mm256_set1_epi32(255)), 4);
    return _mm256_blendv_epi8(looked, _mm256_set1_epi32(32), _mm256_cmpgt_epi32(v, _mm256_set1_epi32(255)));
}

}  // namespace qlwide
