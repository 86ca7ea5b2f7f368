/*
 * Works on lines of 32-bit samples in three independent passes: a vertical estimate from three
 * neighbouring lines, an exchange of two rows where a direction value is low enough, and an
 * in-place horizontal interpolation. Where AVX2 can be used, a wide loop takes whole eights and
 * returns the first column it left, from which the scalar loop finishes the row; the Plain forms
 * run the scalar loop alone. The interpolation and the exchange overwrite their own input, so each
 * column must be handled exactly once and the hand-over column has to be exact.
 */
#include "stages/qlHokanVHLines.h"

#include <immintrin.h>

#include <climits>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

// Columns from ... last, previous being the sample column from - 1 held before the pass.
void columns(int32_t* p, int32_t L, int32_t from, int32_t last, int ownParity, int32_t previous)
{
    for (int32_t x = from; x <= last; ++x) {
        const int32_t own = p[x];
        int32_t v;
        // Own parity is tested before the first-column case, and neither outcome at L reads
        // previous, so its value does not matter when the pass starts there.
        if ((x & 1) == ownParity)
            v = 2 * own;
        else if (x == L)
            v = 2 * p[L + 1];
        else
            v = previous + p[x + 1];
        // Saves the sample as it was before the write below, since the next column needs the old
        // value. With ownParity 0, samples 3, 0, 5 from column 0 become 6, 3 + 5 = 8 and 10.
        previous = own;
        p[x] = v;
    }
}

// Eights from from (> L) while a whole eight ends at or before last, the left neighbours taken
// from the samples read before they were overwritten; returns the first column left and the
// sample before it in *previous.
QL_AVX2 int32_t eights(int32_t* p, int32_t from, int32_t last, int ownParity, int32_t* previous)
{
    // Steps of eight keep the parity of lane 0, so one mask serves the whole loop.
    const bool laneZeroOwn = (from & 1) == ownParity;
    const __m256i own = laneZeroOwn ? _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0) : _mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1);
    const __m256i up = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6);
    int32_t carry = *previous;
    int32_t x = from;
    for (; x + 7 <= last; x += 8) {
        const __m256i o = qlwide::load(p + x);
        // Shifts the eight up one lane and puts carry in lane 0, giving every lane its left
        // neighbour as it was before the pass.
        const __m256i left = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(o, up), _mm256_set1_epi32(carry), 1);
        const __m256i between = _mm256_add_epi32(left, qlwide::load(p + x + 1));
        // Must be read before the store, which overwrites column x + 7.
        carry = p[x + 7];
        qlwide::store(p + x, _mm256_blendv_epi8(between, _mm256_slli_epi32(o, 1), own));
    }
    *previous = carry;
    return x;
}

void verticalPairs(const qlHokanVHVerticalLine& m, int32_t from, int32_t R)
{
    const int32_t *u = m.up, *c = m.centre, *d = m.down;
    int32_t *p0 = m.p[0], *p1 = m.p[1], *p2 = m.p[2], *p3 = m.p[3];
    const bool rLine = m.rLine;
    // from has to be even, as x is taken as the even column of its pair.
    for (int32_t x = from; x <= R + 2; x += 2) {
        const int32_t own0 = 2 * c[x], near0 = u[x] + d[x];
        const int32_t own1 = 2 * c[x + 1], near1 = u[x + 1] + d[x + 1];
        p0[x] = rLine ? own0 : near0;
        p2[x] = rLine ? near0 : own0;
        p1[x + 1] = rLine ? own1 : near1;
        p3[x + 1] = rLine ? near1 : own1;
        p1[x] = p3[x] = 0;
        p0[x + 1] = p2[x + 1] = 0;
    }
}

QL_AVX2 int32_t verticalEights(const qlHokanVHVerticalLine& m, int32_t L, int32_t R)
{
    const __m256i even = _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
    int32_t x = L;
    // Starting from an even L, the returned column is even too, so the pairs can resume there: L =
    // 0 and R = 10 gives one eight, then pairs at 8, 10 and 12.
    for (; x + 7 <= R + 3; x += 8) {
        const __m256i own = _mm256_slli_epi32(qlwide::load(m.centre + x), 1);
        const __m256i near = _mm256_add_epi32(qlwide::load(m.up + x), qlwide::load(m.down + x));
        const __m256i first = m.rLine ? own : near, second = m.rLine ? near : own;
        qlwide::store(m.p[0] + x, _mm256_and_si256(first, even));
        qlwide::store(m.p[1] + x, _mm256_andnot_si256(even, first));
        qlwide::store(m.p[2] + x, _mm256_and_si256(second, even));
        qlwide::store(m.p[3] + x, _mm256_andnot_si256(even, second));
    }
    return x;
}

void swapColumns(const int32_t* d, int32_t threshold, int32_t* g1, int32_t* g2, int32_t from, int32_t to)
{
    for (int32_t x = from; x <= to; ++x)
        if (d[x] < -threshold) {
            const int32_t t = g1[x];
            g1[x] = g2[x];
            g2[x] = t;
        }
}

QL_AVX2 int32_t swapEights(const int32_t* d, int32_t threshold, int32_t* g1, int32_t* g2, int32_t from, int32_t to)
{
    const __m256i limit = _mm256_set1_epi32(-threshold);
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        // The comparison is strict, as in the scalar loop: with a threshold of 4, -5 swaps and -4
        // stays.
        const __m256i swap = _mm256_cmpgt_epi32(limit, qlwide::load(d + x));
        const __m256i a = qlwide::load(g1 + x), b = qlwide::load(g2 + x);
        qlwide::store(g1 + x, _mm256_blendv_epi8(a, b, swap));
        qlwide::store(g2 + x, _mm256_blendv_epi8(b, a, swap));
    }
    return x;
}

}  // namespace

void qlInterpolatePairRowPlain(int32_t* p, int32_t L, int32_t last, int ownParity)
{
    columns(p, L, L, last, ownParity, p[L]);
}

void qlInterpolatePairRow(int32_t* p, int32_t L, int32_t last, int ownParity)
{
    if (!ProcessorHasAvx2() || last - L < 9) {
        columns(p, L, L, last, ownParity, p[L]);
        return;
    }
    int32_t previous = p[L];
    // previous is passed by value, so it still holds the old p[L], the left neighbour that column
    // L + 1 needs.
    columns(p, L, L, L, ownParity, previous);
    const int32_t x = eights(p, L + 1, last, ownParity, &previous);
    columns(p, L, x, last, ownParity, previous);
}

void qlHokanVHVerticalPlain(const qlHokanVHVerticalLine& line, int32_t L, int32_t R)
{
    verticalPairs(line, L, R);
}

void qlHokanVHVertical(const qlHokanVHVerticalLine& line, int32_t L, int32_t R)
{
    verticalPairs(line, ProcessorHasAvx2() ? verticalEights(line, L, R) : L, R);
}

void qlSwapGreensLinePlain(const int32_t* direction, int32_t threshold, int32_t* g1, int32_t* g2, int32_t from,
                           int32_t to)
{
    swapColumns(direction, threshold, g1, g2, from, to);
}

void qlSwapGreensLine(const int32_t* direction, int32_t threshold, int32_t* g1, int32_t* g2, int32_t from, int32_t to)
{
    // -threshold of the smallest word would overflow; the plain loop takes it.
    const bool wide = ProcessorHasAvx2() && threshold != INT32_MIN;
    // The wide loop runs first, as an argument; an overlap with the scalar tail would swap columns
    // back.
    swapColumns(direction, threshold, g1, g2, wide ? swapEights(direction, threshold, g1, g2, from, to) : from, to);
}
