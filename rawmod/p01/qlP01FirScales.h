// How the FIR filters turn a 32-bit sum into a sample, once for one sum and once for eight sums
// in an AVX2 register, with the same arithmetic: the caller keeps the low 16 bits of the value.
#pragma once

#include <immintrin.h>
#include <stdint.h>

#include <algorithm>

#include "cpu/ProcessorFeatures.h"
#include "qlP01FixedPoint.h"

namespace p01 {

QL_AVX2 inline __m256i VkfPlay_TowardZeroWide(__m256i v, int k)
{
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(v, 31), _mm256_set1_epi32((1 << k) - 1));
    return _mm256_sra_epi32(_mm256_add_epi32(v, bias), _mm_cvtsi32_si128(k));
}

// Divided by 2^k toward zero (k = 0: the sum itself).
struct VkfPlay_TowardZeroScale {
    int k;
    int32_t operator()(int32_t s) const { return VkfPlay_TowardZero(s, k); }
    QL_AVX2 __m256i operator()(__m256i s) const { return VkfPlay_TowardZeroWide(s, k); }
};

// Divided by 2^k toward zero and clamped to lo ... hi.
struct VkfPlay_TowardZeroClampScale {
    int k;
    int32_t lo, hi;
    int32_t operator()(int32_t s) const { return std::clamp<int32_t>(VkfPlay_TowardZero(s, k), lo, hi); }
    QL_AVX2 __m256i operator()(__m256i s) const
    {
        return _mm256_min_epi32(_mm256_max_epi32(VkfPlay_TowardZeroWide(s, k), _mm256_set1_epi32(lo)),
                                _mm256_set1_epi32(hi));
    }
};

// Divided by 8 toward zero, kept to its low 16 bits as a signed sample, divided by 8 toward zero again.
struct VkfPlay_LevelScale {
    int32_t operator()(int32_t s) const { return VkfPlay_TowardZero(int16_t(VkfPlay_TowardZero(s, 3)), 3); }
    QL_AVX2 __m256i operator()(__m256i s) const
    {
        const __m256i low = _mm256_srai_epi32(_mm256_slli_epi32(VkfPlay_TowardZeroWide(s, 3), 16), 16);
        return VkfPlay_TowardZeroWide(low, 3);
    }
};

// Shifted right arithmetically by k (0 ... 31).
struct VkfPlay_ShiftScale {
    int k;
    int32_t operator()(int32_t s) const { return s >> k; }
    QL_AVX2 __m256i operator()(__m256i s) const { return _mm256_sra_epi32(s, _mm_cvtsi32_si128(k)); }
};

}  // namespace p01
