/*
 * Reshapes the two colour differences of a line in place, by a shared looked-up gain or by mixing
 * each into the other. The Apply functions derive from the largest factor a limit under which
 * 32-bit products cannot overflow, run the eights with it, and leave the remaining columns to the
 * one-by-one loops. These loops also take over an eight that breaks the limit, since they multiply
 * in 64 bits.
 */
#include "colour/qlChromaShapeLines.h"

#include <algorithm>
#include <cstdlib>

#include "colour/qlColourStage.h"
#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

void gainOnes(const qlChromaGainLine& g, int32_t x, int32_t right)
{
    for (; x <= right; ++x) {
        // One index serves both differences and is fixed before either is overwritten. For cr =
        // -320 and cb = 100 it is 10, given enough entries; a gain of 64 there gives -160 and 50.
        const int32_t n = qlClamp(std::max(std::abs(g.cr[x]), std::abs(g.cb[x])) / 32, 0, g.entries - 1);
        g.cr[x] = int32_t(int64_t(g.cr[x]) * g.gains[n] / 128);
        g.cb[x] = int32_t(int64_t(g.cb[x]) * g.gains[n] / 128);
    }
}

void mixOnes(const qlHueMixLine& h, int32_t x, int32_t right)
{
    for (; x <= right; ++x) {
        // Both old values are kept, as the second sum needs cr from before the mix. With cb =
        // -100, w19 = 16 and w17 = 8, m is 192 and cr changes by -18.
        const int32_t cr = h.cr[x], cb = h.cb[x];
        const int32_t m = cb >= 0 ? 8 * h.w19 : 8 * h.w19 + 8 * h.w17;
        const int32_t mp = cr >= 0 ? 8 * h.w18 : 8 * h.w18 + 8 * h.w16;
        h.cr[x] = cr + int32_t(int64_t(cb) * m / 1024);
        h.cb[x] = cb + int32_t(int64_t(cr) * mp / 1024);
    }
}

// The largest power of two below which every sample times a factor of at most `factor` in size
// stays within 32 bits; 0 when none does.
int32_t sampleLimit(int64_t factor)
{
    int32_t limit = 1 << 30;
    // For a factor of 128 the limit ends at 2^23; at 2^24 the product would reach 2^31.
    while (limit > 1 && int64_t(limit) * factor >= (int64_t(1) << 31))
        limit >>= 1;
    return int64_t(limit) * factor < (int64_t(1) << 31) ? limit : 0;
}

// Eights whose differences lie below the limit go together, any other one column at a time.
QL_AVX2 int32_t gainEights(const qlChromaGainLine& g, int32_t limit, int32_t x, int32_t right)
{
    for (; x + 7 <= right; x += 8) {
        const __m256i cr = qlwide::load(g.cr + x), cb = qlwide::load(g.cb + x);
        if (!qlwide::allWithin(limit, cr, cb)) {
            gainOnes(g, x, x + 7);
            continue;
        }
        const __m256i larger = _mm256_max_epi32(_mm256_abs_epi32(cr), _mm256_abs_epi32(cb));
        // No lower clamp is needed: larger cannot be negative here, which also lets a shift stand
        // for the division by 32.
        const __m256i n = _mm256_min_epi32(_mm256_srli_epi32(larger, 5), _mm256_set1_epi32(g.entries - 1));
        const __m256i gain = _mm256_i32gather_epi32(g.gains, n, 4);
        qlwide::store(g.cr + x, qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(cr, gain), 7));
        qlwide::store(g.cb + x, qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(cb, gain), 7));
    }
    return x;
}

QL_AVX2 int32_t mixEights(const qlHueMixLine& h, int32_t limit, int32_t x, int32_t right)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i m = _mm256_set1_epi32(8 * h.w19), mNegative = _mm256_set1_epi32(8 * h.w19 + 8 * h.w17);
    const __m256i mp = _mm256_set1_epi32(8 * h.w18), mpNegative = _mm256_set1_epi32(8 * h.w18 + 8 * h.w16);
    for (; x + 7 <= right; x += 8) {
        const __m256i cr = qlwide::load(h.cr + x), cb = qlwide::load(h.cb + x);
        if (!qlwide::allWithin(limit, cr, cb)) {
            mixOnes(h, x, x + 7);
            continue;
        }
        const __m256i crFactor = _mm256_blendv_epi8(m, mNegative, _mm256_cmpgt_epi32(zero, cb));
        const __m256i cbFactor = _mm256_blendv_epi8(mp, mpNegative, _mm256_cmpgt_epi32(zero, cr));
        // The register still holds the old cr when cb is computed, so this store does not disturb
        // the next line.
        qlwide::store(h.cr + x, _mm256_add_epi32(cr, qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(cb, crFactor), 10)));
        qlwide::store(h.cb + x, _mm256_add_epi32(cb, qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(cr, cbFactor), 10)));
    }
    return x;
}

}  // namespace

void qlChromaGainLinePlain(const qlChromaGainLine& line, int32_t left, int32_t right)
{
    gainOnes(line, left, right);
}

void qlChromaGainLineApply(const qlChromaGainLine& line, int32_t left, int32_t right)
{
    int32_t x = left;
    if (ProcessorHasAvx2() && line.entries >= 1) {
        int64_t largest = 0;
        for (int32_t i = 0; i < line.entries; ++i)
            largest = std::max<int64_t>(largest, std::llabs(line.gains[i]));
        if (const int32_t limit = sampleLimit(largest))
            x = gainEights(line, limit, x, right);
    }
    gainOnes(line, x, right);
}

void qlHueMixLinePlain(const qlHueMixLine& line, int32_t left, int32_t right)
{
    mixOnes(line, left, right);
}

void qlHueMixLineApply(const qlHueMixLine& line, int32_t left, int32_t right)
{
    int32_t x = left;
    if (ProcessorHasAvx2()) {
        const int64_t largest = std::max<int64_t>({std::llabs(8LL * line.w19), std::llabs(8LL * line.w19 + 8LL * line.w17),
                                          std::llabs(8LL * line.w18), std::llabs(8LL * line.w18 + 8LL * line.w16)});
        // A limit above 1 puts the four factors below 2^30 in size, so 8 * w17 and 8 * w16, each a
        // difference of two of them, also fit the 32 bits in which mixEights computes them.
        if (const int32_t limit = sampleLimit(largest); limit > 1)
            x = mixEights(line, limit, x, right);
    }
    mixOnes(line, x, right);
}
