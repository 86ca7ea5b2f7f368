#include "heap/ByteAccess.h"

#include <algorithm>

void qlSwapElements(uint8_t* data, uint32_t length, uint32_t elementSize, bool bigEndian)
{
    // Only big-endian data differs from the (little-endian) processor's order.
    if (!bigEndian || elementSize < 2)
        return;
    for (uint32_t at = 0; at + elementSize <= length; at += elementSize)
        std::reverse(data + at, data + at + elementSize);
}
