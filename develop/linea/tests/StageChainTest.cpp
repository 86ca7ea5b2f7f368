// The output stage chain on its own: what reaches the target for each image kind and line kind,
// the BMP layout of a tiny picture, whole-line transfers of the codec stage, refusals, and an
// input chain reading a BMP back.
#include <gtest/gtest.h>

#include <cstring>

#include "CodecBinding.h"
#include "DevStageChain.h"
#include "ImageTools.h"
#include "JpegWriter.h"
#include "PlugInFolder.h"
#include "image/ImageFile.h"
#include "memory/qlHandleMemory.h"

namespace devtest {
namespace {

using devlib::qlDevCreateStageChain;
using devlib::qlDevDisposeStageChain;

// The depth fields stay at 8 and 24 for each kind, even for kind 7, whose lines the tests fill
// with 16-bit samples.
qlBaseFullViewProperties Description(uint8_t kind, uint16_t width, uint16_t height)
{
    qlBaseFullViewProperties d{};
    d.view.imageKind = kind;
    d.view.bitsPerSample = 8;
    d.view.bitsPerPixel = 24;
    d.view.isColour = 1;
    d.view.width = width;
    d.view.height = height;
    return d;
}

// Opens the chain for writing, writes the lines one call each, closes it; the last status.
qllStatus WriteLines(qllStream* head, const std::vector<std::vector<uint8_t>>& lines)
{
    qllStatus status = 0;
    head->open(head->context, QLL_OPEN_WRITE, &status);
    for (const auto& line : lines) {
        if (status != 0)
            break;
        uint32_t length = static_cast<uint32_t>(line.size());
        head->write(head->context, line.data(), &length, &status);
    }
    // The stream is closed even after a failed open or write. Close reports into a variable of its
    // own, so a successful close cannot hide the earlier failure; the earlier status wins when
    // both are set.
    qllStatus closed = 0;
    head->close(head->context, &closed);
    return status != 0 ? status : closed;
}

// Copies the samples in the machine's own byte order, as a 16-bit line lies in memory: on a
// little-endian machine 0x12AB becomes AB 12.
std::vector<uint8_t> Samples16(const std::vector<uint16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

TEST(StageChain, LinesOfTheTargetsKindPassUnchanged)
{
    // For kind 7 the 12 bytes are one line of two pixels with three 16-bit samples; for kind 4
    // they are twice the 6-byte line. Both arrive whole, since nothing between the head and the
    // target counts lines.
    for (uint8_t kind : {uint8_t{4}, uint8_t{7}}) {
        MemStream target;
        qlBaseFullViewProperties d = Description(kind, 2, 1);
        qllStream* head = qlDevCreateStageChain(target.get(), devlib::kChainOutput, &d, kind);
        ASSERT_NE(head, nullptr);
        // The head's context is the chain record. Its first stage being the target itself means
        // that no converting stage was put in between.
        EXPECT_EQ(static_cast<devlib::qlDevStageChain*>(head->context)->firstStage, target.get());
        const std::vector<uint8_t> line = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        ASSERT_EQ(WriteLines(head, {line}), 0);
        EXPECT_EQ(target.Bytes(), line);
        EXPECT_EQ(qlDevDisposeStageChain(head), 0);
    }
}

TEST(StageChain, DepthStagesConvertBetweenSampleSizes)
{
    MemStream wide;
    qlBaseFullViewProperties d = Description(7, 2, 1);
    qllStream* widening = qlDevCreateStageChain(wide.get(), devlib::kChainOutput, &d, 4);
    ASSERT_NE(widening, nullptr);
    ASSERT_EQ(WriteLines(widening, {{0, 1, 0x7F, 0x80, 0xFE, 0xFF}}), 0);
    // A byte becomes the high half of the sample and the low half is zero, so 0xFF ends as 0xFF00
    // and not as 0xFFFF.
    EXPECT_EQ(wide.Bytes(), Samples16({0, 0x100, 0x7F00, 0x8000, 0xFE00, 0xFF00}));
    qlDevDisposeStageChain(widening);

    MemStream narrow;
    d = Description(4, 2, 1);
    qllStream* narrowing = qlDevCreateStageChain(narrow.get(), devlib::kChainOutput, &d, 7);
    ASSERT_NE(narrowing, nullptr);
    ASSERT_EQ(WriteLines(narrowing, {Samples16({0x12AB, 0xFF00, 0x00FF, 0x8001, 0x0100, 0xFFFF})}), 0);
    // Narrowing cuts off the low byte without rounding, so 0x00FF gives 0 although it lies just
    // below 0x0100.
    EXPECT_EQ(narrow.Bytes(), (std::vector<uint8_t>{0x12, 0xFF, 0x00, 0x80, 0x01, 0xFF}));
    qlDevDisposeStageChain(narrowing);
}

TEST(StageChain, BmpOfThreeByTwo)
{
    const std::vector<uint8_t> top = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<uint8_t> bottom = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    // Kind 13 stores the rows bottom-up and kind 14 top-down, which the sign of the height field
    // tells a reader. The lines are handed over top first in both cases.
    for (uint8_t kind : {uint8_t{13}, uint8_t{14}}) {
        SCOPED_TRACE(int(kind));
        MemStream target;
        qlBaseFullViewProperties d = Description(kind, 3, 2);
        d.view.xResolution = 300;
        qllStream* head = qlDevCreateStageChain(target.get(), devlib::kChainOutput, &d, 4);
        ASSERT_NE(head, nullptr);
        ASSERT_EQ(WriteLines(head, {top, bottom}), 0);
        qlDevDisposeStageChain(head);
        const std::vector<uint8_t> b = target.Bytes();
        // 54 bytes of headers plus two rows of 12: three pixels take 9 bytes, and BMP pads each
        // row to a multiple of four.
        ASSERT_EQ(b.size(), 78u);
        auto u32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
        EXPECT_EQ(u32(2), 78u);
        EXPECT_EQ(u32(10), 54u);
        EXPECT_EQ(int32_t(u32(22)), kind == 13 ? 2 : -2);
        EXPECT_EQ(b[28], 24);
        EXPECT_EQ(u32(34), 24u);
        EXPECT_EQ(u32(38), 0u) << "the chain's files carry no resolution";
        const std::vector<uint8_t> topStored = {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
        const std::vector<uint8_t> bottomStored = {13, 12, 11, 16, 15, 14, 19, 18, 17, 0, 0, 0};
        const std::vector<uint8_t> first(b.begin() + 54, b.begin() + 66), second(b.begin() + 66, b.end());
        EXPECT_EQ(first, kind == 13 ? bottomStored : topStored);
        EXPECT_EQ(second, kind == 13 ? topStored : bottomStored);
    }
}

TEST(StageChain, CodecStageTakesWholeLinesOnly)
{
    ASSERT_TRUE(BindBuiltCodecAndParse());
    MemStream target;
    qlBaseFullViewProperties d = Description(3, 4, 2);
    qllStream* head = qlDevCreateStageChain(target.get(), devlib::kChainOutput, &d, 7);
    ASSERT_NE(head, nullptr);
    qllStatus status = 0;
    head->open(head->context, QLL_OPEN_WRITE, &status);
    ASSERT_EQ(status, 0);
    // 16-bit lines of 4 pixels: 24 bytes each; a line and a half offered, one taken.
    std::vector<uint16_t> samples(36);
    // The high bytes rise in steps of 7 up to 35 x 7 = 245, so no two samples are equal and none
    // wraps. The low bytes stay zero.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>((i * 7) << 8);
    uint32_t length = 36;
    head->write(head->context, samples.data(), &length, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(length, 24u);
    length = 24;
    // The second line starts at sample 12, right after the 24 bytes taken. The 12 bytes that the
    // first call left over are offered again as its first half.
    head->write(head->context, samples.data() + 12, &length, &status);
    head->close(head->context, &status);
    ASSERT_EQ(status, 0);
    qlDevDisposeStageChain(head);

    Scratch scratch;
    WriteFileBytes(scratch.File("coded.tif"), target.Bytes());
    platform::ImageFile file;
    ASSERT_TRUE(platform::ReadImageFile(scratch.File("coded.tif"), file).ok());
    ASSERT_EQ(file.pixels.width, 4);
    ASSERT_EQ(file.pixels.height, 2);
    // The TIFF holds the high bytes of the samples; the reader gives blue, green, red.
    EXPECT_EQ(file.pixels.pixel(1, 1)[2], (15 * 7) & 0xFF);
    EXPECT_EQ(file.pixels.pixel(1, 1)[0], (17 * 7) & 0xFF);
}

TEST(StageChain, RefusesWhatItCannotBuild)
{
    MemStream target;
    qlBaseFullViewProperties good = Description(4, 2, 1);
    qlBaseFullViewProperties kind6 = Description(6, 2, 1);
    qlBaseFullViewProperties kind0 = Description(0, 2, 1);
    const uint32_t before = qlMemTestLiveBlocks();
    // Each call departs in one argument from (target, 3, good, 4): in turn the second argument,
    // the line kind, the description, the target, and then the image kinds 6 and 0.
    EXPECT_EQ(qlDevCreateStageChain(target.get(), 2, &good, 4), nullptr);
    EXPECT_EQ(qlDevCreateStageChain(target.get(), 3, &good, 5), nullptr);
    EXPECT_EQ(qlDevCreateStageChain(target.get(), 3, nullptr, 4), nullptr);
    EXPECT_EQ(qlDevCreateStageChain(nullptr, 3, &good, 4), nullptr);
    EXPECT_EQ(qlDevCreateStageChain(target.get(), 3, &kind6, 4), nullptr);
    EXPECT_EQ(qlDevCreateStageChain(target.get(), 3, &kind0, 4), nullptr);
    EXPECT_EQ(qlMemTestLiveBlocks(), before) << "a refused chain leaves nothing behind";
    EXPECT_EQ(qlDevDisposeStageChain(nullptr), 98);
}

TEST(StageChain, NoMemoryPartWayLeavesNothing)
{
    MemStream target;
    qlBaseFullViewProperties d = Description(13, 4, 4);
    for (uint32_t successes = 0; successes < 5; ++successes) {
        const uint32_t before = qlMemTestLiveBlocks();
        qlMemTestFailAfter(successes);
        qllStream* head = qlDevCreateStageChain(target.get(), devlib::kChainOutput, &d, 7);
        qlMemTestClearFailure();
        // A null head is not demanded, because a round with enough successful allocations may
        // build the whole chain. In both cases the count of live blocks must return to where it
        // started.
        if (head != nullptr)
            qlDevDisposeStageChain(head);
        EXPECT_EQ(qlMemTestLiveBlocks(), before) << successes;
    }
}

TEST(StageChain, InputChainReadsABmpBackAsLines)
{
    // 2 x 2, 24-bit, bottom-up: the stored rows are the bottom row first.
    const std::vector<uint8_t> bmp = HandMadeBmp(2, 2, 24, 0, {}, {{30, 20, 10, 60, 50, 40}, {3, 2, 1, 6, 5, 4}});
    MemStream source(bmp);
    qlBaseFullViewProperties d{};
    // Only the kind is given. Creation takes the size and depth from the BMP's header and writes
    // them into the description, before the chain is opened.
    d.view.imageKind = 13;
    qllStream* head = qlDevCreateStageChain(source.get(), devlib::kChainInput, &d, 7);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(d.view.width, 2);
    EXPECT_EQ(d.view.height, 2);
    EXPECT_EQ(d.view.bitsPerPixel, 24);
    qllStatus status = 0;
    head->open(head->context, QLL_OPEN_READ, &status);
    std::vector<uint16_t> samples(12);
    uint32_t length = 24;
    head->read(head->context, samples.data(), &length, &status);
    head->close(head->context, &status);
    EXPECT_EQ(length, 24u);
    // The lines come top row first and in red, green, blue order, each byte in the high half of
    // its sample. The stored 30, 20, 10 is the first pixel of the bottom row and reads as 0xA00,
    // 0x1400, 0x1E00.
    EXPECT_EQ(samples, (std::vector<uint16_t>{0x100, 0x200, 0x300, 0x400, 0x500, 0x600, 0xA00, 0x1400, 0x1E00,
                                              0x2800, 0x3200, 0x3C00}));
    qlDevDisposeStageChain(head);
}

TEST(StageChain, InputChainDecodesAJpeg)
{
    ASSERT_TRUE(BindBuiltCodecAndParse());
    MemStream source(qltest::encodeJpeg(8, 4, 3, true));
    qlBaseFullViewProperties d{};
    d.view.imageKind = 2;
    qllStream* head = qlDevCreateStageChain(source.get(), devlib::kChainInput, &d, 4);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(d.view.width, 8);
    EXPECT_EQ(d.view.height, 4);
    qllStatus status = 0;
    head->open(head->context, QLL_OPEN_READ, &status);
    ASSERT_EQ(status, 0);
    // One read fetches all four lines of 24 bytes. JPEG is lossy, so the colours need not come
    // back exactly; the length and the status are what is compared.
    std::vector<uint8_t> lines(8 * 4 * 3);
    uint32_t length = static_cast<uint32_t>(lines.size());
    head->read(head->context, lines.data(), &length, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(length, lines.size());
    head->close(head->context, &status);
    EXPECT_EQ(status, 0);
    qlDevDisposeStageChain(head);
}

}  // namespace
}  // namespace devtest
