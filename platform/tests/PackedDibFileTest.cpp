// The checks that decide which BMP files the engine keeps as raw packed DIBs, and the
// file header it writes in front of one.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "image/PackedDibFile.h"

using namespace platform;

namespace {

// Builds info headers field by field, or decodes one from raw bytes, and runs them through the
// layout, raw-read and file-fit checks with tables of cases. The layout that FindDibRowLayout
// fills is what DibPixelsFitFile goes on to measure, so a header has to pass the first before the
// second means anything. Info states a 40-byte header and leaves the compression and image size at
// 0 unless a case sets them.
DibInfoFields Info(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0,
                   uint32_t sizeImage = 0)
{
    DibInfoFields info;
    info.size = 40;
    info.width = width;
    info.height = height;
    info.bitCount = bits;
    info.compression = compression;
    info.sizeImage = sizeImage;
    return info;
}

}  // namespace

TEST(PackedDibFile, DecodesTheInfoFieldsLittleEndian)
{
    // Width 0x00002710 is 10000 and height 0xFFFFFFF6 is -10, so the height must be read as
    // signed. The 1 at offset 12 is the plane count, which has to be stepped over to reach the 24
    // bits at offset 14.
    unsigned char bytes[40] = {40, 0, 0, 0, 0x10, 0x27, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0, 3, 0, 0, 0,
                               0x00, 0x01, 0, 0};
    DibInfoFields info = DibInfoFields::Decode(bytes);
    EXPECT_EQ(info.size, 40u);
    EXPECT_EQ(info.width, 10000);
    EXPECT_EQ(info.height, -10);
    EXPECT_EQ(info.bitCount, 24);
    EXPECT_EQ(info.compression, 3u);
    EXPECT_EQ(info.sizeImage, 256u);
}

TEST(PackedDibFile, RowLayoutsAndWhatIsReadRaw)
{
    // The two verdicts are independent: a header without a usable size still counts as raw, since
    // that answer turns on depth and compression. A caller needs both. The zeros in the unsound
    // cases are fillers and are not compared.
    struct Case {
        const char* what;
        DibInfoFields info;
        bool sound;
        uint32_t rowBytes;
        uint32_t rows;
        bool topDown;
        bool raw;
    } cases[] = {
        // 5 pixels of 3 bytes are 15, padded to 16.
        {"24-bit bottom-up", Info(5, 3, 24), true, 16, 3, false, true},
        {"24-bit top-down", Info(5, -3, 24), true, 16, 3, true, true},
        {"16-bit bit fields", Info(3, 2, 16, 3), true, 8, 2, false, true},
        {"32-bit", Info(1, 1, 32), true, 4, 1, false, true},
        {"24-bit bit fields are not raw", Info(5, 3, 24, 3), true, 16, 3, false, false},
        {"8-bit has a colour table", Info(5, 3, 8), true, 8, 3, false, false},
        {"run-length coded", Info(5, 3, 24, 1), true, 16, 3, false, false},
        {"no width", Info(0, 3, 24), false, 0, 0, false, true},
        {"negative width", Info(-5, 3, 24), false, 0, 0, false, true},
        {"no height", Info(5, 0, 24), false, 0, 0, false, true},
        {"the most negative height", Info(5, INT32_MIN, 24), false, 0, 0, false, true},
        // 2^31 - 1 pixels of 24 bits are more bits than 32 bits count.
        {"a row past 32 bits", Info(INT32_MAX, 1, 24), false, 0, 0, false, true},
        // 65536 x 65536 x 3 bytes is 12 GiB.
        {"rows past 32 bits", Info(65536, 65536, 24), false, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DibRowLayout layout;
        ASSERT_EQ(FindDibRowLayout(c.info, &layout), c.sound);
        EXPECT_EQ(IsRawReadableDib(c.info), c.raw);
        if (c.sound) {
            EXPECT_EQ(layout.rowBytes, c.rowBytes);
            EXPECT_EQ(layout.rows, c.rows);
            EXPECT_EQ(layout.topDown, c.topDown);
        }
    }
}

TEST(PackedDibFile, PixelsMustLieInTheFile)
{
    DibRowLayout layout;
    ASSERT_TRUE(FindDibRowLayout(Info(5, 3, 24), &layout));  // 48 bytes of rows
    // The headers take 14 + 40 = 54 bytes, so 48 bytes of rows end at 102. A stated size of 0
    // leaves the rows to be measured from the layout.
    struct Case {
        const char* what;
        uint32_t sizeImage;
        uint32_t offBits;
        uint64_t fileLength;
        bool fits;
    } cases[] = {
        {"exactly the rows", 0, 54, 102, true},
        {"rows and a tail", 0, 54, 200, true},
        {"one byte short", 0, 54, 101, false},
        {"rows inside the headers", 0, 53, 200, false},
        {"offset past the file", 0, 300, 200, false},
        {"stated size matches", 48, 54, 102, true},
        {"stated size cuts the rows short", 47, 54, 200, false},
        {"stated size reaches past the file", 49, 54, 102, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The layout stays the same while the stated size varies: 47 fails for being under the 48
        // bytes of rows, 49 because 54 + 49 = 103 passes the end at 102.
        EXPECT_EQ(DibPixelsFitFile(Info(5, 3, 24, 0, c.sizeImage), layout, c.offBits, c.fileLength), c.fits);
    }
}

TEST(PackedDibFile, ReversesRowsAndWritesTheFileHeader)
{
    // Three rows of two bytes: with an odd count the middle row must stay where it is.
    DibRowLayout layout{2, 3, true};
    unsigned char bits[] = {1, 1, 2, 2, 3, 3};
    ReverseDibRows(bits, layout);
    const unsigned char wanted[] = {3, 3, 2, 2, 1, 1};
    EXPECT_EQ(0, memcmp(bits, wanted, sizeof bits));

    unsigned char bytes[BmpFileHeader::kSize];
    // The argument is the size of the pixels alone; the file size written is 54 + 48 = 102, and
    // the pixel offset 54 stands at byte 10.
    DibFileHeader(48).Encode(bytes);
    const unsigned char header[] = {'B', 'M', 102, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    EXPECT_EQ(0, memcmp(bytes, header, sizeof bytes));
}
