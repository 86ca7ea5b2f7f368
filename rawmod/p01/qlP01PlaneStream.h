// The memory streams that hold a whole sensor plane during a develop. Their memory is filled in
// bands on the develop's workers, so that the first touches of its fresh pages are spread over
// the threads instead of made on the calling one, and a plane that is copied whole is not
// zeroed first.
#pragma once

#include <stdint.h>

#include "qllStream.h"

namespace p01 {

// A growing memory stream of capacity bytes with the name given (at most 31 characters), nothing
// written yet (its length 0); every byte 0 when cleared, else whatever the memory held. Null
// when memory runs out.
qllStream* VkfPlay_NewPlaneStream(uint32_t capacity, const char* name, bool cleared = true);

// Fills to[0 ... bytes - 1] on the workers: the first copied bytes from from, the others with 0.
void VkfPlay_FillPlane(uint8_t* to, const uint8_t* from, uint32_t copied, uint32_t bytes);

}  // namespace p01
