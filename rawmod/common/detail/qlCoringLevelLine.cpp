/*
 * Computes a line of coring levels from a brightness-indexed gain and the sum of four neighbouring
 * detail samples. Eight columns go at once where the processor and the line's constants allow it,
 * and the plain loop takes the rest. Both paths have to give the same values, so a change to one
 * belongs in the other.
 */
#include "detail/qlCoringLevelLine.h"

#include <cstdlib>

#include "colour/qlColourStage.h"
#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

void ones(const qlCoringLevelLine& c, int32_t x, int32_t to)
{
    // Reads p from one column before x to two after it, so the detail line must extend that far
    // beyond the range.
    for (; x <= to; ++x) {
        const int64_t E = int64_t(c.gains[qlClamp(c.y[x] >> 6, 0, c.entries - 1)]) * c.scale;
        const int64_t D = int64_t(c.p[x - 1]) + c.p[x] + c.p[x + 1] + c.p[x + 2];
        c.out[x] = qlCoringLevel(E, D, c.y[x], c.bound, c.K, c.M);
    }
}

// Whether the products of a gain (at most 2^15 x 8) with K and M, and the bound, fit 32 bits.
bool fitsWide(const qlCoringLevelLine& c)
{
    // 2^15 x 8 x 2^12 is 2^30, which leaves room in a signed 32-bit product.
    const int64_t limit = int64_t(1) << 12;
    return std::llabs(c.K) < limit && std::llabs(c.M) < limit && c.scale >= 0 && c.scale <= 8 &&
           c.bound >= INT32_MIN && c.bound <= INT32_MAX;
}

// An eight with a detail sample at or past 2^28 (a sum past 32 bits) goes one column at a time.
// Returns the first column it left.
QL_AVX2 int32_t eights(const qlCoringLevelLine& c, int32_t x, int32_t to)
{
    const __m256i scale = _mm256_set1_epi32(c.scale), K = _mm256_set1_epi32(int32_t(c.K)),
                  M = _mm256_set1_epi32(int32_t(c.M)), bound = _mm256_set1_epi32(int32_t(c.bound));
    for (; x + 7 <= to; x += 8) {
        const __m256i a = qlwide::load(c.p + x - 1), b = qlwide::load(c.p + x), d = qlwide::load(c.p + x + 1),
                      e = qlwide::load(c.p + x + 2);
        if (!qlwide::allWithin(1 << 28, a, b, d, e)) {
            ones(c, x, x + 7);
            continue;
        }
        const __m256i D = _mm256_add_epi32(_mm256_add_epi32(a, b), _mm256_add_epi32(d, e));
        const __m256i level = _mm256_srai_epi32(qlwide::load(c.y + x), 6);
        const __m256i index = qlwide::clamped(level, 0, c.entries - 1);
        const __m256i pairs = _mm256_i32gather_epi32(reinterpret_cast<const int*>(c.gains), index, 2);
        // Each gather fetches 32 bits at a 16-bit step, the wanted gain in the low half; shifting
        // up and back drops the other half and restores the sign.
        const __m256i E = _mm256_mullo_epi32(_mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16), scale);
        const __m256i above = _mm256_cmpgt_epi32(qlwide::divideByPowerOfTwo(D, 2),
                                                 _mm256_srai_epi32(_mm256_mullo_epi32(E, K), 3));
        // Inverting greater-than gives level <= bound, so a level equal to the bound still counts
        // as within.
        const __m256i within = _mm256_xor_si256(_mm256_cmpgt_epi32(level, bound), _mm256_set1_epi32(-1));
        const __m256i reduced = _mm256_srai_epi32(_mm256_mullo_epi32(E, M), 3);
        // With E 80, K 4 and M 4 the threshold is 40: a D of 200 gives 50, above it, so within the
        // bound the level drops to 40; otherwise it stays 80.
        qlwide::store(c.out + x, _mm256_blendv_epi8(E, reduced, _mm256_and_si256(above, within)));
    }
    return x;
}

}  // namespace

void qlCoringLevelLinePlain(const qlCoringLevelLine& line, int32_t from, int32_t to)
{
    ones(line, from, to);
}

void qlCoringLevelLineApply(const qlCoringLevelLine& line, int32_t from, int32_t to)
{
    // For columns 0 ... 20 the wide loop does 0 ... 15 and returns 16, where the plain loop goes
    // on.
    const int32_t x = ProcessorHasAvx2() && fitsWide(line) ? eights(line, from, to) : from;
    ones(line, x, to);
}
