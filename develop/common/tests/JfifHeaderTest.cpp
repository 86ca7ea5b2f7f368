// The JFIF start both lines write, checked byte by byte against the JFIF layout, and the
// quality tables of the JFIF export and the DCF writers.
#include <gtest/gtest.h>

#include <vector>

#include "DevJfifHeader.h"

namespace devlib {
namespace {

// These tests pin exact bytes and numbers: which buffers count as a codec's JFIF start, how the
// start and an APP0 segment head are laid out, which factor each quality code gives and how a
// pixel description is filled. Each test calls plain functions on local data, so they share no
// state and can run in any order.
TEST(JfifHeader, OnlyALongEnoughCodecJfifStartIsRewritten)
{
    std::vector<uint8_t> start = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
    // The zeros bring the buffer to 22 bytes, the shortest length accepted; 21 is refused although
    // the marked bytes are the same.
    start.resize(22, 0);
    EXPECT_TRUE(DevIsCodecJfifStart(start.data(), 22));
    EXPECT_FALSE(DevIsCodecJfifStart(start.data(), 21));
    // One flipped bit is enough to refuse the start, in either marker, the segment length, the
    // last letter of the name or its closing zero.
    for (size_t at : {1u, 3u, 5u, 9u, 10u}) {
        std::vector<uint8_t> other = start;
        other[at] ^= 0x01;
        EXPECT_FALSE(DevIsCodecJfifStart(other.data(), 22)) << "byte " << at;
    }
    EXPECT_FALSE(DevIsCodecJfifStart(nullptr, 22));
}

TEST(JfifHeader, StartCarriesVersionUnitsAndDensitiesBigEndian)
{
    uint8_t out[kCodecJfifStartLength];
    // The 2 becomes the minor version after a major version of 1, the 1 is the unit, and 0x01B4
    // and 72 come out as 01 B4 and 00 48.
    DevJfifStart(2, 1, 0x01B4, 72, out);
    const std::vector<uint8_t> expected = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I', 'F',
                                           0x00, 0x01, 0x02, 0x01, 0x01, 0xB4, 0x00, 0x48, 0,   0};
    EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof out), expected);

    uint8_t head[4];
    // The length field counts its own two bytes: 500 + 2 = 502, which is 0x01F6.
    DevApp0SegmentHead(500, head);
    EXPECT_EQ(std::vector<uint8_t>(head, head + 4), (std::vector<uint8_t>{0xFF, 0xE0, 0x01, 0xF6}));
    DevApp0SegmentHead(0, head);
    EXPECT_EQ(std::vector<uint8_t>(head, head + 4), (std::vector<uint8_t>{0xFF, 0xE0, 0x00, 0x02}));
}

TEST(JfifHeader, QualityCodesGiveTheirFactors)
{
    struct Case {
        int32_t code;
        float factor;
    };
    // Codes 4, 7 and -1 have no factor of their own here and get 0.9.
    for (const Case& c : {Case{2, 1.9f}, Case{3, 3.9f}, Case{5, 5.9f}, Case{4, 0.9f}, Case{7, 0.9f}, Case{-1, 0.9f}})
        EXPECT_FLOAT_EQ(DevJfifQualityFactor(c.code), c.factor) << c.code;
    struct DcfCase {
        uint16_t code;
        float factor;
    };
    // The 7.5 passed in comes back for the unknown codes 0 and 7, and 0x8005 gives the same factor
    // as 5. Code 4 is 2.9 here, unlike in the table above.
    for (const DcfCase& c : {DcfCase{1, 0.9f}, DcfCase{2, 1.9f}, DcfCase{3, 3.9f}, DcfCase{4, 2.9f},
                             DcfCase{5, 10.0f}, DcfCase{6, 5.9f}, DcfCase{0x8005, 10.0f}, DcfCase{0, 7.5f},
                             DcfCase{7, 7.5f}})
        EXPECT_FLOAT_EQ(DevDcfQualityFactor(c.code, 7.5f), c.factor) << c.code;
}

TEST(JfifHeader, PixelDescriptionUsesTheLowSixteenBitsOfTheSize)
{
    // 0x10000 + 640 needs 17 bits; the low sixteen leave 640.
    const qlBaseFullViewProperties d = DevJfifPixelDescription(0x10000 + 640, 480, 300, 200, 3);
    EXPECT_EQ(d.view.imageKind, 2);
    EXPECT_EQ(d.view.bitsPerSample, 8);
    EXPECT_EQ(d.view.bitsPerPixel, 24);
    EXPECT_EQ(d.view.width, 640);
    EXPECT_EQ(d.storedWidth, 640);
    EXPECT_EQ(d.view.height, 480);
    EXPECT_EQ(d.storedHeight, 480);
    EXPECT_EQ(d.view.xResolution, 300);
    EXPECT_EQ(d.storedYResolution, 200);
    // The last argument, 3, is a quality code, and 3.9 is its factor.
    EXPECT_FLOAT_EQ(d.fileBitsPerPixel, 3.9f);
    EXPECT_EQ(d.storageFormat, 1);
}

}  // namespace
}  // namespace devlib
