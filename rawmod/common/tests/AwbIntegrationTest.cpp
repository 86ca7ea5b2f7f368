// The integration driver's window set-up, the library's programming of it and the lists of
// measured blocks and zones built from its sums.
#include <gtest/gtest.h>

#include "awb/AwbLibrary.h"
#include "support/AwbHandTable.h"

namespace {

struct AwbIntegration : AwbHandTable {
    void SetUp() override
    {
        AwbHandTable::SetUp();
        library.adj.SetIntegTable(&table, &status);
        library.play.SetLimitTable(&table, &status);
        ASSERT_TRUE(library.adj.CreateDriverBuffers());
    }
    IntegDrv& driver() { return library.integ; }
    AWBadj& adj() { return library.adj; }

    // Runs an integration whose results are the given tables and builds the lists.
    void Integrate(const AwbBlockSumTable& blocks, const AwbZoneSumTable& zones, const AwbZoneSumTable& inner,
                   AwbLists& lists)
    {
        driver().SetBlockSums(blocks);
        driver().SetZoneSums(zones);
        driver().SetInnerZoneSums(inner);
        adj().StartIntegration();
        ASSERT_EQ(adj().PollEvent(3), 0);
        ASSERT_EQ(adj().BuildLists(lists), 0);
    }
};

TEST_F(AwbIntegration, TheBlockWindowIsScaledByItsPlacement)
{
    struct Case {
        int width, height;
        uint16_t scale;
        int placement;
        uint32_t codec;
        int blockWidth, blockHeight;
    } cases[] = {
        {3072, 2048, 1024, 1, 0x1400000, 3072, 2048},
        {3072, 2048, 512, 1, 0x1400000, 1536, 2048},
        {2000, 2048, 512, 1, 0x1400000, 992, 2048},  // 1000 + 16, low five bits cleared
        {3072, 2304, 768, 0, 0x1400000, 3072, 1728},
        {3072, 1944, 1000, 0, 0x1390000, 3072, 1888},  // rows in steps of 32: 1898 to 1888
        {3072, 2304, 300, 2, 0x1380000, 3072, 2304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " scale " << c.scale);
        library.play.SetCodec(c.codec);
        driver().SetSensorArea(10, 20, int16_t(c.width), int16_t(c.height));
        EXPECT_EQ(driver().SetWindowMode0(c.scale, c.placement), 20 + c.blockHeight);
        int16_t x, y, w, h;
        driver().GetBlockArea(&x, &y, &w, &h);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 20);
        EXPECT_EQ(w, c.blockWidth);
        EXPECT_EQ(h, c.blockHeight);
        driver().GetIntegArea(&x, &y, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // Placement 3 keeps the right edge.
    driver().SetSensorArea(10, 20, 3072, 2048);
    driver().SetWindowMode0(512, 3);
    int16_t x, y, w, h;
    driver().GetBlockArea(&x, &y, &w, &h);
    EXPECT_EQ(w, 1536);
    EXPECT_EQ(x + w, 10 + 3072);
    EXPECT_EQ(driver().GetPixelCount(), 3072u * 2048 / 8);
    EXPECT_EQ(driver().GetPixelCountLessRow(), 3072u * 2047 / 8);
    // The alternative area is never set: everything is empty, the short count wraps.
    driver().SetWindowMode3(1024, 0);
    driver().GetBlockArea(&x, &y, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(driver().GetPixelCount(), 0u);
    driver().SetSensorArea(0, 0, 16, 0);
    driver().SetWindowMode0(1024, 2);
    EXPECT_EQ(driver().GetPixelCountLessRow(), 16u * 65535 / 8);
}

TEST_F(AwbIntegration, TheSetUpProgramsLimitsBandsFactorsAndTheLevelOffset)
{
    status.type = 1;
    table.w[306] = -300, table.w[316] = 300;  // x range of type 1
    for (int k = 0; k < 4; ++k) {
        table.w[size_t(122 + 8 * k)] = int16_t(10 + k);
        table.w[size_t(123 + 8 * k)] = int16_t(20 + k);
    }
    table.w[133] = -500, table.w[141] = 0, table.w[149] = 500;
    for (int g = 0; g < 11; ++g) {
        table.w[size_t(155 + 5 * g)] = int16_t(-400 + 80 * g);
        table.w[size_t(215 + 5 * g)] = int16_t(7 * g);
    }
    table.w[442] = 40, table.w[436] = 30;
    table.w[39] = 0, table.w[40] = 32, table.w[41] = 96, table.w[42] = 0x1FF;
    table.w[896] = 777, table.w[897] = 3, table.w[898] = -4;
    status.exposureA = 100, status.exposureB = 44;  // L = 100 + 44 - 160 + 32 = 16 in mode 0
    library.play.SetCodec(0x1400000);
    driver().SetSensorArea(0, 0, 4000, 3000);
    EXPECT_EQ(adj().SetupIntegration(), 0);

    const std::array<int16_t, 13> limits{10, 11, 12, 13, 20, 21, 22, 23, -300, -300, 0, 300, 300};
    EXPECT_EQ(driver().GetColorLimits(), limits);
    const std::array<int16_t, 11>& bounds = driver().GetZoneBounds();
    EXPECT_EQ(bounds[0], -300);  // -400 clamped
    EXPECT_EQ(bounds[5], 0);
    EXPECT_EQ(bounds[10], 300);  // 400 clamped
    int16_t upper, lower;
    driver().GetLocusLimits(&upper, &lower);
    EXPECT_EQ(upper, 40);
    EXPECT_EQ(lower, -30);
    EXPECT_EQ(driver().GetLevelOffsets(), (std::array<uint16_t, 4>{16, 16, 16, 16}));
    EXPECT_EQ(driver().GetChannelFactors(), (std::array<uint16_t, 4>{256, 256, 256, 256}));
    EXPECT_EQ(driver().GetRefLevel(), 777);
    int16_t ox, oy;
    driver().GetCoordOffsets(&ox, &oy);
    EXPECT_EQ(ox, 3);
    EXPECT_EQ(oy, -4);
    EXPECT_EQ(status.windowScale, 0);  // type 1: the whole window

    // Levels past 64 use the last pair; only the low byte of the offset counts.
    status.exposureA = 200;  // L = 116
    adj().SetupIntegration();
    EXPECT_EQ(driver().GetLevelOffsets()[0], 0xFF);
    // Below 0 the middle pair gives its first value.
    status.exposureA = 0;
    adj().SetupIntegration();
    EXPECT_EQ(driver().GetLevelOffsets()[0], 32);

    // With the flash, the second zone set.
    status.flashFired = 1;
    table.w[324] = -1000, table.w[325] = 1000;
    adj().SetupIntegration();
    EXPECT_EQ(driver().GetZoneBounds()[3], 21);

    // The auto type's window shrinks with the scene level; orientation 2 keeps it whole.
    status.type = 0;
    status.flashFired = 0;
    table.w[886] = 0, table.w[887] = 100, table.w[890] = 1024, table.w[891] = 512;
    status.sceneLevel = 100;
    status.orientation = 0;
    adj().SetupIntegration();
    EXPECT_EQ(status.windowScale, 1024 - 512);
    status.orientation = 2;
    adj().SetupIntegration();
    EXPECT_EQ(status.windowScale, 0);
}

TEST_F(AwbIntegration, ListsHoldTheSumsAndProcessingMeasuresEveryBlockAndZone)
{
    AwbBlockSumTable blocks;
    for (int i = 0; i < 64; ++i) {
        blocks.rows[size_t(i / 8)].sums[size_t(i % 8)] = {uint32_t(100 * (i + 1)), uint32_t(200 * (i + 1)),
                                                           uint32_t(150 * (i + 1)), uint32_t(100 * (i + 1))};
        blocks.rows[size_t(i / 8)].counts[size_t(i % 8)] = uint32_t(i + 1);
    }
    blocks.rows[0].counts[3] = 0;                  // block 3: no pixels
    blocks.rows[1].sums[0] = {10, 40, 20, 11};     // block 8: green sums 10 and 11
    blocks.rows[1].counts[0] = 1;
    AwbZoneSumTable zones, inner;
    for (int z = 0; z < 12; ++z) {
        zones.sums[size_t(z)] = {1000, 2000, 1500, 1000};
        zones.counts[size_t(z)] = 10;
        inner.sums[size_t(z)] = {1000, 1000, 1000, 1000};
        inner.counts[size_t(z)] = 10;
    }
    zones.counts[7] = 0, inner.counts[7] = 0;
    zones.sums[7] = {}, inner.sums[7] = {};
    table.w[837] = 2, table.w[838] = 4;  // inner window: zones 2 to 4

    AwbLists lists;
    Integrate(blocks, zones, inner, lists);
    EXPECT_EQ(lists.blocks[0].previous, nullptr);
    EXPECT_EQ(lists.blocks[63].next, nullptr);
    EXPECT_EQ(lists.blocks[10].next, &lists.blocks[11]);
    EXPECT_EQ(lists.blocks[10].number, 10);
    EXPECT_EQ(lists.blocks[10].sums[1], 2200u);
    EXPECT_EQ(lists.zones[1].sums[0], 1000u);
    EXPECT_EQ(lists.zones[3].sums[0], 2000u);  // inner sums added
    EXPECT_EQ(lists.zones[3].count, 20u);
    EXPECT_EQ(lists.zones[5].count, 10u);
    EXPECT_EQ(lists.centre.count, 28u + 29 + 36 + 37);
    EXPECT_EQ(lists.centre.sums[1], 200u * (28 + 29 + 36 + 37));

    for (int step = 0; step <= 4; ++step)
        adj().ProcessBlockStep(step, lists);
    // Block 3 had no pixels.
    EXPECT_EQ(lists.blocks[3].invalid, 1);
    EXPECT_EQ(lists.blocks[3].level, 0);
    EXPECT_EQ(lists.blocks[3].point.x, 0);
    // Block 8: greens 10 and 11 both become 11.
    EXPECT_EQ(lists.blocks[8].averages[0], 11);
    EXPECT_EQ(lists.blocks[8].averages[3], 11);
    EXPECT_EQ(lists.blocks[8].sums[0], 11u);
    // Block 0: averages 100, 200, 150, 100 and the point of those channel values.
    EXPECT_EQ(lists.blocks[0].averages, (std::array<uint16_t, 4>{100, 200, 150, 100}));
    EXPECT_EQ(lists.blocks[0].level, (100 + 200 + 150 + 100 + 2) / 4);
    int16_t x, y;
    ASSERT_EQ(adj().SumsToCoords(100, 200, 150, 100, &x, &y), 0);
    EXPECT_EQ(lists.blocks[0].point.x, x);
    EXPECT_EQ(lists.blocks[0].point.y, y);
    EXPECT_EQ(lists.blocks[0].invalid, 0);
    EXPECT_EQ(lists.blocks[63].invalid, 0);
    // Zone 7 had no pixels; zone 3 its own and the inner window's.
    EXPECT_EQ(lists.zones[7].invalid, 1);
    EXPECT_EQ(lists.zones[3].averages, (std::array<uint16_t, 4>{100, 150, 125, 100}));
    EXPECT_EQ(lists.centre.invalid, 0);
    EXPECT_EQ(lists.centre.averages[1], 200);

    // A range whose first zone is past its last adds nothing; type 9 never adds.
    table.w[837] = 5, table.w[838] = 3;
    Integrate(blocks, zones, inner, lists);
    EXPECT_EQ(lists.zones[4].count, 10u);
    table.w[837] = 2, table.w[838] = 4;
    status.type = 9;
    Integrate(blocks, zones, inner, lists);
    EXPECT_EQ(lists.zones[3].count, 10u);
    // A zone range from the file that runs past the twelve zones stops at the last.
    status.type = 0;
    table.w[837] = 10, table.w[838] = 0xFF;
    Integrate(blocks, zones, inner, lists);
    EXPECT_EQ(lists.zones[11].count, 20u);
}

}  // namespace
