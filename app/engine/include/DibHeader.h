// The BITMAPINFOHEADER at the start of every packed-DIB block, and the row-size rule
// shared by everything that lays out pixel rows.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// The block is read and written in place; its integers are little-endian, as the host's.
static_assert(std::endian::native == std::endian::little);

struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // positive: rows stored bottom-up
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;  // 0: compute from width, height and bit count
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;  // colour-table entries behind the header
    uint32_t biClrImportant;
};

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

// Bytes of one row, padded to whole 32-bit words, in 32-bit unsigned arithmetic.
inline uint32_t DibRowBytes(uint32_t width, uint32_t bitCount)
{
    uint32_t bits = width * bitCount;
    return (bits / 32 + (bits % 32 != 0)) * 4;
}

// The same without wrapping, for checking sizes that come from outside.
inline uint64_t DibRowBytesWide(uint64_t width, uint64_t bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}
