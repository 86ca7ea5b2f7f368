#include "colour/qlToneLookupLine.h"

#include "colour/qlColourStage.h"
#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

int32_t qlToneRoadValue(const qlToneRoad& road, int32_t v)
{
    int32_t n = qlTruncate((v + 512) * road.factor);
    if (n > road.cap)
        n = qlTruncate(road.cap);
    return road.curve[qlClamp(n, 0, road.entries - 1)];
}

void qlFoldToneRoad(const qlToneRoad& road, int32_t low, int32_t count, int32_t* folded)
{
    for (int32_t i = 0; i < count; ++i)
        folded[i] = qlToneRoadValue(road, low + i);
}

namespace {

void ones(const qlToneLookup& t, int32_t* p, int32_t x, int32_t right)
{
    for (; x <= right; ++x) {
        const uint32_t i = uint32_t(p[x]) - uint32_t(t.low);
        p[x] = i < uint32_t(t.count) ? t.folded[i] : qlToneRoadValue(*t.road, p[x]);
    }
}

// Eights whose samples all lie in the folded range are looked up together; any other eight goes
// one sample at a time. Returns the first column it left.
QL_AVX2 int32_t eights(const qlToneLookup& t, int32_t* p, int32_t x, int32_t right)
{
    const __m256i low = _mm256_set1_epi32(t.low);
    // Unsigned i < count as a signed comparison: both sides shifted by 2^31.
    const __m256i flip = _mm256_set1_epi32(INT32_MIN);
    const __m256i limit = _mm256_set1_epi32(int32_t(uint32_t(t.count) ^ 0x80000000u));
    for (; x + 7 <= right; x += 8) {
        const __m256i i = _mm256_sub_epi32(qlwide::load(p + x), low);
        const __m256i inside = _mm256_cmpgt_epi32(limit, _mm256_xor_si256(i, flip));
        if (_mm256_movemask_epi8(inside) != -1) {
            ones(t, p, x, x + 7);
            continue;
        }
        qlwide::store(p + x, _mm256_i32gather_epi32(t.folded, i, 4));
    }
    return x;
}

}  // namespace

void qlToneLookupLinePlain(const qlToneLookup& lookup, int32_t* p, int32_t left, int32_t right)
{
    ones(lookup, p, left, right);
}

void qlToneLookupLine(const qlToneLookup& lookup, int32_t* p, int32_t left, int32_t right)
{
    const int32_t x = ProcessorHasAvx2() ? eights(lookup, p, left, right) : left;
    ones(lookup, p, x, right);
}
