// Pixels to a JPEG and back through the library's view exports and the real codec.
#include <gtest/gtest.h>

#include <vector>

#include "LibraryFolder.h"

namespace {

using EncodeViewFn = int32_t (*)(qllStream*, uint8_t, const int32_t*, uint32_t, qllStream*);
using DecodeViewFn = int32_t (*)(uint32_t, qllStream*, uint32_t, uint8_t, qlDevT_Dimension*, qllStream*);

class ViewCoding : public ::testing::Test {
protected:
    ihltest::LibraryFolder folder{ihltest::LibraryFolder::ScriptedParse()};
    ihltest::Library* ihl = nullptr;
    EncodeViewFn encode = nullptr;
    DecodeViewFn decode = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(folder.Load());
        ihl = &folder.Ihl();
        ASSERT_EQ(ihl->Start(), 0);
        // The two view exports are fetched by name from the loaded library, so a missing one shows
        // up as a null pointer and stops the test here instead of crashing at the first call.
        encode = folder.Function<EncodeViewFn>("IHL_EncodeView");
        decode = folder.Function<DecodeViewFn>("IHL_DecodeView");
        ASSERT_NE(encode, nullptr);
        ASSERT_NE(decode, nullptr);
    }
    void TearDown() override { ihl->End(); }
};

TEST_F(ViewCoding, DecodedJpegHasTheEncodedSizeAndPixels)
{
    // Neither side is a multiple of 8, so the last blocks of the JPEG are only partly filled and
    // the decoder has to cut them back to 37 x 21.
    const int32_t size[2] = {37, 21};
    ihltest::Stream pixels(*ihl, std::vector<uint8_t>(37 * 21 * 3, 0x80));
    ihltest::Stream jpeg(*ihl);
    ASSERT_EQ(encode(pixels.get(), IHL_KIND_JPEG, size, 0, jpeg.get()), 0);

    ihltest::Stream decoded(*ihl);
    qlDevT_Dimension dimension{};
    ASSERT_EQ(decode(0, jpeg.get(), 0, IHL_KIND_PIXELS, &dimension, decoded.get()), 0);
    EXPECT_EQ(dimension.width, 37);
    EXPECT_EQ(dimension.height, 21);
    // Right and bottom are the last column and row, not one past them: 37 - 1 and 21 - 1.
    EXPECT_EQ(dimension.right, 36);
    EXPECT_EQ(dimension.bottom, 20);
    const std::vector<uint8_t> bytes = decoded.Bytes();
    ASSERT_EQ(bytes.size(), 37u * 21u * 3u);
    // JPEG is lossy, so a sample may lie between 125 and 131. The assertion stops at the first bad
    // sample rather than reporting up to 2331 of them.
    for (uint8_t sample : bytes)
        ASSERT_NEAR(sample, 0x80, 3);
}

TEST_F(ViewCoding, DecodeRefusesAnotherKindAndReportsTheCodecsFailure)
{
    const int32_t size[2] = {8, 8};
    ihltest::Stream pixels(*ihl, std::vector<uint8_t>(8 * 8 * 3, 0x40));
    ihltest::Stream jpeg(*ihl);
    ASSERT_EQ(encode(pixels.get(), IHL_KIND_JPEG, size, 0, jpeg.get()), 0);
    ihltest::Stream decoded(*ihl);
    // The destination kind is wrong here though the JPEG is good, so the refusal can only concern
    // the kind.
    EXPECT_NE(decode(0, jpeg.get(), 0, IHL_KIND_JPEG, nullptr, decoded.get()), 0);

    // Bytes that are no image: the codec's refusal comes back and nothing is decoded.
    ihltest::Stream garbage(*ihl, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    qlDevT_Dimension dimension{};
    EXPECT_NE(decode(0, garbage.get(), 0, IHL_KIND_PIXELS, &dimension, decoded.get()), 0);
    // The dimension was zeroed before the call, so this holds only if the failing decode left no
    // size behind.
    EXPECT_EQ(dimension.width, 0);
    // The stream also served the refused call above, so its being empty covers both failures.
    EXPECT_TRUE(decoded.Bytes().empty());
}

}  // namespace
