#include "stages/qlAFilterLines.h"

#include <immintrin.h>

#include <algorithm>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"
#include "stages/qlDirectionWeights.h"
#include "stages/qlStageConventions.h"
#include "stages/qlWideDirectionWeight.h"

namespace {

using qlwide::load;
using qlwide::store;

void filterColumns(const qlAFilterLine& m, int32_t from, int32_t to)
{
    const int32_t* d = m.direction;
    for (int32_t x = from; x <= to; ++x) {
        const int64_t w = qlDirectionWeights::WeightOf(m.weights, d[x], m.green[x], m.levelScaling);
        const int64_t a = d[x] < 0 ? 4 * int64_t(m.vertical[x]) : 8 * int64_t(m.horizontal[x]);
        m.out[x] = int32_t(w * (a - m.reference[x]) / 32);
    }
}

// Eights from L while a whole eight ends at or before R + 2; an eight with a sample of 2^22 or
// more goes column by column, as its 32-bit products could overflow (the weights are at most
// 32). Returns the first column left.
QL_AVX2 int32_t filterEights(const qlAFilterLine& m, int32_t L, int32_t R)
{
    constexpr int32_t kNarrow = 1 << 22;
    int32_t x = L;
    for (; x + 7 <= R + 2; x += 8) {
        const __m256i d = load(m.direction + x);
        const __m256i h = load(m.reference + x), hor = load(m.horizontal + x), ver = load(m.vertical + x);
        if (!qlwide::allWithin(kNarrow, h, hor, ver)) {
            filterColumns(m, x, x + 7);
            continue;
        }
        const __m256i w = qlwide::directionWeight(d, load(m.green + x), m.weights, m.levelScaling);
        const __m256i a = _mm256_blendv_epi8(_mm256_slli_epi32(hor, 3), _mm256_slli_epi32(ver, 2),
                                             _mm256_cmpgt_epi32(_mm256_setzero_si256(), d));
        store(m.out + x, qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(w, _mm256_sub_epi32(a, h)), 5));
    }
    return x;
}

}  // namespace

void qlAFilterPlain(const qlAFilterLine& line, int32_t L, int32_t R)
{
    filterColumns(line, L, R + 2);
}

void qlAFilter(const qlAFilterLine& line, int32_t L, int32_t R)
{
    filterColumns(line, ProcessorHasAvx2() ? filterEights(line, L, R) : L, R + 2);
}
