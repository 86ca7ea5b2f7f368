// Word-order conversions of the Lookset data: camera-side data is big-endian, RAW-file blocks are
// little-endian, the host is whatever it is; every decision is taken against the host's order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes/qlByteOrder.h"

namespace devlibb {

// Converts the stored (big-endian) blocks of a RAW file's develop record in either direction:
// reverses each complete 32-bit word on a little-endian host, nothing on a big-endian one.
inline void qlSwapWords32(void* data, size_t bytes)
{
    if (kQlHostIsLittleEndian)
        qlSwapEach32(static_cast<uint8_t*>(data), bytes);
}

// Areas whose words are big-endian are converted to or from the host's order.
inline void BigEndianWords16(uint8_t* data, size_t bytes)
{
    if (kQlHostIsLittleEndian)
        qlSwapEach16(data, bytes);
}
inline void BigEndianWords32(uint8_t* data, size_t bytes)
{
    if (kQlHostIsLittleEndian)
        qlSwapEach32(data, bytes);
}

}  // namespace devlibb
