// The RGB images of the RAW editor's road: how a result is laid out and how a decoded picture of
// one pixel type becomes another.
#include <gtest/gtest.h>

#include <cstring>

#include "ihlRawEditor.h"

namespace {

using ihl::RgbImage;

// Disposes of the image at the end of the scope, also when a failed ASSERT leaves the test early.
// It must not be copied, since both copies would dispose of the same image.
struct Owned {
    RgbImage* image;
    explicit Owned(RgbImage* i) : image(i) {}
    ~Owned() { ihl::ihl_DisposeRgbImage(&image); }
};

// A 2 x 1 decoded picture of 16-bit samples 0x1122, 0x3344, 0x5566 and 0x7788, 0x99AA, 0xBBCC.
RgbImage sixteenBitPicture(uint16_t type, uint16_t* samples)
{
    // The returned image only points at the samples, so the caller's array must hold six values
    // and outlive the image.
    const uint16_t values[6] = {0x1122, 0x3344, 0x5566, 0x7788, 0x99AA, 0xBBCC};
    std::memcpy(samples, values, sizeof values);
    RgbImage image{};
    image.rows = reinterpret_cast<uint8_t*>(samples);
    image.width = 2;
    image.height = 1;
    // Two pixels of three samples of two bytes each: 2 * 3 * 2 = 12.
    image.rowBytes = 12;
    image.type = type;
    return image;
}

}  // namespace

TEST(RgbImage, ResultsStartOnA128ByteBoundaryAndRefuseOtherTypes)
{
    for (uint16_t type : {ihl::kRgb8, ihl::kBgr16}) {
        Owned result(ihl::NewRgbImage(type, 5, 3));
        ASSERT_NE(result.image, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(result.image->rows) % 128, 0u);
        // Rows are packed without padding: 5 * 3 * 1 = 15 bytes for 8-bit samples and 5 * 3 * 2 =
        // 30 for 16-bit ones.
        EXPECT_EQ(result.image->rowBytes, type == ihl::kRgb8 ? 15u : 30u);
    }
    for (uint16_t type : {4, 7, 12})
        EXPECT_EQ(ihl::NewRgbImage(type, 5, 3), nullptr) << type;
    // A row takes 0x40000000 * 6 bytes, and four rows take 0x600000000. The low 32 bits of that
    // are zero, so a 32-bit product would look like an empty image instead of one too large.
    EXPECT_EQ(ihl::NewRgbImage(ihl::kBgr16, 0x40000000, 4), nullptr) << "sizes are computed in 64 bits";
}

TEST(RgbImage, ConversionsReorderWidenAndNarrow)
{
    uint16_t samples[6];
    const RgbImage decoded = sixteenBitPicture(ihl::kRgb16, samples);

    Owned narrow(ihl::NewRgbImage(ihl::kBgr8, 2, 1));
    ASSERT_TRUE(ihl::ConvertRgbImage(decoded, *narrow.image));
    // The first pixel 0x1122, 0x3344, 0x5566 keeps the high bytes 0x11, 0x33, 0x55 and is written
    // in reverse order.
    const uint8_t expectedNarrow[6] = {0x55, 0x33, 0x11, 0xBB, 0x99, 0x77};
    EXPECT_EQ(std::memcmp(narrow.image->rows, expectedNarrow, 6), 0) << "high bytes, third sample first";

    // The depth stays the same here, so whole samples change places and keep both of their bytes.
    Owned same(ihl::NewRgbImage(ihl::kBgr16, 2, 1));
    ASSERT_TRUE(ihl::ConvertRgbImage(decoded, *same.image));
    uint16_t reversed[6];
    std::memcpy(reversed, same.image->rows, sizeof reversed);
    EXPECT_EQ(reversed[0], 0x5566);
    EXPECT_EQ(reversed[2], 0x1122);

    // Widening an 8-bit picture: v * 256 + 127.
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    RgbImage eight{};
    eight.rows = bytes;
    eight.width = 2;
    eight.height = 1;
    eight.rowBytes = 6;
    eight.type = ihl::kRgb8;
    Owned wide(ihl::NewRgbImage(ihl::kRgb16, 2, 1));
    ASSERT_TRUE(ihl::ConvertRgbImage(eight, *wide.image));
    uint16_t widened[6];
    std::memcpy(widened, wide.image->rows, sizeof widened);
    // The first sample, 1, becomes 383, and the last, 6, becomes 1663.
    EXPECT_EQ(widened[0], 1 * 256 + 127);
    EXPECT_EQ(widened[5], 6 * 256 + 127);
}

TEST(RgbImage, ADecodedRecordThatClaimsTooLittleRowMemoryIsRefused)
{
    uint16_t samples[6];
    // The picture is valid until its row size is halved, so the refusal can come only from that.
    // Converting it would read twice the bytes a row claims to have.
    RgbImage decoded = sixteenBitPicture(ihl::kRgb16, samples);
    decoded.rowBytes = 6;  // less than two pixels of six bytes
    Owned result(ihl::NewRgbImage(ihl::kRgb8, 2, 1));
    EXPECT_FALSE(ihl::ConvertRgbImage(decoded, *result.image));
}
