#include "colour/qlApcGainLine.h"

#include <cmath>

#include "colour/qlBrightnessGainTable.h"
#include "colour/qlColourStage.h"
#include "colour/qlWideArithmetic.h"

namespace {

void gainOnes(const qlApcGainLine& m, int32_t x, int32_t to, int32_t L, int32_t R)
{
    const int32_t* y = m.luminance;
    const double f = m.brightness;
    for (; x <= to; ++x) {
        // The smoothed level reads two columns each side, so it stays inside the area.
        const bool edge = x - 2 < L || x + 2 > R;
        const int64_t sum = int64_t(m.horizontal0[x]) + m.horizontal1[x] + m.round[x] + m.vertical[x];
        const int64_t detail = m.wholeInside && !edge ? sum : (sum + 2 * int64_t(m.aFilter[x])) / 4;
        const int32_t s = int32_t(detail < -4096 ? -4096 : detail > 4095 ? 4095 : detail);
        m.combined[x] = s;
        int32_t k;
        if (edge)
            k = qlTruncate(y[x] * f);
        else
            k = qlTruncate(double(y[x - 2] + y[x + 2] + 2 * (y[x - 1] + y[x] + y[x + 1])) * f * 0.125);
        k = qlClamp(k, 0, QL_BRIGHTNESS_GAIN_ENTRIES - 1);
        const uint16_t* g = s > 0 ? m.positive : m.negative;
        m.gained[x] = (s * g[k]) >> 2;
    }
}

// Details within 2^28 of zero keep the sums inside 32 bits.
constexpr int32_t kWideDetail = 1 << 28;

QL_AVX2 inline __m256i outsideWide(__m256i v)
{
    return _mm256_or_si256(_mm256_cmpgt_epi32(v, _mm256_set1_epi32(kWideDetail)),
                           _mm256_cmpgt_epi32(_mm256_set1_epi32(-kWideDetail), v));
}

// qlTruncate(double(v) x f x 0.125) of four, the two products rounded as the plain loop's.
QL_AVX2 inline __m128i levelOfFour(__m128i v, __m256d f)
{
    const __m256d p = _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(v), f), _mm256_set1_pd(0.125));
    return _mm256_cvttpd_epi32(
        _mm256_min_pd(_mm256_max_pd(p, _mm256_set1_pd(-2147483648.0)), _mm256_set1_pd(2147483647.0)));
}

// Columns x on that lie two columns inside the area, eight at a time while a whole eight ends
// at or before R - 2; an eight with a detail too wide for 32-bit sums goes one column at a time.
// Returns the first column it left. The luminance sum wraps as the plain loop's int sum does.
QL_AVX2 int32_t gainEights(const qlApcGainLine& m, int32_t x, int32_t L, int32_t R)
{
    const __m256d f = _mm256_set1_pd(m.brightness);
    const int32_t* y = m.luminance;
    for (; x + 7 <= R - 2; x += 8) {
        const __m256i h0 = qlwide::load(m.horizontal0 + x), h1 = qlwide::load(m.horizontal1 + x);
        const __m256i r = qlwide::load(m.round + x), v = qlwide::load(m.vertical + x);
        const __m256i a = m.wholeInside ? _mm256_setzero_si256() : qlwide::load(m.aFilter + x);
        const __m256i outside = _mm256_or_si256(_mm256_or_si256(outsideWide(h0), outsideWide(h1)),
                                                _mm256_or_si256(_mm256_or_si256(outsideWide(r), outsideWide(v)),
                                                                outsideWide(a)));
        if (!_mm256_testz_si256(outside, outside)) {
            gainOnes(m, x, x + 7, L, R);
            continue;
        }
        const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(h0, h1), _mm256_add_epi32(r, v));
        const __m256i detail =
            m.wholeInside ? sum : qlwide::divideByPowerOfTwo(_mm256_add_epi32(sum, _mm256_slli_epi32(a, 1)), 2);
        const __m256i s =
            _mm256_min_epi32(_mm256_max_epi32(detail, _mm256_set1_epi32(-4096)), _mm256_set1_epi32(4095));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.combined + x), s);
        const __m256i middle = _mm256_add_epi32(_mm256_add_epi32(qlwide::load(y + x - 1), qlwide::load(y + x)),
                                                qlwide::load(y + x + 1));
        const __m256i level = _mm256_add_epi32(_mm256_add_epi32(qlwide::load(y + x - 2), qlwide::load(y + x + 2)),
                                               _mm256_slli_epi32(middle, 1));
        const __m256i k = _mm256_min_epi32(
            _mm256_max_epi32(_mm256_set_m128i(levelOfFour(_mm256_extracti128_si256(level, 1), f),
                                              levelOfFour(_mm256_castsi256_si128(level), f)),
                             _mm256_setzero_si256()),
            _mm256_set1_epi32(QL_BRIGHTNESS_GAIN_ENTRIES - 1));
        alignas(32) int32_t signal[8], index[8], gain[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(signal), s);
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), k);
        for (int i = 0; i < 8; ++i)
            gain[i] = (signal[i] > 0 ? m.positive : m.negative)[index[i]];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.gained + x),
                            _mm256_srai_epi32(_mm256_mullo_epi32(s, qlwide::load(gain)), 2));
    }
    return x;
}

}  // namespace

void qlApcGainLinePlain(const qlApcGainLine& line, int32_t L, int32_t R)
{
    gainOnes(line, L, R, L, R);
}

void qlApcGainLineApply(const qlApcGainLine& line, int32_t L, int32_t R)
{
    if (!ProcessorHasAvx2() || !std::isfinite(line.brightness) || R - L < 12) {
        gainOnes(line, L, R, L, R);
        return;
    }
    gainOnes(line, L, L + 1, L, R);
    const int32_t x = gainEights(line, L + 2, L, R);
    gainOnes(line, x, R, L, R);
}
