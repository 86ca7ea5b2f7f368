// Windows BMP files and packed DIBs, our own code: every field of the header is checked
// against the bytes that are really there before a pixel is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "image/ImageFile.h"

namespace platform {

// A complete BMP file (from "BM"): 1, 4 and 8-bit palettes (also run-length coded),
// 16 and 32-bit with or without bit fields, 24-bit; bottom-up or top-down rows.
ImageStatus DecodeBmp(const uint8_t* data, size_t size, ImageFile& out);
// A packed DIB: the info header, the colour table and the pixels, with no file header.
ImageStatus DecodePackedDib(const uint8_t* data, size_t size, ImageFile& out);
// The headers of the 24-bit bottom-up files below, in front of their rows.
constexpr size_t kBmpHeadBytes = 54;
ImageStatus EncodeBmpHead(int width, int height, uint8_t (&head)[kBmpHeadBytes]);
// A 24-bit bottom-up BMP file with a 40-byte header and the pixels at 54, the layout
// the engine writes and reads.
ImageStatus EncodeBmp(const RgbImage& image, std::vector<uint8_t>& out);
// The same file written to an open file row by row, so that a photograph is never held
// twice; the file is written from its current position.
ImageStatus WriteBmp(const RgbImage& image, std::FILE* file);

}  // namespace platform
