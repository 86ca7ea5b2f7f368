// Non-RAW photographs in the output kinds: the byte-for-byte copy of a JPEG that stays one, and
// decoding through the codec into the JPEG, Exif-TIFF, BMP and row outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecBinding.h"
#include "DevCodecCalls.h"
#include "DevConversions.h"
#include "ImageTools.h"
#include "JpegWriter.h"
#include "PlugInFolder.h"
#include "streams/qlStreams.h"

namespace devtest {
namespace {

using namespace devlib;
using Bytes = std::vector<uint8_t>;

// Filled by Record, which has no access to the test object. SetUp empties it, so within a test it
// holds only the reports made since then or since the last clear.
std::vector<int> g_reports;

// The progress callback handed to qlCreateStepMemStream. It notes each percentage in order and
// answers with status 0, so a report never signals an error to its caller.
void Record(void*, uint16_t percent, qllStatus* status)
{
    g_reports.push_back(percent);
    *status = 0;
}

// Opens the codec's decoder only to have it fill in the properties, then closes it again. The
// stored size is set equal to the view size. The result is a copy, so a test can alter one field
// of it and pass it to Convert.
qlBaseFullViewProperties Described(const Bytes& jpeg)
{
    MemStream s(jpeg);
    qlBaseFullViewProperties d{};
    uintptr_t decoder = 0;
    EXPECT_EQ(CodecOpen(s.get(), kCodecDecoder, &d, &decoder), 0);
    CodecClose(decoder);
    d.storedWidth = d.view.width;
    d.storedHeight = d.view.height;
    d.fileBitsPerPixel = 2.0f;
    return d;
}

Bytes Decoded(const Bytes& file)
{
    MemStream in(file), out;
    EXPECT_EQ(CodecDecodeView(in.get(), out.get()), 0);
    return out.Bytes();
}

struct Converted {
    int32_t status = -1;
    Bytes file;
};

// Runs one conversion into a memory stream that reports to Record. Without a description the
// source is described by Described, so the source must then be a file the codec can open. The
// output bytes are copied before the stream is disposed, which lets the result outlive it.
Converted Convert(const Bytes& source, uint8_t kind, uint32_t options, uint16_t progressMode = 1,
                  const qlBaseFullViewProperties* description = nullptr)
{
    MemStream in(source);
    qllStream* out = qlCreateStepMemStream(4096, progressMode, Record, "out");
    Converted c;
    c.status = qlDevConvertImage(in.get(), kind, out, options, description ? *description : Described(source));
    const auto* data = static_cast<const uint8_t*>(qlGetMemStreamBuffer(out));
    c.file.assign(data, data + qlGetMemStreamLength(out));
    qlDisposeMemStream(out, 1);
    return c;
}

class ImageConversion : public testing::Test {
protected:
    void SetUp() override
    {
        // Described and Decoded call the codec, so nothing here can run unless it is bound first.
        // A skip in SetUp also keeps the test body from running.
        if (!BindBuiltCodecAndParse())
            GTEST_SKIP() << "the codec or parse bundle was not built";
        g_reports.clear();
    }
    const Bytes jpeg = qltest::encodeJpeg(48, 32);
};

TEST_F(ImageConversion, JpegThatStaysAJpegIsCopiedByteForByte)
{
    for (uint16_t mode : {2, 3}) {
        // Emptied for each mode, so that the last report checked below comes from this conversion
        // and not from the one before.
        g_reports.clear();
        const Converted c = Convert(jpeg, 5, 0, mode);
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(c.file, jpeg);
        ASSERT_FALSE(g_reports.empty());
        EXPECT_EQ(g_reports.back(), 100) << "mode " << mode;
    }
    // Only the RAW layout differs from what Convert would pass by itself, so the changed outcome
    // is due to that field.
    qlBaseFullViewProperties raw = Described(jpeg);
    raw.rawLayout = 1;
    const Converted recoded = Convert(jpeg, 2, 0, 1, &raw);
    ASSERT_EQ(recoded.status, 0);
    EXPECT_NE(recoded.file, jpeg) << "a JPEG with a RAW layout is coded again";
}

TEST_F(ImageConversion, CodingOptionsDecodeAndEncodeAgain)
{
    // With option 0x200 the file differs from the source but still decodes to 48 x 32 pixels of
    // three bytes, 4608 in all. Option 0x100 is refused with 7 for both kinds tried.
    const Converted c = Convert(jpeg, 2, 0x200);
    ASSERT_EQ(c.status, 0);
    EXPECT_NE(c.file, jpeg);
    EXPECT_EQ(Decoded(c.file).size(), size_t{48} * 32 * 3);
    EXPECT_EQ(Convert(jpeg, 13, 0x100).status, 7);
    EXPECT_EQ(Convert(jpeg, 2, 0x100).status, 7);
}

TEST_F(ImageConversion, DecodedIntoTiffRowsAndBmp)
{
    // The codec's own decoding is the reference that each output below is compared with.
    const Bytes pixels = Decoded(jpeg);
    const Converted tiff = Convert(jpeg, 3, 0);
    ASSERT_EQ(tiff.status, 0) << std::hex << tiff.status;
    EXPECT_EQ(Decoded(tiff.file), pixels) << "Exif-TIFF keeps the decoded pixels";
    if (HaveProgram("tiffinfo")) {
        EXPECT_NE(TiffInfo(tiff.file).find("Image Width: 48 Image Length: 32"), std::string::npos);
    }
    const Converted wide = Convert(jpeg, 9, 0);
    ASSERT_EQ(wide.status, 0) << std::hex << wide.status;
    EXPECT_EQ(Decoded(wide.file), pixels) << "16-bit samples that narrow back to the decoded ones";
    if (HaveProgram("tiffinfo")) {
        EXPECT_NE(TiffInfo(wide.file).find("Bits/Sample: 16"), std::string::npos);
    }
    const Converted rows = Convert(jpeg, 4, 0);
    ASSERT_EQ(rows.status, 0);
    EXPECT_EQ(rows.file, pixels);
    for (uint8_t kind : {13, 14}) {
        const Converted bmp = Convert(jpeg, kind, 0);
        ASSERT_EQ(bmp.status, 0) << int(kind);
        // 54 header bytes and 4608 pixel bytes make 4662. A row of 48 pixels takes 144 bytes,
        // already a multiple of four, so no padding enters the size or the row offsets below.
        ASSERT_EQ(bmp.file.size(), 54u + 48 * 3 * 32);
        // Stored rows run bottom-up in kind 13 and top-down in 14, pixels as blue, green, red.
        for (uint32_t y = 0; y < 32; ++y) {
            // For kind 13 the picture's top row, y = 0, is stored row 31 and starts at byte 54 +
            // 31 * 144 = 4518; for kind 14 it starts at byte 54.
            const uint32_t stored = kind == 13 ? 31 - y : y;
            for (uint32_t x = 0; x < 48; ++x) {
                const uint8_t* bgr = &bmp.file[54 + stored * 144 + x * 3];
                const uint8_t* rgb = &pixels[(y * 48 + x) * 3];
                ASSERT_TRUE(bgr[0] == rgb[2] && bgr[1] == rgb[1] && bgr[2] == rgb[0]) << x << "," << y;
            }
        }
    }
}

// The codec decodes a grey JPEG into RGB rows already, so the BMP holds grey pixels of the
// picture's width, not three times as many.
TEST_F(ImageConversion, GreyJpegBecomesAGreyBmp)
{
    const Bytes grey = qltest::encodeJpeg(40, 24, 1);
    qlBaseFullViewProperties d = Described(grey);
    EXPECT_EQ(d.view.isColour, 0);
    const Converted bmp = Convert(grey, 14, 0, 1, &d);
    ASSERT_EQ(bmp.status, 0);
    ASSERT_EQ(bmp.file.size(), 54u + 40 * 3 * 24);
    const Bytes pixels = Decoded(grey);
    // Rows of 40 pixels take 120 bytes and need no padding, and kind 14 stores them top-down, so
    // one running index addresses the same pixel in both buffers.
    for (size_t i = 0; i < size_t{40} * 24; ++i) {
        const uint8_t* bgr = &bmp.file[54 + i * 3];
        ASSERT_TRUE(bgr[0] == bgr[1] && bgr[1] == bgr[2] && bgr[0] == pixels[i * 3]) << i;
    }
}

TEST_F(ImageConversion, PassThroughOfAnEmptySourceAndMissingCallbacks)
{
    MemStream empty;
    qllStream* out = qlCreateStepMemStream(64, 2, Record, "out");
    EXPECT_EQ(qlDevPassThroughCopy(empty.get(), out), 0);
    EXPECT_EQ(qlGetMemStreamLength(out), 0u);
    // Even with nothing to copy, completion is reported exactly once.
    EXPECT_EQ(g_reports, std::vector<int>{100});
    // A copy of the stream's struct, so removing its read callback leaves the original whole. The
    // missing callback gives 101, while a null source gives 7.
    qllStream noRead = *empty.get();
    noRead.read = nullptr;
    EXPECT_EQ(qlDevPassThroughCopy(&noRead, out), 101);
    EXPECT_EQ(qlDevPassThroughCopy(nullptr, out), 7);
    qlDisposeMemStream(out, 1);
}

}  // namespace
}  // namespace devtest
