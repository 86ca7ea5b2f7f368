// The inputs of the fuzz target over the files of the EC404_301 module: a first byte that chooses
// the camera (bit 0) and the table set (bits 1 and 2; set 3 is refused at creation), then the
// coded sensor data, which the target wraps in a kit file of that camera. A first byte with bit 7
// set hands the rest over as the whole file instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteWriter.h"

namespace p01fuzz {

inline uint8_t controlByte(bool ec301, uint32_t tableSet, bool wholeFile)
{
    return uint8_t((ec301 ? 1 : 0) | ((tableSet & 3) << 1) | (wholeFile ? 0x80 : 0));
}

// The file of an input.
qltest::Bytes fileOf(const uint8_t* data, size_t size);

}  // namespace p01fuzz
