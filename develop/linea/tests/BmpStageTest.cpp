// The BMP reader against files that ImageMagick writes in every depth, the layout rules of
// both stages on small hand-made files, and the writer's files read back by ImageMagick.
#include <gtest/gtest.h>

#include <cstring>

#include "DevBmpStages.h"
#include "ImageTools.h"
#include "PlugInFolder.h"
#include "streams/qlStreams.h"

namespace devtest {
namespace {

using namespace devlib;

// Creates a reader over the file in memory and pulls the whole picture through it in the given
// chunk sizes. Creating the reader fills the view, and the byte count comes from that: width times
// height times three. A refused file gives an empty vector. The optional status is that of the
// creation only, not of the reads.
std::vector<uint8_t> ReadAll(const std::vector<uint8_t>& file, qlBaseViewProperties* view,
                             const std::vector<uint32_t>& chunks = {1u << 20}, int32_t* status = nullptr)
{
    MemStream source(file);
    int32_t s = 0;
    qllStream* reader = qlDevCreateBmpReaderStage(source.get(), view, &s);
    if (status != nullptr)
        *status = s;
    if (reader == nullptr)
        return {};
    const std::vector<uint8_t> rgb = ReadInChunks(reader, uint32_t(view->width) * view->height * 3, chunks);
    qlDevDisposeBmpReaderStage(reader);
    return rgb;
}

TEST(BmpReader, BottomUpRowsComeTopFirstAsRedGreenBlue)
{
    // Stored last is the top row; pixels are stored blue, green, red.
    const auto file = HandMadeBmp(3, 2, 24, 0, {},
                                  {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}});
    qlBaseViewProperties view{};
    // The stored triple 10, 11, 12 opens the last stored row, so it comes out first, as 12, 11,
    // 10.
    EXPECT_EQ(ReadAll(file, &view, {18}),
              (std::vector<uint8_t>{12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7}));
    EXPECT_EQ(view.imageKind, 13);
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(view.xResolution, 72);
    // A negative height keeps the stored order.
    const auto topDown = HandMadeBmp(3, -2, 24, 0, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}});
    // Chunks of 4 and 2 bytes end inside pixels, so the reader has to carry on in the middle of a
    // triple.
    EXPECT_EQ(ReadAll(topDown, &view, {4, 2}),
              (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}));
    EXPECT_EQ(view.imageKind, 14);
}

// Five-bit channels are moved up three bits and the low bits stay zero. The word 0x7FFF is 31 in
// each channel and gives 248 three times, not 255; 0x001F has only the blue bits and gives 0, 0,
// 248.
TEST(BmpReader, PaletteAndDefaultMasks)
{
    // Palette entries take four bytes, stored blue, green, red and a spare one. Entry 5 is blue 1,
    // green 2, red 3, so the pixel reads as 3, 2, 1.
    std::vector<uint8_t> palette(256 * 4, 0);
    palette[5 * 4] = 1;
    palette[5 * 4 + 1] = 2;
    palette[5 * 4 + 2] = 3;
    qlBaseViewProperties view{};
    EXPECT_EQ(ReadAll(HandMadeBmp(1, 1, 8, 0, palette, {{5}}), &view), (std::vector<uint8_t>{3, 2, 1}));
    // Sixteen bits without bit fields are 5-5-5 with blue lowest.
    EXPECT_EQ(ReadAll(HandMadeBmp(2, 1, 16, 0, {}, {{0xFF, 0x7F, 0x1F, 0x00}}), &view),
              (std::vector<uint8_t>{248, 248, 248, 0, 0, 248}));
}

// Refusals fall into three groups: 7 for a format the reader does not handle, 96 for unusable
// sizes, and the stream's own end-of-file status, passed on unchanged, when the header is cut
// short.
TEST(BmpReader, RefusesWhatItCannotRead)
{
    qlBaseViewProperties view{};
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t status;
    } cases[] = {
        {"run-length", HandMadeBmp(2, 1, 8, 1, std::vector<uint8_t>(1024), {{0, 0}}), 7},
        {"depth 2", HandMadeBmp(2, 1, 2, 0, std::vector<uint8_t>(16), {{0}}), 7},
        {"zero width", HandMadeBmp(0, 1, 24, 0, {}, {{}}), 96},
        {"zero height", HandMadeBmp(1, 0, 24, 0, {}, {}), 96},
        {"absurd height", HandMadeBmp(70000, 70000, 24, 0, {}, {{0, 0, 0}}), 96},
        {"not a BMP", std::vector<uint8_t>(60, 'x'), 7},
        {"short file", std::vector<uint8_t>{'B', 'M', 0}, QL_STREAM_END_OF_FILE},
    };
    for (const auto& c : cases) {
        int32_t status = 0;
        ReadAll(c.file, &view, {1u << 20}, &status);
        EXPECT_EQ(status, c.status) << c.what;
    }
    // Without a source stream there is nothing to parse, and the code is 98 rather than one of
    // those above.
    int32_t status = 0;
    EXPECT_EQ(qlDevCreateBmpReaderStage(nullptr, &view, &status), nullptr);
    EXPECT_EQ(status, 98);
}

TEST(BmpReader, SeekAndTellCountRgbBytesOfTheTopDownImage)
{
    const auto file = HandMadeBmp(3, 2, 24, 0, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}});
    MemStream source(file);
    qlBaseViewProperties view{};
    int32_t s = 0;
    qllStream* reader = qlDevCreateBmpReaderStage(source.get(), &view, &s);
    ASSERT_NE(reader, nullptr);
    qllStatus status = 0;
    reader->open(reader->context, QLL_OPEN_READ, &status);
    reader->seek(reader->context, QLL_SEEK_CURRENT, 10, &status);  // second row, first pixel, green
    EXPECT_EQ(reader->tell(reader->context, &status), 12u);
    uint8_t bytes[3] = {};
    uint32_t length = 3;
    reader->read(reader->context, bytes, &length, &status);
    // A row is 9 bytes, so byte 10 is the second of the lower row 3, 2, 1, 6, 5, 4. The read takes
    // the rest of the first pixel and the red of the next.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{2, 1, 6}));
    // The whole image is 18 bytes, so going back 100 lands before its start from any position.
    reader->seek(reader->context, QLL_SEEK_CURRENT, -100, &status);
    EXPECT_EQ(status, 96);
    reader->close(reader->context, &status);
    qlDevDisposeBmpReaderStage(reader);
}

// Each depth ImageMagick writes, from a picture it can hold in that depth; ImageMagick's own
// reading of the file is the expected image. Five-bit and six-bit channels are compared in
// their top bits, which is all such a file keeps.
TEST(BmpReader, ReadsImageMagickFilesOfEveryDepth)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    Scratch scratch;
    // bits is the depth the written file must declare. colours is the number of distinct colours
    // the picture may cycle through, with 0 for no limit. keep holds one mask per channel, in the
    // order red, green, blue.
    struct Depth {
        const char* options;
        uint16_t bits;
        uint32_t colours;
        uint8_t keep[3];
    } depths[] = {
        {"-type bilevel BMP3:", 1, 2, {0xFF, 0xFF, 0xFF}},
        {"-type palette -colors 16 BMP3:", 4, 16, {0xFF, 0xFF, 0xFF}},
        {"-type palette -compress none BMP3:", 8, 200, {0xFF, 0xFF, 0xFF}},
        {"-define bmp:subtype=RGB565 BMP:", 16, 0, {0xF8, 0xFC, 0xF8}},
        {"-define bmp:subtype=RGB555 BMP:", 16, 0, {0xF8, 0xF8, 0xF8}},
        {"-type truecolor BMP3:", 24, 0, {0xFF, 0xFF, 0xFF}},
        {"-type truecolor BMP:", 24, 0, {0xFF, 0xFF, 0xFF}},
        {"-alpha on BMP:", 32, 0, {0xFF, 0xFF, 0xFF}},
    };
    for (const Depth& d : depths) {
        // At 24 bits a row is 69 bytes, stored as 72; at 1 bit it is 3 bytes, stored as 4.
        Rgb picture{23, 7, {}};  // an odd width, so stored rows are padded
        picture.bytes.resize(23 * 7 * 3);
        for (uint32_t y = 0; y < 7; ++y)
            for (uint32_t x = 0; x < 23; ++x) {
                const uint32_t i = y * 23 + x;
                uint8_t* p = picture.at(x, y);
                if (d.colours == 2) {
                    p[0] = p[1] = p[2] = (x + y) % 3 == 0 ? 255 : 0;
                } else if (d.colours != 0) {
                    // Equal k gives equal colours, so the picture never needs more than d.colours
                    // palette entries and the palette files lose nothing. The products may pass
                    // 255 and wrap. With 161 pixels the 200-colour case does not repeat.
                    const uint32_t k = i % d.colours;
                    p[0] = uint8_t(k * 37);
                    p[1] = uint8_t(k * 11 + 5);
                    p[2] = uint8_t(255 - k * 3);
                } else {
                    p[0] = uint8_t(x * 11);
                    p[1] = uint8_t(y * 36);
                    p[2] = uint8_t((x * y * 7) & 0xFF);
                }
            }
        const std::string ppm = scratch.File("in.ppm"), bmp = scratch.File("out.bmp"), back = scratch.File("back.ppm");
        WritePpm(ppm, picture);
        ASSERT_TRUE(Convert(ppm + " " + d.options + bmp)) << d.options;
        // The expected image is read back from the BMP, not taken from the picture, so that a loss
        // in writing the file is not blamed on the reader.
        ASSERT_TRUE(Convert(bmp + " -depth 8 " + back)) << d.options;
        const std::vector<uint8_t> file = ReadFileBytes(bmp);
        ASSERT_GT(file.size(), 30u);
        // Byte 28 is the low byte of the header's bit count. The check makes sure that the options
        // really produced the depth this case is meant to cover.
        ASSERT_EQ(file[28], d.bits) << d.options;
        const Rgb expected = ReadPpm(back);
        qlBaseViewProperties view{};
        int32_t status = 0;
        // Neither 5, 1 nor 64 is a multiple of three, so reads break off inside pixels, and 64
        // bytes reach into a second stored row of every width-23 picture only when they start near
        // its end.
        const std::vector<uint8_t> got = ReadAll(file, &view, {5, 1, 64}, &status);
        ASSERT_EQ(status, 0) << d.options;
        ASSERT_EQ(view.width, 23);
        ASSERT_EQ(view.height, 7);
        ASSERT_EQ(got.size(), expected.bytes.size()) << d.options;
        int mismatches = 0;
        // Only the expected side is masked, so the reader must leave the dropped low bits at zero.
        // A full five-bit channel that ImageMagick widens to 255 is compared as 255 & 0xF8, which
        // is 248. The index modulo 3 picks the channel.
        for (size_t i = 0; i < got.size(); ++i)
            mismatches += got[i] != (expected.bytes[i] & d.keep[i % 3]);
        EXPECT_EQ(mismatches, 0) << d.options;
    }
}

// Runs rows through a writer stage in pieces of chunk bytes and returns the finished file. A
// refused view or any failing call gives an empty vector, which callers notice through the size or
// the contents. chunk must not be 0, or the loop would not advance.
std::vector<uint8_t> WriteBmp(const qlBaseViewProperties& view, bool topDown, const void* rows, uint32_t length,
                              uint32_t chunk)
{
    MemStream out;
    int32_t s = 0;
    qllStream* writer = qlDevCreateBmpWriterStage(out.get(), &view, topDown, &s, 1);
    if (writer == nullptr)
        return {};
    qllStatus status = 0;
    writer->open(writer->context, QLL_OPEN_WRITE, &status);
    const auto* bytes = static_cast<const uint8_t*>(rows);
    for (uint32_t at = 0; at < length && status == 0; at += chunk) {
        // The last piece is cut to what is left, so a length that is no multiple of chunk does not
        // read past the rows.
        uint32_t n = std::min(chunk, length - at);
        writer->write(writer->context, bytes + at, &n, &status);
    }
    writer->close(writer->context, &status);
    qlDevDisposeBmpWriterStage(writer);
    // The bytes are taken only after the writer has been closed and disposed of, so anything it
    // stores at the end is included.
    return status == 0 ? out.Bytes() : std::vector<uint8_t>{};
}

// Reads a little-endian header field; at + 3 must lie inside the file. Each byte is widened before
// the shift, because a high byte moved up 24 places would not fit a signed int.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(BmpWriter, PlacesBottomUpRowsAndPadsThem)
{
    qlBaseViewProperties view{};
    view.width = 3;
    view.height = 2;
    view.bitsPerSample = 8;
    view.bitsPerPixel = 24;
    view.xResolution = view.yResolution = 180;
    const uint8_t rows[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const std::vector<uint8_t> file = WriteBmp(view, false, rows, 18, 9);
    // The two headers take 14 and 40 bytes. A row of 9 bytes is padded to 12, and two of them make
    // 24.
    ASSERT_EQ(file.size(), 54u + 24u);
    // The offsets are those of the BMP headers: 2 is the file size, 10 the start of the pixels, 22
    // the height, 34 the size of the pixel data and 38 the horizontal resolution.
    EXPECT_EQ(Le32(file, 2), 78u);
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 22), 2u);
    EXPECT_EQ(Le32(file, 34), 24u);
    // The header wants pixels per metre: 180 / 0.0254 is 7086.6, and the fraction is cut off.
    EXPECT_EQ(Le32(file, 38), 7086u);
    const std::vector<uint8_t> stored(file.begin() + 54, file.end());
    EXPECT_EQ(stored, (std::vector<uint8_t>{12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,
                                            3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}));
    // Top-down, in pieces that end within pixels of a row: the same rows in image order.
    const std::vector<uint8_t> topDown = WriteBmp(view, true, rows, 18, 6);
    ASSERT_EQ(topDown.size(), 78u);
    // The header marks top-down order by a negative height, so the unsigned field is read back as
    // signed.
    EXPECT_EQ(static_cast<int32_t>(Le32(topDown, 22)), -2);
    EXPECT_EQ(std::vector<uint8_t>(topDown.begin() + 54, topDown.begin() + 66),
              (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}));
}

TEST(BmpWriter, SixteenBitSamplesKeepTheirTopEightBits)
{
    qlBaseViewProperties view{};
    view.width = 1;
    view.height = 1;
    view.bitsPerSample = 12;
    view.bitsPerPixel = 36;
    // Samples of 12 bits sit in the low end of 16-bit words, so the top eight are reached by
    // shifting right by four: 0x0FFF gives 0xFF, 0x0120 gives 0x12 and 0x0010 gives 0x01. They are
    // stored blue first, and the single pixel is padded to four bytes, hence 58 in all.
    const uint16_t pixel[3] = {0x0FFF, 0x0120, 0x0010};
    const std::vector<uint8_t> file = WriteBmp(view, false, pixel, sizeof pixel, sizeof pixel);
    ASSERT_EQ(file.size(), 58u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 57), (std::vector<uint8_t>{0x01, 0x12, 0xFF}));
}

TEST(BmpWriter, RefusesEmptyAndOverflowingSizes)
{
    MemStream out;
    qlBaseViewProperties view{};
    view.bitsPerSample = 8;
    view.bitsPerPixel = 24;
    // At 65535 x 65535 a padded row is 196608 bytes and the pixels come to about 12.9 thousand
    // million, far beyond the header's 32-bit size fields.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {0xFFFF, 0xFFFF}}) {
        view.width = static_cast<uint16_t>(w);
        view.height = static_cast<uint16_t>(h);
        int32_t status = 0;
        EXPECT_EQ(qlDevCreateBmpWriterStage(out.get(), &view, 0, &status, 1), nullptr);
        EXPECT_EQ(status, 96) << w << " x " << h;
    }
    int32_t status = 0;
    EXPECT_EQ(qlDevCreateBmpWriterStage(nullptr, &view, 0, &status, 1), nullptr);
    EXPECT_EQ(status, 98);
}

TEST(BmpWriter, ImageMagickReadsWhatItWrites)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    Scratch scratch;
    // A width of 13 makes rows of 39 bytes, which need one byte of padding; the chunk of 39 below
    // hands over one row per write.
    Rgb picture{13, 9, std::vector<uint8_t>(13 * 9 * 3)};
    for (size_t i = 0; i < picture.bytes.size(); ++i)
        picture.bytes[i] = uint8_t(i * 29 + 3);
    qlBaseViewProperties view{};
    view.width = 13;
    view.height = 9;
    view.bitsPerSample = 8;
    view.bitsPerPixel = 24;
    for (bool topDown : {false, true}) {
        const std::string bmp = scratch.File("w.bmp"), back = scratch.File("w.ppm");
        WriteFileBytes(bmp, WriteBmp(view, topDown, picture.bytes.data(), uint32_t(picture.bytes.size()), 39));
        ASSERT_TRUE(Convert(bmp + " -depth 8 " + back));
        // Samples of 8 bits survive a 24-bit BMP unchanged, so the comparison is exact. Both
        // orders must give the same picture, as they differ only in how the rows are stored.
        EXPECT_EQ(ReadPpm(back).bytes, picture.bytes) << (topDown ? "top-down" : "bottom-up");
    }
}

}  // namespace
}  // namespace devtest
