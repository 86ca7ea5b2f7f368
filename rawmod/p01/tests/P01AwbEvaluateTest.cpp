// The white-balance evaluation of the EC404_301 module on statistics made up for it: the lists
// built from the integration's sums, the zone estimate taking over when the zones hold a tenth of
// the frame, the block estimate blended in below that, preset 5's flash gains, and the blocks no
// level lets take part.
#include <gtest/gtest.h>

#include <vector>

#include "support/P01AwbTables.h"

#include "AwbEvaluate.h"

namespace p01_awb_evaluate_test {

using p01::AwbAdjustTable;
using p01::AwbGainSet;
using p01test::tableWith;

// A flat locus at y 0 with wide tolerances, a flat band and limits that leave gains near the
// locus as they are.
const AwbAdjustTable kTable = tableWith({
    {4, {1024, 0, 1024, 0, 1024, 0, 1024}},
    {34, {256, 200, -256, -200}},
    {50, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024}},
    {98, {1300, 1024, 1024, 900, 1300, 1024, 1024, 900, 1250, 1024, 1024, 950, 1300, 1024, 1024, 900}},
    {130, {1300, 1024, 1024, 900}},
    {146, {-1, -1, 0, 0, 1000, -1000}},
    {194, {-1, -1, 0, 250, -250}},
    {222, {-256}},
    {230, {256}},
    {318, {200, 0, 200, 200, 200}},
    {398, {0, 64, 128, 192, 256}},
    {408, {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128}},
    {442, {0, 1, 255, 256, 0, 1, 255, 256, 0, 1, 255, 256}},
    {466, {0, 1, 255, 256, 0, 1, 255, 256, 0, 1, 255, 256, 0, 1, 255, 256}},
    {506, {300, -300, 300, -300, 300, -300, 300, -300}},
    {530, {0, 0, 0, 0, 256, 256, 256, 256, 256, 0, 0, 256, 256}},
    {562, {1000, 1000}},
});

// The pixel count that zone coverage is a percentage of: half of it in zone 0 is reported as 50.
constexpr int32_t kFull = 196608;

// Each sum is mean times count, so dividing by the count gives back exactly the mean passed in.
// Every block is alike; tests then overwrite single blocks by row and column, and block row * 8 +
// column of the list is the one affected.
p01::AwbBlockSums blocksOf(int32_t count, int32_t r, int32_t g1, int32_t g2, int32_t b)
{
    p01::AwbBlockSums s{};
    for (auto& row : s.rows)
        for (int k = 0; k < 8; ++k) {
            row.counts[k] = count;
            const int32_t means[4] = {r, g1, g2, b};
            for (int i = 0; i < 4; ++i)
                row.sums[k][i] = means[i] * count;
        }
    return s;
}

// Fills one zone and leaves the others at count 0, so an estimate made from the result can rest on
// that zone alone.
p01::AwbZoneSums zonesOf(int zone, int32_t count, int32_t r, int32_t g1, int32_t g2, int32_t b)
{
    p01::AwbZoneSums z{};
    z.counts[zone] = count;
    const int32_t means[4] = {r, g1, g2, b};
    for (int i = 0; i < 4; ++i)
        z.sums[zone][i] = means[i] * count;
    return z;
}

// Subtracted from each channel mean when the lists are built: a raw mean of 208 becomes 200, and a
// raw mean of 8 becomes 0.
const uint16_t kBlack[4] = {8, 8, 8, 8};

TEST(P01AwbLists, TheSumsBecomeMeansLevelsAndCoordinates)
{
    p01::AwbBlockSums blocks = blocksOf(100, 208, 408, 308, 108);
    // The sums stay filled, so the count alone has to mark this block invalid; there is nothing to
    // divide by.
    blocks.rows[0].counts[1] = 0;                                        // no pixels
    for (int i = 0; i < 4; ++i)
        blocks.rows[0].sums[2][i] = 8 * 100;                             // level 0
    const p01::AwbZoneSums zones = zonesOf(3, 50, 108, 208, 208, 108);
    p01::AwbLists l{};
    p01::AwbBuildLists(blocks, zones, kBlack, &l);
    // Block 9 is row 1, column 1, which neither of the two changes above touches.
    const p01::AwbBlockNode& b = l.blocks[9];
    EXPECT_EQ(std::vector<int16_t>(b.means, b.means + 4), (std::vector<int16_t>{200, 400, 300, 100}));
    EXPECT_EQ(b.level, 250);
    // The numerator is the second mean less the first, 400 - 200, and for y the fourth less the
    // third, 100 - 300. Dividing by the level makes the coordinates independent of brightness: 819
    // and -819 after truncation.
    EXPECT_EQ(b.x, 200 * 1024 / 250);
    EXPECT_EQ(b.y, -200 * 1024 / 250);
    EXPECT_TRUE(l.blocks[1].invalid);
    EXPECT_TRUE(l.blocks[2].invalid);
    EXPECT_EQ(l.blocks[2].level, 0);
    // The blocks form one chain in row order; a null next ends the walk after the 64th.
    EXPECT_EQ(l.blocks[63].next, nullptr);
    EXPECT_EQ(l.blocks[10].previous, &l.blocks[9]);
    EXPECT_EQ(l.whole.count, 63 * 100) << "every counted pixel, those of a dark block too";
    EXPECT_EQ(l.zones[3].count, 50u);
    EXPECT_EQ(l.zones[3].level, 150);
    EXPECT_EQ(l.zones[3].x, 100 * 1024 / 150);
    EXPECT_EQ(l.zones[0].count, 0u);
}

TEST(P01AwbEvaluate, ZonesHoldingATenthOfTheFrameDecideAlone)
{
    // Zone 2 holds grey at 15 % of the frame: the zone estimate is the result and no block is
    // classified, however the blocks look.
    p01::AwbLists l{};
    // The extra 10 pixels offset truncation: 15 % of kFull is cut to 29491, which alone would come
    // out as coverage 14. The blocks are far from grey, so any share of them in the result would
    // show.
    p01::AwbBuildLists(blocksOf(100, 108, 308, 308, 208), zonesOf(2, kFull * 15 / 100 + 10, 208, 208, 208, 208), kBlack, &l);
    const p01::AwbCondition c{};
    const p01::AwbInput in{};
    AwbGainSet zone{};
    uint8_t coverage = 0;
    p01::AwbLists copy = l;
    ASSERT_EQ(p01::AWBadj_ZoneEstimate(kTable, copy.zones, c, in, &zone, &coverage), 0);
    EXPECT_EQ(coverage, 15);
    const AwbGainSet result = p01::AWBsys_Evaluate(kTable, &l, c, in);
    EXPECT_EQ(std::vector<int16_t>(result.g, result.g + 4), std::vector<int16_t>(zone.g, zone.g + 4));
    // Equal gains alone would not show that the block path was skipped; the untouched class does.
    for (const p01::AwbBlockNode& b : l.blocks)
        EXPECT_EQ(b.cls, p01::kBlockUnclassified);
    // Grey zones give gains that leave the channels equal.
    for (int16_t g : result.g)
        EXPECT_NEAR(g, result.g[0], 8);
}

TEST(P01AwbEvaluate, BelowATenthTheBlockEstimateIsBlendedInByCoverage)
{
    p01::AwbLists l{};
    // After black the blocks are 220, 200, 200, 180 at level 200, which puts x and y at -20 * 1024
    // / 200 = -102: off grey, so the two estimates differ, yet close enough to the locus to be
    // accepted.
    p01::AwbBuildLists(blocksOf(3000, 228, 208, 208, 188), zonesOf(2, kFull * 4 / 100 + 10, 208, 208, 208, 208), kBlack, &l);
    const p01::AwbCondition c{};
    const p01::AwbInput in{};
    p01::AwbLists forZone = l, forBlocks = l;
    AwbGainSet zone{}, blocks{};
    uint8_t coverage = 0;
    ASSERT_EQ(p01::AWBadj_ZoneEstimate(kTable, forZone.zones, c, in, &zone, &coverage), 0);
    EXPECT_EQ(coverage, 4);
    ASSERT_EQ(p01::AWBadj_BlockEstimate(kTable, &forBlocks.blocks[0], c, in, &blocks), 0);
    const AwbGainSet result = p01::AWBsys_Evaluate(kTable, &l, c, in);
    // The percentage is the share of the first set and is ten times the coverage: 4 gives 40 %
    // zone gains and 60 % block gains. At coverage 10 the zone share would reach 100, which is
    // where the blocks drop out.
    const AwbGainSet want = p01::AWBadj_BlendGains(zone, blocks, 40, kTable);
    EXPECT_EQ(std::vector<int16_t>(result.g, result.g + 4), std::vector<int16_t>(want.g, want.g + 4));
    for (const p01::AwbBlockNode& b : l.blocks)
        EXPECT_EQ(b.cls, p01::kBlockAccepted);
}

TEST(P01AwbEvaluate, PresetFiveTakesTheFlashGainsAsTheyStand)
{
    p01::AwbLists l{};
    // The zone is tinted, with a second mean of 300 against 200, so gains derived from it could
    // not equal the table's set by chance.
    p01::AwbBuildLists(blocksOf(100, 208, 208, 208, 208), zonesOf(2, kFull / 2, 208, 308, 208, 208), kBlack, &l);
    p01::AwbCondition c{};
    c.type = 5;
    p01::AwbInput in{};
    // Code 134 selects the fifth flash set, at offset 130. Its 1300 and 900 differ from the 1250
    // and 950 that an unlisted code would get.
    in.flashCode = 134;
    AwbGainSet g{};
    uint8_t coverage = 0;
    ASSERT_EQ(p01::AWBadj_ZoneEstimate(kTable, l.zones, c, in, &g, &coverage), 0);
    // The zone holds only half the frame, but preset 5 reports full coverage, which leaves no
    // share for a block estimate.
    EXPECT_EQ(coverage, 100);
    EXPECT_EQ(std::vector<int16_t>(g.g, g.g + 4), (std::vector<int16_t>{1300, 1024, 1024, 900}));
}

TEST(P01AwbEvaluate, ZoneZeroTakesPartOnlyAtLowSceneLevelsAndDarkBlocksNever)
{
    p01::AwbLists l{};
    p01::AwbBuildLists(blocksOf(100, 208, 208, 208, 208), zonesOf(0, kFull / 2, 208, 208, 208, 208), kBlack, &l);
    const p01::AwbInput in{};
    p01::AwbCondition bright{};
    // The level that decides lies somewhere between this 2000 and the 500 used below; the zone
    // data is the same for both.
    bright.sceneLevel = 2000;
    AwbGainSet g{};
    uint8_t coverage = 0;
    p01::AwbLists a = l;
    // A return of 1 means no estimate: zone 0 is the only filled zone, so leaving it out leaves
    // nothing to average.
    EXPECT_EQ(p01::AWBadj_ZoneEstimate(kTable, a.zones, bright, in, &g, &coverage), 1) << "zone 0 left out: nothing";
    p01::AwbCondition dark{};
    dark.sceneLevel = 500;
    p01::AwbLists b = l;
    EXPECT_EQ(p01::AWBadj_ZoneEstimate(kTable, b.zones, dark, in, &g, &coverage), 0);
    EXPECT_EQ(coverage, 50);

    // A block of level 0 is invalid: never classified, never counted.
    p01::AwbBlockSums sums = blocksOf(100, 208, 208, 208, 208);
    // Row 3, column 5 is block 3 * 8 + 5 = 29. Its raw means equal the black level, so its level
    // is 0 although its count is not.
    for (int i = 0; i < 4; ++i)
        sums.rows[3].sums[5][i] = 8 * 100;
    p01::AwbLists withDark{};
    p01::AwbBuildLists(sums, p01::AwbZoneSums{}, kBlack, &withDark);
    AwbGainSet blocks{};
    // One invalid block does not fail the estimate; the remaining grey blocks still supply the
    // means.
    ASSERT_EQ(p01::AWBadj_BlockEstimate(kTable, &withDark.blocks[0], dark, in, &blocks), 0);
    EXPECT_EQ(withDark.blocks[29].cls, p01::kBlockUnclassified);
    EXPECT_EQ(withDark.blocks[28].cls, p01::kBlockAccepted);
}

}  // namespace p01_awb_evaluate_test
