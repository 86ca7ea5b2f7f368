// The platform's standard colour table of 256 colours, which a movie's 8-bit tiles index when
// their sample description names no colour table of its own (colour table ID -1).
#pragma once

#include <array>
#include <cstdint>

#include "image/RgbImage.h"

namespace platform {

// 0xFFRRGGBB, index 0 white to index 255 black.
const std::array<uint32_t, 256>& SystemPalette();

// The index of the table's colour nearest to each pixel, rows of `stride` bytes.
void MapToSystemPalette(const RgbImage& image, uint8_t* indexes, int stride);

}  // namespace platform
