#include "detail/qlChromaSmoothLine.h"

#include "detail/qlWideNoiseArithmetic.h"

namespace {

void smoothOnes(const qlChromaSmoothLine& line, int32_t x, int32_t to)
{
    const int32_t* const* C = line.lines;
    for (; x <= to; ++x) {
        const int64_t c = C[1][x];
        const int64_t w = line.ramp(line.detail[x]);
        const int64_t f = (int64_t(C[0][x]) + 2 * c + C[2][x]) / 4;
        const int64_t t = (w * f + (1024 - w) * c) / 1024;
        line.out[x] = qlMixByStrength(t, c, line.strength);
    }
}

// Columns from on, eight at a time while a whole eight ends at or before to; an eight with a
// sample beyond the exact range goes one column at a time. Returns the first column it left.
QL_AVX2 int32_t smoothEights(const qlChromaSmoothLine& line, int32_t x, int32_t to)
{
    const __m256i k = _mm256_set1_epi32(int32_t(line.strength));
    for (; x + 7 <= to; x += 8) {
        const __m256i above = qlwide::load(line.lines[0] + x), c = qlwide::load(line.lines[1] + x);
        const __m256i below = qlwide::load(line.lines[2] + x);
        const __m256i outside =
            _mm256_or_si256(qlwide::outsideNoiseRange(c),
                            _mm256_or_si256(qlwide::outsideNoiseRange(above), qlwide::outsideNoiseRange(below)));
        if (!_mm256_testz_si256(outside, outside)) {
            smoothOnes(line, x, x + 7);
            continue;
        }
        const __m256i f = qlwide::divideByPowerOfTwo(
            _mm256_add_epi32(_mm256_add_epi32(above, below), _mm256_slli_epi32(c, 1)), 2);
        const __m256i w = qlwide::ramped(line.ramp, qlwide::load(line.detail + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.out + x), qlwide::noiseFiltered(c, f, w, k));
    }
    return x;
}

}  // namespace

void qlChromaSmoothPlain(const qlChromaSmoothLine& line, int32_t from, int32_t to)
{
    smoothOnes(line, from, to);
}

void qlChromaSmooth(const qlChromaSmoothLine& line, int32_t from, int32_t to)
{
    const int32_t x =
        ProcessorHasAvx2() && qlwide::noiseStrengthFits(line.strength) ? smoothEights(line, from, to) : from;
    smoothOnes(line, x, to);
}
