/*
 * Filters one line of green vertically from seven neighbouring lines. Each column uses either the
 * odd or the even kernel weights, chosen by its parity and the line's kind. The wide loop does
 * whole groups of eight and the single-column loop finishes the line, so a change to one must be
 * made in the other.
 */
#include "stages/qlGreenVerticalLine.h"

#include "colour/qlWideArithmetic.h"

namespace {

// With k = 1 2 3 4 and every line at 100, a green site gives (400 + 400) / 4 = 200 and any other
// column (600 + 200) / 4 = 200, so the two kinds of column stay level.
void lowPassOnes(const int32_t* const rows[7], const int32_t k[4], bool rLine, int32_t x, int32_t to, int32_t* out)
{
    const int32_t green = rLine ? 1 : 0;
    for (; x <= to; ++x)
        out[x] = (x & 1) == green ? (k[3] * rows[3][x] + k[1] * (rows[1][x] + rows[5][x])) / 4
                                  : (k[2] * (rows[2][x] + rows[4][x]) + k[0] * (rows[0][x] + rows[6][x])) / 4;
}

// Columns from on, eight at a time while a whole eight ends at or before to; returns the first
// column it left. Both sums for every column, the site's kept.
QL_AVX2 int32_t lowPassEights(const int32_t* const rows[7], const int32_t k[4], bool rLine, int32_t x, int32_t to,
                              int32_t* out)
{
    const __m256i k0 = _mm256_set1_epi32(k[0]), k1 = _mm256_set1_epi32(k[1]);
    const __m256i k2 = _mm256_set1_epi32(k[2]), k3 = _mm256_set1_epi32(k[3]);
    const __m256i one = _mm256_set1_epi32(1), green = _mm256_set1_epi32(rLine ? 1 : 0);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (; x + 7 <= to; x += 8) {
        __m256i r[7];
        for (int j = 0; j < 7; ++j)
            r[j] = qlwide::load(rows[j] + x);
        const __m256i onSite = _mm256_add_epi32(_mm256_mullo_epi32(k3, r[3]),
                                                _mm256_mullo_epi32(k1, _mm256_add_epi32(r[1], r[5])));
        const __m256i between = _mm256_add_epi32(_mm256_mullo_epi32(k2, _mm256_add_epi32(r[2], r[4])),
                                                 _mm256_mullo_epi32(k0, _mm256_add_epi32(r[0], r[6])));
        // Parity comes from the absolute column, not the lane, so a start at an odd column still
        // picks the right sites.
        const __m256i parity = _mm256_and_si256(_mm256_add_epi32(_mm256_set1_epi32(x), lanes), one);
        const __m256i site = _mm256_cmpeq_epi32(parity, green);
        // The mask takes the on-site sum where parity matches. The division must cut toward zero
        // as the plain loop's / 4 does, or negative sums would differ between the two.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            qlwide::divideByPowerOfTwo(_mm256_blendv_epi8(between, onSite, site), 2));
    }
    return x;
}

}  // namespace

void qlGreenVerticalLowPassPlain(const int32_t* const rows[7], const int32_t k[4], bool rLine, int32_t from,
                                 int32_t to, int32_t* out)
{
    lowPassOnes(rows, k, rLine, from, to, out);
}

void qlGreenVerticalLowPass(const int32_t* const rows[7], const int32_t k[4], bool rLine, int32_t from, int32_t to,
                            int32_t* out)
{
    const int32_t x = ProcessorHasAvx2() ? lowPassEights(rows, k, rLine, from, to, out) : from;
    // Starts where the wide loop stopped, or does the whole range when fewer than eight columns
    // are asked or AVX2 is absent.
    lowPassOnes(rows, k, rLine, x, to, out);
}
