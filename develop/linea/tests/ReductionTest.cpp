// The reduction stages against straightforward computations of area means and of the
// (1, 2, 1) filter, the plans the reduction makes for its sizes, and aliasing on a zone plate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DevReduction.h"
#include "DevScaleStages.h"
#include "ImageTools.h"
#include "PlugInFolder.h"

namespace devtest {
namespace {

using namespace devlib;

Rgb Pattern(uint32_t width, uint32_t height, uint32_t seed)
{
    Rgb image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
    uint32_t state = seed;
    for (uint8_t& b : image.bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return image;
}

// Writes the rows through a stage (opened for writing, closed after) into a memory stream.
std::vector<uint8_t> Through(qllStream* stage, const Rgb& image, qllStatus* lastStatus = nullptr)
{
    qllStatus status = 0;
    stage->open(stage->context, QLL_OPEN_WRITE, &status);
    for (uint32_t y = 0; y < image.height && status == 0; ++y) {
        uint32_t length = image.width * 3;
        stage->write(stage->context, image.at(0, y), &length, &status);
    }
    if (lastStatus != nullptr)
        *lastStatus = status;
    qllStatus closed = 0;
    stage->close(stage->context, &closed);
    return {};
}

// The mean of the input over the area that output pixel (x, y) covers, from the overlap of
// the intervals [x W / w, (x + 1) W / w) and their vertical counterparts.
double AreaMean(const Rgb& in, uint32_t w, uint32_t h, uint32_t x, uint32_t y, int channel)
{
    const double x0 = double(x) * in.width / w, x1 = double(x + 1) * in.width / w;
    const double y0 = double(y) * in.height / h, y1 = double(y + 1) * in.height / h;
    double sum = 0, weight = 0;
    for (uint32_t j = 0; j < in.height; ++j) {
        const double wy = std::max(0.0, std::min<double>(j + 1, y1) - std::max<double>(j, y0));
        for (uint32_t i = 0; i < in.width; ++i) {
            const double wx = std::max(0.0, std::min<double>(i + 1, x1) - std::max<double>(i, x0));
            sum += wx * wy * in.at(i, j)[channel];
            weight += wx * wy;
        }
    }
    return sum / weight;
}

TEST(AreaResample, GivesTheMeansOfTheCoveredAreas)
{
    struct Case {
        uint32_t inW, inH, outW, outH;
    } cases[] = {{6, 4, 3, 2}, {9, 9, 3, 3}, {7, 5, 3, 2}, {10, 6, 4, 5}, {5, 3, 5, 3}, {8, 1, 1, 1}};
    for (const Case& c : cases) {
        const Rgb in = Pattern(c.inW, c.inH, c.inW * 31 + c.outW);
        MemStream out;
        qllStream* stage = qlDevCreateAreaResampleStage(out.get(), c.inW, c.inH, c.outW, c.outH);
        ASSERT_NE(stage, nullptr);
        Through(stage, in);
        const std::vector<uint8_t> got = out.Bytes();
        ASSERT_EQ(got.size(), size_t(c.outW) * c.outH * 3) << c.inW << "x" << c.inH;
        for (uint32_t y = 0; y < c.outH; ++y)
            for (uint32_t x = 0; x < c.outW; ++x)
                for (int k = 0; k < 3; ++k) {
                    const double mean = AreaMean(in, c.outW, c.outH, x, y, k);
                    const int value = got[(y * c.outW + x) * 3 + k];
                    // Two truncating passes lose at most one step below the exact mean.
                    EXPECT_LE(value, mean + 1e-9);
                    EXPECT_GE(value, std::floor(mean) - 1) << x << "," << y;
                }
        qlDevDisposeAreaResampleStage(stage);
    }
}

TEST(AreaResample, BoxMeansOfWholeBlocksAreExact)
{
    // Column sums divisible by the block height make both passes exact.
    Rgb in{4, 2, {10, 20, 30, 30, 40, 50, 0, 0, 0, 200, 100, 3,
                  30, 40, 50, 50, 60, 70, 100, 100, 100, 0, 0, 1}};
    MemStream out;
    qllStream* stage = qlDevCreateAreaResampleStage(out.get(), 4, 2, 2, 1);
    Through(stage, in);
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{30, 40, 50, 75, 50, 26}));
    qlDevDisposeAreaResampleStage(stage);
    EXPECT_EQ(qlDevCreateAreaResampleStage(out.get(), 4, 2, 5, 1), nullptr);
    EXPECT_EQ(qlDevCreateAreaResampleStage(out.get(), 0, 2, 0, 1), nullptr);
    EXPECT_EQ(qlDevCreateAreaResampleStage(out.get(), 70000, 2, 1, 1), nullptr);
}

TEST(HalfSize, HorizontalPassWeighsOneTwoOne)
{
    Rgb in{4, 4, std::vector<uint8_t>(48)};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            std::memset(in.at(x, y), int(40 * x), 3);
    MemStream out;
    qllStream* head = qlDevCreateHalvingChain(out.get(), 4, 4, 2);
    ASSERT_NE(head, nullptr);
    Through(head, in);
    // Equal rows stay equal down, so the output rows are the horizontal pass.
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{40, 40, 40, 100, 100, 100, 40, 40, 40, 100, 100, 100}));
    qlDevDisposeHalvingChain(head);
}

// Output pixel (x, y) from the three-tap filter: rows 2y, 2y+1, 2y+2 and columns 2x, 2x+1, 2x+2
// weighted 1, 2, 1, with the last column's pair averaged and the last row's window moved up.
// Of an odd height only the even part is taken.
TEST(HalfSize, MatchesTheFilterComputedDirectly)
{
    for (uint32_t height : {6u, 7u, 2u}) {
        const Rgb in = Pattern(8, height, height);
        MemStream out;
        qllStream* head = qlDevCreateHalvingChain(out.get(), 8, height, 2);
        ASSERT_NE(head, nullptr);
        Through(head, in);
        const std::vector<uint8_t> got = out.Bytes();
        ASSERT_EQ(got.size(), size_t(4) * (height / 2) * 3);
        const auto across = [&](uint32_t x, uint32_t y, int k) {
            if (x == 3)
                return (in.at(6, y)[k] + in.at(7, y)[k]) / 2.0;
            return (in.at(2 * x, y)[k] + 2.0 * in.at(2 * x + 1, y)[k] + in.at(2 * x + 2, y)[k]) / 4.0;
        };
        // An odd last row is beyond what the chain takes and is left out.
        const uint32_t used = height / 2 * 2;
        for (uint32_t y = 0; y < height / 2; ++y) {
            uint32_t top = 2 * y, mid = 2 * y + 1, low = 2 * y + 2;
            if (low >= used) {
                low = used - 1;
                mid = used - 2;
                top = used >= 3 ? used - 3 : mid;  // a two-row image repeats its first row
            }
            for (uint32_t x = 0; x < 4; ++x)
                for (int k = 0; k < 3; ++k) {
                    const double expected = (across(x, top, k) + 2 * across(x, mid, k) + across(x, low, k)) / 4;
                    // Two truncating passes lose less than two steps.
                    EXPECT_LE(got[(y * 4 + x) * 3 + k], expected + 1e-9);
                    EXPECT_GT(got[(y * 4 + x) * 3 + k], expected - 2) << height << ": " << x << "," << y;
                }
        }
        qlDevDisposeHalvingChain(head);
    }
    MemStream out;
    EXPECT_EQ(qlDevCreateHalvingChain(out.get(), 8, 8, 1), nullptr);
    EXPECT_EQ(qlDevCreateHalvingChain(out.get(), 8, 8, 3), nullptr);
    EXPECT_EQ(qlDevDisposeHalvingChain(nullptr), 98);
}

// The scale stage halves by the largest power of two that stays above the output, then
// resamples the rest: the same rows as the two stages in a chain made by hand.
TEST(ScaleStage, EqualsHalvingThenAreaResampling)
{
    const Rgb in = Pattern(64, 48, 5);
    struct Case {
        uint32_t outW, outH;
    } cases[] = {{20, 15}, {16, 12}, {64, 48}, {50, 40}};
    for (const Case& c : cases) {
        MemStream scaled;
        qllStream* stage = qlDevCreateScaleStage(scaled.get(), 64, 48, c.outW, c.outH);
        ASSERT_NE(stage, nullptr);
        Through(stage, in);
        EXPECT_EQ(qlDevDisposeScaleStage(stage), 0);
        uint32_t h = 1;
        while (h * 2 <= std::min(64 / c.outW, 48 / c.outH))
            h *= 2;
        MemStream byHand;
        qllStream* area = 64 / h != c.outW || 48 / h != c.outH
                              ? qlDevCreateAreaResampleStage(byHand.get(), 64 / h, 48 / h, c.outW, c.outH)
                              : nullptr;
        qllStream* halving = h >= 2 ? qlDevCreateHalvingChain(area != nullptr ? area : byHand.get(), 64, 48, h) : nullptr;
        qllStream* head = halving != nullptr ? halving : area != nullptr ? area : byHand.get();
        Through(head, in);
        EXPECT_EQ(scaled.Bytes(), byHand.Bytes()) << c.outW << "x" << c.outH;
        EXPECT_EQ(scaled.Bytes().size(), size_t(c.outW) * c.outH * 3);
        if (halving != nullptr)
            qlDevDisposeHalvingChain(halving);
        if (area != nullptr)
            qlDevDisposeAreaResampleStage(area);
    }
    MemStream out;
    EXPECT_EQ(qlDevCreateScaleStage(out.get(), 64, 48, 65, 48), nullptr);
    EXPECT_EQ(qlDevCreateScaleStage(out.get(), 64, 48, 0, 48), nullptr);
    EXPECT_EQ(qlDevDisposeScaleStage(nullptr), 98);
}

qlBaseViewProperties View(uint8_t kind, uint16_t width, uint16_t height)
{
    qlBaseViewProperties v{};
    v.imageKind = kind;
    v.bitsPerSample = 8;
    v.bitsPerPixel = 24;
    v.isColour = 1;
    v.width = width;
    v.height = height;
    return v;
}

TEST(Reduction, SizesAndRefusals)
{
    struct Case {
        uint16_t inW, inH, outW, outH;
        uint8_t inKind, outKind;
        int32_t status;
    } cases[] = {
        {640, 480, 160, 120, kKindRgbRows, kKindRgbRows, 0},
        {640, 480, 200, 150, kKindRgbRows, kKindRgbRows, 0},
        {640, 480, 640, 480, kKindRgbRows, kKindRgbRows, 0},
        {1001, 480, 160, 120, kKindRgbRows, kKindRgbRows, 2},
        {640, 480, 640, 481, kKindRgbRows, kKindRgbRows, 96},
        {640, 480, 0, 120, kKindRgbRows, kKindRgbRows, 96},
        {640, 480, 160, 120, 9, kKindRgbRows, 7},
        {640, 480, 160, 120, kKindRgbRows, 9, 7},
    };
    for (const Case& c : cases) {
        const Rgb in = Pattern(c.inW, c.inH, 7);
        MemStream source(in.bytes), out;
        const int32_t status =
            qlDevReduceImage(source.get(), View(c.inKind, c.inW, c.inH), out.get(), View(c.outKind, c.outW, c.outH));
        EXPECT_EQ(status, c.status) << c.inW << "x" << c.inH << " to " << c.outW << "x" << c.outH;
        if (c.status == 0) {
            EXPECT_EQ(out.Bytes().size(), size_t(c.outW) * c.outH * 3);
        }
    }
    MemStream out;
    EXPECT_EQ(qlDevReduceImage(nullptr, View(4, 8, 8), out.get(), View(4, 4, 4)), 2);
}

TEST(Reduction, SameSizeCopiesAndBmpToBmpKeepsPixels)
{
    const Rgb in = Pattern(12, 8, 3);
    MemStream source(in.bytes), bmp;
    ASSERT_EQ(qlDevReduceImage(source.get(), View(kKindRgbRows, 12, 8), bmp.get(), View(kKindBmpBottomUp, 12, 8)), 0);
    MemStream bmpSource(bmp.Bytes()), rows;
    // The BMP's own description replaces the one given.
    ASSERT_EQ(qlDevReduceImage(bmpSource.get(), View(kKindBmpBottomUp, 1, 1), rows.get(), View(kKindRgbRows, 12, 8)),
              0);
    EXPECT_EQ(rows.Bytes(), in.bytes);
}

// A zone plate whose local frequency r / 512 cycles a pixel passes the output's limit of 1/8
// at r = 64; reduced by four, its fast rings must come out as flat grey, where dropping
// pixels would keep their full swing as false rings.
TEST(Reduction, ZonePlateRingsAboveTheLimitDoNotAlias)
{
    constexpr uint16_t kSide = 256, kOut = 64;
    Rgb plate{kSide, kSide, std::vector<uint8_t>(size_t(kSide) * kSide * 3)};
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const double r2 = double(x) * x + double(y) * y;
            std::memset(plate.at(x, y), int(std::lround(128 + 100 * std::cos(M_PI * r2 / 512))), 3);
        }
    MemStream source(plate.bytes), out;
    ASSERT_EQ(qlDevReduceImage(source.get(), View(kKindRgbRows, kSide, kSide), out.get(),
                               View(kKindRgbRows, kOut, kOut)), 0);
    const std::vector<uint8_t> reduced = out.Bytes();
    ASSERT_EQ(reduced.size(), size_t(kOut) * kOut * 3);
    int filteredSwing = 0, droppedSwing = 0, slowSwing = 0;
    for (uint32_t y = 0; y < kOut; ++y)
        for (uint32_t x = 0; x < kOut; ++x) {
            const double r = 4 * std::hypot(x, y);  // in input pixels
            const int filtered = std::abs(reduced[(y * kOut + x) * 3] - 128);
            const int dropped = std::abs(plate.at(4 * x, 4 * y)[0] - 128);
            if (r > 154 && r < 240) {  // 0.3 to 0.47 cycles a pixel
                filteredSwing = std::max(filteredSwing, filtered);
                droppedSwing = std::max(droppedSwing, dropped);
            }
            if (r < 24)  // far below the limit: the rings survive
                slowSwing = std::max(slowSwing, filtered);
        }
    EXPECT_LT(filteredSwing, 15);
    EXPECT_GT(droppedSwing, 80);
    EXPECT_GT(slowSwing, 80);
    if (const char* dir = std::getenv("DEVLINEA_PICTURES")) {
        WritePpm(std::string(dir) + "/zoneplate-in.ppm", plate);
        WritePpm(std::string(dir) + "/zoneplate-out.ppm", Rgb{kOut, kOut, reduced});
    }
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

using ReductionFn = int32_t (*)(qllStream*, qlBaseViewProperties, qllStream*, qlBaseViewProperties);

// The reduced develop's case: a 640 x 480 JPEG made by ImageMagick to a 160 x 120 JPEG that
// ImageMagick reads back with the colours of the quadrants it was made of.
TEST(ReductionExport, JpegToSmallerJpegThroughTheCodec)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    Scratch scratch;
    Rgb picture{640, 480, std::vector<uint8_t>(640 * 480 * 3)};
    const uint8_t quadrant[4][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {220, 220, 60}};
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x)
            std::memcpy(picture.at(x, y), quadrant[(y >= 240) * 2 + (x >= 320)], 3);
    WritePpm(scratch.File("in.ppm"), picture);
    ASSERT_TRUE(Convert(scratch.File("in.ppm") + " -quality 95 " + scratch.File("in.jpg")));
    PlugInFolder folder({"codecA", "parselib"});
    folder.Init();
    auto reduce = folder.Function<ReductionFn>("QLDevelopReduction");
    ASSERT_NE(reduce, nullptr);
    MemStream source(ReadFileBytes(scratch.File("in.jpg"))), out;
    ASSERT_EQ(reduce(source.get(), View(kKindJpeg, 640, 480), out.get(), View(kKindJpeg, 160, 120)), 0);
    WriteFileBytes(scratch.File("out.jpg"), out.Bytes());
    ASSERT_TRUE(Convert(scratch.File("out.jpg") + " -depth 8 " + scratch.File("out.ppm")));
    const Rgb small = ReadPpm(scratch.File("out.ppm"));
    ASSERT_EQ(small.width, 160u);
    ASSERT_EQ(small.height, 120u);
    for (int q = 0; q < 4; ++q) {
        const uint8_t* p = small.at(q % 2 == 0 ? 40 : 120, q < 2 ? 30 : 90);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], quadrant[q][k], 12) << "quadrant " << q;
    }
    EXPECT_EQ(reduce(source.get(), View(kKindJpeg, 640, 480), out.get(), View(kKindJpeg, 0, 120)), 96);
}

}  // namespace
}  // namespace devtest
