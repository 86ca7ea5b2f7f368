#include "detail/qlChromaNeighbourLine.h"

#include <cstdlib>

#include "detail/qlWideNoiseArithmetic.h"

namespace {

constexpr int32_t kReach = qlChromaNeighbourLine::kWindow / 2;
constexpr int32_t kPrefetchAhead = 64;  // samples

// A draw scaled to 0 ... 16: the column or line of the window it picks.
inline int32_t windowIndex(int32_t draw)
{
    return (draw * qlChromaNeighbourLine::kWindow) >> 15;
}

// Column x with the draws dc (column of the window) and dr (line of the window).
inline void neighbourOne(const qlChromaNeighbourLine& line, int32_t x, int32_t dc, int32_t dr)
{
    const int32_t c1 = line.c1[kReach][x], c2 = line.c2[kReach][x];
    int64_t s1 = line.c1[dr][x - kReach + dc];
    int64_t s2 = line.c2[dr][x - kReach + dc];
    if (std::abs(c1 - s1) + std::abs(c2 - s2) >= line.similarity) {
        s1 = c1;
        s2 = c2;
    }
    const int64_t r = line.ramp(line.detail[x]);
    const int64_t t1 = (c1 * (1024 - r) + s1 * r) / 1024;
    const int64_t t2 = (c2 * (1024 - r) + s2 * r) / 1024;
    line.out1[x] = qlMixByStrength(t1, c1, line.strength);
    line.out2[x] = qlMixByStrength(t2, c2, line.strength);
}

void neighbourOnes(const qlChromaNeighbourLine& line, int32_t x, int32_t to, qlChromaNoiseDraws& draws)
{
    for (; x <= to; ++x) {
        const int32_t dc = windowIndex(draws.Next());
        const int32_t dr = windowIndex(draws.Next());
        neighbourOne(line, x, dc, dr);
    }
}

// The offsets of a plane's window lines from its centre line, in samples; false where one does
// not fit a gather's 32-bit index with the line's columns added.
bool lineOffsets(const int32_t* const* lines, int32_t to, int32_t* offsets)
{
    constexpr int64_t kLimit = int64_t(1) << 30;
    if (to >= kLimit)
        return false;
    for (int j = 0; j < qlChromaNeighbourLine::kWindow; ++j) {
        const int64_t o = lines[j] - lines[kReach];
        if (o <= -kLimit || o >= kLimit)
            return false;
        offsets[j] = int32_t(o);
    }
    return true;
}

QL_AVX2 inline __m256i windowIndexes(__m256i states)
{
    const __m256i draws = _mm256_and_si256(_mm256_srli_epi32(states, 16), _mm256_set1_epi32(0x7FFF));
    return _mm256_srli_epi32(_mm256_mullo_epi32(draws, _mm256_set1_epi32(qlChromaNeighbourLine::kWindow)), 15);
}

// The window's seventeen line offsets in registers, looked up by the drawn line.
struct LineOffsets {
    __m256i low, high, last;
};

QL_AVX2 inline LineOffsets offsetsOf(const int32_t* offsets)
{
    return {qlwide::load(offsets), qlwide::load(offsets + 8), _mm256_set1_epi32(offsets[16])};
}

QL_AVX2 inline __m256i offsetOfLine(const LineOffsets& o, __m256i line)
{
    const __m256i eight = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(o.low, line),
                                             _mm256_permutevar8x32_epi32(o.high, line),
                                             _mm256_cmpgt_epi32(line, _mm256_set1_epi32(7)));
    return _mm256_blendv_epi8(eight, o.last, _mm256_cmpeq_epi32(line, _mm256_set1_epi32(16)));
}

// Columns from on, eight at a time while a whole eight ends at or before to, drawing as the
// plain loop does; an eight with a sample too wide for 32-bit sums goes one column at a time with
// the same draws. Returns the first column it left.
QL_AVX2 int32_t neighbourEights(const qlChromaNeighbourLine& line, const int32_t* offsets1, const int32_t* offsets2,
                                int32_t x, int32_t to, qlChromaNoiseDraws& draws)
{
    alignas(32) uint32_t columnMultiplier[8], columnIncrement[8], lineMultiplier[8], lineIncrement[8];
    for (int i = 0; i < 8; ++i) {
        const qlChromaNoiseDraws::Jump c = qlChromaNoiseDraws::JumpOf(2 * i + 1);
        const qlChromaNoiseDraws::Jump l = qlChromaNoiseDraws::JumpOf(2 * i + 2);
        columnMultiplier[i] = c.multiplier;
        columnIncrement[i] = c.increment;
        lineMultiplier[i] = l.multiplier;
        lineIncrement[i] = l.increment;
    }
    const __m256i cm = qlwide::load(reinterpret_cast<const int32_t*>(columnMultiplier));
    const __m256i ci = qlwide::load(reinterpret_cast<const int32_t*>(columnIncrement));
    const __m256i lm = qlwide::load(reinterpret_cast<const int32_t*>(lineMultiplier));
    const __m256i li = qlwide::load(reinterpret_cast<const int32_t*>(lineIncrement));
    constexpr qlChromaNoiseDraws::Jump kEight = qlChromaNoiseDraws::JumpOf(16);
    const __m256i similarity = _mm256_set1_epi32(line.similarity);
    const __m256i k = _mm256_set1_epi32(int32_t(line.strength));
    const int32_t* c1 = line.c1[kReach];
    const int32_t* c2 = line.c2[kReach];
    const LineOffsets o1 = offsetsOf(offsets1), o2 = offsetsOf(offsets2);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    uint32_t state = draws.State();
    for (; x + 7 <= to; x += 8) {
        // The window's lines are many streams at once, more than the processor follows by
        // itself: each is fetched a few cache lines ahead of the draws.
        if ((x & 15) == 0)
            for (int j = 0; j < qlChromaNeighbourLine::kWindow; ++j) {
                _mm_prefetch(reinterpret_cast<const char*>(line.c1[j] + x + kPrefetchAhead), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(line.c2[j] + x + kPrefetchAhead), _MM_HINT_T0);
            }
        const __m256i s = _mm256_set1_epi32(int32_t(state));
        const __m256i dc = windowIndexes(_mm256_add_epi32(_mm256_mullo_epi32(s, cm), ci));
        const __m256i dr = windowIndexes(_mm256_add_epi32(_mm256_mullo_epi32(s, lm), li));
        state = state * kEight.multiplier + kEight.increment;
        const __m256i columns = _mm256_add_epi32(dc, _mm256_add_epi32(_mm256_set1_epi32(x - kReach), lanes));
        const __m256i s1 = _mm256_i32gather_epi32(c1, _mm256_add_epi32(offsetOfLine(o1, dr), columns), 4);
        const __m256i s2 = _mm256_i32gather_epi32(c2, _mm256_add_epi32(offsetOfLine(o2, dr), columns), 4);
        const __m256i v1 = qlwide::load(c1 + x), v2 = qlwide::load(c2 + x);
        const __m256i outside = _mm256_or_si256(
            _mm256_or_si256(qlwide::outsideNoiseRange(v1), qlwide::outsideNoiseRange(v2)),
            _mm256_or_si256(qlwide::outsideNoiseRange(s1), qlwide::outsideNoiseRange(s2)));
        if (!_mm256_testz_si256(outside, outside)) {
            alignas(32) int32_t columnDraws[8], lineDraws[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(columnDraws), dc);
            _mm256_store_si256(reinterpret_cast<__m256i*>(lineDraws), dr);
            for (int i = 0; i < 8; ++i)
                neighbourOne(line, x + i, columnDraws[i], lineDraws[i]);
            continue;
        }
        const __m256i distance = _mm256_add_epi32(_mm256_abs_epi32(_mm256_sub_epi32(v1, s1)),
                                                  _mm256_abs_epi32(_mm256_sub_epi32(v2, s2)));
        const __m256i alike = _mm256_cmpgt_epi32(similarity, distance);
        const __m256i taken1 = _mm256_blendv_epi8(v1, s1, alike), taken2 = _mm256_blendv_epi8(v2, s2, alike);
        const __m256i r = qlwide::ramped(line.ramp, qlwide::load(line.detail + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.out1 + x), qlwide::noiseFiltered(v1, taken1, r, k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.out2 + x), qlwide::noiseFiltered(v2, taken2, r, k));
    }
    draws.Seed(state);
    return x;
}

}  // namespace

void qlChromaNeighboursPlain(const qlChromaNeighbourLine& line, int32_t from, int32_t to, qlChromaNoiseDraws& draws)
{
    neighbourOnes(line, from, to, draws);
}

void qlChromaNeighbours(const qlChromaNeighbourLine& line, int32_t from, int32_t to, qlChromaNoiseDraws& draws)
{
    int32_t x = from;
    int32_t offsets1[qlChromaNeighbourLine::kWindow], offsets2[qlChromaNeighbourLine::kWindow];
    if (ProcessorHasAvx2() && qlwide::noiseStrengthFits(line.strength) &&
        lineOffsets(line.c1, to, offsets1) && lineOffsets(line.c2, to, offsets2))
        x = neighbourEights(line, offsets1, offsets2, x, to, draws);
    neighbourOnes(line, x, to, draws);
}
