// The white-balance step of an EC404_301 develop: the section written once from the mode's
// measurement (the custom white sample here), a computed section left alone, and the
// white-balance-only develop copying its section back or leaving the caller's block untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "AwbDevelop.h"
#include "P01CameraFile.h"
#include "qlP01Status.h"
#include "qlP01WbSamples.h"
#include "qlP01WbStep.h"
#include "support/P01AwbTables.h"
#include "support/P01Block.h"

namespace p01_wb_step_test {

using namespace p01;

using Block = p01test::P01Block;

// A white sample whose channels 0 ... 3 read 400, 200, 200, 100 above a black level of 0; a
// size other than 8 x 8 where asked.
qlP01DevelopInfo infoWithSample(uint16_t width = 8, uint16_t height = 8)
{
    const int map[2][2] = {{2, 3}, {1, 0}};
    const uint16_t value[4] = {400, 200, 200, 100};
    std::vector<uint16_t> samples(64);
    for (size_t i = 0; i < 64; ++i)
        samples[i] = value[map[(i / 8) % 2][(i % 8) % 2]];
    const uint16_t black[4] = {};
    const auto record = rawtest::p01WhiteSample(samples, 0, 0, black, kWhiteSampleKey);
    qlP01DevelopInfo info{};
    std::copy(record.begin(), record.end(), info.whiteSample);
    info.whiteSample[1] = width;
    info.whiteSample[2] = height;
    return info;
}

TEST(P01WbStep, TheCustomModeWritesTheGainsOfTheWhiteSample)
{
    p01test::loadTable({{34, {256, 200, -256, -200}}, {66, {1700, 1024, 1024, 1500}}});
    const qlP01DevelopInfo info = infoWithSample();
    Block b;
    b.put<int16_t>(40, 6);
    ASSERT_EQ(VkfPlay_ComputeWhiteBalance(nullptr, nullptr, &info, b.bytes + 40), 0);
    // f = (900 / 4) << 10 = 230400 over each mean.
    EXPECT_EQ(b.get<int32_t>(84), 230400 / 400);
    EXPECT_EQ(b.get<int32_t>(88), 230400 / 200);
    EXPECT_EQ(b.get<int32_t>(80), 230400 / 200);
    EXPECT_EQ(b.get<int32_t>(76), 230400 / 100);
    EXPECT_EQ(b.get<int16_t>(52), 0) << "the caller sets the computed flag";
}

TEST(P01WbStep, AComputedSectionStandsAndTheWhiteBalanceOnlyDevelopCopiesItBack)
{
    p01test::loadTable({{66, {1700, 1024, 1024, 1500}}});
    const qlP01DevelopInfo info = infoWithSample();
    Block b;
    b.put<int16_t>(40, -1);
    b.put<int16_t>(52, 1);
    b.put<int32_t>(80, 1234);
    // No plane: a computed click section is not sampled again.
    ASSERT_EQ(VkfPlay_ComputeWhiteBalance(nullptr, nullptr, &info, b.bytes + 40), 0);
    EXPECT_EQ(b.get<int32_t>(80), 1234);
    const Block before = b;
    ASSERT_EQ(VkfPlay_DevelopWbOnly(nullptr, b.bytes + 6, qlAwbGeometry{}, &info), 0);
    EXPECT_EQ(std::memcmp(b.bytes, before.bytes, 484), 0);

    // Custom, not computed: the results come back with the flag set and the mode kept.
    Block c;
    c.put<int16_t>(40, 6);
    c.put<int32_t>(100, 77);
    ASSERT_EQ(VkfPlay_DevelopWbOnly(nullptr, c.bytes + 6, qlAwbGeometry{}, &info), 0);
    EXPECT_EQ(c.get<int16_t>(40), 6);
    EXPECT_EQ(c.get<int16_t>(52), 1);
    EXPECT_EQ(c.get<int32_t>(76), 230400 / 100);
    EXPECT_EQ(c.get<int32_t>(100), 77);

    // A white sample that leaves channels without samples: 0x20120000 and the block untouched.
    const qlP01DevelopInfo one = infoWithSample(1, 1);
    Block d;
    d.put<int16_t>(40, 6);
    const Block dBefore = d;
    EXPECT_EQ(VkfPlay_DevelopWbOnly(nullptr, d.bytes + 6, qlAwbGeometry{}, &one), P01_BAD_OUTPUT);
    EXPECT_EQ(std::memcmp(d.bytes, dBefore.bytes, 484), 0);
}

}  // namespace p01_wb_step_test
