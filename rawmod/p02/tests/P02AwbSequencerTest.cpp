// One white-balance evaluation of the 110, 111 and 112 cameras from the driver's sums to the
// final gains: block and zone points (blocks truncate their level, zones round it), the gains
// each light-source type takes, the second clamp into the flash limits, and lists that cannot be
// had.
#include <gtest/gtest.h>

#include <algorithm>

#include "memory/qlHandleMemory.h"
#include "qlP02AwbSequencer.h"
#include "qlRawModStatus.h"
#include "support/P02AwbFixtures.h"

namespace p02_awb_sequencer_test {

using p02::AwbConditions;
using p02::AwbDriverInput;
using p02::AwbTable;

AwbTable Open()
{
    const qltest::Bytes b = rawtest::p02OpenAwbTable();
    AwbTable t;
    for (int i = 0; i < p02::kAwbTableWords; ++i)
        t.words[size_t(i)] = int16_t(b[size_t(2 * i)] | b[size_t(2 * i + 1)] << 8);
    return t;
}

// Every block and zone 2 hold cells (3000 a block fill the open table's window) of the given channel averages over a black level of 32.
AwbDriverInput Scene(const uint32_t averages[4], uint32_t cellsPerBlock)
{
    AwbDriverInput in;
    std::fill(in.black, in.black + 4, uint16_t(32));
    for (int b = 0; b < 64; ++b) {
        for (int c = 0; c < 4; ++c)
            in.sums.blocks[b / 8][4 * (b % 8) + c] = (averages[c] + 32) * cellsPerBlock;
        in.sums.blocks[b / 8][32 + b % 8] = cellsPerBlock;
    }
    for (int c = 0; c < 4; ++c)
        in.sums.zones[4 * 2 + c] = (averages[c] + 32) * 64 * cellsPerBlock;
    in.sums.zones[32 + 2] = 64 * cellsPerBlock;
    return in;
}

TEST(P02AwbSequencer, BlocksTruncateTheirLevelZonesRoundItAndEmptyOrBlackOnesAreInvalid)
{
    p02::AwbLists lists;
    ASSERT_EQ(lists.Allocate(), 0);
    AwbDriverInput in;
    const uint16_t black[4] = {30, 31, 33, 34};  // mean 32
    std::copy(black, black + 4, in.black);
    // Block 0 and zone 0: averages 1, 2, 1, 2 over the black, summing to 6: level 1 and 2.
    const uint32_t sums[4] = {33 * 10, 34 * 10, 33 * 10, 34 * 10};
    for (int c = 0; c < 4; ++c) {
        in.sums.blocks[0][c] = sums[c];
        in.sums.zones[c] = sums[c];
    }
    in.sums.blocks[0][32] = 10;
    in.sums.zones[32] = 10;
    // Block 1: only black; block 2 none at all.
    for (int c = 0; c < 4; ++c)
        in.sums.blocks[0][4 + c] = 32 * 5;
    in.sums.blocks[0][33] = 5;
    lists.Build(in.sums);
    for (int step = 0; step <= 4; ++step)
        p02::AwbProcessBlockStep(step, lists, in.black);

    const p02::AwbBlockRecord& b0 = lists.blocks[0];
    EXPECT_EQ(b0.level, 1);
    EXPECT_EQ(b0.meanBlack, 32);
    EXPECT_EQ(b0.invalid, 0);
    const int16_t a[4] = {1, 2, 1, 2};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(b0.averages[c], a[c]);
    EXPECT_EQ(lists.zones[0].level, 2) << "(6 + 2) / 4";
    for (const int i : {1, 2}) {
        const p02::AwbBlockRecord& b = lists.blocks[i];
        EXPECT_EQ(b.invalid, 1) << i;
        EXPECT_EQ(b.x, 0) << i;
        EXPECT_EQ(b.y, 0) << i;
    }
    EXPECT_EQ(lists.blocks[63].invalid, 1) << "the last rows are done too";
}

TEST(P02AwbSequencer, EachTypeTakesItsOwnGains)
{
    const AwbTable t = Open();
    const uint32_t warm[4] = {400, 600, 250, 400};
    const AwbDriverInput in = Scene(warm, 3000);
    const auto balanced = [&](const AwbGains& g) {
        double v[4];
        for (int c = 0; c < 4; ++c)
            v[c] = double(g.g[size_t(c)]) * warm[c];
        return *std::max_element(v, v + 4) / *std::min_element(v, v + 4);
    };
    for (const uint8_t type : {0, 2, 7}) {
        AwbConditions c;
        c.type = type;
        p02::AwbEvaluation e;
        ASSERT_EQ(e.Run(t, c, in), 0);
        EXPECT_LT(balanced(e.finalGains), 1.01) << "type " << int(type);
    }
    // The flash type takes the preset of its light code as it is.
    AwbTable flashTable = t;
    const int16_t preset[4] = {1100, 900, 1300, 1100};
    std::copy(preset, preset + 4, flashTable.words.begin() + 69);  // light code 133
    AwbConditions c;
    c.type = 6;
    c.lightCode = 133;
    p02::AwbEvaluation e;
    ASSERT_EQ(e.Run(flashTable, c, in), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e.finalGains.g[size_t(i)], uint16_t(preset[i]));
}

TEST(P02AwbSequencer, AFlashShotIsClampedAgainIntoTheFlashLimits)
{
    // The ambient gains of a warm scene lie at x of about 700; the flash limits of light code 1
    // end at 100 (word 271, 272).
    AwbTable t = Open();
    t.words[271] = t.words[272] = 100;
    const uint32_t warm[4] = {400, 600, 250, 400};
    AwbConditions c;
    c.flash = 1;
    c.ambientShare = 1024;
    c.flashShare = 0;
    p02::AwbEvaluation e;
    ASSERT_EQ(e.Run(t, c, Scene(warm, 3000)), 0);
    int16_t ax = 0, ay = 0, x = 0, y = 0;
    ASSERT_EQ(p02::AwbGainsToCoords(e.ambientGains, &ax, &ay), 0);
    ASSERT_GT(ax, 600);
    ASSERT_EQ(p02::AwbGainsToCoords(e.finalGains, &x, &y), 0);
    EXPECT_NEAR(x, 100, 3);
    EXPECT_NEAR(y, ay, 3);
    c.flash = 0;
    ASSERT_EQ(e.Run(t, c, Scene(warm, 3000)), 0);
    EXPECT_EQ(e.finalGains.g, e.ambientGains.g) << "without flash the ambient gains are final";
}

TEST(P02AwbSequencer, ListsThatCannotBeHadEndTheEvaluationWithAnErrorAndKeepTheGains)
{
    const AwbTable t = Open();
    const uint32_t grey[4] = {400, 400, 400, 400};
    p02::AwbEvaluation e;
    e.finalGains.g = {1, 2, 3, 4};
    const uint32_t live = qlMemTestLiveBlocks();
    qlMemTestFailAfter(1);
    EXPECT_EQ(e.Run(t, AwbConditions{}, Scene(grey, 10)), QL_RAW_NO_MEMORY);
    qlMemTestClearFailure();
    EXPECT_EQ(qlMemTestLiveBlocks(), live);
    EXPECT_EQ(e.finalGains.g, (std::array<uint16_t, 4>{1, 2, 3, 4}));
}

}  // namespace p02_awb_sequencer_test
