// The set-up of the EC404_301 white-balance integration: the locus, zone bounds and tolerances
// taken from the adjustment table, and a grey EC301 plane integrated with the codec's windows
// into blocks of 232 x 172 samples.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AwbDevelop.h"
#include "qlP01WbIntegrationSetup.h"
#include "support/P01AwbTables.h"
#include "streams/qlStreams.h"

namespace p01_wb_integration_setup_test {

using namespace p01;
using p01test::loadTable;

void standardTable(int16_t codec)
{
    // Upper x of x ranges 1 ... 9 at 210, 220, ..., 290; the locus segments at 146.
    std::vector<int16_t> ranges(41, 0);
    const int16_t uppers[9] = {-1000, -735, -500, -250, 17, 250, 500, 751, 1000};
    for (int k = 0; k < 9; ++k)
        ranges[size_t(5 * k)] = uppers[k];
    loadTable({
        {0, {codec}},
        {146, {0, -1, 1024, 5, -300, -1000, 0, 0, 512, 6, 0, -300, 0, 0, 256, 7, 300, 0, -1, 0, 128, 8, 1000, 300}},
        {210, ranges},
        {316, {20, 60, 0, 200, 200, 200}},
    });
}

TEST(P01WbIntegrationSetup, TheTableGivesLocusBoundsAndTolerances)
{
    standardTable(0x0301);
    const AwbAdjustTable& t = AwbEngine().slots[0];
    const VkfPlay_IntegParams p = AWBdrv_GetIntegParams(t, 0, 0);
    // Bounds 1 ... 7 rounded to the nearest multiple of 32; the ends as they stand.
    EXPECT_EQ(std::vector<int16_t>(p.zoneBounds, p.zoneBounds + 9),
              (std::vector<int16_t>{-1000, -704, -480, -224, 32, 256, 512, 736, 1000}));
    EXPECT_EQ(std::vector<int16_t>(p.slopes + 1, p.slopes + 5), (std::vector<int16_t>{1024, 512, 256, 128}));
    EXPECT_EQ(std::vector<int16_t>(p.intercepts + 1, p.intercepts + 5), (std::vector<int16_t>{5, 6, 7, 8}));
    EXPECT_EQ(std::vector<int16_t>(p.segmentBounds, p.segmentBounds + 5),
              (std::vector<int16_t>{-1000, -300, 0, 300, 1000}));
    EXPECT_EQ(p.upperTolerance, 60);
    EXPECT_EQ(p.lowerLimit, -128) << "a lower tolerance of 200 is handed on as -128";
    EXPECT_EQ(AWBdrv_GetIntegParams(t, 4, 0).lowerLimit, -20) << "mode 4: the preset-4 tolerance";

    WbIntegZone zones[8];
    VkfPlay_InitZones(zones, p.zoneBounds);
    EXPECT_EQ(zones[3].w[2], -224);
    EXPECT_EQ(zones[3].w[1], 32);
    EXPECT_EQ(zones[3].w[15], 1024);
    EXPECT_EQ(zones[3].w[16], 3);
    WbIntegBlock blocks[64];
    std::memset(blocks, 0x33, sizeof blocks);
    VkfPlay_ClearBlocks(blocks);
    EXPECT_EQ(blocks[37].w[9], 37);
    EXPECT_EQ(blocks[37].w[4], 0);
}

TEST(P01WbIntegrationSetup, AGreyPlaneFillsEveryBlockOfTheCodecsGrid)
{
    standardTable(0x0301);
    const int width = 1944, height = 1416;
    std::vector<uint16_t> samples(size_t(width) * height, 300);
    qllStream* plane = qlCreateMemStreamOnBuffer(uint32_t(samples.size() * 2), samples.data(), QLL_PROGRESS_NONE, nullptr);
    WbIntegZone zones[8];
    WbIntegBlock blocks[64];
    ASSERT_EQ(VkfPlay_IntegrateForMode(0, plane, zones, blocks, width, height), 0);
    // Columns 24 ... 1912 and rows 16 ... 1392 in steps of 4: 58 x 43 patches a block.
    for (int b = 0; b < 64; ++b) {
        EXPECT_EQ(blocks[b].w[0], 58 * 43) << b;
        EXPECT_EQ(blocks[b].w[4], 300 * 58 * 43) << b;
        EXPECT_EQ(blocks[b].w[9], b);
    }
    // Grey has X = Y = 0: zone 4 (32 ... 256) does not hold it, zone 3 (-224 ... 32) does, when
    // it lies within the tolerances of the locus there (segment 3: 7 + 0).
    EXPECT_EQ(zones[3].w[0], 472 * 344);
    EXPECT_EQ(AwbDevelopState().modeByte, 0);
    qlDisposeMemStream(plane, 1);
}

}  // namespace p01_wb_integration_setup_test
