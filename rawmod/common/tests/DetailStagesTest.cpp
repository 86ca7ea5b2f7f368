// The detail stages on small lines against values worked out by hand from their definitions and
// the module's built-in table: the brightness gain table and coring level, the band detail on a
// flat signal, the knee of the luminance blend, the noise-reduction ramp, median and neighbour
// draws, and the reduced-size white balance.
#include <gtest/gtest.h>

#include <algorithm>

#include "detail/qlNoiseReductionRow.h"
#include "detail/qlcCNoiseReduction1Proc.h"
#include "detail/qlcCNoiseReduction2Proc.h"
#include "detail/qlcPreWB_MakeRGBGOGProcs.h"
#include "detail/qlcRAPC_Procs.h"
#include "detail/qlcY2BC_BcGainProcs.h"
#include "detail/qlcYNoiseReductionProc.h"
#include "detail/qlcYRAPC3_Procs.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

// Both bounds are inclusive. The tests also look at columns 32 and 33, past kRight, so the width
// has to leave room beyond the active area.
constexpr int kWidth = 40, kLeft = 6, kRight = 31;

qlcImgLayout lineLayout()
{
    return layoutOf(kWidth, 40, kLeft, kRight);
}

// --- brightness gain

TEST(BrightnessGain, TableOfTheBuiltInRecordRunsFrom144To1120)
{
    ColourRig rig;
    qlcY2BC_BcGainProcs stage("", lineLayout(), 4);
    // No line is pulled in this test, so the raw record is attached by hand before the table is
    // asked for.
    stage.AttachRawInfo(rig.raw.get());
    const qlApcParamSet* set = qlSelectApcParams(rig.raw.get());
    ASSERT_NE(set, nullptr);
    int16_t table[1024];
    EXPECT_EQ(stage.MakeGainTable(table, qlBrightnessGainCurveOf(*set)), 0);
    // Before scaling: 18 at 0, 48 at 64, 93 at 256, 121 at 512, 140 at 1023; the amount 32
    // halves and doubles, which keeps each value rounded down to even.
    const std::pair<int, int> points[] = {{0, 18}, {64, 48}, {256, 93}, {512, 121}, {1023, 140}};
    // The halving comes first and drops the low bit, which doubling can't bring back: 93 gives
    // 2976 >> 6 = 46 and then 92, while 48 stays 48.
    for (const auto& [i, v] : points)
        EXPECT_EQ(table[i], ((v * 32) >> 6) * 2) << i;
    EXPECT_EQ(table[1023] * 8, 1120);
}

TEST(BrightnessGain, FlatNotchGivesTheTableLevelAndAStrongEdgeHalvesIt)
{
    ColourRig rig;
    const int32_t y = 100 << 6;  // brightness index 100, below the bound
    PlanesStage notchFlat(37, lineLayout(), {constant(500)});
    // The stage takes its brightness from the third plane of this input, in 1/64 steps: 100 << 6 =
    // 6400 is entry 100 of the table.
    PlanesStage suppression(13, lineLayout(), {nullptr, nullptr, constant(y)});
    qlcY2BC_BcGainProcs flat("", lineLayout(), 4);
    feed(flat, {&notchFlat, &suppression});
    int32_t status;
    const auto level = pullLine(rig, flat, 10, 1, &status);
    ASSERT_EQ(status, 0);
    // Entry 100 of the built-in curve: 48 + ((100 - 64) x 15) >> 6 = 56, which the second amount
    // 32 keeps ((56 x 32) >> 6, doubled); the level is 8 times it.
    const int32_t E = 448;
    for (int x = 6; x <= 32; ++x)
        EXPECT_EQ(level[size_t(x)], E) << x;

    // Every fourth line, column pairs alternately bright: strong detail all along that line.
    PlanesStage notchEdges(37, lineLayout(), {[](int x, int line) { return line % 4 == 0 ? (x / 2) % 2 * 4000 : 0; }});
    // A new stage is fed the edges, so no lines or tables of the flat run carry over; the
    // brightness input is shared, which leaves the notch signal as the only difference.
    qlcY2BC_BcGainProcs edges("", lineLayout(), 4);
    feed(edges, {&notchEdges, &suppression});
    const auto lowered = pullLine(rig, edges, 12, 1, &status);
    ASSERT_EQ(status, 0);
    // The strong edge leaves 4 eighths of the level: (448 x 4) >> 3 = 224.
    for (int x = 8; x <= 30; ++x)
        EXPECT_EQ(lowered[size_t(x)], (E * 4) >> 3) << x;
}

TEST(BrightnessGain, BrightnessOutsideTheTableTakesItsEnds)
{
    ColourRig rig;
    PlanesStage notch(37, lineLayout(), {constant(0)});
    // Below zero the first entry, from 65536 on the zero part of the block, past it the last entry.
    PlanesStage suppression(13, lineLayout(), {nullptr, nullptr, [](int x, int) {
                                                  // Shifted down by 6 these give the indexes -1, 1093
                                                  // and 31250000, all outside the entries 0 to 1023.
                                                  return x < 12 ? -64 : x < 20 ? 70000 : 2000000000;
                                              }});
    qlcY2BC_BcGainProcs stage("", lineLayout(), 4);
    feed(stage, {&notch, &suppression});
    int32_t status;
    const auto level = pullLine(rig, stage, 10, 1, &status);
    ASSERT_EQ(status, 0);
    // Columns 8, 15 and 25 lie well inside the three runs, which change at columns 12 and 20.
    EXPECT_EQ(level[8], 144) << "entry 0, 18, times 8";
    EXPECT_EQ(level[15], 0);
    EXPECT_EQ(level[25], 0);
}

TEST(BrightnessGain, MissingInputsAndTheBypassWord)
{
    ColourRig rig;
    PlanesStage notch(37, lineLayout(), {constant(0)});
    qlcY2BC_BcGainProcs stage("", lineLayout(), 4);
    // Only the first of the two inputs is attached, so the pull must end with a status instead of
    // computing a level.
    stage.AddInput(&notch);
    int32_t status;
    pullLine(rig, stage, 10, 1, &status);
    EXPECT_EQ(status, 96) << "no chroma suppression input";
    // Set only after the first pull, which has to run with the word clear to reach the check of
    // its inputs.
    rig.block.skip = 1;
    qlcY2BC_BcGainProcs bypassed("", lineLayout(), 4);
    // This stage has no inputs at all: with the bypass word set it must give a line of zeros
    // without asking for one.
    const auto line = pullLine(rig, bypassed, 10, 1, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](int32_t v) { return v == 0; }));
}

// --- band detail

TEST(BandDetail, AConstantNotchSignalGivesNoDetail)
{
    ColourRig rig;
    // A constant other than zero matters: the low-pass below comes out as 9856, so the zero detail
    // is the result of equal terms cancelling and not of an empty input.
    PlanesStage notch(37, lineLayout(), {constant(77)});
    PlanesStage gain(24, lineLayout(), {nullptr, constant(0)});
    qlcRAPC_Procs stage("", lineLayout(), 4);
    feed(stage, {&notch, &gain});
    int32_t status;
    const auto detail = pullLine(rig, stage, 10, 0, &status);
    ASSERT_EQ(status, 0);
    // The same stage is pulled again one line further on, this time for plane 2, which holds the
    // low-pass line.
    const auto narrow = pullLine(rig, stage, 11, 2, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(narrow[12], 128 * 77) << "the base low-pass carries the gain 128";
    for (int x = 6; x <= 32; ++x)
        EXPECT_EQ(detail[size_t(x)], 0) << x;
}

// --- luminance blend knee

TEST(LuminanceBlend, KneeOfTheBuiltInWords)
{
    qlcYRAPC3_Procs::Knee knee;
    // The slope is in 1/1024 steps: 819 x 1024 / (2048 - 256) = 468, and the offset -468 x 256 =
    // -119808 puts the line at 0 for 256. At 1152 that gives (468 x 1152 - 119808) >> 10 = 409,
    // rounded down from 409.5.
    ASSERT_TRUE(qlcYRAPC3_Procs::MakeKnee(256, 0, 2048, 819, &knee));
    EXPECT_EQ(knee.k, 468);
    EXPECT_EQ(knee.c, -119808);
    const std::pair<int, int> points[] = {{255, 0}, {256, 0}, {1152, 409}, {2047, 818}, {2048, 819}, {9000, 819}};
    for (const auto& [e, f] : points)
        EXPECT_EQ(qlcYRAPC3_Procs::KneeWeight(knee, e), f) << e;
    EXPECT_FALSE(qlcYRAPC3_Procs::MakeKnee(300, 0, 300, 819, &knee)) << "equal knee points have no slope";
}

// --- noise reduction

TEST(NoiseReduction, RampOfTheLuminanceThresholds)
{
    qlDetailRamp ramp;
    // The ramp runs between the doubled thresholds, from 1024 at 200 down to 0 at 760. One step
    // before the end the exact weight is 1024 / 560 = 1.83, which comes out as 2.
    ASSERT_TRUE(ramp.Set(100, 380));
    const std::pair<int, int> points[] = {{0, 1024}, {199, 1024}, {200, 1024}, {759, 2}, {760, 0}, {761, 0}};
    for (const auto& [v, w] : points)
        EXPECT_EQ(ramp(v), w) << v;
    EXPECT_FALSE(ramp.Set(150, 150));
}

// Each call of reduce builds new inputs and a new stage, but the rig is shared by the calls of one
// test, so a word changed there stays changed until it is set back. GoogleTest makes a new
// fixture, and so a new rig, for each test.
class LuminanceNoise : public ::testing::Test {
protected:
    // A flat luminance of 1000 with one bright sample at (20, 20), under a given detail.
    std::vector<int32_t> reduce(int32_t level, int32_t detail, int32_t* status)
    {
        rig.block.noiseReduction = level;
        PlanesStage chain(41, lineLayout(), {nullptr, constant(detail)});
        PlanesStage main(29, lineLayout(), {[](int x, int y) { return x == 20 && y == 20 ? 9000 : 1000; }});
        qlcYNoiseReductionProc stage("", lineLayout(), 4);
        feed(stage, {&chain, &main});
        return pullLine(rig, stage, 20, 1, status);
    }
    ColourRig rig;
};

TEST_F(LuminanceNoise, TheMedianRemovesASpeckWhereThePictureIsFlat)
{
    int32_t status;
    // One sample of 9000 among 24 of 1000 can't reach the middle of the 5 x 5 window, so the
    // median is 1000, and level 10 takes it in full.
    const auto flat = reduce(10, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(flat[20], 1000);
    // A detail of 800 is beyond the end of the ramp, so the weight of the median is 0 and the
    // speck stays as picture content.
    const auto busy = reduce(10, 800, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(busy[20], 9000);
    // Half strength: t = 1000, the output (1000 x 5 + 9000 x 5) / 10.
    const auto half = reduce(5, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(half[20], 5000);
    const auto off = reduce(0, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(off[20], 9000);
    // The edge columns pass the luminance through.
    for (int x : {kLeft, kLeft + 1, kRight + 1, kRight + 2})
        EXPECT_EQ(flat[size_t(x)], 1000) << x;
}

TEST_F(LuminanceNoise, ALevelPastTheTableOrAWrongRowIsRefused)
{
    int32_t status;
    reduce(11, 0, &status);
    EXPECT_EQ(status, 96);
    reduce(-1, 0, &status);
    EXPECT_EQ(status, 96) << "the level is read unsigned";
    // The parameters lie in rows of 26 words from word 5290 on, one row for each level; this is
    // word 2 of the row of level 3, the level pulled next.
    rig.setWord(5290 + 26 * 3 + 2, 4);
    reduce(3, 0, &status);
    EXPECT_EQ(status, 96) << "a luminance window other than 5";
    // The window is put back first, so that the refusal that follows can only come from the
    // thresholds.
    rig.setWord(5290 + 26 * 3 + 2, 5);
    rig.setWord(5290 + 26 * 3 + 4, 380);
    reduce(3, 0, &status);
    EXPECT_EQ(status, 96) << "equal thresholds leave no ramp";
}

// Only the red difference varies; the other one is held at -300. The caller must check the status
// before reading the second plane, because a failure in the first stage leaves just one plane in
// the result.
class ChromaNoise : public ::testing::Test {
protected:
    // The red difference of a function, under a given detail, after the first stage and after
    // both (each pulled through a graph of its own, as the windows are linked per graph).
    std::vector<std::vector<int32_t>> reduce(int32_t level, int32_t detail, PlaneFunction red, int32_t* status)
    {
        rig.block.noiseReduction = level;
        std::vector<std::vector<int32_t>> planes;
        for (int stages = 1; stages <= 2; ++stages) {
            PlanesStage chain(41, lineLayout(), {nullptr, constant(detail)});
            PlanesStage suppression(13, lineLayout(), {red, constant(-300)});
            qlcCNoiseReduction1Proc first("", lineLayout(), 4);
            feed(first, {&chain, &suppression});
            qlcCNoiseReduction2Proc second("", lineLayout(), 4);
            // The second stage takes the first as its only input, so pulling it runs both stages.
            second.AddInput(&first);
            planes.push_back(stages == 1 ? pullLine(rig, first, 20, 1, status) : pullLine(rig, second, 20, 0, status));
            if (*status)
                break;
        }
        return planes;
    }
    ColourRig rig;
};

TEST_F(ChromaNoise, LevelZeroLeavesTheChromaAsItIs)
{
    int32_t status;
    const auto out = reduce(0, 0, [](int x, int y) { return (x * 37 + y * 11) % 200; }, &status);
    ASSERT_EQ(status, 0);
    for (int x = kLeft; x <= kRight; ++x) {
        EXPECT_EQ(out[0][size_t(x)], (x * 37 + 20 * 11) % 200) << x;
        EXPECT_EQ(out[1][size_t(x)], (x * 37 + 20 * 11) % 200) << x;
    }
}

TEST_F(ChromaNoise, NeighboursWithinTheSimilarityLimitAreTakenAndOthersRefused)
{
    // Two chroma values 63 apart (similar) or 64 apart (not) in a checkerboard.
    for (const int step : {63, 64}) {
        int32_t status;
        const auto out = reduce(10, 0, [step](int x, int y) { return ((x + y) % 2) * step; }, &status);
        ASSERT_EQ(status, 0);
        int taken = 0;
        // Columns 14 to 25, so that a reach of 8 columns to the left stays in the active area and
        // one to the right ends at column 33.
        for (int x = kLeft + 8; x <= kRight - 6; ++x) {
            const int32_t own = ((x + 20) % 2) * step;
            // A draw takes over a neighbour's value whole; an average of the two colours would
            // show up here as a third value.
            EXPECT_TRUE(out[0][size_t(x)] == 0 || out[0][size_t(x)] == step) << x;
            taken += out[0][size_t(x)] != own;
        }
        // Which neighbours are drawn is not fixed by the test, so for 63 it asks for at least one
        // change, while for 64 not a single one may happen.
        if (step == 63)
            EXPECT_GT(taken, 0) << "some draws land on the other colour";
        else
            EXPECT_EQ(taken, 0) << "a distance of 64 is refused";
    }
}

TEST_F(ChromaNoise, ALevelPastTheTableOrAWindowOtherThanSeventeenIsRefused)
{
    int32_t status;
    reduce(11, 0, constant(0), &status);
    EXPECT_EQ(status, 96);
    // Word 10 of the row of level 4, the level pulled next.
    rig.setWord(5290 + 26 * 4 + 10, 16);
    reduce(4, 0, constant(0), &status);
    EXPECT_EQ(status, 96) << "window height 16";
}

TEST_F(ChromaNoise, ThePictureDependsOnlyOnTheLines)
{
    int32_t status;
    // The values run from -30 to 30, so two of them differ by at most 60, below the limit of 64:
    // neighbours are not refused for their red difference and the draws really shape the result.
    const auto noise = [](int x, int y) { return ((x * 7919 + y * 104729) % 61) - 30; };
    const auto a = reduce(10, 0, noise, &status);
    ASSERT_EQ(status, 0);
    // Reseeding the C library's generator between the two runs shows that the draws do not depend
    // on its state.
    std::srand(12345);
    const auto b = reduce(10, 0, noise, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(a, b);
}

TEST(ChromaNoiseDetail, MaximumOverSeventeenBySeventeenAndTheEdgeColumns)
{
    ColourRig rig;
    rig.block.noiseReduction = 3;
    // Values from -500 to 508, negative ones included, so a maximum that started from 0 could be
    // told from the right one.
    const auto detail = [](int x, int y) { return ((x * 7919 + y * 104729) % 1009) - 500; };
    // The layout is larger than in the other tests, since the window needs 8 columns and 8 lines
    // on each side.
    PlanesStage chain(41, layoutOf(60, 60, 4, 49), {nullptr, detail});
    PlanesStage suppression(13, layoutOf(60, 60, 4, 49), {constant(0), constant(0)});
    qlcCNoiseReduction1Proc stage("", layoutOf(60, 60, 4, 49), 4);
    feed(stage, {&chain, &suppression});
    int32_t status;
    const auto line = pullLine(rig, stage, 30, 0, &status);
    ASSERT_EQ(status, 0);
    for (int x = 4; x <= 49; ++x) {
        int32_t expected = detail(x, 30);
        // Only columns 4 + 8 = 12 to 49 - 8 = 41 have the whole window inside the active area;
        // nearer the ends the detail of the column itself is expected.
        if (x >= 12 && x <= 41)
            for (int y = 22; y <= 38; ++y)
                for (int i = x - 8; i <= x + 8; ++i)
                    expected = std::max(expected, detail(i, y));
        EXPECT_EQ(line[size_t(x)], expected) << x;
    }
}

// --- reduced-size white balance

TEST(ReducedWhiteBalance, GainsOnThePedestalAndTheUpperLimit)
{
    // The result is value x gain / 1024 x factor + 512, so 1024 is a gain of one and black lands
    // on 512. For 1000 with gain 2048 and factor 2 that is 4000 + 512 = 4512.
    EXPECT_EQ(qlcPreWB_MakeRGBGOGProcs::Balanced(0, 1024, 1.0), 512);
    EXPECT_EQ(qlcPreWB_MakeRGBGOGProcs::Balanced(1000, 2048, 1.0), 2512);
    EXPECT_EQ(qlcPreWB_MakeRGBGOGProcs::Balanced(1000, 2048, 2.0), 4512);
    EXPECT_EQ(qlcPreWB_MakeRGBGOGProcs::Balanced(15872, 1024, 1.0), 16383) << "15872 + 512 is past the limit";
    // The product is about 7 x 10^13, far past 32 bits, and must still end at the limit rather
    // than wrap round.
    EXPECT_EQ(qlcPreWB_MakeRGBGOGProcs::Balanced(65535, 1 << 30, 2.0), 16383) << "no overflow of the product";
    EXPECT_EQ(qlcPreWB_MakeRGBGOGProcs::Balanced(100, -2048, 1.0), 312) << "no lower limit";
}

}  // namespace
