// The full-size develop path: the work plane read row by row, every row through the cascade of
// line stages (white-balance gains, colour planes, luminance with its peaking, colour lines, the
// shared chroma, detail and output stages) and each finished RGB row of the output area written.
#pragma once

#include <stdint.h>

#include "qlP01DevelopInfo.h"
#include "qlP01Geometry.h"
#include "qllStream.h"

namespace p01 {

// body: the caller's parameter block from byte 6; its white-balance section receives the
// results. Output kind 4 (8-bit RGB), 7 (16-bit RGB of kind 4's tone) or 0x87 (16-bit RGB,
// untoned); any other is refused with 0x20120000.
int32_t VkfPlay_DevelopFull(qllStream* plane, uint8_t* body, qlAwbGeometry full, const qlP01DevelopInfo* info,
                            uint8_t outputKind, qllStream* out);

// The row of the work plane read for pass row r (r from -8): mirrored above the plane without
// row 0, below it with the last row.
uint32_t VkfPlay_FullPassRow(int32_t r, uint32_t height);

}  // namespace p01
