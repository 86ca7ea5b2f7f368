// The four-to-three colour matrix sixteen samples at a time with AVX2: the same products added in
// the same order as the plain loop, where the line loops are wide (0 where not). Returns the first
// sample it left to the caller.
#pragma once

#include <stdint.h>

#include "qlP01LineArithmetic.h"

namespace p01 {

int32_t VkfPlay_ColourMatrixWide(const uint16_t* const in[4], int16_t* const out[3], int32_t length,
                                 const VkfPlay_ColourMatrix& matrix);

}  // namespace p01
