// The margins of the work plane around the active area filled by mirroring it, rows above and
// below first, then the columns left and right of every row, so that the filters of the develop
// paths see image on both sides of the area's edges. Every mirror keeps the colour-filter phase.
#pragma once

#include <stdint.h>

#include "qlP01DevelopInfo.h"
#include "qlP01Geometry.h"
#include "qllStream.h"

namespace p01 {

// In place. Row r above the area takes row 2 top - r, a row at or below its end E takes 2E - r;
// column c left of it takes 2 left - c, at or right of its end R takes 2R - c. The information is
// not read. 0x20110001 without a line buffer; a stream status, or 0x201a0000 for a short read.
int32_t VkfPlay_MirrorMargins(const qlAwbGeometry* geometry, const qlP01DevelopInfo* info, qllStream* plane);

}  // namespace p01
