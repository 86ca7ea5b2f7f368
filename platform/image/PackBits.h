// The run-length packing of QuickDraw pixel rows: a flag byte n, then n + 1 literal
// units (n < 128) or one unit repeated 257 - n times (n > 128); 128 is no operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

void PackBits(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
// True only when the packed bytes fill `size` bytes exactly, neither more nor fewer.
bool UnpackBits(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t size);
// The same packing over 16-bit units (16-bit pixels); `size` counts bytes.
bool UnpackBits16(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t size);

}  // namespace platform
