/*
 * Applies a 3 by 4 fixed-point matrix to four sample lines in whole blocks of sixteen, leaving any
 * shorter tail to the caller.
 */
#include "qlP01ColourMatrixWide.h"

#include <immintrin.h>

#include "cpu/ProcessorFeatures.h"
#include "qlP01FirWide.h"
#include "qlP01WideLines.h"

namespace p01 {

namespace {

QL_AVX2 int32_t matrixSixteens(const uint16_t* const in[4], int16_t* const out[3], int32_t length,
                               const VkfPlay_ColourMatrix& matrix)
{
    int32_t i = 0;
    // A length of 37 runs blocks at 0 and 16 and returns 32; below 16 nothing is written.
    for (; i + 15 < length; i += 16) {
        __m256i v[2][4];
        for (int h = 0; h < 2; ++h)
            for (int k = 0; k < 4; ++k)
                v[h][k] = firwide::widened(in[k] + i + 8 * h);
        __m256i row[3][2];
        for (int r = 0; r < 3; ++r)
            for (int h = 0; h < 2; ++h) {
                __m256i s = _mm256_mullo_epi32(v[h][0], _mm256_set1_epi32(matrix.m[4 * r]));
                for (int k = 1; k < 4; ++k)
                    s = _mm256_add_epi32(s, _mm256_mullo_epi32(v[h][k], _mm256_set1_epi32(matrix.m[4 * r + k])));
                // Shifting the sum, not each product, drops the fraction once, rounding down: 1536
                // gives 1, -1536 gives -2.
                row[r][h] = _mm256_srai_epi32(s, 10);
            }
        // Stores follow all loads of the block, so an output line may be one of the inputs.
        for (int r = 0; r < 3; ++r)
            firwide::storeLow16(out[r] + i, row[r][0], row[r][1]);
    }
    return i;
}

}  // namespace

int32_t VkfPlay_ColourMatrixWide(const uint16_t* const in[4], int16_t* const out[3], int32_t length,
                                 const VkfPlay_ColourMatrix& matrix)
{
    return VkfPlay_WideLines() ? matrixSixteens(in, out, length, matrix) : 0;
}

}  // namespace p01
