// Rows held in a memory stream written out as a BMP, with progress in steps of 7.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlibb {

// Kind 13 writes bottom-up, 14 top-down; any other kind is 7. A buffer shorter than the rows
// the description asks for is refused with 96.
int32_t qlWriteBufferAsBmp(qllStream* memory, const qlBaseViewProperties* description, qllStream* target);

}  // namespace devlibb
