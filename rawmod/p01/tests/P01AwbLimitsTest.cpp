// The block classification, the band clamp and the final limit of the EC404_301 white-balance
// estimation on a small table with a flat white locus: which blocks are accepted and what their
// weighted means give, the band's gains and margins, and where the limit moves a point (checked by
// the coordinates of the gains it gives).
#include <gtest/gtest.h>

#include <vector>

#include "support/P01AwbTables.h"

#include "AWBsys.h"
#include "AwbEstimate.h"

namespace p01_awb_limits_test {

using p01::AwbAdjustTable;
using p01::AwbGainSet;
using p01test::tableWith;

// Raw x -256 ... 256 and y -200 ... 200 onto 0 ... 256; a locus flat at y 0; one accepted x
// range -200 ... 200; tolerances 30 below (50 for the automatic type at a bright level, 10 for
// preset 4) and 50 above; the trapezoids of presets 1 and 4 flat over the whole range.
const AwbAdjustTable kTable = tableWith({
    {4, {1024, 0, 1400, 0, 1024, 0, 1000}},  // band gains: G1 hi and lo 1024, G3 hi 1400 and lo 1000
    {34, {256, 200, -256, -200}},
    {66, {1700, 1024, 1024, 1500}},
    {146, {-1, -1, 0, 0, 1000, -1000}},
    {194, {-1, -1, 0, 200, -200}},
    {316, {10, 50, 0, 30, 40, 50}},
    {376, {100, 200, 300}},
    {398, {0, 64, 128, 192, 256}},
    {408, {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 0, 0, 0, 0, 0}},  // band curves A, B, C
    {458, {0, 64, 192, 256}},
    {482, {0, 64, 192, 256}},  // preset 4's trapezoid, the same
    {506, {100, -100, 50, -50, 100, -100, 50, -50}},
    {530, {0, 0, 0, 0, 40, 40, 40, 40, 20, 0, 0, 256, 256}},
    {872, {10}},
});

p01::AwbBlockNode block(int16_t x, int16_t y, std::vector<int16_t> means, int32_t count = 64)
{
    p01::AwbBlockNode b{};
    b.x = x;
    b.y = y;
    b.count = count;
    for (int i = 0; i < 4; ++i)
        b.means[i] = means[size_t(i)];
    b.level = int16_t((means[0] + means[1] + means[2] + means[3]) / 4);
    return b;
}

TEST(P01AwbClassify, BlocksNearTheLocusAreAcceptedAndTheirWeightedMeansGiveTheGains)
{
    std::vector<p01::AwbBlockNode> nodes = {
        block(0, 10, {100, 200, 100, 50}),     // accepted
        block(300, 0, {100, 100, 100, 100}),   // outside the x range
        block(0, 60, {100, 100, 100, 100}),    // above the locus by more than 50
        block(0, -40, {100, 100, 100, 100}),   // below it by more than 30
        block(0, 0, {0, 0, 0, 0}),             // invalid
        block(100, 0, {300, 300, 300, 300}),   // accepted
    };
    nodes[4].invalid = 1;
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        nodes[i].next = &nodes[i + 1];
    p01::AwbEstimate e{};
    e.condition.type = 1;
    ASSERT_EQ(p01::AWBsys_ClassifyBlocks(kTable, nodes.data(), &e), 0);
    const std::vector<uint8_t> classes = {1, 3, 3, 3, 0, 1};
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i].cls, classes[i]) << i;
    EXPECT_EQ(nodes[5].normX, (100 + 256) / 2);
    EXPECT_EQ(nodes[5].weight, 100);
    EXPECT_EQ(e.lowerTolerance, 30);
    EXPECT_EQ(e.upperTolerance, 50);
    // Weighted means 200, 250, 200, 175; gains (825 x 1024 / mean) >> 2.
    EXPECT_EQ(std::vector<int16_t>(e.gains.g, e.gains.g + 4), (std::vector<int16_t>{1056, 844, 1056, 1206}));

    // The lower tolerance of the automatic type follows the scene level; preset 4 has its own.
    for (const auto& [type, level, tolerance] :
         {std::tuple{0, 50, 30}, std::tuple{0, 150, 35}, std::tuple{0, 250, 45}, std::tuple{0, 400, 50},
          std::tuple{4, 0, 10}, std::tuple{2, 400, 30}}) {
        p01::AwbEstimate t{};
        t.condition.type = uint8_t(type);
        t.condition.sceneLevel = int16_t(level);
        p01::AWBsys_ClassifyBlocks(kTable, nodes.data(), &t);
        EXPECT_EQ(t.lowerTolerance, tolerance) << type << " " << level;
    }

    // Nothing accepted: no estimate.
    std::vector<p01::AwbBlockNode> far = {block(500, 0, {100, 100, 100, 100})};
    p01::AwbEstimate none{};
    none.condition.type = 1;
    EXPECT_EQ(p01::AWBsys_ClassifyBlocks(kTable, far.data(), &none), 1);
}

TEST(P01AwbBand, GainsAreLimitedToTheBandAroundTheLocus)
{
    p01::AwbCondition c{};
    c.type = 1;
    // Equal gains 0 and 1 have normalised x 0, clamped to the lower x limit 64: G0 = 2^20 /
    // (1024 - denormX(64) = 1152), G1 1024, G3 = 1000 + 128 x 400 / 256 = 1200, G2 = 2^20 /
    // (2^20 / 1200 - denormY(128) = 873); gains 2 and 3 raised to G - 50 and G - 100.
    const AwbGainSet low = p01::AWBadj_ClampToBand(kTable, c, 64, 192, AwbGainSet{{1024, 1024, 1024, 1024}});
    EXPECT_EQ(std::vector<int16_t>(low.g, low.g + 4), (std::vector<int16_t>{910, 1024, 1151, 1100}));
    // Gains above the upper margins are lowered to G + 50 and G + 100; those within stay.
    const AwbGainSet high = p01::AWBadj_ClampToBand(kTable, c, 64, 192, AwbGainSet{{1024, 1024, 1300, 1250}});
    EXPECT_EQ(high.g[2], 1251);
    EXPECT_EQ(high.g[3], 1250);
    // A zero where the band divides: the default gains.
    const AwbAdjustTable noBand = tableWith({{66, {1700, 1024, 1024, 1500}}, {398, {0, 64, 128, 192, 256}}});
    const AwbGainSet none = p01::AWBadj_ClampToBand(noBand, c, 64, 192, AwbGainSet{{1024, 1024, 1024, 1024}});
    EXPECT_EQ(none.g[0], 1700);
}

TEST(P01AwbLimit, ThePointIsKeptWithinTheXLimitsAndTheDistancesFromTheLocus)
{
    struct Case {
        uint8_t type;
        int16_t x, y;     // where the gains stand
        int16_t wx, wy;   // where the limit puts them
    };
    // x limits 64 ... 192 (raw -128 ... 128); 40 below the locus and 20 above in normalised y
    // (-62 and +31 raw, after truncation), 10 below for preset 4.
    const Case cases[] = {
        {1, 0, 0, 0, 0},       {1, 60, 10, 60, 10},  {1, 200, 0, 128, 0}, {1, -220, 0, -128, 0},
        {1, 0, -150, 0, -63},  {1, 0, 100, 0, 31},   {4, 0, -150, 0, -16},
    };
    for (const Case& c : cases) {
        AwbGainSet g = p01::AwbGainsAtPoint(c.x, c.y, AwbGainSet{{1024, 1024, 1024, 1024}}, kTable);
        p01::AWBadj_LimitGains(kTable, c.type, 0, 0, &g);
        const p01::AwbXY got = p01::AwbGainsXY(g);
        EXPECT_NEAR(got.x, c.wx, 6) << c.x << ", " << c.y;
        EXPECT_NEAR(got.y, c.wy, 6) << c.x << ", " << c.y;
    }
}

}  // namespace p01_awb_limits_test
