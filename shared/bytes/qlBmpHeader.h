// The 54 bytes in front of a BMP file's pixels: the 14-byte file header and the 40-byte
// information header, all fields little-endian at fixed offsets (the 32-bit ones unaligned).
#pragma once

#include <cstdint>

struct qlBmpFileHeader {
    static constexpr unsigned kSize = 14;
    static constexpr uint16_t kType = 0x4D42;  // the letters B, M

    uint16_t bfType = 0;
    uint32_t bfSize = 0;
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    uint32_t bfOffBits = 0;

    static qlBmpFileHeader Decode(const uint8_t* bytes);
    void Encode(uint8_t* bytes) const;
};

struct qlBmpInfoHeader {
    static constexpr unsigned kSize = 40;

    uint32_t size = kSize;
    int32_t width = 0;
    int32_t height = 0;  // negative for rows stored top-down
    uint16_t planes = 1;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;

    static qlBmpInfoHeader Decode(const uint8_t* bytes);
    void Encode(uint8_t* bytes) const;
};

constexpr unsigned kQlBmpHeadersSize = qlBmpFileHeader::kSize + qlBmpInfoHeader::kSize;

// Both headers, one after the other: the file header says "BM", the whole size and where the
// pixels start; its reserved fields are 0.
void qlWriteBmpHeaders(uint32_t fileSize, uint32_t pixelsAt, const qlBmpInfoHeader& info,
                       uint8_t bytes[kQlBmpHeadersSize]);
