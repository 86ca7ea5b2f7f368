// The image-size queries and the capture thumbnail of camera files.
#include <gtest/gtest.h>

#include "JpegWriter.h"
#include "LbPlugInFolder.h"
#include "SecondLineRawFile.h"
#include "devlibB.h"

using lbtest::MemStream;
using lbtest::PlugInFolder;

namespace {

PlugInFolder& Folder()
{
    // The folder is built and initialised once, on the first call, and the tests in this file
    // share it. The lambda lets Init run before the object is stored in the static.
    static PlugInFolder folder = [] {
        PlugInFolder f({"parselibB", "codecB"});
        f.Init();
        return f;
    }();
    return folder;
}

TEST(LbSizeQueries, ThinImageSizeHalvesWhileTheWidthAllows)
{
    auto thin = Folder().Function<decltype(&QLDevelopGetThinImageSize)>("QLDevelopGetThinImageSize");
    struct Case {
        uint8_t kind;
        uint16_t width, height;
        // 3000 x 2000 is halved three times, through 1500 x 1000 and 750 x 500, to 375 x 250. A
        // width of 700 is left as it is although 750 is still halved, so the two cases bracket the
        // limit. Kind 11 is refused with a status, and its sizes are not looked at.
        int32_t status, outWidth, outHeight;
    } cases[] = {{2, 3000, 2000, 0, 375, 250}, {2, 700, 500, 0, 700, 500}, {11, 3000, 2000, 0x5000007, 0, 0}};
    for (const Case& c : cases) {
        qltest::SecondLineRawFile file = qltest::SecondLineCamera(0x80000175, c.width, c.height);
        file.Image(c.kind, c.width, c.height);
        MemStream stream(file.Build());
        int32_t w = 0, h = 0;
        EXPECT_EQ(thin(stream.get(), &w, &h), c.status) << c.width;
        if (c.status == 0) {
            EXPECT_EQ(w, c.outWidth);
            EXPECT_EQ(h, c.outHeight);
        }
    }
}

TEST(LbSizeQueries, ExtractJpegSizeByRecordModelOrLcd)
{
    auto size = Folder().Function<decltype(&QLDevelopGetExtractJpegSize)>("QLDevelopGetExtractJpegSize");
    int32_t w = 0, h = 0;
    // Without a property 134 the size follows from the model id alone.
    MemStream listed(qltest::SecondLineCamera(0x80000168).Build());
    ASSERT_EQ(size(listed.get(), &w, &h), 0);
    EXPECT_EQ(w, 3072);
    EXPECT_EQ(h, 2048);
    qltest::SecondLineRawFile withRecord = qltest::SecondLineCamera(0x80000168);
    // The fourth and fifth 16-bit values are the width and height. The model is the one used just
    // above, so 640 x 480 shows that the record wins over the model's own size.
    withRecord.Property16s(134, {0, 3, 0, 640, 480});
    MemStream recorded(withRecord.Build());
    ASSERT_EQ(size(recorded.get(), &w, &h), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // This model has no size of its own: the LCD image answers here, and without one the query
    // below ends in 0x5000007.
    qltest::SecondLineRawFile lcd = qltest::SecondLineCamera(0x80000175);
    lcd.Lcd(320, 213, {});
    MemStream fromLcd(lcd.Build());
    ASSERT_EQ(size(fromLcd.get(), &w, &h), 0);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 213);
    MemStream none(qltest::SecondLineCamera(0x80000175).Build());
    EXPECT_EQ(size(none.get(), &w, &h), 0x5000007);
}

TEST(LbSizeQueries, CaptureThumbnailAreasFollowTheDcfThumbnail)
{
    auto capture = Folder().Function<decltype(&QLDevelopGetAtCaptureThumbnail)>("QLDevelopGetAtCaptureThumbnail");
    struct Case {
        uint32_t model;
        uint16_t width, height;
        // Areas are inclusive pixel positions. For 120 x 160, columns 7 to 112 leave 7 columns
        // free on either side; the lying picture has the same margins above and below. The last
        // model gets the whole thumbnail.
        qlRect area;
    } cases[] = {{0x80000175, 120, 160, {7, 112, 0, 159}},
                 {0x80000175, 160, 120, {0, 159, 7, 112}},
                 {0x00001234, 120, 160, {0, 119, 0, 159}}};
    for (const Case& c : cases) {
        qltest::SecondLineRawFile file = qltest::SecondLineCamera(c.model);
        file.view[32] = 2;
        // Width and height go in low byte first, and must agree with the JPEG made below.
        file.view[36] = uint8_t(c.width), file.view[37] = uint8_t(c.width >> 8);
        file.view[38] = uint8_t(c.height), file.view[39] = uint8_t(c.height >> 8);
        file.dcfThumbnail = qltest::encodeJpeg(c.width, c.height);
        MemStream stream(file.Build());
        MemStream out;
        int32_t size[2] = {};
        qlRect area{};
        ASSERT_EQ(capture(stream.get(), 2, size, &area, out.get()), 0);
        EXPECT_EQ(size[0], c.width);
        EXPECT_EQ(size[1], c.height);
        EXPECT_EQ(area.left, c.area.left);
        EXPECT_EQ(area.right, c.area.right);
        EXPECT_EQ(area.top, c.area.top);
        EXPECT_EQ(area.bottom, c.area.bottom);
        // The thumbnail must come out byte for byte as stored, which relies on the encoder giving
        // equal bytes for equal sizes.
        EXPECT_EQ(out.Bytes(), qltest::encodeJpeg(c.width, c.height));
    }
}

}  // namespace
