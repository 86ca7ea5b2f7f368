// The codec's way in and out of client streams: a file is taken whole into memory and written
// whole, so the coding libraries never call back into a client.
#pragma once

#include <cstdint>
#include <vector>

#include "qllStream.h"

namespace qlcodec {

// The largest file taken into memory.
constexpr uint64_t kLongestFile = uint64_t(1) << 30;

// Opens for reading, reads to the end and closes.
int32_t ReadWholeStream(qllStream* stream, std::vector<uint8_t>& bytes);
// Reads exactly length bytes from a stream opened for reading (the caller opens and closes).
int32_t ReadExactly(qllStream* stream, uint8_t* buffer, uint32_t length);
// Opens for writing, writes every byte in writes of at most chunk bytes and closes. Pixel rows
// go one row a write, since the stage streams behind a decode take whole rows.
int32_t WriteWholeStream(qllStream* stream, const std::vector<uint8_t>& bytes, uint32_t chunk = 1u << 20);
int32_t OpenStream(qllStream* stream, uint16_t mode);
int32_t CloseStream(qllStream* stream);

}  // namespace qlcodec
