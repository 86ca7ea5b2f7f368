// Where a develop's lines come from and go to, and the thumbnail of the thumbnail modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "develop/qlDevelopGeometry.h"
#include "develop/qlThumbnail.h"
#include "qlEC140Profile.h"
#include "support/CaptureStream.h"

using namespace rawtest;

namespace {

struct Expected {
    int left, right, top, bottom;
};

TEST(DevelopGeometry, OutputAndProcessingLayoutsOfTheEC140Sensor)
{
    const qlcImgLayout& sensor = kEC140Profile.sensor;
    struct Case {
        const char* name;
        uint32_t mode;
        qlcDevelopRequest request;
        Expected output, processing;
        int outWidth, outHeight, crop;
    };
    const Case cases[] = {
        {"whole, full size", 0, {0, 0, 0, 0, 0, 4096}, {64, 3135, 24, 2327}, {8, 3155, 24, 2329}, 3072, 2304, -1},
        {"half-size rectangle at the corner", 2, {1, 0, 99, 0, 49, 2048}, {32, 131, 12, 61}, {32, 131, 12, 63}, 1536,
         1152, 0},
        {"half-size rectangle further in", 2, {1, 10, 109, 0, 49, 2048}, {42, 141, 12, 61}, {42, 141, 12, 63}, 1536,
         1152, 1},
        // The thumbnail's margin of 8 would reach past the 395-column plane: it stops at 391.
        {"thumbnail", 1, {2, 0, 0, 0, 0, 4096}, {8, 391, 3, 290}, {0, 391, 3, 292}, 384, 288, -1},
        {"full-size rectangle", 2, {0, 5, 14, 3, 8, 4096}, {69, 78, 27, 32}, {61, 86, 27, 34}, 3072, 2304, 1},
    };
    for (const Case& c : cases) {
        qlcDevelopRequest r = c.request;
        qlDevelopGeometry g;
        ASSERT_EQ(qlComputeDevelopGeometry(sensor, c.mode, r, g), 0) << c.name;
        EXPECT_EQ(g.output.left, c.output.left) << c.name;
        EXPECT_EQ(g.output.right, c.output.right) << c.name;
        EXPECT_EQ(g.output.top, c.output.top) << c.name;
        EXPECT_EQ(g.output.bottom, c.output.bottom) << c.name;
        EXPECT_EQ(g.processing.left, c.processing.left) << c.name;
        EXPECT_EQ(g.processing.right, c.processing.right) << c.name;
        EXPECT_EQ(g.processing.top, c.processing.top) << c.name;
        EXPECT_EQ(g.processing.bottom, c.processing.bottom) << c.name;
        EXPECT_EQ(g.outWidth, c.outWidth) << c.name;
        EXPECT_EQ(g.outHeight, c.outHeight) << c.name;
        EXPECT_EQ(g.cropSet ? g.crop : -1, c.crop) << c.name;
    }
}

// At half size an odd coordinate falls on the half of the rounding, which goes up: a sensor of
// 1001 x 801 with its active area from (13, 7) to (913, 707), 901 x 701 samples.
TEST(DevelopGeometry, HalfSizeRoundsOddCoordinatesUp)
{
    qlcImgLayout sensor{};
    sensor.recordSize = 34;
    sensor.width = 1001;
    sensor.height = 801;
    sensor.left = 13;
    sensor.top = 7;
    sensor.right = 913;
    sensor.bottom = 707;
    struct Case {
        const char* name;
        qlcDevelopRequest request;
        Expected output;
        int processingBottom;
    };
    // Output 451 x 351 from (7, 4) in a frame of 501 x 401; a rectangle is placed from there.
    const Case cases[] = {
        {"whole", {1, 0, 0, 0, 0, 2048}, {7, 457, 4, 354}, 356},
        {"rectangle at odd offsets", {1, 3, 102, 5, 54, 2048}, {10, 109, 9, 58}, 60},
    };
    for (const Case& c : cases) {
        qlcDevelopRequest r = c.request;
        qlDevelopGeometry g;
        ASSERT_EQ(qlComputeDevelopGeometry(sensor, 2, r, g), 0) << c.name;
        EXPECT_EQ(g.outWidth, 451) << c.name;
        EXPECT_EQ(g.outHeight, 351) << c.name;
        EXPECT_EQ(g.output.width, 501) << c.name;
        EXPECT_EQ(g.output.height, 401) << c.name;
        EXPECT_EQ(g.output.left, c.output.left) << c.name;
        EXPECT_EQ(g.output.right, c.output.right) << c.name;
        EXPECT_EQ(g.output.top, c.output.top) << c.name;
        EXPECT_EQ(g.output.bottom, c.output.bottom) << c.name;
        EXPECT_EQ(g.processing.left, c.output.left) << c.name;
        EXPECT_EQ(g.processing.top, c.output.top) << c.name;
        EXPECT_EQ(g.processing.bottom, c.processingBottom) << c.name;
    }
}

TEST(DevelopGeometry, RefusesWhatWouldSendTheStagesPastTheirPlanes)
{
    const qlcImgLayout& sensor = kEC140Profile.sensor;
    const qlcDevelopRequest refused[] = {
        {1, 0, 0, 0, 0, 0},            // no scale
        {1, 0, 0, 0, 0, -512},
        {1, 0, 2000, 0, 49, 2048},     // a rectangle beyond the half-size image
        {1, 0, 0, 0, 0, 4096 * 40},    // a reduced layout beyond the 16-bit words
    };
    for (qlcDevelopRequest r : refused) {
        qlDevelopGeometry g;
        EXPECT_EQ(qlComputeDevelopGeometry(sensor, 2, r, g), 96) << r.scale << " " << r.right;
    }
}

TEST(Thumbnail, SamplesStayOneInsideAnImageOfAnyShape)
{
    // A wide image of 200 x 20 whose pixels carry their row: the one step follows the width, so
    // the lower thumbnail rows would sample past the image; they stay at its last inner row.
    const int width = 200, height = 20;
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(size_t(y) * width + x) * 3 + c] = uint8_t(y * 10 + c);
    CaptureStream out;
    ASSERT_EQ(qlWriteThumbnail(pixels.data(), width, height, out.stream()), 0);
    ASSERT_EQ(out.writeSizes, std::vector<uint32_t>(120, 480));
    const int step = width * 256 / 160;
    for (int y = 0; y < 120; ++y) {
        const int row = std::min(std::max(y * step / 256, 1), height - 2);
        EXPECT_EQ(out.bytes[size_t(y) * 480], row * 10) << y;
        EXPECT_EQ(out.bytes[size_t(y) * 480 + 2], row * 10 + 2) << y;
    }
    CaptureStream none;
    EXPECT_EQ(qlWriteThumbnail(pixels.data(), 2, 20, none.stream()), 96);
    EXPECT_TRUE(none.writeSizes.empty());
}

}  // namespace
