#include "bytes/qlBmpHeader.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The headers of a 3 x 2 picture of 24 bits stored top-down, against the format's layout:
// "BM", file size, two reserved words, pixel offset; then the information header's size,
// width, height, planes, bits, compression, image size, resolutions and colour counts.
TEST(BmpHeader, HeadersStandFieldByFieldAsTheFormatLaysThemOut)
{
    qlBmpInfoHeader info;
    info.width = 3;
    info.height = -2;
    info.bitsPerPixel = 24;
    info.imageSize = 24;
    info.xPixelsPerMetre = 2835;
    info.yPixelsPerMetre = 2835;
    info.coloursUsed = 5;
    info.coloursImportant = 6;
    std::array<uint8_t, kQlBmpHeadersSize> bytes{};
    qlWriteBmpHeaders(78, 54, info, bytes.data());
    const std::array<uint8_t, 54> expected = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
        40, 0, 0, 0,                 // information header size
        3, 0, 0, 0,                  // width
        0xFE, 0xFF, 0xFF, 0xFF,      // height -2: rows top-down
        1, 0, 24, 0,                 // planes, bits a pixel
        0, 0, 0, 0,                  // no compression
        24, 0, 0, 0,                 // image size
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0,  // 2835 dots a metre each way
        5, 0, 0, 0, 6, 0, 0, 0};     // colours used, important
    EXPECT_EQ(expected, bytes);

    const qlBmpFileHeader file = qlBmpFileHeader::Decode(bytes.data());
    EXPECT_EQ(qlBmpFileHeader::kType, file.bfType);
    EXPECT_EQ(78u, file.bfSize);
    EXPECT_EQ(54u, file.bfOffBits);
    const qlBmpInfoHeader back = qlBmpInfoHeader::Decode(bytes.data() + qlBmpFileHeader::kSize);
    EXPECT_EQ(40u, back.size);
    EXPECT_EQ(3, back.width);
    EXPECT_EQ(-2, back.height);
    EXPECT_EQ(1, back.planes);
    EXPECT_EQ(24, back.bitsPerPixel);
    EXPECT_EQ(24u, back.imageSize);
    EXPECT_EQ(2835, back.yPixelsPerMetre);
    EXPECT_EQ(6u, back.coloursImportant);
}

TEST(BmpHeader, FileHeaderKeepsItsReservedWords)
{
    const uint8_t bytes[14] = {'B', 'M', 1, 2, 3, 4, 0x11, 0x22, 0x33, 0x44, 5, 6, 7, 8};
    const qlBmpFileHeader h = qlBmpFileHeader::Decode(bytes);
    EXPECT_EQ(0x04030201u, h.bfSize);
    EXPECT_EQ(0x2211, h.bfReserved1);
    EXPECT_EQ(0x4433, h.bfReserved2);
    EXPECT_EQ(0x08070605u, h.bfOffBits);
    uint8_t again[14] = {};
    h.Encode(again);
    EXPECT_EQ(std::to_array(bytes), std::to_array(again));
}

}  // namespace
