/*
 * Computes a signed direction value per column from five lines. The wide loop takes whole groups
 * of eight and hands the remaining columns to the single-column loop, so both must keep the same
 * arithmetic.
 */
#include "stages/qlDirectionMapLine.h"

#include <immintrin.h>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"
#include "stages/qlStageConventions.h"

namespace {

using qlwide::load;

// The centre line is read from two columns before the first to two after the last, so those must
// exist. With up2 and up1 at 100, a flat centre of 100, and down1 and down2 at 20, the result is
// 80 + 80 - 0 - 0 = 160.
void columns(const qlDirectionMapLine& m, int32_t from, int32_t to)
{
    const int32_t *u2 = m.up2, *u1 = m.up1, *c = m.centre, *d1 = m.down1, *d2 = m.down2;
    for (int32_t x = from; x <= to; ++x)
        m.out[x] = qlAbs(2 * c[x] - u2[x] - d2[x]) + qlAbs(u1[x] - d1[x]) - qlAbs(2 * c[x] - c[x - 2] - c[x + 2]) -
                   qlAbs(c[x - 1] - c[x + 1]);
}

QL_AVX2 int32_t eights(const qlDirectionMapLine& m, int32_t from, int32_t to)
{
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        const __m256i c2 = _mm256_slli_epi32(load(m.centre + x), 1);
        const __m256i vertical =
            _mm256_add_epi32(_mm256_abs_epi32(_mm256_sub_epi32(_mm256_sub_epi32(c2, load(m.up2 + x)), load(m.down2 + x))),
                             _mm256_abs_epi32(_mm256_sub_epi32(load(m.up1 + x), load(m.down1 + x))));
        const __m256i second =
            _mm256_abs_epi32(_mm256_sub_epi32(_mm256_sub_epi32(c2, load(m.centre + x - 2)), load(m.centre + x + 2)));
        const __m256i step = _mm256_abs_epi32(_mm256_sub_epi32(load(m.centre + x - 1), load(m.centre + x + 1)));
        qlwide::store(m.out + x, _mm256_sub_epi32(_mm256_sub_epi32(vertical, second), step));
    }
    // The first column not done: for columns 4 to 20, groups start at 4 and 12, and 20 is left.
    return x;
}

}  // namespace

void qlDirectionMapPlain(const qlDirectionMapLine& line, int32_t from, int32_t to)
{
    columns(line, from, to);
}

void qlDirectionMap(const qlDirectionMapLine& line, int32_t from, int32_t to)
{
    columns(line, ProcessorHasAvx2() ? eights(line, from, to) : from, to);
}
