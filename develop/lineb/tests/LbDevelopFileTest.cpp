// QLDevelop on plain JPEG files: the thin-size reduction rules, the output kinds as Debian's
// tools see them, and the refused streams and flags.
#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "JpegWriter.h"
#include "LbPlugInFolder.h"
#include "LbToolCheck.h"
#include "devlibB.h"

using lbtest::MemStream;
using lbtest::PlugInFolder;
using qltest::Bytes;

namespace {

// The folder is built by the lambda on first use, with Init run before it is handed out, and then
// shared by the tests here.
PlugInFolder& Folder()
{
    static PlugInFolder folder = [] {
        PlugInFolder f({"parselibB", "codecB"});
        f.Init();
        return f;
    }();
    return folder;
}

// Looks QLDevelop up by name in the bundle and passes zero for the arguments these tests do not
// vary.
int32_t Develop(qllStream* source, uint8_t format, int16_t flag, qllStream* out, uint32_t options)
{
    return Folder().Function<decltype(&QLDevelop)>("QLDevelop")(source, 0, format, 0, flag, 0, 0, out, 0, options);
}

TEST(LbDevelopFile, ThinReductionOfPlainJpegs)
{
    // The sides are divided by one power of two: 1200 x 1600 is halved, 3000 x 1000 is quartered
    // and 640 x 480 stays as it is.
    struct Case {
        int width, height, outWidth, outHeight;
    } cases[] = {{1200, 1600, 600, 800}, {3000, 1000, 750, 250}, {640, 480, 640, 480}};
    for (const Case& c : cases) {
        MemStream source(qltest::encodeJpeg(c.width, c.height));
        MemStream out;
        ASSERT_EQ(Develop(source.get(), 4, 0, out.get(), 0x100), 0) << c.width;
        // Rows are packed at three bytes a pixel with no padding, so 600 x 800 gives 1,440,000
        // bytes.
        EXPECT_EQ(out.Bytes().size(), size_t(c.outWidth) * c.outHeight * 3) << c.width;
    }
    MemStream source(qltest::encodeJpeg(64, 48));
    MemStream out;
    EXPECT_EQ(Develop(source.get(), 4, 0, out.get(), 0x200), 7);
}

TEST(LbDevelopFile, EveryOutputKindOpensInDebiansTools)
{
    const Bytes jpeg = qltest::encodeJpeg(96, 64);
    struct Case {
        uint8_t format;
        const char* suffix;
        const char* expected;
    } cases[] = {{13, ".bmp", "BMP3 96x64"}, {14, ".bmp", "BMP3 96x64"}, {2, ".jpg", "JPEG 96x64"},
                 {5, ".jpg", "JPEG 96x64"}};
    for (const Case& c : cases) {
        MemStream source(jpeg);
        MemStream out;
        ASSERT_EQ(Develop(source.get(), c.format, 0, out.get(), 0), 0) << int(c.format);
        const std::string seen = lbtest::ToolOutput("identify -format '%m %wx%h'", out.Bytes(), c.suffix);
        EXPECT_NE(seen.find(c.expected), std::string::npos) << int(c.format) << ": " << seen;
    }
    // The JPEG carries this library's JFIF segment, version 1.02, and the property segment.
    MemStream source(jpeg);
    MemStream out;
    ASSERT_EQ(Develop(source.get(), 2, 0, out.get(), 0), 0);
    const Bytes written = out.Bytes();
    // The marker, the APP0 head and the name take bytes 0 to 10, which puts the version at 11 and
    // 12. The first segment ends at 20, and the second has length 2, which counts only the length
    // field itself.
    EXPECT_EQ(written[11], 1);
    EXPECT_EQ(written[12], 2);
    EXPECT_EQ((Bytes(written.begin() + 20, written.begin() + 24)), (Bytes{0xFF, 0xE0, 0, 2}));
}

TEST(LbDevelopFile, RefusesStreamsWithoutTheirCallbacksAndFlagsOutsideRows)
{
    MemStream source(qltest::encodeJpeg(16, 16));
    MemStream out;
    // The callback is cleared in a copy of the structure, so the original stream keeps its own and
    // serves the later calls.
    qllStream noSeek = *source.get();
    noSeek.seek = nullptr;
    EXPECT_EQ(Develop(&noSeek, 4, 0, out.get(), 0), 0x5000065);
    qllStream noTell = *out.get();
    noTell.tell = nullptr;
    EXPECT_EQ(Develop(source.get(), 4, 0, &noTell, 0), 0x5000065);
    // The same output without tell is accepted once the options carry 0x10.
    EXPECT_EQ(Develop(source.get(), 4, 0, &noTell, 0x10), 0);
    EXPECT_EQ(Develop(source.get(), 2, 1, out.get(), 0), 0x5000007);
    // These bytes do not start with a JPEG marker; the test asks only for a failure, not for a
    // particular status.
    MemStream junk(Bytes(64, 0x33));
    EXPECT_NE(Develop(junk.get(), 4, 0, out.get(), 0), 0);
}

}  // namespace
