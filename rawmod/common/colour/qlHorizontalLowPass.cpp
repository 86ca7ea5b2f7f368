#include "colour/qlHorizontalLowPass.h"

#include <immintrin.h>

#include "cpu/ProcessorFeatures.h"

namespace {

// log2 of the divisor, which the wide loop shifts by.
int shiftOf(int32_t divisor)
{
    int k = 0;
    while ((int32_t(1) << k) < divisor)
        ++k;
    return k;
}

// Columns from on, eight at a time while a whole eight ends at or before to; returns the first
// column it left. The sums wrap as the plain loop's do, and the division truncates toward zero.
QL_AVX2 int32_t lowPassEights(const int32_t* s, int32_t* d, int32_t from, int32_t to, const qlHorLpfTaps& filter)
{
    const int shift = shiftOf(filter.divisor);
    const __m256i bias = _mm256_set1_epi32(filter.divisor - 1);
    const __m128i count = _mm_cvtsi32_si128(shift);
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        __m256i sum = _mm256_mullo_epi32(_mm256_set1_epi32(filter.taps[0]),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)));
        for (int i = 1; i < filter.count; ++i) {
            const __m256i pair = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x - i)),
                                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x + i)));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(_mm256_set1_epi32(filter.taps[i]), pair));
        }
        const __m256i negative = _mm256_srai_epi32(sum, 31);
        const __m256i quotient = _mm256_sra_epi32(_mm256_add_epi32(sum, _mm256_and_si256(negative, bias)), count);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), quotient);
    }
    return x;
}

}  // namespace

void qlHorizontalLowPassPlain(const int32_t* s, int32_t* d, int32_t from, int32_t to, const qlHorLpfTaps& filter)
{
    for (int32_t x = from; x <= to; ++x) {
        // Unsigned sums wrap where a signed one would overflow; the wide loop wraps the same way.
        uint32_t sum = uint32_t(filter.taps[0]) * uint32_t(s[x]);
        for (int i = 1; i < filter.count; ++i)
            sum += uint32_t(filter.taps[i]) * (uint32_t(s[x - i]) + uint32_t(s[x + i]));
        d[x] = int32_t(sum) / filter.divisor;
    }
}

void qlHorizontalLowPass(const int32_t* s, int32_t* d, int32_t from, int32_t to, const qlHorLpfTaps& filter)
{
    const int32_t x = ProcessorHasAvx2() ? lowPassEights(s, d, from, to, filter) : from;
    qlHorizontalLowPassPlain(s, d, x, to, filter);
}
