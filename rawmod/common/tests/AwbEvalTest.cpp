// The gain evaluation of the AWB library: presets, zone gains, the low-light steps, flash
// presets, mixing, blending, the levels and the final scaling, over the simple camera of the
// test table (identity transform, locus y = 0).
#include <gtest/gtest.h>

#include <cmath>

#include "awb/AwbLibrary.h"
#include "support/AwbFixtures.h"

namespace {

struct AwbEval : ::testing::Test {
    AwbTestTable fixture;
    AwbAdjTable table;
    AwbStatus status;
    AwbLibrary library{kTestAwbGeneration};
    AwbLists lists;

    void SetUp() override
    {
        // Neutral presets: the fallbacks and the levels measured against them are plain.
        for (int word = 48; word < 120; ++word)
            fixture.Set(word, 1024);
        Bind();
    }
    void Bind()
    {
        table = awbAdjTableOf(fixture);
        AWBadj& adj = library.adj;
        adj.SetEvalTable(&table, &status);
        adj.SetLocusTable(&table, &status);
        adj.SetLevelTable(&table, &status);
        adj.SetColorTable(&table, &status);
        adj.SetIntegTable(&table, &status);
        library.ctrl.SetTable(&table, &status);
        library.play.SetLimitTable(&table, &status);
        // An integration area of 80 x 101 rows: 1000 pixels per channel in develop mode.
        library.integ.SetSensorArea(0, 0, 80, 101);
        library.integ.SetWindowMode0(1024, 0);
    }
    AwbGains At(int x, int y)
    {
        AwbGains g;
        EXPECT_EQ(library.adj.CoordsToGains(int16_t(x), int16_t(y), &g), 0);
        return g;
    }
    AwbPoint PointOf(const AwbGains& g)
    {
        AwbPoint p;
        EXPECT_EQ(library.adj.GainsToCoords(g, &p.x, &p.y), 0);
        return p;
    }
    void SetRecord(int word, const AwbGains& g)
    {
        for (int c = 0; c < 4; ++c)
            fixture.Set(word + c, g.g[size_t(c)]);
    }
};

int Mean(const AwbGains& g)
{
    return (g.g[0] + g.g[1] + g.g[2] + g.g[3]) / 4;
}

TEST_F(AwbEval, PresetsAreTheTypesRecordsAtMean1024)
{
    const AwbGains type1{{1000, 2000, 1500, 500}};
    SetRecord(56, type1);
    SetRecord(48, At(-200, 0));  // auto A
    SetRecord(52, At(200, 0));   // auto B
    fixture.Set(488, 0);
    fixture.Set(489, 100);
    Bind();
    AwbGains g;
    library.adj.GetPresetGains(1, 0, &g);
    EXPECT_NEAR(Mean(g), 1024, 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(g.g[size_t(c)] / 1024.0, type1.g[size_t(c)] / 1250.0, 0.01) << c;
    // Auto: the blend of auto A and B by scene level, halfway at 50.
    status.sceneLevel = 50;
    library.adj.GetPresetGains(0, 0, &g);
    EXPECT_NEAR(PointOf(g).x, 0, 3);
    status.sceneLevel = 0;
    library.adj.GetPresetGains(0, 0, &g);
    EXPECT_NEAR(PointOf(g).x, -200, 3);
    // With the flag the auto types take type 1's record; a type above 11 keeps the output.
    library.adj.GetPresetGains(7, 1, &g);
    EXPECT_NEAR(g.g[1] / double(g.g[3]), 4.0, 0.02);
    AwbGains kept{{2048, 2048, 2048, 2048}};
    library.adj.GetPresetGains(12, 0, &kept);
    EXPECT_EQ(kept.g, (std::array<uint16_t, 4>{1024, 1024, 1024, 1024}));
}

TEST_F(AwbEval, FlashPresetsByLightCodeAndTheTemperatureShiftOfCode1)
{
    SetRecord(96, AwbGains{{1100, 1200, 1300, 1400}});
    SetRecord(100, AwbGains{{900, 800, 700, 600}});
    SetRecord(88, At(100, 30));
    for (int w = 909; w <= 913; ++w)
        fixture.Set(w, 1500);  // every flash level shifts the temperature by 1500 K
    Bind();
    AwbGains g;
    status.lightCode = 133;
    library.adj.GetFlashGains(&g);
    EXPECT_EQ(g.g, (std::array<uint16_t, 4>{1100, 1200, 1300, 1400}));
    status.lightCode = 77;
    library.adj.GetFlashGains(&g);
    EXPECT_EQ(g.g[0], 900);
    // Light code 1 with no zone weight: the preset at x 100 (4000 K) moves to 5500 K, the
    // table's point at x -100, keeping its distance from the locus.
    status.lightCode = 1;
    library.adj.FlashGains(lists, &g);
    const AwbPoint p = PointOf(g);
    EXPECT_NEAR(p.x, -100, 3);
    EXPECT_NEAR(p.y, 30, 3);
}

TEST_F(AwbEval, ZoneGainsEqualiseTheWeightedZoneAverages)
{
    lists.zones[2].averages = {400, 600, 200, 400};
    lists.zones[2].count = 300;
    lists.zones[7].averages = {300, 300, 300, 300};
    lists.zones[7].count = 100;
    status.type = 3;
    AwbGains g;
    uint32_t weight = 0;
    library.adj.GainsFromZones(lists, &g, &weight);
    for (const AwbZone& z : lists.zones)
        EXPECT_EQ(z.weight, 1024);
    EXPECT_EQ(weight, 400u);
    // Channel sums 150000, 210000, 90000, 150000: gains are their mean over each.
    const double sums[4] = {150000, 210000, 90000, 150000}, mean = 150000;
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(g.g[size_t(c)], 1024 * mean / sums[c], 2) << c;
    // A zone range whose first zone lies above its last: no gains, no weight.
    fixture.Set(845, 5);
    fixture.Set(846, 3);
    Bind();
    library.adj.GainsFromZones(lists, &g, &weight);
    EXPECT_EQ(weight, 0u);
    EXPECT_EQ(g.g, (std::array<uint16_t, 4>{0, 0, 0, 0}));
}

TEST_F(AwbEval, TheLowLightPassRunsOnlyBelowATenthOfThePicture)
{
    const AwbGains zone = At(200, 0);
    AwbGains out;
    // 100 of 1000 pixels: a tenth, the zone gains at once.
    library.adj.ResetEvalState();
    EXPECT_EQ(library.adj.LowLightEvaluate(2, zone, lists, 100, &out), 1);
    EXPECT_EQ(out.g, zone.g);
    EXPECT_EQ(status.validShare, 10);
    // 99: five steps, one per call, then the blend with 99 % of the zone gains.
    for (AwbBlock& b : lists.blocks)
        b.next = &b + 1 == lists.blocks.data() + 64 ? nullptr : &b + 1;
    status.orientation = 2;  // no position weights: the low-light result is the preset
    SetRecord(48, At(-300, 0));
    Bind();
    library.adj.ResetEvalState();
    int calls = 1;
    while (library.adj.LowLightEvaluate(2, zone, lists, 99, &out) == 0)
        ASSERT_LT(++calls, 10);
    EXPECT_EQ(calls, 5);
    EXPECT_NEAR(PointOf(out).x, (99 * 200 + 1 * -300) / 100, 3);
}

// The low-light pass's own result is mixed with the type's preset while its weight is at most
// 99 thousandths of the picture, by 100 - that share percent of the preset; from 100 on it
// stands alone. One block at x 300 carries the whole weight (its count), the preset lies at -300.
TEST_F(AwbEval, TheLowLightResultLeansOnThePresetUpToNinetyNineThousandths)
{
    status.orientation = 0;
    status.windowScale = 0;  // every position weight 1024
    status.type = 2;  // its preset is the record at word 60
    fixture.Set(901, 1024);  // every distance weight 1024, however far a block moved
    fixture.Set(902, 1024);
    for (int c = 0; c < 4; ++c)
        fixture.Set(892 + c, 256);
    SetRecord(60, At(-300, 0));
    Bind();
    const uint32_t pixels = library.adj.GetPixelCount();
    ASSERT_GE(pixels, 1000u);
    auto lowLightX = [&](uint32_t count) {
        for (AwbBlock& b : lists.blocks)
            b = AwbBlock{};
        AwbBlock& b = lists.blocks[0];
        int16_t x = 0, y = 0;
        EXPECT_EQ(library.adj.GainsToCoords(At(300, 0), &x, &y), 0);
        b.point = {x, y};
        b.level = 1000;
        b.count = count;
        library.adj.ResetEvalState();
        AwbGains out;
        int calls = 1;
        while (library.adj.LowLightEvaluate(2, At(300, 0), lists, 0, &out) == 0 && calls < 10)
            ++calls;
        return double(PointOf(out).x);
    };
    // The smallest counts that make 99 and 100 thousandths.
    const uint32_t at99 = (99 * pixels + 999) / 1000, at100 = (100 * pixels + 999) / 1000;
    ASSERT_EQ(uint64_t(at99) * 1000 / pixels, 99u);
    ASSERT_EQ(uint64_t(at100) * 1000 / pixels, 100u);
    const double alone = lowLightX(at100), leaning = lowLightX(at99), half = lowLightX(50 * pixels / 1000);
    EXPECT_NEAR(alone, 300, 4);
    EXPECT_NEAR(leaning, alone + 0.01 * (-300 - alone), 2) << "1 % of the preset at 99";
    EXPECT_LT(leaning, alone - 3);
    EXPECT_NEAR(half, alone + 0.5 * (-300 - alone), 6) << "50 % of the preset at 50";
}

TEST_F(AwbEval, BlendingFollowsTheLocusAndMixingStopsAtTheUpperClamp)
{
    AwbGains g;
    const AwbGains a = At(-300, 40), b = At(300, -20);
    for (const int share : {0, 37, 100}) {
        library.adj.BlendGains(a, a, share, &g);
        EXPECT_NEAR(PointOf(g).x, PointOf(a).x, 1);
        EXPECT_NEAR(PointOf(g).y, PointOf(a).y, 1);
    }
    library.adj.BlendGains(a, b, 25, &g);
    EXPECT_NEAR(PointOf(g).x, 0.25 * -300 + 0.75 * 300, 3);
    EXPECT_NEAR(PointOf(g).y, 0.25 * 40 + 0.75 * -20, 3);
    // A set without a point gives way to the other.
    library.adj.BlendGains(AwbGains{{0, 1, 1, 1}}, b, 50, &g);
    EXPECT_EQ(g.g, b.g);
    // Mixing past the upper clamp x (700) ends on the line through both points at 700 ...
    library.adj.MixGains(At(600, 0), At(800, 100), 0, &g);
    EXPECT_NEAR(PointOf(g).x, 700, 3);
    EXPECT_NEAR(PointOf(g).y, 50, 3);
    // ... or, for two points at the same x, inside the band of limit kind 2 (the fixture's band above).
    library.adj.MixGains(At(720, 100), At(720, 300), 50, &g);
    EXPECT_NEAR(PointOf(g).x, 700, 3);
    EXPECT_NEAR(PointOf(g).y, kAwbTestBand, 3);
    // Flash and ambient by their amounts: 1 part ambient in 4.
    status.ambientAmount = 10;
    status.flashAmount = 30;
    library.adj.MixFlashAmbient(At(-400, 0), At(400, 0), &g);
    EXPECT_NEAR(PointOf(g).x, 0.25 * -400 + 0.75 * 400, 3);
}

TEST_F(AwbEval, ClampingMovesOnlyPointsOutsideTheBand)
{
    AwbGains inside = At(100, 50), g = inside;
    library.adj.ClampGains(0, &g);
    EXPECT_EQ(g.g, inside.g);
    g = At(100, -400);
    library.adj.ClampGains(0, &g);
    EXPECT_NEAR(PointOf(g).y, -kAwbTestBand, 3);
    // Gains without a point become the type's preset.
    g = AwbGains{{1024, 0, 1024, 1024}};
    library.adj.ClampGains(0, &g);
    EXPECT_EQ(g.g, (std::array<uint16_t, 4>{1024, 1024, 1024, 1024}));
}

TEST_F(AwbEval, LevelsAndTheFinalScaling)
{
    // Block level: all-zero weights count as ones; c = (3 a0 + 3 a1 + a2 + 3 a3) / 10 with
    // the neutral preset.
    std::array<uint8_t, 64> weights{};
    for (int i = 0; i < 64; ++i) {
        lists.blocks[size_t(i)].number = uint16_t(i);
        lists.blocks[size_t(i)].next = i < 63 ? &lists.blocks[size_t(i + 1)] : nullptr;
    }
    lists.blocks[0].averages = {100, 200, 300, 400};
    lists.blocks[1].averages = {10, 10, 10, 10};
    const double c0 = (300 + 600 + 300 + 1200) / 10, c1 = (30 + 30 + 10 + 30) / 10;
    EXPECT_EQ(library.adj.WeightedBlockLevel(0, weights, lists.blocks.data(), 0), int((c0 + c1) / 64));
    EXPECT_EQ(weights[17], 1);
    // The gain level of the preset itself is 1024; far from it the level is held at 870.
    EXPECT_EQ(library.adj.CalcGainLevel(AwbGains{{1024, 1024, 1024, 1024}}, 0), 1024);
    EXPECT_EQ(library.adj.CalcGainLevel(AwbGains{{1024, 300, 3000, 1024}}, 0), 870);
    EXPECT_EQ(status.gainLevel, 870);
    // Final scaling: level and brightness 1024 give mean 1280; a zero level is refused.
    AwbGains g{{800, 1600, 1200, 800}};
    ASSERT_EQ(AWBadj::ScaleGains(1024, 1024, &g), 0);
    EXPECT_NEAR(Mean(g), 1280, 4);
    EXPECT_EQ(AWBadj::ScaleGains(0, 1024, &g), 1);
    // An empty block list has no level: the brightness gain stays 1.0.
    EXPECT_EQ(library.adj.CalcBrightnessGain(nullptr), 1024);
}

// The brightness gain without flash is t x 1024 / c (t the exposure level of the brightness
// times 1.33, c the block level) held to 922 ... 1125, where anything above 1125 becomes 1126.
// Block levels are walked across both bounds so that every gain near them occurs.
TEST_F(AwbEval, TheBrightnessGainIsHeldAtItsBoundsWithoutFlash)
{
    for (int i = 0; i < 64; ++i) {
        lists.blocks[size_t(i)].number = uint16_t(i);
        lists.blocks[size_t(i)].next = i < 63 ? &lists.blocks[size_t(i + 1)] : nullptr;
    }
    status.flashFired = 0;
    // A bright picture: t large enough that neighbouring block levels give neighbouring gains.
    status.brightnessLevel = -160;
    const uint32_t t = AWBadj::ExpLevel(160) * 133 / 100;
    bool sawBelow = false, sawAbove = false;
    // Block levels from a gain of about 1200 down to one of about 880.
    const uint32_t first = t * 1024 / 1200, last = t * 1024 / 880;
    ASSERT_LT(last, 65536u);
    for (uint32_t level = first; level <= last; ++level) {
        for (AwbBlock& b : lists.blocks)
            b.averages.fill(uint16_t(level));  // neutral presets: the block level is the level
        const uint32_t raw = t * 1024 / level;
        const uint32_t expected = raw > 1125 ? 1126 : raw <= 922 ? 922 : raw;
        sawAbove = sawAbove || raw == 1126;
        sawBelow = sawBelow || raw == 922;
        ASSERT_EQ(library.adj.CalcBrightnessGain(lists.blocks.data()), expected) << "block level " << level << " t " << t;
        EXPECT_EQ(status.brightnessGain, int16_t(expected));
    }
    EXPECT_TRUE(sawAbove && sawBelow) << "the walk must reach both bounds; t " << t;
}

}  // namespace
