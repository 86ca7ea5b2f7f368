// Exif-TIFF output: the conversions from pixel rows, the bit modes they take, and the codec write
// stream behind QLDevelop's format 3; every file is read back with Debian's tools.
#include <gtest/gtest.h>

#include <cstring>

#include "ByteWriter.h"
#include "JpegWriter.h"
#include "LbPlugInFolder.h"
#include "LbToolCheck.h"
#include "devlibB.h"

using lbtest::MemStream;
using lbtest::PlugInFolder;
using qltest::Bytes;

namespace {

// The tests here take their exports from one parse and codec folder and call them through the
// function types below, which must match the exported signatures because the lookup by name cannot
// check them.
PlugInFolder& Folder()
{
    return lbtest::ParseAndCodecFolder();
}

using PlainFn = int32_t (*)(qllStream*, uint8_t, qlBaseFullViewProperties*, qlBasePictureProperties*,
                            qlBaseShootingProperties*, qlRuntimeTypeProperty**, qllStream*, uint16_t);
using ExtendedFn = int32_t (*)(uint32_t, qllStream*, uint8_t, uint32_t, uint8_t, uint16_t, uint16_t,
                               qlBaseFullViewProperties*, qlBasePictureProperties*, qlBaseShootingProperties*,
                               qlRuntimeTypeProperty**, qllStream*, uint16_t);

// Fills in only the stored size and the resolutions; view.width and view.bitsPerPixel stay zero,
// so the values the tests find there later were written by the conversion. The eleven bytes copied
// leave out the terminator, which the zeroed structure supplies.
qlBaseFullViewProperties Description(uint16_t width, uint16_t height)
{
    qlBaseFullViewProperties d{};
    std::memcpy(d.view.modelName, "QL Camera B", 11);
    d.view.xResolution = d.view.yResolution = 300;
    d.storedWidth = width, d.storedHeight = height;
    d.storedXResolution = d.storedYResolution = 300;
    return d;
}

TEST(LbExifTiff, RowsBecomeATiffWithTheModel)
{
    Bytes rows(40 * 30 * 3, 0x80);
    MemStream pixels(rows);
    MemStream out;
    qlBaseFullViewProperties d = Description(40, 30);
    qltest::ByteWriter model;
    // A record is a 16-bit number, a 32-bit length and then the data: the 4 is the size of the
    // model value behind it.
    model.u16(58).u32(4).u32(0x80000175);
    Bytes record = model.take();
    // The list ends with a null pointer and points into record, which must therefore outlive the
    // call.
    qlRuntimeTypeProperty* list[2] = {reinterpret_cast<qlRuntimeTypeProperty*>(record.data()), nullptr};
    auto convert = Folder().Function<PlainFn>("QLDevelopConvertToExifTiff");
    ASSERT_EQ(convert(pixels.get(), 3, &d, nullptr, nullptr, list, out.get(), 0), 0);
    EXPECT_EQ(d.view.width, 40);
    EXPECT_EQ(d.view.bitsPerPixel, 24);
    const std::string seen = lbtest::ToolOutput("identify -format '%m %wx%h'", out.Bytes(), ".tif");
    EXPECT_EQ(seen, "TIFF 40x30");
    const std::string tags = lbtest::ToolOutput("exiftool -s -s -s -Model", out.Bytes(), ".tif");
    EXPECT_EQ(tags, "QL Camera B\n");
    // The plain form refuses mode 8, which the extended form accepts in a later test.
    EXPECT_EQ(convert(pixels.get(), 8, &d, nullptr, nullptr, list, out.get(), 0), 0x5000060);
    EXPECT_EQ(convert(nullptr, 3, &d, nullptr, nullptr, list, out.get(), 0), 0x5000062);
}

TEST(LbExifTiff, Mode9WritesSixteenBitSamples)
{
    // Six bytes a pixel are three 16-bit samples, so 8 x 4 takes 192 bytes and the description
    // comes back with 48 bits.
    MemStream pixels(Bytes(8 * 4 * 6, 0x12));
    MemStream out;
    qlBaseFullViewProperties d = Description(8, 4);
    auto convert = Folder().Function<PlainFn>("QLDevelopConvertToExifTiff");
    // The property list may be null, just like the picture and shooting properties.
    ASSERT_EQ(convert(pixels.get(), 9, &d, nullptr, nullptr, nullptr, out.get(), 0), 0);
    EXPECT_EQ(d.view.bitsPerPixel, 48);
    EXPECT_EQ(lbtest::ToolOutput("identify -format '%m %wx%h %z'", out.Bytes(), ".tif"), "TIFF 8x4 16");
}

TEST(LbExifTiff, ExtendedFormTakesModeEightAndOnlyRowSources)
{
    MemStream pixels(Bytes(20 * 10 * 3, 0x40));
    MemStream out;
    qlBaseFullViewProperties d = Description(20, 10);
    auto convert = Folder().Function<ExtendedFn>("QLDevelopConvertToExifTiffeX2");
    // The size is given twice, as arguments and in the description, and both agree at 20 x 10.
    ASSERT_EQ(convert(0, pixels.get(), 8, 0, 4, 20, 10, &d, nullptr, nullptr, nullptr, out.get(), 0), 0);
    EXPECT_EQ(lbtest::ToolOutput("identify -format '%m %wx%h'", out.Bytes(), ".tif"), "TIFF 20x10");
    // The fifth argument is now 5 in place of 4 and the mode 3 in place of 8; the call is refused
    // before the output matters.
    EXPECT_EQ(convert(0, pixels.get(), 3, 0, 5, 20, 10, &d, nullptr, nullptr, nullptr, out.get(), 0), 0x5000060);
}

// Pixels short of the picture they are said to be end on the short read's status, by either form,
// and the output keeps what it held: no picture is padded out from the rows there are.
TEST(LbExifTiff, PixelsShortOfThePictureLeaveTheOutputAlone)
{
    // The stream holds 600 bytes, ten rows of 60. Height 11 needs 660 and is one row short, while
    // height 4000 needs 240,000.
    MemStream pixels(Bytes(20 * 10 * 3, 0x40));
    const Bytes held{1, 2, 3, 4};
    auto plain = Folder().Function<PlainFn>("QLDevelopConvertToExifTiff");
    auto extended = Folder().Function<ExtendedFn>("QLDevelopConvertToExifTiffeX2");
    for (uint16_t height : {11, 4000}) {
        SCOPED_TRACE(height);
        // The conversion writes into the description, so each height starts with a new one.
        qlBaseFullViewProperties d = Description(20, height);
        // The output starts with four known bytes; finding them unchanged shows that nothing was
        // written or cut off before the short read was noticed.
        MemStream out(held);
        EXPECT_EQ(plain(pixels.get(), 3, &d, nullptr, nullptr, nullptr, out.get(), 0), 0x50000A7);
        EXPECT_EQ(out.Bytes(), held);
        EXPECT_EQ(extended(0, pixels.get(), 8, 0, 4, 20, height, &d, nullptr, nullptr, nullptr, out.get(), 0),
                  0x50000A7);
        EXPECT_EQ(out.Bytes(), held);
    }
}

TEST(LbExifTiff, QLDevelopWritesFormat3ThroughTheCodecWriteStream)
{
    MemStream source(qltest::encodeJpeg(96, 64));
    MemStream out;
    auto develop = Folder().Function<decltype(&QLDevelop)>("QLDevelop");
    // The source is a JPEG here and not pixel rows, so the picture is decoded on its way to the
    // TIFF.
    ASSERT_EQ(develop(source.get(), 0, 3, 0, 0, 0, 0, out.get(), 0, 0), 0);
    EXPECT_EQ(lbtest::ToolOutput("identify -format '%m %wx%h'", out.Bytes(), ".tif"), "TIFF 96x64");
}

}  // namespace
