// The reduced develop path: four reduced colour planes (channels 3, 2, 0, 1) white-balanced into
// a plane stream, then row by row through the colour lines, a luminance of the four planes and
// the shared chroma, detail and output stages, each RGB row of the output area written as 8-bit
// samples.
#pragma once

#include <stdint.h>

#include "qlP01DevelopInfo.h"
#include "qlP01Geometry.h"
#include "qllStream.h"

namespace p01 {

// cache: the four planes of the reduced geometry's sensor size; plane: the full-size work plane,
// which only the white-balance step reads. The path writes 8-bit RGB only, so output kind 4 alone
// is made; any other kind (the 16-bit 0x87 too) is refused with 0x20120000.
int32_t VkfPlay_DevelopReduced(qllStream* cache, qllStream* plane, uint8_t* body, qlAwbGeometry reduced,
                               qlAwbGeometry full, const qlP01DevelopInfo* info, uint8_t outputKind, qllStream* out);

// The plane row read at pass n (from 0) of a plane of h rows: mirrored above without row 0, the
// row h - 2 repeated below.
uint32_t VkfPlay_ReducedPassRow(int32_t n, uint32_t h);

}  // namespace p01
