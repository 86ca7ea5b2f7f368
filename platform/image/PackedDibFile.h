// A BMP file kept as the engine keeps an image: the file header, then a packed DIB (the
// 40-byte info header and the raw pixel rows) that is read and written unconverted. The
// file I/O stays with the caller; these decide what a file's headers may be trusted with.
#pragma once

#include <cstdint>

#include "image/BmpFileHeader.h"

namespace platform {

constexpr uint32_t kDibInfoSize = 40;
constexpr uint32_t kDibRowsOffset = BmpFileHeader::kSize + kDibInfoSize;

// The fields of the info header the layout depends on, read from its 40 bytes.
struct DibInfoFields {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative: rows from the top
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;

    static DibInfoFields Decode(const unsigned char* info);
};

// The pixel rows an info header describes, once its dimensions have been found sound.
struct DibRowLayout {
    uint32_t rowBytes = 0;
    uint32_t rows = 0;
    bool topDown = false;

    uint32_t bytes() const { return rowBytes * rows; }
};

// A positive width, a non-zero height, and rows whose sizes fit 32-bit arithmetic.
bool FindDibRowLayout(const DibInfoFields& info, DibRowLayout* layout);
// Only 16, 24 and 32-bit pixels without a colour table are kept raw; bit fields with 16
// or 32 bits store their pixels exactly like uncompressed ones.
bool IsRawReadableDib(const DibInfoFields& info);
// The rows must lie behind both headers and inside the file, and a stated pixel-data
// size may neither cut the rows short nor reach past the file.
bool DibPixelsFitFile(const DibInfoFields& info, const DibRowLayout& layout, uint32_t offBits,
                      uint64_t fileLength);
// Turns top-down rows into the bottom-up order a packed DIB holds.
void ReverseDibRows(unsigned char* bits, const DibRowLayout& layout);
// The file header in front of a 40-byte info header and pixelBytes of rows.
BmpFileHeader DibFileHeader(uint32_t pixelBytes);

}  // namespace platform
