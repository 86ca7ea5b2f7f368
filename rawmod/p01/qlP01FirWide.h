// The FIR filters' sums sixteen centres at a time with AVX2, the same taps in the same order as
// the plain loops: each returns the first centre it left to the caller.
#pragma once

#include <immintrin.h>
#include <stdint.h>

#include <type_traits>

#include "cpu/ProcessorFeatures.h"

namespace p01 {

namespace firwide {

// Eight samples from p as 32-bit values.
template <class In>
QL_AVX2 inline __m256i widened(const In* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (std::is_signed_v<In>)
        return _mm256_cvtepi16_epi32(v);
    else
        return _mm256_cvtepu16_epi32(v);
}

// The low 16 bits of the sixteen values of lo and hi, in order, stored at dst.
QL_AVX2 inline void storeLow16(int16_t* dst, __m256i lo, __m256i hi)
{
    const __m256i mask = _mm256_set1_epi32(0xFFFF);
    const __m256i packed = _mm256_packus_epi32(_mm256_and_si256(lo, mask), _mm256_and_si256(hi, mask));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_permute4x64_epi64(packed, 0xD8));
}

}  // namespace firwide

// The centres i ... of a horizontal filter of Taps taps whose whole neighbourhood lies in 0 ... n - 1.
template <int Taps, class In, class Scale>
QL_AVX2 int32_t VkfPlay_HorizontalWide(const In* src, int16_t* dst, int32_t i, int32_t n, const int32_t* c,
                                       const Scale& scale)
{
    constexpr int h = Taps / 2;
    for (; i + 15 + h < n; i += 16) {
        __m256i lo = _mm256_setzero_si256();
        __m256i hi = _mm256_setzero_si256();
        for (int k = 0; k < Taps; ++k) {
            const __m256i tap = _mm256_set1_epi32(c[k]);
            lo = _mm256_add_epi32(lo, _mm256_mullo_epi32(tap, firwide::widened(src + i - h + k)));
            hi = _mm256_add_epi32(hi, _mm256_mullo_epi32(tap, firwide::widened(src + i - h + k + 8)));
        }
        firwide::storeLow16(dst + i, scale(lo), scale(hi));
    }
    return i;
}

// The columns x ... of a vertical filter over window[first] ... window[first + Taps - 1].
template <int Taps, class In, class Scale>
QL_AVX2 int32_t VkfPlay_VerticalWide(const In* const* window, int first, int16_t* dst, int32_t x, int32_t n,
                                     const int32_t* c, const Scale& scale)
{
    for (; x + 15 < n; x += 16) {
        __m256i lo = _mm256_setzero_si256();
        __m256i hi = _mm256_setzero_si256();
        for (int k = 0; k < Taps; ++k) {
            const __m256i tap = _mm256_set1_epi32(c[k]);
            const In* line = window[first + k] + x;
            lo = _mm256_add_epi32(lo, _mm256_mullo_epi32(tap, firwide::widened(line)));
            hi = _mm256_add_epi32(hi, _mm256_mullo_epi32(tap, firwide::widened(line + 8)));
        }
        firwide::storeLow16(dst + x, scale(lo), scale(hi));
    }
    return x;
}

}  // namespace p01
