// Narrow questions about a camera file: its properties as one Exif APP1 segment, one raw property
// by key, the JPEG frame's size and layout, and its public kind with maker and model names.
#pragma once

#include <cstdint>
#include <ctime>

#include "qlParse.h"

// "YYYY:MM:DD HH:MM:SS" as local calendar time.
time_t qlParseExifDateTime(const char* text, size_t length);


// The Exif APP1 segment of an Exif buffer into the caller's buffer: 0xFF 0xE1, the big-endian
// length and the block. The exported status; a buffer too small is refused with the size needed.
int32_t qlPutExifSegment(const qlExifPropBuffer& exif, uint32_t* size, uint8_t* buffer, bool sizeOnSuccess);
