// Values at any address in a stated byte order come from the shared floor; the parse library adds
// the conversion of whole arrays between a file's order and the processor's.
#pragma once

#include <cstdint>

#include "bytes/qlByteOrder.h"

// Converts whole elements of `length` bytes between a file order and the processor's order.
void qlSwapElements(uint8_t* data, uint32_t length, uint32_t elementSize, bool bigEndian);
