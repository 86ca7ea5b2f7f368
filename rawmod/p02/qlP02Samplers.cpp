/*
 * Chooses a block size from the develop scale, maps an output column to its source column, and
 * reduces the block found there to one R, G and B. The two green planes are averaged into one G.
 */
#include "qlP02Samplers.h"

#include <algorithm>

namespace p02 {

namespace {

enum { kR = 0, kG1 = 1, kG2 = 2, kB = 3 };

int64_t blockSum(const int32_t* const rows[8], int32_t x, int32_t n)
{
    int64_t sum = 0;
    for (int32_t k = 0; k < n; ++k)
        for (int32_t j = 0; j < n; ++j)
            sum += rows[k][x + j];
    return sum;
}

// The sum over the block as the 32-bit arithmetic leaves it, divided truncating toward zero.
int32_t truncatedMean(const int32_t* const rows[8], int32_t x, int32_t n)
{
    return int32_t(uint32_t(blockSum(rows, x, n))) / (n * n);
}

}  // namespace

int32_t qlSamplerBlock(int32_t scale)
{
    return scale > 4095 ? 0 : scale > 2048 ? 1 : scale > 1024 ? 2 : scale > 512 ? 4 : 8;
}

int32_t qlSamplerColumn(int32_t i, int32_t left, int32_t scale, int32_t origin, int32_t first, int32_t last)
{
    // Half the scale is added to round to the nearest column: at scale 3000 column 2 lies at 2.73,
    // and (8192 + 1500) / 3000 gives 3.
    const int64_t x = origin + ((int64_t(i) - left) * 4096 + scale / 2) / scale;
    return int32_t(std::clamp<int64_t>(x, first, std::max(first, last)));
}

void qlSampleBlock(int32_t block, const int32_t* const rows[4][8], int32_t x, uint16_t out[3])
{
    if (block <= 1) {
        out[0] = uint16_t(rows[kR][0][x]);
        out[1] = uint16_t((rows[kG1][0][x] + rows[kG2][0][x]) / 2);
        out[2] = uint16_t(rows[kB][0][x]);
        return;
    }
    const int32_t g1 = truncatedMean(rows[kG1], x, block);
    const int32_t g2 = truncatedMean(rows[kG2], x, block);
    if (block == 2) {
        out[0] = uint16_t(truncatedMean(rows[kR], x, 2));
        out[1] = uint16_t((g1 + g2 + 1) / 2);
        out[2] = uint16_t(truncatedMean(rows[kB], x, 2));
        return;
    }
    // The wider means keep their R and B sums in 16 bits, as the cameras' samples allow.
    const int shift = block == 4 ? 4 : 6;
    // The 16-bit sum is exact up to 65535, so for a 4 x 4 mean below 4096 or an 8 x 8 mean below
    // 1024; larger sums wrap.
    out[0] = uint16_t(uint16_t(blockSum(rows[kR], x, block)) >> shift);
    out[1] = uint16_t(uint16_t(g1 + g2 + 1) >> 1);
    out[2] = uint16_t(uint16_t(blockSum(rows[kB], x, block)) >> shift);
}

}  // namespace p02
