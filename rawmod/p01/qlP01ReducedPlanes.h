// The four colour planes at one sixth for the reduced and thumbnail develops: each colour-filter
// position of the mosaic resampled on a grid of step 3/4, boxed 2 x 2, and filtered down once more
// with a (1, 3, 3, 1) kernel, into the reduced cache in channel order 3, 2, 0, 1.
#pragma once

#include <stdint.h>

#include "qlP01Geometry.h"
#include "qllStream.h"

namespace p01 {

// out row k = the 2 x 2 means of rows 2k and 2k + 1 (rows of a samples, b rows). Always 0.
int32_t VkfPlay_Box2x2(const uint16_t* const* rows, uint16_t* out, int32_t a, int32_t b);
// One channel's plane, row stride the reduced sensor width; columns from n - 1 and rows from
// m - 1 on (n, m = the sensor's width and height / 6) are left as they are. 0x20110000 without
// memory, the work stream's status, 32 when the intermediate rows cannot be read back.
int32_t VkfPlay_ReducePlane(qllStream* plane, qlAwbGeometry full, qlAwbGeometry reduced, uint16_t* out, int channel);
int32_t VkfPlay_ReducePlanes(qllStream* plane, qlAwbGeometry full, qlAwbGeometry reduced, uint16_t* cache);

}  // namespace p01
