#include "colour/qlWhiteBalanceLine.h"

#include <immintrin.h>

#include <cmath>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

constexpr double kPedestal = 128.0;
constexpr int32_t kTop = 4095;

void columns(const int32_t* source, int32_t* destination, int32_t from, int32_t to, const int32_t gains[2], double f)
{
    for (int32_t x = from; x <= to; ++x) {
        const int32_t product = int32_t(uint32_t(gains[x & 1]) * uint32_t(source[x]));
        const double v = double(product) * f * 0.0009765625 + kPedestal;
        destination[x] = v >= 4096.0 ? kTop : int32_t(v);
    }
}

// Four columns' balanced values, the double steps in the plain loop's order (no fused
// multiply-add). Values from 4095 up all cut to 4095, as the top does; none is below -2^31 for
// the brightness factors taken here.
QL_AVX2 inline __m128i balancedFour(__m128i product, __m256d f)
{
    const __m256d v = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(product), f), _mm256_set1_pd(0.0009765625)),
                                    _mm256_set1_pd(kPedestal));
    return _mm256_cvttpd_epi32(_mm256_min_pd(v, _mm256_set1_pd(double(kTop))));
}

QL_AVX2 int32_t eights(const int32_t* source, int32_t* destination, int32_t from, int32_t to, const int32_t gains[2],
                       double f)
{
    const __m256i gain = (from & 1) == 0 ? _mm256_setr_epi32(gains[0], gains[1], gains[0], gains[1], gains[0], gains[1], gains[0], gains[1])
                                       : _mm256_setr_epi32(gains[1], gains[0], gains[1], gains[0], gains[1], gains[0], gains[1], gains[0]);
    const __m256d ff = _mm256_set1_pd(f);
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        const __m256i product = _mm256_mullo_epi32(qlwide::load(source + x), gain);
        const __m128i low = balancedFour(_mm256_castsi256_si128(product), ff);
        const __m128i high = balancedFour(_mm256_extracti128_si256(product, 1), ff);
        qlwide::store(destination + x, _mm256_set_m128i(high, low));
    }
    return x;
}

}  // namespace

void qlBalanceWhiteLinePlain(const int32_t* source, int32_t* destination, int32_t from, int32_t to,
                             const int32_t gains[2], double f)
{
    columns(source, destination, from, to, gains, f);
}

void qlBalanceWhiteLine(const int32_t* source, int32_t* destination, int32_t from, int32_t to, const int32_t gains[2],
                        double f)
{
    // A brightness the wide conversion cannot take (beyond 2^10, or not finite) goes column by column.
    const bool wide = ProcessorHasAvx2() && std::isfinite(f) && std::fabs(f) <= 1024.0;
    columns(source, destination, wide ? eights(source, destination, from, to, gains, f) : from, to, gains, f);
}
