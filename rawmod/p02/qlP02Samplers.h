// The decimating samplers of this module's reduced-size path: from the four colour planes of the
// pre-interpolation (R, G1, G2, B), one R, G, B sample per output column, by nearest pick or
// block means of 2 x 2, 4 x 4 or 8 x 8 samples.
#pragma once

#include <stdint.h>

namespace p02 {

// The sampler a develop scale (1/4096) takes: 0 none (the full-size copy, above 4095), else the
// block size 1 (nearest pick, 2049 to 4095), 2 (to 2048), 4 (to 1024) or 8 (512 and below).
int32_t qlSamplerBlock(int32_t scale);

// The source column of output column i of an area starting at column left: origin + the
// distance scaled up, clamped into the sensor area first ... last.
int32_t qlSamplerColumn(int32_t i, int32_t left, int32_t scale, int32_t origin, int32_t first, int32_t last);

// One output sample from rows[plane][k], the plane's rows l ... l + block - 1, at columns
// x ... x + block - 1; out receives R, G and B as the caches keep them (16 bits).
void qlSampleBlock(int32_t block, const int32_t* const rows[4][8], int32_t x, uint16_t out[3]);

}  // namespace p02
