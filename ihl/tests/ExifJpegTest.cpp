// The pieces of the library's own Exif-JPEG writer.
#include <gtest/gtest.h>

#include <vector>

#include "ihlExifJpeg.h"

TEST(ExifJpeg, AnApp13SegmentIsPaddedToAMultipleOfFour)
{
    // The length field is big-endian and counts itself and the data but not the marker: 28 = 2 +
    // 26, so the whole segment has 30 bytes.
    std::vector<uint8_t> segment(30, 0xAB);
    segment[0] = 0xFF;
    segment[1] = 0xED;
    segment[2] = 0;
    segment[3] = 28;
    // A length of 28 is already a multiple of four, yet four zero bytes are still added: the
    // length becomes 32 and the segment 34 bytes.
    const std::vector<uint8_t> padded = ihl::PaddedApp13(segment.data(), 30);
    ASSERT_EQ(padded.size(), 34u);
    EXPECT_EQ(padded[2], 0);
    EXPECT_EQ(padded[3], 32);
    EXPECT_EQ(padded[29], 0xAB);
    for (size_t i = 30; i < 34; ++i)
        EXPECT_EQ(padded[i], 0) << i;

    // This is the largest segment a 16-bit length can describe, 65535 plus the two marker bytes.
    // An empty vector is the refusal.
    std::vector<uint8_t> longest(0xFFFF + 2, 0);
    EXPECT_TRUE(ihl::PaddedApp13(longest.data(), static_cast<uint32_t>(longest.size())).empty())
        << "padding must not overflow the 16-bit segment length";
}

TEST(ExifJpeg, QualityLevels)
{
    // The index is the level; 0 and 11 lie outside the range and give 0.
    const int32_t expected[] = {0, 80, 86, 92, 93, 95, 96, 97, 98, 99, 100, 0};
    for (uint16_t level = 0; level <= 11; ++level)
        EXPECT_EQ(ihl::JpegQualityOfLevel(level), expected[level]) << level;
}

TEST(ExifJpeg, AThumbnailLosesItsApp0AndKeepsEverythingElse)
{
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2, 0xFF, 0xDB, 0, 3, 9,
                                       0xFF, 0xDA, 0, 2, 7, 7, 0xFF, 0xD9};
    std::vector<uint8_t> out;
    ASSERT_EQ(ihl::JpegWithoutApp0(jpeg.data(), static_cast<uint32_t>(jpeg.size()), out), 0);
    const std::vector<uint8_t> expected = {0xFF, 0xD8, 0xFF, 0xDB, 0, 3, 9, 0xFF, 0xDA, 0, 2, 7, 7, 0xFF, 0xD9};
    EXPECT_EQ(out, expected);

    std::vector<uint8_t> runsPast = jpeg;
    // Index 5 is the low byte of the APP0 length, so the segment now claims 200 bytes of a 21-byte
    // picture.
    runsPast[5] = 200;
    EXPECT_EQ(ihl::JpegWithoutApp0(runsPast.data(), static_cast<uint32_t>(runsPast.size()), out), 2);
}
