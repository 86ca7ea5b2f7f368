// The integer arithmetic of the chroma noise reductions, eight columns at a time with AVX2, step
// for step as their plain loops do it in 64 bits: exact for samples within 2^20 of zero and a
// strength of 0 ... 10, where every sum stays inside 32 bits.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"
#include "detail/qlNoiseReductionRow.h"

namespace qlwide {

constexpr int32_t kNoiseSample = 1 << 20;

// All lanes set where a sample lies beyond the exact range.
QL_AVX2 inline __m256i outsideNoiseRange(__m256i v)
{
    return _mm256_or_si256(_mm256_cmpgt_epi32(v, _mm256_set1_epi32(kNoiseSample)),
                           _mm256_cmpgt_epi32(_mm256_set1_epi32(-kNoiseSample), v));
}

// v / 10 toward zero for every int32 v: the high half of v x (2^34 + 6) / 10, shifted, plus one
// for a negative v.
QL_AVX2 inline __m256i divideByTen(__m256i v)
{
    const __m256i magic = _mm256_set1_epi32(0x66666667);
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(v, magic), 32);
    const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(v, 32), magic);
    const __m256i high = _mm256_blend_epi32(even, odd, 0xAA);
    return _mm256_sub_epi32(_mm256_srai_epi32(high, 2), _mm256_srai_epi32(v, 31));
}

// (c (1024 - r) + s r) / 1024, then mixed with c by the strength k (qlMixByStrength).
QL_AVX2 inline __m256i noiseFiltered(__m256i c, __m256i s, __m256i r, __m256i k)
{
    const __m256i t = divideByPowerOfTwo(
        _mm256_add_epi32(_mm256_mullo_epi32(c, _mm256_sub_epi32(_mm256_set1_epi32(1024), r)),
                         _mm256_mullo_epi32(s, r)),
        10);
    return divideByTen(_mm256_add_epi32(_mm256_mullo_epi32(t, k),
                                        _mm256_mullo_epi32(c, _mm256_sub_epi32(_mm256_set1_epi32(10), k))));
}

// The detail ramp of eight: 1024 below lo, 0 above hi, (v - lo) x slope + 2^20 over 1024
// between, which is the plain ramp's v x slope + offset and stays within 0 ... 2^20 there.
QL_AVX2 inline __m256i ramped(const qlDetailRamp& ramp, __m256i v)
{
    const __m256i lo = _mm256_set1_epi32(ramp.Low());
    const __m256i fall = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(v, lo), _mm256_set1_epi32(int32_t(ramp.Slope()))),
                         _mm256_set1_epi32(1 << 20)),
        10);
    const __m256i above = _mm256_cmpgt_epi32(v, _mm256_set1_epi32(ramp.High()));
    const __m256i below = _mm256_cmpgt_epi32(lo, v);
    return _mm256_blendv_epi8(_mm256_andnot_si256(above, fall), _mm256_set1_epi32(1024), below);
}

// Whether a strength lets the sums stay inside 32 bits.
inline bool noiseStrengthFits(int64_t k)
{
    return k >= 0 && k <= QL_NOISE_STRENGTH_TENTHS;
}

}  // namespace qlwide
