// The integer arithmetic of the colour stages, eight columns at a time with AVX2, step for step
// as the plain loops do it, so that a wide line is the plain line byte for byte.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "cpu/ProcessorFeatures.h"

namespace qlwide {

QL_AVX2 inline __m256i load(const int32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

QL_AVX2 inline void store(int32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

QL_AVX2 inline __m256i clamped(__m256i v, int32_t lo, int32_t hi)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_set1_epi32(lo)), _mm256_set1_epi32(hi));
}

// The sizes of the lanes of one or more vectors, or'd together: a bit at or above 2^k is set where
// some lane's size reaches 2^k.
QL_AVX2 inline __m256i sizes(__m256i v)
{
    return _mm256_abs_epi32(v);
}

template <typename... More>
QL_AVX2 inline __m256i sizes(__m256i v, More... more)
{
    return _mm256_or_si256(_mm256_abs_epi32(v), sizes(more...));
}

// Whether every lane of the vectors lies strictly between -limit and limit (limit a power of
// two): the test by which a wide loop keeps to 32-bit sums where the plain loop works in 64 bits,
// and leaves an eight with a larger sample to the plain columns.
template <typename... V>
QL_AVX2 inline bool allWithin(int32_t limit, V... v)
{
    return _mm256_testz_si256(sizes(v...), _mm256_set1_epi32(~(limit - 1)));
}

// v / 2^k truncated toward zero, as the plain division.
QL_AVX2 inline __m256i divideByPowerOfTwo(__m256i v, int k)
{
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(v, 31), _mm256_set1_epi32((1 << k) - 1));
    return _mm256_sra_epi32(_mm256_add_epi32(v, bias), _mm_cvtsi32_si128(k));
}

// qlTruncate(v * f) of four whole numbers: the product clamped to the int32 range, then
// truncated. f is finite, so no product is NaN.
QL_AVX2 inline __m128i truncatedProductOfFour(__m128i v, __m256d f)
{
    const __m256d p = _mm256_mul_pd(_mm256_cvtepi32_pd(v), f);
    return _mm256_cvttpd_epi32(
        _mm256_min_pd(_mm256_max_pd(p, _mm256_set1_pd(-2147483648.0)), _mm256_set1_pd(2147483647.0)));
}

// The same of eight.
QL_AVX2 inline __m256i truncatedProduct(__m256i v, __m256d f)
{
    return _mm256_set_m128i(truncatedProductOfFour(_mm256_extracti128_si256(v, 1), f),
                            truncatedProductOfFour(_mm256_castsi256_si128(v), f));
}

}  // namespace qlwide
