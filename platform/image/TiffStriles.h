// Whether a TIFF's strips or tiles can hold the picture its header declares. A small file
// can declare a picture of gigabytes; both TIFF readers ask here before taking any pixel
// memory for it.
#pragma once

#include <cstdint>

#include "image/ImageStatus.h"
#include "image/TiffLibrary.h"

namespace platform {

// Every strip or tile of the current directory must lie in a file of fileLength bytes, an
// uncompressed one must hold all its bytes, and a compressed one enough bytes for its coding
// at its best to give them. Uses only the strip and tile functions of tiff
// (field access, tiled or not, their counts and sizes, their offsets and byte counts) and
// whether a coding is configured.
ImageStatus CheckTiffStriles(const TiffLibrary& tiff, TIFF* tif, uint64_t fileLength);

}  // namespace platform
