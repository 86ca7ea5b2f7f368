// DCF output: the head the writer puts before the JPEG, the Exif block with its thumbnail as
// Debian's tools read it, the quality codes, and a JPEG source that passes unchanged.
#include <gtest/gtest.h>

#include <cstring>

#include "ByteWriter.h"
#include "JpegWriter.h"
#include "LbDcfWriter.h"
#include "LbPlugInFolder.h"
#include "LbToolCheck.h"

using lbtest::MemStream;
using lbtest::PlugInFolder;
using qltest::Bytes;

namespace {

// Built and started once at first use, then shared by the tests here, which fetch their entry
// points from it.
PlugInFolder& Folder()
{
    static PlugInFolder folder = [] {
        PlugInFolder f({"parselibB", "codecB"});
        f.Init();
        return f;
    }();
    return folder;
}

using DcfFn = int32_t (*)(uint32_t, qllStream*, qllStream*, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          qlBaseFullViewProperties*, qlBasePictureProperties*, qlBaseShootingProperties*,
                          qlRuntimeTypeProperty**, qllStream*, int16_t);

Bytes Rows(int width, int height)
{
    Bytes rows(size_t(width) * height * 3);
    // The products wrap at 256, so index 37 gives 259 - 256 = 3, and neighbouring rows differ at
    // the sizes used here.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t(i * 7);
    return rows;
}

qlBaseFullViewProperties Description(uint8_t kind, uint16_t width, uint16_t height)
{
    qlBaseFullViewProperties d{};
    d.view = {{}, kind, 8, 24, 1, width, height, 1.0f, 180, 180};
    // Eleven bytes are the name without its terminator; the assignment above has zeroed the field,
    // so the copy must come after it.
    std::memcpy(d.view.modelName, "QL Camera B", 11);
    d.fileBitsPerPixel = 3.9f;
    d.storedWidth = width, d.storedHeight = height;
    d.rawLayout = 2;
    return d;
}

TEST(LbDcf, PixelsBecomeAnExifJpegWithAThumbnail)
{
    MemStream pixels(Rows(64, 48));
    MemStream thumbnail(Rows(160, 120));
    MemStream out;
    qlBaseFullViewProperties d = Description(4, 64, 48);
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    auto convert = Folder().Function<DcfFn>("QLDevelopConvertToDCFeX2");
    ASSERT_EQ(convert(0, pixels.get(), thumbnail.get(), 4, 0, 0, 0, 0, &d, &picture, &shooting, nullptr, out.get(), 1),
              0);
    const Bytes dcf = out.Bytes();
    // The fixed offsets below need these bytes.
    ASSERT_GT(dcf.size(), 30u);
    EXPECT_EQ((Bytes(dcf.begin(), dcf.begin() + 4)), (Bytes{0xFF, 0xD8, 0xFF, 0xE1}));
    // Start marker, APP1 marker and length word take 6 bytes, so the block begins at 6.
    EXPECT_EQ(std::memcmp(&dcf[6], "Exif\0\0", 6), 0);
    // The segment holds its length word, the Exif block and two bytes of the encoder's head.
    const uint16_t app1 = qltest::readU16(dcf, 4, qltest::Endian::Big);
    // The length counts from offset 4, so a value of 1004 puts the first byte behind the segment
    // at 1008.
    EXPECT_EQ(dcf[4 + app1], 0xFF);
    EXPECT_EQ(dcf[4 + app1 + 1], 0xDB);  // the codec's tables follow the dropped JFIF segment

    // Three -s options print bare values, one per line. The first two come from the JPEG frame and
    // the third from the Exif block, so both have to carry the size; the thumbnail length is left
    // unmatched because it depends on the encoder.
    const std::string seen = lbtest::ToolOutput(
        "exiftool -s -s -s -ImageWidth -ImageHeight -ExifImageWidth -Model -ThumbnailLength", dcf, ".jpg");
    EXPECT_NE(seen.find("64\n48\n64\nQL Camera B\n"), std::string::npos) << seen;
    const std::string thumb = lbtest::ToolOutput("exiftool -b -ThumbnailImage", dcf, ".jpg");
    // Stops here when no thumbnail came out, rather than handing an empty file to the next tool.
    ASSERT_GT(thumb.size(), 100u);
    const std::string thumbSize =
        lbtest::ToolOutput("identify -format '%wx%h'", Bytes(thumb.begin(), thumb.end()), ".jpg");
    EXPECT_EQ(thumbSize, "160x120");
}

TEST(LbDcf, AJpegSourcePassesUnchanged)
{
    const Bytes jpeg = qltest::encodeJpeg(80, 60, 3, false);
    MemStream pixels(jpeg);
    MemStream thumbnail(qltest::encodeJpeg(160, 120));
    MemStream out;
    qlBaseFullViewProperties d = Description(2, 80, 60);
    auto convert = Folder().Function<DcfFn>("QLDevelopConvertToDCFeX2");
    // Picture, shooting and property arguments are all null here, and the conversion must still
    // succeed.
    ASSERT_EQ(convert(0, pixels.get(), thumbnail.get(), 2, 0, 0, 0, 0, &d, nullptr, nullptr, nullptr, out.get(), 0), 0);
    const Bytes dcf = out.Bytes();
    const uint16_t app1 = qltest::readU16(dcf, 4, qltest::Endian::Big);
    EXPECT_EQ(dcf[4 + app1 - 2], 0);  // the APP1 segment ends with two zero bytes
    EXPECT_EQ(dcf[4 + app1 - 1], 0);
    // The source's own two-byte start marker is dropped, as the output already has one; everything
    // after it must match byte for byte.
    EXPECT_TRUE(std::equal(jpeg.begin() + 2, jpeg.end(), dcf.begin() + 4 + app1));
    const std::string seen = lbtest::ToolOutput("identify -format '%m %wx%h'", dcf, ".jpg");
    EXPECT_EQ(seen, "JPEG 80x60");
}

TEST(LbDcf, QualityCodesAndSegmentLengths)
{
    EXPECT_EQ(devlibb::DcfQualityOfCode331(4), 93);
    EXPECT_EQ(devlibb::DcfQualityOfCode331(0), 100);
    EXPECT_EQ(devlibb::DcfQualityOfCode331(12), 100);
    EXPECT_FLOAT_EQ(devlibb::DcfFactorOfCode9(5, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(devlibb::DcfFactorOfCode9(0x8002, 1.0f), 1.9f);
    // Code 9 falls back to the second argument, which code 5 ignores.
    EXPECT_FLOAT_EQ(devlibb::DcfFactorOfCode9(9, 1.5f), 1.5f);
    uint8_t header[6] = {0xFF, 0xD8, 0xFF, 0xE1, 0, 0};
    ASSERT_TRUE(devlibb::qlSetApp1Length(header, 1004));
    // 1004 is 0x03EC, stored high byte first; 70000 does not fit in the 16-bit field.
    EXPECT_EQ(header[4], 0x03);
    EXPECT_EQ(header[5], 0xEC);
    EXPECT_FALSE(devlibb::qlSetApp1Length(header, 70000));
}

TEST(LbDcf, RefusesStreamsWithoutCallbacks)
{
    MemStream pixels(Rows(8, 8));
    MemStream out;
    // A copy of the record with the same context, so only tell is missing and out itself stays
    // usable.
    qllStream noTell = *out.get();
    noTell.tell = nullptr;
    qlBaseFullViewProperties d = Description(4, 8, 8);
    auto convert = Folder().Function<DcfFn>("QLDevelopConvertToDCFeX2");
    EXPECT_EQ(convert(0, pixels.get(), nullptr, 4, 0, 0, 0, 0, &d, nullptr, nullptr, nullptr, &noTell, 0),
              0x5000065);
}

}  // namespace
