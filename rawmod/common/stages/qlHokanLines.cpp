#include "stages/qlHokanLines.h"

#include <immintrin.h>

#include <algorithm>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"
#include "stages/qlDirectionWeights.h"
#include "stages/qlStageConventions.h"
#include "stages/qlWideDirectionWeight.h"
#include "stages/qlcHokanProc.h"

namespace {

using qlwide::allWithin;
using qlwide::load;
using qlwide::store;

// Lanes of the even columns, for an eight that starts on an even column.
QL_AVX2 inline __m256i evenLanes()
{
    return _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
}

// ---- the vertical estimates ----

void verticalPairs(const qlHokanVerticalLine& m, int32_t from, int32_t R)
{
    const int32_t *u2 = m.up2, *u1 = m.up1, *c = m.centre, *d1 = m.down1, *d2 = m.down2;
    int32_t* const* p = m.p;
    const bool rLine = m.rLine;
    for (int32_t x = from; x <= R + 2; x += 2) {
        const int32_t y = x + 1;
        const int32_t sx = u2[x] + 6 * c[x] + d2[x], nx = u1[x] + d1[x];
        const int32_t sy = u2[y] + 6 * c[y] + d2[y], ny = u1[y] + d1[y];
        p[0][x] = rLine ? sx : 4 * nx;
        p[2][x] = rLine ? 4 * nx : sx;
        p[4][x] = rLine ? nx : 2 * c[x];
        p[5][x] = rLine ? 2 * c[x] : nx;
        p[1][x] = p[3][x] = p[6][x] = 0;
        p[1][y] = rLine ? sy : 4 * ny;
        p[3][y] = rLine ? 4 * ny : sy;
        p[4][y] = rLine ? 2 * c[y] : ny;
        p[6][y] = rLine ? ny : 2 * c[y];
        p[0][y] = p[2][y] = p[5][y] = 0;
    }
}

// Eights from L (even) while a whole eight ends at or before R + 3; returns the first column left.
QL_AVX2 int32_t verticalEights(const qlHokanVerticalLine& m, int32_t L, int32_t R)
{
    const __m256i even = evenLanes();
    int32_t x = L;
    for (; x + 7 <= R + 3; x += 8) {
        const __m256i c = load(m.centre + x);
        const __m256i s = _mm256_add_epi32(_mm256_add_epi32(load(m.up2 + x), _mm256_mullo_epi32(_mm256_set1_epi32(6), c)),
                                           load(m.down2 + x));
        const __m256i n = _mm256_add_epi32(load(m.up1 + x), load(m.down1 + x));
        const __m256i n4 = _mm256_slli_epi32(n, 2), c2 = _mm256_slli_epi32(c, 1);
        // Planes 0 and 1 take the line's own colour on even and odd columns, 2 and 3 the
        // other's; plane 5 takes one of n and 2c on even columns, plane 6 the other on odd ones,
        // and green (4) on each column the one of the two that 5 or 6 does not take.
        const __m256i own = m.rLine ? s : n4, other = m.rLine ? n4 : s;
        const __m256i five = m.rLine ? c2 : n, six = m.rLine ? n : c2;
        store(m.p[0] + x, _mm256_and_si256(own, even));
        store(m.p[1] + x, _mm256_andnot_si256(even, own));
        store(m.p[2] + x, _mm256_and_si256(other, even));
        store(m.p[3] + x, _mm256_andnot_si256(even, other));
        store(m.p[4] + x, _mm256_blendv_epi8(five, six, even));
        store(m.p[5] + x, _mm256_and_si256(five, even));
        store(m.p[6] + x, _mm256_andnot_si256(even, six));
    }
    return x;
}

// ---- the blend of red and blue ----

int32_t clamp16(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, -32768, 32767));
}

void blendColumns(const qlHokanBlendLine& m, int32_t from, int32_t to)
{
    int32_t* const* p = m.p;
    const int32_t* d = m.direction;
    for (int32_t x = from; x <= to; ++x) {
        const int64_t w = qlDirectionWeights::WeightOf(m.weights, d[x], p[4][x], m.levelScaling);
        const bool vertical = d[x] < 0;
        const int64_t t = vertical ? p[7][x] : p[5][x];
        const int64_t q = vertical ? p[8][x] : p[6][x];
        p[5][x] = clamp16(p[0][x] + (t - p[0][x]) * w / 32);
        p[6][x] = clamp16(p[3][x] + (q - p[3][x]) * w / 32);
    }
}

// s + (t - s) * w / 32 clamped to 16 bits, for |s|, |t| below 2^22 and w at most 32, where no
// 32-bit step overflows.
QL_AVX2 inline __m256i blended(__m256i s, __m256i t, __m256i w)
{
    const __m256i v = _mm256_add_epi32(s, qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(_mm256_sub_epi32(t, s), w), 5));
    return qlwide::clamped(v, -32768, 32767);
}

// Eights from L while a whole eight ends at or before R + 2; an eight with a sample too large for
// 32-bit sums goes column by column. Returns the first column left.
QL_AVX2 int32_t blendEights(const qlHokanBlendLine& m, int32_t L, int32_t R)
{
    constexpr int32_t kNarrow = 1 << 22;
    int32_t* const* p = m.p;
    int32_t x = L;
    for (; x + 7 <= R + 2; x += 8) {
        const __m256i d = load(m.direction + x);
        const __m256i w = qlwide::directionWeight(d, load(p[4] + x), m.weights, m.levelScaling);
        const __m256i vertical = _mm256_cmpgt_epi32(_mm256_setzero_si256(), d);
        const __m256i r = load(p[0] + x), b = load(p[3] + x);
        const __m256i t = _mm256_blendv_epi8(load(p[5] + x), load(p[7] + x), vertical);
        const __m256i q = _mm256_blendv_epi8(load(p[6] + x), load(p[8] + x), vertical);
        if (!allWithin(kNarrow, r, b, t, q)) {
            blendColumns(m, x, x + 7);
            continue;
        }
        store(p[5] + x, blended(r, t, w));
        store(p[6] + x, blended(b, q, w));
    }
    return x;
}

// ---- the colour differences ----

void colourDiffColumns(const qlHokanColourDiffLine& m, int32_t from, int32_t to)
{
    int32_t* const* p = m.p;
    const int32_t* d = m.direction;
    for (int32_t x = from; x <= to; ++x) {
        int32_t gA = p[1][x], gB = p[2][x];
        if (m.exchange && d[x] < -m.threshold)
            std::swap(gA, gB);
        const int32_t r0 = p[0][x] - p[4][x], b0 = p[3][x] - p[4][x];
        const int32_t rA = p[0][x] - gA, bB = p[3][x] - gB;
        const int32_t plain = qlAbs(r0) + qlAbs(b0);
        if (qlAbs(rA) + qlAbs(bB) < plain) {
            p[1][x] = rA;
            p[2][x] = bB;
            continue;
        }
        const int32_t rB = p[0][x] - gB, bA = p[3][x] - gA;
        if (int64_t(r0) * rB < 0 && int64_t(bA) * b0 < 0) {
            p[1][x] = r0;
            p[2][x] = b0;
        } else if (qlAbs(rB) + qlAbs(bA) < plain) {
            p[1][x] = rB;
            p[2][x] = bA;
        } else if (m.signedMinimum) {
            p[1][x] = std::min({r0, rA, rB});
            p[2][x] = std::min({b0, bA, bB});
        } else {
            p[1][x] = qlcHokanProc::SmallestMagnitude(rA, rB, r0);
            p[2][x] = qlcHokanProc::SmallestMagnitude(bB, bA, b0);
        }
    }
}

// Whether a and b have opposite signs, neither being zero.
QL_AVX2 inline __m256i opposite(__m256i a, __m256i b)
{
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_and_si256(_mm256_cmpgt_epi32(zero, _mm256_min_epi32(a, b)),
                            _mm256_cmpgt_epi32(_mm256_max_epi32(a, b), zero));
}

// qlcHokanProc::SmallestMagnitude of eight triples: the first of a, b of smaller size (b on a
// tie), then c unless that one is smaller.
QL_AVX2 inline __m256i smallestMagnitude(__m256i a, __m256i b, __m256i c)
{
    const __m256i aa = _mm256_abs_epi32(a), ab = _mm256_abs_epi32(b);
    const __m256i aFirst = _mm256_cmpgt_epi32(ab, aa);
    const __m256i first = _mm256_blendv_epi8(b, a, aFirst);
    const __m256i firstSize = _mm256_blendv_epi8(ab, aa, aFirst);
    return _mm256_blendv_epi8(c, first, _mm256_cmpgt_epi32(_mm256_abs_epi32(c), firstSize));
}

QL_AVX2 inline __m256i sizeSum(__m256i a, __m256i b)
{
    return _mm256_add_epi32(_mm256_abs_epi32(a), _mm256_abs_epi32(b));
}

// Eights from L while a whole eight ends at or before R + 2; an eight with a sample of 2^28 or
// more goes column by column, so no sum of two sizes overflows. Returns the first column left.
QL_AVX2 int32_t colourDiffEights(const qlHokanColourDiffLine& m, int32_t L, int32_t R)
{
    constexpr int32_t kNarrow = 1 << 28;
    int32_t* const* p = m.p;
    const __m256i limit = _mm256_set1_epi32(-m.threshold);
    int32_t x = L;
    for (; x + 7 <= R + 2; x += 8) {
        const __m256i r = load(p[0] + x), g1 = load(p[1] + x), g2 = load(p[2] + x), b = load(p[3] + x),
                      g = load(p[4] + x);
        if (!allWithin(kNarrow, r, g1, g2, b, g)) {
            colourDiffColumns(m, x, x + 7);
            continue;
        }
        const __m256i swap = m.exchange ? _mm256_cmpgt_epi32(limit, load(m.direction + x)) : _mm256_setzero_si256();
        const __m256i gA = _mm256_blendv_epi8(g1, g2, swap), gB = _mm256_blendv_epi8(g2, g1, swap);
        const __m256i r0 = _mm256_sub_epi32(r, g), b0 = _mm256_sub_epi32(b, g);
        const __m256i rA = _mm256_sub_epi32(r, gA), bB = _mm256_sub_epi32(b, gB);
        const __m256i rB = _mm256_sub_epi32(r, gB), bA = _mm256_sub_epi32(b, gA);
        const __m256i plain = sizeSum(r0, b0);
        const __m256i first = _mm256_cmpgt_epi32(plain, sizeSum(rA, bB));
        const __m256i straddle = _mm256_and_si256(opposite(r0, rB), opposite(bA, b0));
        const __m256i crossed = _mm256_cmpgt_epi32(plain, sizeSum(rB, bA));
        // The last resort first, each earlier rule laid over it.
        __m256i red, blue;
        if (m.signedMinimum) {
            red = _mm256_min_epi32(_mm256_min_epi32(r0, rA), rB);
            blue = _mm256_min_epi32(_mm256_min_epi32(b0, bA), bB);
        } else {
            red = smallestMagnitude(rA, rB, r0);
            blue = smallestMagnitude(bB, bA, b0);
        }
        red = _mm256_blendv_epi8(_mm256_blendv_epi8(_mm256_blendv_epi8(red, rB, crossed), r0, straddle), rA, first);
        blue = _mm256_blendv_epi8(_mm256_blendv_epi8(_mm256_blendv_epi8(blue, bA, crossed), b0, straddle), bB, first);
        store(p[1] + x, red);
        store(p[2] + x, blue);
    }
    return x;
}

// ---- the smoothing of the horizontal estimates ----

void smoothColumns(const int32_t* o, int32_t* p, bool ownOdd, int32_t edge, int32_t L, int32_t R, int32_t from,
                   int32_t to)
{
    for (int32_t x = from; x <= to; ++x) {
        if (!ownOdd) {
            if (x == L)
                p[x] = (3 * o[L] + o[L + 2]) / 2;
            else if (x == R + 2)
                p[x] = (3 * o[R + 2] + o[R]) / 2;
            else if (x % 2 == 0)
                p[x] = (o[x - 2] + 6 * o[x] + o[x + 2]) / 4;
            else
                p[x] = o[x - 1] + o[x + 1];
        } else {
            if (x == L)
                p[x] = 2 * o[L + 1];
            else if (x == L + 1)
                p[x] = (edge + 6 * o[L + 1] + o[L + 3]) / 4;
            else if (x % 2 == 1)
                p[x] = (o[x - 2] + 6 * o[x] + o[x + 2]) / 4;
            else
                p[x] = o[x - 1] + o[x + 1];
        }
    }
}

// Inner columns from on, eight at a time while a whole eight ends at or before to; both rules
// are worked for every column and each keeps the one of its parity. Returns the first column left.
QL_AVX2 int32_t smoothEights(const int32_t* o, int32_t* p, bool ownOdd, int32_t from, int32_t to)
{
    const __m256i six = _mm256_set1_epi32(6);
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        const __m256i own = qlwide::divideByPowerOfTwo(
            _mm256_add_epi32(_mm256_add_epi32(load(o + x - 2), _mm256_mullo_epi32(six, load(o + x))), load(o + x + 2)), 2);
        const __m256i between = _mm256_add_epi32(load(o + x - 1), load(o + x + 1));
        const bool laneZeroOwn = (x % 2 != 0) == ownOdd;
        store(p + x, _mm256_blendv_epi8(between, own, laneZeroOwn ? evenLanes() : _mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1)));
    }
    return x;
}

// ---- the halves of the line's own R and B ----

void halvesColumns(const qlHokanHalvesLine& m, int32_t L, int32_t from, int32_t to)
{
    const int32_t *p0 = m.red, *p3 = m.blue;
    for (int32_t x = from; x <= to; ++x) {
        const bool even = x % 2 == 0;
        m.p7[x] = even ? p0[x] / 2 : (p0[x - 1] + p0[x + 1]) / 4;
        m.p8[x] = x == L ? p3[L + 1] / 2 : even ? (p3[x - 1] + p3[x + 1]) / 4 : p3[x] / 2;
    }
}

QL_AVX2 int32_t halvesEights(const qlHokanHalvesLine& m, int32_t from, int32_t to)
{
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        // Lanes of even columns.
        const __m256i even = x % 2 == 0 ? evenLanes() : _mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1);
        const __m256i halfR = qlwide::divideByPowerOfTwo(load(m.red + x), 1);
        const __m256i quarterR =
            qlwide::divideByPowerOfTwo(_mm256_add_epi32(load(m.red + x - 1), load(m.red + x + 1)), 2);
        const __m256i halfB = qlwide::divideByPowerOfTwo(load(m.blue + x), 1);
        const __m256i quarterB =
            qlwide::divideByPowerOfTwo(_mm256_add_epi32(load(m.blue + x - 1), load(m.blue + x + 1)), 2);
        store(m.p7 + x, _mm256_blendv_epi8(quarterR, halfR, even));
        store(m.p8 + x, _mm256_blendv_epi8(halfB, quarterB, even));
    }
    return x;
}

}  // namespace

void qlHokanVerticalPlain(const qlHokanVerticalLine& line, int32_t L, int32_t R)
{
    verticalPairs(line, L, R);
}

void qlHokanVertical(const qlHokanVerticalLine& line, int32_t L, int32_t R)
{
    verticalPairs(line, ProcessorHasAvx2() ? verticalEights(line, L, R) : L, R);
}

void qlHokanBlendPlain(const qlHokanBlendLine& line, int32_t L, int32_t R)
{
    blendColumns(line, L, R + 2);
}

void qlHokanBlend(const qlHokanBlendLine& line, int32_t L, int32_t R)
{
    blendColumns(line, ProcessorHasAvx2() ? blendEights(line, L, R) : L, R + 2);
}

void qlHokanColourDiffPlain(const qlHokanColourDiffLine& line, int32_t L, int32_t R)
{
    colourDiffColumns(line, L, R + 2);
}

void qlHokanColourDiff(const qlHokanColourDiffLine& line, int32_t L, int32_t R)
{
    colourDiffColumns(line, ProcessorHasAvx2() ? colourDiffEights(line, L, R) : L, R + 2);
}

void qlHokanSmoothRowPlain(const int32_t* o, int32_t* p, bool ownOdd, int32_t edge, int32_t L, int32_t R)
{
    smoothColumns(o, p, ownOdd, edge, L, R, L, R + 2);
}

void qlHokanSmoothRow(const int32_t* o, int32_t* p, bool ownOdd, int32_t edge, int32_t L, int32_t R)
{
    if (!ProcessorHasAvx2() || R - L < 10) {
        smoothColumns(o, p, ownOdd, edge, L, R, L, R + 2);
        return;
    }
    // The one-sided columns: the first two, and for red the last.
    smoothColumns(o, p, ownOdd, edge, L, R, L, L + 1);
    const int32_t x = smoothEights(o, p, ownOdd, L + 2, ownOdd ? R + 2 : R + 1);
    smoothColumns(o, p, ownOdd, edge, L, R, x, R + 2);
}

void qlHokanHalvesPlain(const qlHokanHalvesLine& line, int32_t L, int32_t R)
{
    halvesColumns(line, L, L, R + 2);
}

void qlHokanHalves(const qlHokanHalvesLine& line, int32_t L, int32_t R)
{
    if (!ProcessorHasAvx2()) {
        halvesColumns(line, L, L, R + 2);
        return;
    }
    halvesColumns(line, L, L, L);
    halvesColumns(line, L, halvesEights(line, L + 1, R + 2), R + 2);
}
