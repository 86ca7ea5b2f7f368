// QuickDraw pictures (PICT files), our own code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/ImageFile.h"

namespace platform {

// A version-2 picture behind the 512-byte file header (or, without the header, at the
// start of the data).
bool LooksLikePict(const uint8_t* data, size_t size);

// Version-2 pictures with direct-colour (16 and 32-bit, any packing) and palette
// (1 to 8-bit) pixel maps and bitmaps; pictures of other drawing are Unsupported.
ImageStatus DecodePict(const uint8_t* data, size_t size, ImageFile& out);

// The 512 zero bytes of the file header and a version-2 picture holding the image in one
// direct-bits opcode: 32-bit pixels, three components packed per row.
ImageStatus EncodePict(const RgbImage& image, std::vector<uint8_t>& out);
// The picture alone, without the file header.
ImageStatus EncodePicture(const RgbImage& image, std::vector<uint8_t>& out);

}  // namespace platform
