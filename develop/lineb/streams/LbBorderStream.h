// Centres rows on a larger canvas: border rows above and below, border pixels either side.
#pragma once

#include <cstdint>

#include "qllStream.h"

namespace devlibb {

// Null for a null target, memory, or a canvas whose rows would not fit 32 bits.
qllStream* qlCreateBorderStream(qllStream* target, int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth,
                                int32_t targetHeight, uint32_t colour);
void qlDisposeBorderStream(qllStream* stream);

}  // namespace devlibb
