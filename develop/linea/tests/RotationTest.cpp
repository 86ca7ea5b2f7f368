// Quarter turns of BMP files and pixel rows against a turn computed pixel by pixel from the
// orientation rule, in one strip and in many.
#include <gtest/gtest.h>

#include "DevBmpStages.h"
#include "DevRotation.h"
#include "ImageTools.h"
#include "PlugInFolder.h"
#include "devlibA.h"

namespace devtest {
namespace {

using namespace devlib;

// Pixels of pixelSize bytes, top-down rows without padding.
struct Picture {
    uint32_t width, height, pixelSize;
    std::vector<uint8_t> bytes;
    // Valid only for x below width and y below height, and only until bytes is resized. In a 5 x 3
    // picture of 3-byte pixels, (2, 1) starts at byte (1 * 5 + 2) * 3 = 21.
    const uint8_t* at(uint32_t x, uint32_t y) const { return &bytes[(size_t(y) * width + x) * pixelSize]; }
};

// Gives byte i the value 7i + 1 modulo 256. As 7 is odd, the values repeat only after 256 bytes,
// so in the small pictures, 168 bytes at most, every byte is unique and a swapped pixel or channel
// shows.
Picture Numbered(uint32_t width, uint32_t height, uint32_t pixelSize)
{
    Picture p{width, height, pixelSize, std::vector<uint8_t>(size_t(width) * height * pixelSize)};
    for (size_t i = 0; i < p.bytes.size(); ++i)
        p.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return p;
}

// Clockwise: the pixel at column c, row r is the source's column r, row H - 1 - c; counter-
// clockwise the source's column W - 1 - r, row c; half: column W - 1 - c, row H - 1 - r.
Picture Turned(const Picture& s, int angle)
{
    // 1 is clockwise, 2 a half turn and 3 counter-clockwise; any other value, such as 0 or 9,
    // gives a plain copy. Only quarter turns swap the sides, so 5 x 3 becomes 3 x 5.
    const bool quarter = angle == 1 || angle == 3;
    Picture t{quarter ? s.height : s.width, quarter ? s.width : s.height, s.pixelSize, {}};
    for (uint32_t r = 0; r < t.height; ++r)
        for (uint32_t c = 0; c < t.width; ++c) {
            const uint8_t* p = angle == 1   ? s.at(r, s.height - 1 - c)
                               : angle == 3 ? s.at(s.width - 1 - r, c)
                               : angle == 2 ? s.at(s.width - 1 - c, s.height - 1 - r)
                                            : s.at(c, r);
            // Appending works because the loops visit the output in row order, left to right.
            t.bytes.insert(t.bytes.end(), p, p + s.pixelSize);
        }
    return t;
}

// A 24-bit BMP of the picture (RGB) in either row order.
std::vector<uint8_t> BmpOf(const Picture& p, bool topDown)
{
    std::vector<std::vector<uint8_t>> stored;
    for (uint32_t i = 0; i < p.height; ++i) {
        // Rows are listed in file order: a bottom-up picture three rows high is stored as rows 2,
        // 1, 0.
        const uint32_t y = topDown ? i : p.height - 1 - i;
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint8_t* px = p.at(x, y);
            // BMP stores a pixel as blue, green, red.
            row.insert(row.end(), {px[2], px[1], px[0]});
        }
        stored.push_back(row);
    }
    // A negative height marks a BMP as top-down.
    return HandMadeBmp(int32_t(p.width), topDown ? -int32_t(p.height) : int32_t(p.height), 24, 0, {}, stored);
}

// Reads a BMP back through the library's reader stage, which fills in the view from the file's
// header. A refused file gives an empty picture, so comparing its width with the expected one
// fails.
Picture ReadBmp(const std::vector<uint8_t>& file)
{
    MemStream source(file);
    qlBaseViewProperties view{};
    int32_t status = 0;
    qllStream* reader = qlDevCreateBmpReaderStage(source.get(), &view, &status);
    if (reader == nullptr)
        return {};
    Picture p{view.width, view.height, 3, ReadInChunks(reader, uint32_t(view.width) * view.height * 3, {1u << 20})};
    qlDevDisposeBmpReaderStage(reader);
    return p;
}

// Puts the value together byte by byte, so neither the host's byte order nor the alignment of the
// offset matters.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(RotateBmp, TurnsMatchTheOrientationRuleInEveryRowOrderAndStrip)
{
    const Picture source = Numbered(5, 3, 3);
    for (bool topDown : {true, false})
        for (int angle : {0, 1, 2, 3, 9})
            for (uint32_t strip : {0u, 1u, 2u}) {
                MemStream in(BmpOf(source, topDown)), out;
                // Angle 9 names no turn and has to act like 0. The strip value may change how the
                // work is divided, but not one byte of the result.
                ASSERT_EQ(qlDevRotateBMP(in.get(), out.get(), static_cast<int16_t>(angle), strip), 0);
                const std::vector<uint8_t> file = out.Bytes();
                const Picture expected = Turned(source, angle);
                const Picture got = ReadBmp(file);
                EXPECT_EQ(got.width, expected.width);
                EXPECT_EQ(got.bytes, expected.bytes) << "angle " << angle << (topDown ? " top-down" : " bottom-up")
                                                     << " strip " << strip;
                // The height keeps its sign; rows are padded with zeros; the file size adds up.
                const uint32_t rowLength = (expected.width * 3 + 3) / 4 * 4;
                EXPECT_EQ(static_cast<int32_t>(Le32(file, 22)),
                          topDown ? -int32_t(expected.height) : int32_t(expected.height));
                // 54 is the 14-byte file header plus the 40-byte info header. A quarter turn of
                // the 5 x 3 picture has rows of 9 bytes padded to 12, so the file is 54 + 12 * 5 =
                // 114 bytes.
                EXPECT_EQ(Le32(file, 2), 54 + rowLength * expected.height);
                // An ASSERT, because the padding loop below indexes the file by this size.
                ASSERT_EQ(file.size(), 54 + rowLength * expected.height);
                for (uint32_t r = 0; r < expected.height; ++r)
                    for (uint32_t k = expected.width * 3; k < rowLength; ++k)
                        EXPECT_EQ(file[54 + r * rowLength + k], 0);
            }
}

TEST(RotateBmp, AQuarterTurnPutsTheBottomLeftPixelTopLeft)
{
    const Picture source = Numbered(2, 3, 3);
    MemStream in(BmpOf(source, true)), out;
    ASSERT_EQ(qlDevRotateBMP(in.get(), out.get(), 1), 0);
    const Picture got = ReadBmp(out.Bytes());
    EXPECT_EQ(got.width, 3u);
    EXPECT_EQ(got.height, 2u);
    // The expected corner is written out rather than taken from Turned, so the direction of angle
    // 1 is pinned even if that helper changes.
    EXPECT_EQ(std::vector<uint8_t>(got.at(0, 0), got.at(0, 0) + 3),
              std::vector<uint8_t>(source.at(0, 2), source.at(0, 2) + 3));
}

TEST(RotateBmp, RefusesWhatItCannotTurn)
{
    MemStream out;
    MemStream deep(HandMadeBmp(2, 2, 32, 0, {}, {std::vector<uint8_t>(8), std::vector<uint8_t>(8)}));
    EXPECT_EQ(qlDevRotateBMP(deep.get(), out.get(), 1), 7);
    MemStream empty(HandMadeBmp(0, 2, 24, 0, {}, {{}, {}}));
    EXPECT_EQ(qlDevRotateBMP(empty.get(), out.get(), 1), 96);
    // 0x10000 is one more than a 16-bit width can hold; cut to 16 bits it would become 0.
    MemStream huge(HandMadeBmp(0x10000, 1, 24, 0, {}, {{0, 0, 0}}));
    EXPECT_EQ(qlDevRotateBMP(huge.get(), out.get(), 1), 96);
    EXPECT_EQ(qlDevRotateBMP(nullptr, out.get(), 1), 98);
    // Nothing of a refused turn reaches the destination.
    EXPECT_TRUE(out.Bytes().empty());
}

TEST(RotatePixels, EightAndSixteenBitRowsInStrips)
{
    // Three bytes a pixel are 8-bit samples, six are 16-bit ones.
    for (uint32_t pixelSize : {3u, 6u}) {
        const Picture source = Numbered(4, 7, pixelSize);
        for (int angle : {0, 1, 2, 3})
            for (uint32_t strip : {0u, 3u}) {
                // Strips of 3 divide neither the 7 source rows nor the 4 rows of a quarter turn,
                // so each case ends in a short strip of one row.
                MemStream in(source.bytes), out;
                ASSERT_EQ(qlDevRotatePixels(in.get(), out.get(), static_cast<int16_t>(angle), 4, 7,
                                            pixelSize == 3 ? 8 : 16, 4 * pixelSize, 0, strip),
                          0);
                EXPECT_EQ(out.Bytes(), Turned(source, angle).bytes) << pixelSize << " " << angle << " " << strip;
            }
    }
    MemStream in, out;
    EXPECT_EQ(qlDevRotatePixels(in.get(), out.get(), 1, 4, 7, 0, 12, 0), 96);
    EXPECT_EQ(qlDevRotatePixels(in.get(), out.get(), 1, 4, 0, 8, 12, 0), 96);
    EXPECT_EQ(qlDevRotatePixels(in.get(), nullptr, 1, 4, 7, 8, 12, 0), 98);
}

struct ProgressLog {
    std::vector<int> reports;
    qllStatus answer = 0;
    // Lies above any percentage, so by default the hook never asks to stop.
    int stopAt = 1000;
};

TEST(RotatePixels, ReportsInSevensAndStopsWhenAsked)
{
    const Picture source = Numbered(40, 30, 3);
    MemStream in(source.bytes), out;
    ProgressLog log;
    qllStream* d = out.get();
    // The copy keeps the context of out, so the rows still arrive there; only the progress members
    // differ.
    qllStream observed = *d;  // the memory stream with a progress hook of the test's
    observed.progressMode = QLL_PROGRESS_EVERY_STEP;
    // The hook is a plain function pointer, so its lambda cannot capture the log and reaches it
    // through this static pointer, which has to be set before the first call.
    static ProgressLog* current = nullptr;
    current = &log;
    observed.progress = [](void*, uint16_t p, qllStatus* s) {
        current->reports.push_back(p);
        *s = p >= current->stopAt ? 128 : 0;
    };
    ASSERT_EQ(qlDevRotatePixels(in.get(), &observed, 1, 40, 30, 8, 120, 0, 4), 0);
    ASSERT_GE(log.reports.size(), 3u);
    EXPECT_EQ(log.reports.front(), 0);
    EXPECT_EQ(log.reports.back(), 100);
    // The first and last reports are left out: the closing 100 is no multiple of 7. Those between
    // must be multiples of 7 and strictly rising, so none is sent twice.
    for (size_t i = 1; i + 1 < log.reports.size(); ++i) {
        EXPECT_EQ(log.reports[i] % 7, 0);
        EXPECT_GT(log.reports[i], log.reports[i - 1]);
    }
    // Assigns into the same object, so the static pointer stays good.
    log = ProgressLog{};
    log.stopAt = 14;
    EXPECT_EQ(qlDevRotatePixels(in.get(), &observed, 1, 40, 30, 8, 120, 0, 4), 128);
    // The report answered with 128 is the last one: the turn ends there, without a closing 100.
    EXPECT_EQ(log.reports.back(), 14);
}

TEST(RotateImageExport, RoutesByKindAndPrefixesFailures)
{
    PlugInFolder folder({});
    auto rotate = folder.Function<int32_t (*)(qllStream*, uint8_t, int16_t, const int32_t*, qllStream*)>(
        "QLDevelopRotateImage");
    ASSERT_NE(rotate, nullptr);
    const Picture source = Numbered(3, 2, 3);
    const int32_t size[2] = {3, 2};
    {
        MemStream in(source.bytes), out;
        EXPECT_EQ(rotate(in.get(), 4, 3, size, out.get()), 0);
        EXPECT_EQ(out.Bytes(), Turned(source, 3).bytes);
    }
    {
        MemStream in(BmpOf(source, false)), out;
        // A BMP carries its size in its header, so a null size is accepted here, while kind 4
        // refuses it below.
        EXPECT_EQ(rotate(in.get(), 13, 2, nullptr, out.get()), 0);
        EXPECT_EQ(ReadBmp(out.Bytes()).bytes, Turned(source, 2).bytes);
    }
    MemStream in, out;
    EXPECT_EQ(rotate(in.get(), 9, 1, size, out.get()), 0x05000007);
    // 0x62 is 98, the code the turning functions give for a null argument, here with the export's
    // prefix.
    EXPECT_EQ(rotate(in.get(), 4, 1, nullptr, out.get()), 0x05000062);
    EXPECT_EQ(rotate(nullptr, 4, 1, size, out.get()), 0x05000062);
    // Shares the context of in but fails on open, which shows that a stream's own status, 0x50,
    // also gets the prefix.
    qllStream failing = *in.get();
    failing.open = [](void*, uint16_t, qllStatus* s) { *s = 0x50; };
    EXPECT_EQ(rotate(&failing, 4, 1, size, out.get()), 0x05000050);
}

}  // namespace
}  // namespace devtest
