// The click window and the custom white sample of the EC404_301 module: channel sums and counts
// of a window of the plane (clipped to it), and of the camera's packed, scrambled white sample,
// against sums taken directly from the samples put in.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "P01CameraFile.h"
#include "qlP01Status.h"
#include "qlP01WbSamples.h"
#include "streams/qlStreams.h"

namespace p01_wb_samples_test {

using namespace p01;

constexpr int kMap[2][2] = {{2, 3}, {1, 0}};

TEST(P01WbSamples, TheClickWindowSumsItsSamplesByTheirSensorSites)
{
    const int width = 64, height = 48;
    std::vector<uint16_t> samples(size_t(width) * height);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t(i * 7 % 1000);
    qllStream* plane = qlCreateMemStreamOnBuffer(uint32_t(samples.size() * 2), samples.data(), QLL_PROGRESS_NONE, nullptr);
    qlAwbGeometry g{};
    g.sensorWidth = width;
    g.sensorHeight = height;
    g.activeLeft = 5;
    g.activeTop = 3;
    struct Case {
        int32_t x, y;
        int x0, y0, x1, y1;  // the window, moved onto the plane where it would leave it
    };
    for (const Case c : {Case{10, 7, 15, 10, 35, 30}, Case{0, 0, 5, 3, 25, 23}, Case{50, 40, 44, 28, 64, 48},
                         Case{-15, -10, 0, 0, 20, 20}, Case{100, 0, 44, 3, 64, 23}, Case{-900, 9000, 0, 28, 20, 48}}) {
        int32_t sums[4], counts[4];
        ASSERT_EQ(VkfPlay_SampleClickWindow(plane, sums, counts, g, c.x, c.y), 0) << c.x;
        int32_t want[4] = {}, n[4] = {};
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x) {
                want[kMap[y % 2][x % 2]] += samples[size_t(y) * width + size_t(x)];
                ++n[kMap[y % 2][x % 2]];
            }
        EXPECT_EQ(std::vector<int32_t>(sums, sums + 4), std::vector<int32_t>(want, want + 4)) << c.x;
        EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), std::vector<int32_t>(n, n + 4)) << c.x;
    }
    qlDisposeMemStream(plane, 1);
}

TEST(P01WbSamples, TheWhiteSampleIsUnpackedAndSummedAboveItsBlackLevels)
{
    std::vector<uint16_t> samples(64);
    for (size_t i = 0; i < 64; ++i)
        samples[i] = uint16_t((i * 97 + 13) % 1024);
    const uint16_t black[4] = {40, 700, 300, 1000};
    for (const auto& [column, row] : {std::pair{1048, 783}, std::pair{952, 709}, std::pair{2, 2}}) {
        const auto record =
            rawtest::p01WhiteSample(samples, uint16_t(column), uint16_t(row), black, kWhiteSampleKey);
        int32_t sums[4], counts[4];
        ASSERT_EQ(VkfPlay_SampleWhiteRecord(sums, counts, record.data()), 0);
        int32_t want[4] = {};
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const int ch = kMap[(r + row) % 2][(c + column) % 2];
                // Samples below their black level add nothing but still count.
                want[ch] += std::max(0, int(samples[size_t(r * 8 + c)]) - int(black[ch]));
            }
        EXPECT_EQ(std::vector<int32_t>(sums, sums + 4), std::vector<int32_t>(want, want + 4)) << column;
        EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), (std::vector<int32_t>{16, 16, 16, 16}));
    }
}

}  // namespace p01_wb_samples_test
