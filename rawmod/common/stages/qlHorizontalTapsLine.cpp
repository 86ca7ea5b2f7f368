#include "stages/qlHorizontalTapsLine.h"

#include <immintrin.h>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

void columns(const int32_t* in, int32_t* out, const qlHorizontalTaps& f, int32_t from, int32_t to)
{
    const int32_t h = f.count / 2;
    for (int32_t x = from; x <= to; ++x) {
        int32_t sum = 0;
        for (int32_t k = 0; k < f.count; ++k)
            sum += f.taps[k] * in[x - h + k];
        out[x] = f.undivided ? sum : sum / f.normaliser;
    }
}

// a / n toward zero for four 32-bit sums through doubles: both are exact as doubles, and the
// rounded quotient never crosses a whole number, since |a / n| < 2^31 leaves it off by less than
// 1 / |n|, the least distance of a fraction a / n from one.
QL_AVX2 inline __m128i quotientOfFour(__m128i a, __m256d n)
{
    return _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(a), n));
}

QL_AVX2 int32_t eights(const int32_t* in, int32_t* out, const qlHorizontalTaps& f, int32_t from, int32_t to)
{
    const int32_t h = f.count / 2;
    const __m256d n = _mm256_set1_pd(double(f.normaliser));
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        __m256i sum = _mm256_setzero_si256();
        for (int32_t k = 0; k < f.count; ++k)
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(_mm256_set1_epi32(f.taps[k]), qlwide::load(in + x - h + k)));
        if (!f.undivided)
            sum = _mm256_set_m128i(quotientOfFour(_mm256_extracti128_si256(sum, 1), n),
                                   quotientOfFour(_mm256_castsi256_si128(sum), n));
        qlwide::store(out + x, sum);
    }
    return x;
}

}  // namespace

void qlFilterTapsLinePlain(const int32_t* in, int32_t* out, const qlHorizontalTaps& filter, int32_t from, int32_t to)
{
    columns(in, out, filter, from, to);
}

void qlFilterTapsLine(const int32_t* in, int32_t* out, const qlHorizontalTaps& filter, int32_t from, int32_t to)
{
    // A normaliser of -1 would overflow the quotient of the smallest sum, which the plain
    // division refuses no better; it stays column by column.
    const bool wide = ProcessorHasAvx2() && (filter.undivided || filter.normaliser != -1);
    columns(in, out, filter, wide ? eights(in, out, filter, from, to) : from, to);
}
