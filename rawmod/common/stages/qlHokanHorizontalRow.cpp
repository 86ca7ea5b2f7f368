#include "stages/qlHokanHorizontalRow.h"

#include <immintrin.h>

#include "cpu/ProcessorFeatures.h"

namespace {

void columns(const int32_t* o, int32_t* p, int plane, int32_t L, int32_t R, int32_t from, int32_t to)
{
    for (int32_t x = from; x <= to; ++x) {
        int32_t v;
        if (plane == 4) {
            v = x == L ? 2 * o[L] : (o[x - 1] + 2 * o[x] + o[x + 1]) / 2;
        } else if (plane == 0 || plane == 2) {
            if (x == L)
                v = (3 * o[L] + o[L + 2]) / 8;
            else if (x == R + 2)
                v = (3 * o[R + 2] + o[R]) / 8;
            else if (x % 2 == 0)
                v = (o[x - 2] + 6 * o[x] + o[x + 2]) / 16;
            else
                v = (o[x - 1] + o[x + 1]) / 4;
        } else {
            if (x == L)
                v = o[L + 1] / 2;
            else if (x == L + 1)
                v = (7 * o[L + 1] + o[L + 3]) / 16;
            else if (x % 2 == 1)
                v = (o[x - 2] + 6 * o[x] + o[x + 2]) / 16;
            else
                v = (o[x - 1] + o[x + 1]) / 4;
        }
        p[x] = v;
    }
}

QL_AVX2 inline __m256i load(const int32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// v / 2^k truncated toward zero, as the plain division.
QL_AVX2 inline __m256i divideByPowerOfTwo(__m256i v, int k)
{
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(v, 31), _mm256_set1_epi32((1 << k) - 1));
    return _mm256_sra_epi32(_mm256_add_epi32(v, bias), _mm_cvtsi32_si128(k));
}

// Inner columns from on (none of them a one-sided one), eight at a time while a whole eight ends
// at or before to; returns the first column it left. Both formulas are worked for every column
// and each column keeps the one of its parity.
QL_AVX2 int32_t columnEights(const int32_t* o, int32_t* p, int plane, int32_t from, int32_t to)
{
    const __m256i six = _mm256_set1_epi32(6);
    // Lanes whose column has the parity of the plane's own samples, for x even at lane 0.
    const bool ownOdd = plane == 1 || plane == 3;
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        __m256i v;
        if (plane == 4) {
            v = divideByPowerOfTwo(
                _mm256_add_epi32(_mm256_add_epi32(load(o + x - 1), _mm256_slli_epi32(load(o + x), 1)), load(o + x + 1)),
                1);
        } else {
            const __m256i own = divideByPowerOfTwo(
                _mm256_add_epi32(_mm256_add_epi32(load(o + x - 2), _mm256_mullo_epi32(six, load(o + x))), load(o + x + 2)),
                4);
            const __m256i between = divideByPowerOfTwo(_mm256_add_epi32(load(o + x - 1), load(o + x + 1)), 2);
            const bool laneZeroOwn = (x % 2 != 0) == ownOdd;
            const __m256i ownLanes = laneZeroOwn ? _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0)
                                                 : _mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1);
            v = _mm256_blendv_epi8(between, own, ownLanes);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x), v);
    }
    return x;
}

}  // namespace

void qlHokanHorizontalRowPlain(const int32_t* o, int32_t* p, int plane, int32_t left, int32_t right)
{
    columns(o, p, plane, left, right, left, right + 2);
}

void qlHokanHorizontalRow(const int32_t* o, int32_t* p, int plane, int32_t left, int32_t right)
{
    if (!ProcessorHasAvx2() || left < 0 || right - left < 10) {
        columns(o, p, plane, left, right, left, right + 2);
        return;
    }
    // The one-sided columns: the first (and for red and blue the second or the last) of the row.
    const int32_t from = plane == 4 ? left + 1 : left + 2;
    const int32_t to = plane == 0 || plane == 2 ? right + 1 : right + 2;
    columns(o, p, plane, left, right, left, from - 1);
    const int32_t x = columnEights(o, p, plane, from, to);
    columns(o, p, plane, left, right, x, right + 2);
}
