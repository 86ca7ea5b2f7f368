// QLDevelop: photographs that are not RAW files, through the parse library's description and the
// non-RAW conversion, into the kinds a client asks for; and what it refuses.
#include <gtest/gtest.h>

#include "ImageTools.h"
#include "CameraFiles.h"
#include "JpegWriter.h"
#include "PlugInFolder.h"
#include "image/ImageFile.h"

namespace devtest {
namespace {

using PlainDevelopFn = int32_t (*)(qllStream*, uint32_t, uint8_t, uint32_t, int16_t, uint32_t, uint32_t, qllStream*,
                                   uint32_t, uint32_t);

// One plug-ins folder with its loaded library serves all tests of the suite, while each test gets
// a scratch folder of its own. s_folder is a pointer so that the folder is built when the suite
// starts and removed when it ends, not during static initialisation.
class PlainDevelop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new PlugInFolder(PlugInFolder::Everything());
        ASSERT_EQ(s_folder->Init(), 0);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    static int32_t Develop(qllStream* source, uint8_t format, int16_t restrictFlag, qllStream* output,
                           uint32_t options = 0)
    {
        // The function is looked up by name and cast without a check, so PlainDevelopFn must match
        // the exported signature exactly. Arguments that no test varies are passed as 0.
        return s_folder->Function<PlainDevelopFn>("QLDevelop")(source, 0, format, 0, restrictFlag, 0, 0, output, 0,
                                                               options);
    }
    platform::RgbImage Read(const std::vector<uint8_t>& bytes)
    {
        // The reader takes a path, so the bytes go through a file. The name is the same on each
        // call, which is fine because the pixels are returned by value.
        const std::string path = m_scratch.File("picture");
        WriteFileBytes(path, bytes);
        platform::ImageFile file;
        // As stored: the camera's orientation tag is the client's to apply.
        EXPECT_TRUE(platform::ReadImageFile(path, file, {.applyOrientation = false}).ok());
        return file.pixels;
    }

    static PlugInFolder* s_folder;
    Scratch m_scratch;
};

PlugInFolder* PlainDevelop::s_folder = nullptr;

// A camera's Exif JPEG with a real picture.
qltest::Bytes ExifPhoto(int width, int height)
{
    // The Exif segment is written separately and inserted directly behind the JPEG's start marker,
    // leaving the encoded picture itself unchanged.
    qltest::JpegWriter app1;
    app1.exif(qltest::minimalExifBlock());
    return qltest::insertAfterSoi(qltest::encodeJpeg(width, height, 3, false), app1.bytes());
}

TEST_F(PlainDevelop, JpegIntoEachKind)
{
    const qltest::Bytes jpeg = ExifPhoto(64, 48);
    const platform::RgbImage original = Read(jpeg);
    MemStream source(jpeg);
    MemStream copy;
    ASSERT_EQ(Develop(source.get(), 2, 0, copy.get()), 0);
    EXPECT_EQ(copy.Bytes(), jpeg) << "a JPEG that stays a JPEG is copied";

    // The same source stream is used again for every kind without being rewound here, so QLDevelop
    // has to find its own starting position.
    for (uint8_t format : {uint8_t{13}, uint8_t{14}, uint8_t{3}, uint8_t{8}}) {
        SCOPED_TRACE(int(format));
        MemStream out;
        ASSERT_EQ(Develop(source.get(), format, 0, out.get()), 0);
        const platform::RgbImage got = Read(out.Bytes());
        // The sizes are asserted before the loop, because it indexes the original with the
        // result's length.
        ASSERT_EQ(got.width, 64);
        ASSERT_EQ(got.height, 48);
        int worst = 0;
        for (size_t i = 0; i < got.bgr.size(); ++i)
            worst = std::max(worst, std::abs(int(got.bgr[i]) - int(original.bgr[i])));
        EXPECT_LE(worst, 2) << "the decoded JPEG, written losslessly";
    }
    MemStream lines;
    ASSERT_EQ(Develop(source.get(), 4, 1, lines.get()), 0);
    // Plain RGB lines have no header and no padding: 64 * 48 * 3 = 9216 bytes.
    EXPECT_EQ(lines.Bytes().size(), 64u * 48 * 3);
}

TEST_F(PlainDevelop, RefusesWhatItCannotDo)
{
    MemStream source(ExifPhoto(16, 8));
    MemStream out;
    EXPECT_EQ(Develop(source.get(), 2, 1, out.get()), 7) << "the restrict flag takes RGB lines only";
    EXPECT_EQ(Develop(source.get(), 7, 0, out.get()), 0x05000060) << "an 8-bit source into 16-bit lines";
    // Copies the stream record and removes only its seek function. The copy still works on the
    // data of source, which has to outlive it.
    qllStream blind = *source.get();
    blind.seek = nullptr;
    EXPECT_EQ(Develop(&blind, 4, 0, out.get()), 101);
    EXPECT_EQ(Develop(nullptr, 4, 0, out.get()), 0x05000062);
    // All the refused calls shared this output, so its being empty shows that none of them wrote
    // anything before giving up.
    EXPECT_TRUE(out.Bytes().empty());
}

TEST_F(PlainDevelop, SixteenBitTiffNeedsSixteenBitOutput)
{
    // Without the tool the test is skipped and not failed, since the missing picture says nothing
    // about the library.
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick makes the 16-bit TIFF";
    const std::string path = m_scratch.File("wide.tif");
    ASSERT_TRUE(Convert("-size 8x6 gradient:red-blue -depth 16 -type TrueColor -compress none " + path));
    MemStream source(ReadFileBytes(path));
    MemStream out;
    // The status is the one an 8-bit source gets for 16-bit lines: depth is not converted in
    // either direction.
    EXPECT_EQ(Develop(source.get(), 4, 0, out.get()), 0x05000060);
}

}  // namespace
}  // namespace devtest
