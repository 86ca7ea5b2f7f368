// Quarter, half and three-quarter turns of 24-bit BMP files and of headerless pixel rows, in
// strips of source rows placed by seeking in the destination, so the whole image need not be
// in memory. Angle codes: 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn
// counter-clockwise; any other value copies.
#pragma once

#include <cstdint>

#include "qllStream.h"

namespace devlib {

// Plain codes: 3 out of memory, 7 a BMP that is not 24-bit uncompressed, 96 a size that is
// zero, absurd or overflowing, 98 a missing stream; stream statuses unchanged. maxStripRows
// caps the rows held at once (0: as many as memory allows).
int32_t qlDevRotateBMP(qllStream* source, qllStream* destination, int16_t angle, uint32_t maxStripRows = 0);

// Top-down rows without padding of pixels of three samples of 8 (bitsPerSample <= 8) or 16
// bits; the source rows are sourceRowLength bytes apart from startOffset on.
int32_t qlDevRotatePixels(qllStream* source, qllStream* destination, int16_t angle, uint32_t width, uint32_t height,
                          uint8_t bitsPerSample, uint32_t sourceRowLength, uint32_t startOffset,
                          uint32_t maxStripRows = 0);

}  // namespace devlib
