#include "detail/qlDetailBlendLine.h"

#include <cstdlib>

#include "colour/qlColourStage.h"
#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"
#include "detail/qlDetailStage.h"

namespace {

void ones(const qlDetailBlendLine& b, int32_t x, int32_t right)
{
    for (; x <= right; ++x) {
        const int64_t F = qlcYRAPC3_Procs::KneeWeight(*b.knee, b.P0[x]);
        const int64_t A = qlClamp(b.G1[x], -16384, 16383);
        b.P0[x] = int32_t((F * b.D1[x] + (1024 - F) * A) / 1024);
        b.P1[x] = qlAbs64To32((F * b.D0[x] + (1024 - F) * b.G2[x]) / 1024);
    }
}

// Knee levels within 1024 keep the weight within 3 x 1024 and its line's values within 32 bits,
// and detail samples below 2^18 the blends' sums.
bool fitsWide(const qlcYRAPC3_Procs::Knee& k)
{
    return std::abs(k.y1) <= 1024 && std::abs(k.y2) <= 1024;
}

// The knee's weight of eight levels: its line's value, taken modulo 2^32 as it fits 32 bits
// wherever it is used, or an end's level.
QL_AVX2 __m256i kneeWeights(const qlcYRAPC3_Procs::Knee& k, __m256i E)
{
    const __m256i line = qlwide::divideByPowerOfTwo(
        _mm256_add_epi32(_mm256_mullo_epi32(E, _mm256_set1_epi32(int32_t(k.k))), _mm256_set1_epi32(int32_t(k.c))),
        10);
    const __m256i high = _mm256_cmpgt_epi32(E, _mm256_set1_epi32(k.x2 - 1));
    const __m256i low = _mm256_cmpgt_epi32(_mm256_set1_epi32(k.x1), E);
    const __m256i w = _mm256_blendv_epi8(line, _mm256_set1_epi32(k.y2), high);
    return _mm256_blendv_epi8(w, _mm256_set1_epi32(k.y1), low);
}

// An eight with a detail sample at or past 2^18 goes one column at a time. Returns the first
// column it left.
QL_AVX2 int32_t eights(const qlDetailBlendLine& b, int32_t x, int32_t right)
{
    const __m256i whole = _mm256_set1_epi32(1024);
    for (; x + 7 <= right; x += 8) {
        const __m256i d0 = qlwide::load(b.D0 + x), d1 = qlwide::load(b.D1 + x), g2 = qlwide::load(b.G2 + x);
        if (!qlwide::allWithin(1 << 18, d0, d1, g2)) {
            ones(b, x, x + 7);
            continue;
        }
        const __m256i F = kneeWeights(*b.knee, qlwide::load(b.P0 + x));
        const __m256i rest = _mm256_sub_epi32(whole, F);
        const __m256i A = qlwide::clamped(qlwide::load(b.G1 + x), -16384, 16383);
        const __m256i p0 = _mm256_add_epi32(_mm256_mullo_epi32(F, d1), _mm256_mullo_epi32(rest, A));
        const __m256i p1 = _mm256_add_epi32(_mm256_mullo_epi32(F, d0), _mm256_mullo_epi32(rest, g2));
        qlwide::store(b.P0 + x, qlwide::divideByPowerOfTwo(p0, 10));
        qlwide::store(b.P1 + x, _mm256_abs_epi32(qlwide::divideByPowerOfTwo(p1, 10)));
    }
    return x;
}

}  // namespace

void qlDetailBlendLinePlain(const qlDetailBlendLine& line, int32_t left, int32_t right)
{
    ones(line, left, right);
}

void qlDetailBlendLineApply(const qlDetailBlendLine& line, int32_t left, int32_t right)
{
    const int32_t x = ProcessorHasAvx2() && fitsWide(*line.knee) ? eights(line, left, right) : left;
    ones(line, x, right);
}
