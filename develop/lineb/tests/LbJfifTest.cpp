// JFIF output: the header the library puts in place of the codec's, checked byte by byte and by
// Debian's tools, and the property stream's second APP0 segment.
#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "LbPlugInFolder.h"
#include "LbBinding.h"
#include "LbJfifStreams.h"
#include "LbToolCheck.h"
#include "SecondLineRawFile.h"
#include "devlibB.h"
#include "qlCodec.h"

using lbtest::MemStream;
using lbtest::PlugInFolder;
using qltest::Bytes;

namespace {

// The encode tests reach the library through this shared folder, while the property stream tests
// further down bind it in process and call its functions directly.
PlugInFolder& Folder()
{
    return lbtest::ParseAndCodecFolder();
}

// Red follows the column and green the row. The division is by the full width, so the last column
// of 16 has 15 * 255 / 16 = 239 and not 255.
Bytes Gradient(int width, int height)
{
    Bytes rows(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rows[(size_t(y) * width + x) * 3];
            p[0] = uint8_t(x * 255 / width), p[1] = uint8_t(y * 255 / height), p[2] = 90;
        }
    return rows;
}

TEST(LbJfif, EncodeWritesItsOwnHeaderInPlaceOfTheCodecs)
{
    auto encode = Folder().Function<decltype(&QLDevelopEncodeJFIF)>("QLDevelopEncodeJFIF");
    MemStream pixels(Gradient(16, 8));
    MemStream out;
    // Both densities are passed as zero and appear in the header as 180, the 0xB4 in the bytes
    // below.
    ASSERT_EQ(encode(pixels.get(), 16, 8, 0, 0, 0, 4, out.get()), 0);
    const Bytes jpeg = out.Bytes();
    // Guards the copy of the first 20 bytes, which would run past the end of a shorter output.
    ASSERT_GT(jpeg.size(), 20u);
    const Bytes head(jpeg.begin(), jpeg.begin() + 20);
    EXPECT_EQ(head, (Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 0xB4, 0, 0xB4, 0, 0}));

    // The same pixels straight through the codec, at the factor quality code 4 stands for.
    platform::Bundle codec;
    ASSERT_EQ(platform::Bundle::OpenAtPath(Folder().Path() + "/codecB.bundle", codec), 0);
    auto codecEncode = reinterpret_cast<decltype(&QLCode_EncodeView)>(codec.GetFunction("QLCode_EncodeView"));
    qlBaseFullViewProperties d{};
    // The view is filled by position, so its values must follow the order of the structure's
    // members.
    d.view = {{}, 2, 8, 24, 1, 16, 8, 0.0f, 180, 180};
    d.fileBitsPerPixel = 0.9f;
    d.storedWidth = 16, d.storedHeight = 8;
    // The pixels are made again because the first encode has already read its stream.
    MemStream again(Gradient(16, 8));
    MemStream direct;
    ASSERT_EQ(codecEncode(again.get(), &d, direct.get()), 0);
    EXPECT_EQ(direct.Bytes().size(), jpeg.size());
    // The marker and the APP0 segment take 2 + 2 + 16 = 20 bytes in both files; past them the data
    // must be identical, which shows that only the header was exchanged.
    EXPECT_TRUE(std::equal(jpeg.begin() + 20, jpeg.end(), direct.Bytes().begin() + 20));

    const std::string identify = lbtest::ToolOutput("identify -format '%m %wx%h %x'", jpeg, ".jpg");
    EXPECT_NE(identify.find("JPEG 16x8 180"), std::string::npos) << identify;
    const std::string exif = lbtest::ToolOutput("exiftool -s -s -s -JFIFVersion", jpeg, ".jpg");
    EXPECT_NE(exif.find("1.01"), std::string::npos) << exif;
}

TEST(LbJfif, DensitiesGoIntoTheHeader)
{
    auto encode = Folder().Function<decltype(&QLDevelopEncodeJFIF)>("QLDevelopEncodeJFIF");
    MemStream pixels(Gradient(8, 8));
    MemStream out;
    ASSERT_EQ(encode(pixels.get(), 8, 8, 0, 300, 72, 3, out.get()), 0);
    const Bytes jpeg = out.Bytes();
    // The horizontal density is at offset 14 and the vertical at 16, both with the high byte
    // first.
    EXPECT_EQ(qltest::readU16(jpeg, 14, qltest::Endian::Big), 300);
    EXPECT_EQ(qltest::readU16(jpeg, 16, qltest::Endian::Big), 72);
}

}  // namespace

namespace {

using BoundHere = lbtest::BoundInProcess;

// Stands for what a codec writes first: its own 20-byte JFIF head, with density 72, and five more
// bytes that must pass through unchanged.
Bytes CodecHead()
{
    return {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 72, 0, 72, 0, 0, 0xFF, 0xDB, 1, 2, 3};
}

// A bound library and a second-line camera file whose developed block is the given bytes.
struct PropStreamCase {
    // Members are built in the order they are declared, so the binding exists before the streams
    // and is destroyed after them.
    explicit PropStreamCase(Bytes block) : raw(FileWithBlock(std::move(block))) {}
    // Static because it runs in the initialiser list, before the object is complete.
    static Bytes FileWithBlock(Bytes block)
    {
        qltest::SecondLineRawFile file = qltest::SecondLineCamera(0x80000175);
        file.developedBlock = std::move(block);
        return file.Build();
    }
    BoundHere bound;
    MemStream raw;
    MemStream out;
    qlBaseFullViewProperties d{};
};

TEST(LbJfifProperty, TheDevelopedBlockFollowsAsASecondApp0)
{
    PropStreamCase c(Bytes(500, 0x77));
    c.d.storedXResolution = 300, c.d.storedYResolution = 200;
    // Starts at a value other than zero, so the zero checked below must have been set by the call.
    int32_t err = -1;
    qllStream* jfif = devlibb::qlCreateJfifPropStream(c.raw.get(), c.out.get(), &c.d, &err);
    ASSERT_NE(jfif, nullptr);
    EXPECT_EQ(err, 0);
    const Bytes chunk = CodecHead();
    qllStatus s = 0;
    // The stream is used in the order open, write, close and then dispose; the output is examined
    // only after that.
    jfif->open(jfif->context, QLL_OPEN_WRITE, &s);
    uint32_t n = uint32_t(chunk.size());
    jfif->write(jfif->context, chunk.data(), &n, &s);
    EXPECT_EQ(s, 0);
    jfif->close(jfif->context, &s);
    EXPECT_EQ(devlibb::qlDisposeJfifPropStream(jfif), 0);
    const Bytes written = c.out.Bytes();
    // The new head takes 20 bytes, the second marker with its length 4, the block 500 and the rest
    // of the codec's bytes 5.
    ASSERT_EQ(written.size(), 20u + 4 + 500 + 5);
    EXPECT_EQ(written[12], 2);  // version 1.02
    EXPECT_EQ(qltest::readU16(written, 14, qltest::Endian::Big), 300);
    // 0x01F6 is 502: the 500 bytes of the block and the two of the length field.
    EXPECT_EQ((Bytes(written.begin() + 20, written.begin() + 24)), (Bytes{0xFF, 0xE0, 0x01, 0xF6}));
    EXPECT_EQ(written[24 + 499], 0x77);
    EXPECT_EQ((Bytes(written.end() - 5, written.end())), (Bytes{0xFF, 0xDB, 1, 2, 3}));
}

TEST(LbJfifProperty, ABlockLongerThanOneSegmentIsRefused)
{
    // A segment length has 16 bits and counts its own two bytes, so 65,533 bytes of data is the
    // limit. The refusal comes at creation, with a null stream and the status in err.
    PropStreamCase c(Bytes(70000, 1));
    int32_t err = 0;
    EXPECT_EQ(devlibb::qlCreateJfifPropStream(c.raw.get(), c.out.get(), &c.d, &err), nullptr);
    EXPECT_EQ(err, 0x5000060);
}

}  // namespace
