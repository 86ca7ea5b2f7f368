// Whether a JPEG file is a well-formed camera JPEG of the kind the maker's tools write: Exif APP1
// first, one set of tables, a baseline frame with the expected sampling, a complete Exif tag set
// with known versions, a 160 x 120 (or, for portrait shots, 120 x 160) thumbnail and, for "R03"
// files, the exact colour description. The file is read whole; every length comes from the file
// and is bounded by it.
#pragma once

#include <cstdint>

#include "stream/BufReader.h"

// 0 when the file conforms; 0x6020 with *failingTag for a tag rule (and for a recognised rotated
// pair, with *rotated = 1); 0x6044 for structural faults.
qlInternalStatus qlJpegCheckStream(qlParserStream* stream, uint32_t unused, uint16_t* failingTag, int16_t* rotated);

// A new block of `length` bytes read at `position`.
qlInternalStatus qlReadBlockAt(qlBufReader* reader, uint32_t position, uint32_t length, uint8_t** block);
