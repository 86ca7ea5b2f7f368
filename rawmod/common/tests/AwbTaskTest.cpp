// The camera task the library plays: the condition entry, the request slots, the sequencer's
// roads by type, the result write-back and the playback smoothing; and the playback
// interface's loaders, settings and result layout.
#include <gtest/gtest.h>

#include "awb/AwbLibrary.h"
#include "support/AwbFixtures.h"

namespace {

struct AwbTask : ::testing::Test {
    AwbTestTable fixture;
    AwbLibrary library{kTestAwbGeneration};
    AwbShootingMode shooting;
    AwbExposureRecord exposure;

    void SetUp() override
    {
        // An integration area of 80 x 401 rows: 4000 pixels per channel.
        fixture.Set(884, 80);
        fixture.Set(885, 401);
        // Neutral presets, so that levels measured against them are the grey's own.
        for (int word = 48; word < 120; ++word)
            fixture.Set(word, 1024);
    }
    void Load()
    {
        const std::vector<uint8_t> block = fixture.Block();
        ASSERT_EQ(library.play.LoadAdjData(block.data()), 0);
    }
    // An integration of 64 equal blocks and one zone of neutral grey.
    void PutNeutralSums()
    {
        uint32_t zc[12] = {}, zs[12] = {}, none[12] = {};
        zc[5] = 4000;
        zs[5] = 4000 * 300;
        library.play.PutZoneSums(zc, zs, zs, zs, zs);
        library.play.PutInnerZoneSums(none, none, none, none, none);
        uint32_t bc[64], bs[64];
        for (int i = 0; i < 64; ++i) {
            bc[i] = 60;
            bs[i] = 60 * 300;
        }
        library.play.PutBlockSums(bc, bs, bs, bs, bs);
    }
};

TEST_F(AwbTask, ConditionsEnterTheStatusRecord)
{
    Load();
    struct Case {
        int shootingType;
        uint8_t type;
    };
    for (const Case c : {Case{1, 1}, Case{6, 6}, Case{7, 0}, Case{8, 7}, Case{9, 0}, Case{10, 8}, Case{11, 10},
                         Case{12, 0}}) {
        shooting.type = uint8_t(c.shootingType);
        ASSERT_TRUE(library.task.SetConditions(0, shooting, exposure));
        EXPECT_EQ(library.task.status.type, c.type) << c.shootingType;
    }
    fixture.Set(43, 16);
    Load();
    shooting.levelAdjust = 1;
    exposure.sceneLevel = 100;
    exposure.lightCode = 7;
    ASSERT_TRUE(library.task.SetConditions(0, shooting, exposure));
    EXPECT_EQ(library.task.status.sceneLevel, 116);
    EXPECT_EQ(library.task.status.flashFired, 1);
    exposure.lightCode = 0;
    EXPECT_FALSE(library.task.SetConditions(1, shooting, exposure)) << "no table 1 was made";
}

TEST_F(AwbTask, SlotsStepUntilDoneAndTheSequencerTakesTheRoadOfTheType)
{
    Load();
    EXPECT_EQ(library.task.Step(4), 0);  // not raised: nothing happens
    EXPECT_EQ(library.task.Step(8), 0);
    // A develop of type 8 (status 7) goes from the block level to the scaling with the centre
    // gains; an auto develop through the zones, the low-light check and the clamp.
    for (const int type : {8, 0}) {
        shooting.type = uint8_t(type);
        library.play.SetWbMode(0);
        ASSERT_TRUE(library.task.SetConditions(0, shooting, exposure));
        library.task.StartEvaluation();
        PutNeutralSums();
        std::vector<int> states;
        for (int i = 0; i < 40 && library.task.Step(4) != 0; ++i)
            states.push_back(library.task.SequencerState());
        const std::vector<int> centre = {3, 4, 5, 6, 7, 8, 17, 19, 22, 0};
        const std::vector<int> zones = {3, 4, 5, 6, 7, 8, 9, 10, 18, 17, 19, 22};
        EXPECT_EQ(states, type == 8 ? std::vector<int>(centre.begin(), centre.end() - 1) : zones) << type;
        EXPECT_TRUE(library.task.EvaluationFinished());
    }
}

TEST_F(AwbTask, TheResultIsWrittenBackAndTheAmountsKeptForType6)
{
    Load();
    exposure.ambientAmount = 5;
    exposure.flashAmount = 9;
    shooting.type = 6;
    library.play.SetWbMode(0);
    ASSERT_TRUE(library.task.SetConditions(0, shooting, exposure));
    library.task.StartEvaluation();
    PutNeutralSums();
    for (int i = 0; i < 40 && library.task.Step(4) != 0; ++i) {
    }
    AwbExposureRecord back = exposure;
    back.ambientAmount = 1;
    back.flashAmount = 2;
    ASSERT_EQ(library.task.EnterResult(shooting, back), 0);
    EXPECT_EQ(back.ambientAmount, 1);
    EXPECT_EQ(back.flashAmount, 2);
    EXPECT_EQ(back.blockLevel, (3 * 300 + 3 * 300 + 300 + 3 * 300) / 10);
    // Limits of the gain table: 12-bit values with their sign at bit 11.
    fixture.Set(557, 0x0FFF);
    fixture.Set(558, 0x0005);
    Load();
    int16_t limits[15];
    ASSERT_EQ(library.task.GetGainLimits(limits), 0);
    EXPECT_EQ(limits[0], -1);
    EXPECT_EQ(limits[1], 1);
    EXPECT_EQ(limits[2], -5);
    EXPECT_EQ(limits[3], 5);
}

// A generation that keeps the light's ambient share: share = ambient x 1024 / (ambient + flash),
// truncated, 1024 when neither is known, and the complement beside it; both written back after
// an evaluation of every type, the flash preset's included.
TEST_F(AwbTask, AnAmbientShareTakesThePlaceOfTheTwoLightAmounts)
{
    AwbGeneration shares = kTestAwbGeneration;
    shares.switches.ambientShare = true;
    AwbLibrary lib{shares};
    const std::vector<uint8_t> block = fixture.Block();
    ASSERT_EQ(lib.play.LoadAdjData(block.data()), 0);
    const struct {
        int16_t ambient, flash, share;
    } cases[] = {
        {0, 0, 1024},  // nothing known: all ambient (an ambient percentage of 100, not 0)
        {0, 50, 0},    {300, 100, 768}, {1, 2, 341}, {7, 0, 1024},
        {5, -5, 1024},  // amounts that cancel: no division by their zero sum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ambient << " " << c.flash);
        exposure.ambientAmount = c.ambient;
        exposure.flashAmount = c.flash;
        ASSERT_TRUE(lib.task.SetConditions(0, shooting, exposure));
        EXPECT_EQ(lib.task.status.ambientAmount, c.share);
        EXPECT_EQ(lib.task.status.flashAmount, 1024 - c.share);
    }
    exposure.ambientAmount = 300;
    exposure.flashAmount = 100;
    shooting.type = 6;
    lib.play.SetWbMode(0);
    ASSERT_TRUE(lib.task.SetConditions(0, shooting, exposure));
    lib.task.StartEvaluation();
    uint32_t zc[12] = {}, zs[12] = {}, none[12] = {};
    zc[5] = 4000;
    zs[5] = 4000 * 300;
    lib.play.PutZoneSums(zc, zs, zs, zs, zs);
    lib.play.PutInnerZoneSums(none, none, none, none, none);
    uint32_t bc[64], bs[64];
    for (int i = 0; i < 64; ++i) {
        bc[i] = 60;
        bs[i] = 60 * 300;
    }
    lib.play.PutBlockSums(bc, bs, bs, bs, bs);
    for (int i = 0; i < 40 && lib.task.Step(4) != 0; ++i) {
    }
    AwbExposureRecord back = exposure;
    ASSERT_EQ(lib.task.EnterResult(shooting, back), 0);
    EXPECT_EQ(back.ambientAmount, 768);
    EXPECT_EQ(back.flashAmount, 256);
}

TEST_F(AwbTask, PlaybackSmoothsBetweenEvaluationsOfOneType)
{
    // Playback reads table 1.
    ASSERT_TRUE(library.adj.InitTables());
    *library.adj.GetTable(1) = awbAdjTableOf(fixture);
    Load();
    AWBtask& task = library.task;
    ASSERT_TRUE(task.Init());
    // Playback sets no window of its own: the area of an earlier develop stays.
    library.integ.SetWindowMode0(1024, 0);
    // One zone of greens 300, red r and blue 600 - r: its point lies at x = 1024 (r - 300) / 300.
    auto evaluate = [&](uint32_t red) {
        EXPECT_TRUE(task.SetConditions(2, shooting, exposure));
        task.StartEvaluation();
        uint32_t zc[12] = {}, zg[12] = {}, zr[12] = {}, zb[12] = {}, none[12] = {};
        zc[5] = 4000;
        zg[5] = 4000 * 300;
        zr[5] = 4000 * red;
        zb[5] = 4000 * (600 - red);
        library.play.PutZoneSums(zc, zr, zg, zg, zb);
        library.play.PutInnerZoneSums(none, none, none, none, none);
        uint32_t bc[64] = {}, bs[64] = {};
        library.play.PutBlockSums(bc, bs, bs, bs, bs);
        for (int i = 0; i < 40 && task.Step(4) != 0; ++i) {
        }
        AwbGains g;
        task.GetFinalGains(&g);
        int16_t x = 0, y = 0;
        library.adj.GainsToCoords(g, &x, &y);
        return double(x);
    };
    const double first = evaluate(300);  // the type is new: no smoothing
    EXPECT_NEAR(first, 0, 2);
    const double near = evaluate(304);  // 13.7 away: 10 % of the new point
    EXPECT_NEAR(near, first + 0.1 * (1024.0 * 4 / 300 - first), 2);
    const double far = evaluate(310);  // 32 away from the last: half of it
    EXPECT_NEAR(far, near + 0.5 * (1024.0 * 10 / 300 - near), 2);
}

TEST_F(AwbTask, PlaybackInterfaceSettingsAndLayouts)
{
    Load();
    WbVkfPlay& play = library.play;
    struct ModeCase {
        int code;
        uint8_t type;
    };
    for (const ModeCase c : {ModeCase{0, 0}, ModeCase{1, 1}, ModeCase{4, 4}, ModeCase{5, 6}, ModeCase{6, 8},
                             ModeCase{7, 5}, ModeCase{8, 11}, ModeCase{9, 0}}) {
        ASSERT_EQ(play.SetWbMode(c.code), 0);
        EXPECT_EQ(play.Shooting().type, c.type) << c.code;
    }
    // An EC140 integration area of 480 rows from row 7: 1200 sensor rows, row code 74, and
    // its top at sensor row 7 / 2 * 5 + 1 + 2 = 18.
    play.SetCodec(0x1400000);
    library.integ.SetSensorArea(0, 7, 256, 480);
    library.integ.SetWindowMode0(1024, 2);
    uint16_t wc, rc, step;
    play.GetBlockGrid(&wc, &rc, &step);
    EXPECT_EQ(wc, 31);
    EXPECT_EQ(rc, 74);
    int16_t x0, x1, y0, y1;
    play.GetIntegWindow(&x0, &x1, &y0, &y1);
    EXPECT_EQ(y0, 18);
    int32_t mask = 0, select = 0;
    EXPECT_EQ(play.GetCodecConsts(&mask, &select), 0);
    EXPECT_EQ(mask, 31);
    EXPECT_EQ(select, 3);
    play.SetCodec(0x1390000);
    EXPECT_EQ(play.GetCodecConsts(&mask, &select), 0);
    EXPECT_EQ(select, 12);
    play.SetCodec(0x1234);
    EXPECT_EQ(play.GetCodecConsts(&mask, &select), 1);
    // A white sample with an empty channel: type 1's preset gains as the table holds them.
    for (int c = 0; c < 4; ++c)
        fixture.Set(56 + c, 900 + c);
    Load();
    play.SetWbMode(6);
    play.PutWhiteSampleAverages(0, 100, 100, 100, 100);
    uint16_t cell[4];
    int16_t temperature;
    ASSERT_EQ(play.GetWbGains(cell, &temperature), 0);
    EXPECT_EQ(cell[0], 901);  // channel 1, top-left
    EXPECT_EQ(cell[1], 900);
    EXPECT_EQ(cell[2], 903);
    EXPECT_EQ(cell[3], 902);
    // The colour result: matrix rows spread with their negated halves, bytes and words placed.
    for (int v = 0; v < 8; ++v)
        for (int t = 0; t < 6; ++t)
            fixture.Set(541 + 8 * t + v, 10 * (v + 1));
    fixture.Set(31, 3);  // offset of P12, byte 17
    Load();
    play.SetWbMode(0);
    const int32_t gains[4] = {1024, 1024, 1024, 1024};
    int16_t result[29];
    ASSERT_EQ(play.GetColorResult(gains, result), 0);
    EXPECT_EQ(result[0], 10);
    EXPECT_EQ(result[1], -10);
    EXPECT_EQ(result[2], -20);
    EXPECT_EQ(result[3], 20);
    EXPECT_EQ(result[8], 70);
    EXPECT_EQ(result[9], -70);
    EXPECT_EQ(result[11], 80);
    EXPECT_EQ(result[12], 128 + 3);
}

TEST_F(AwbTask, TheInterfacesUnusedEntryPoints)
{
    Load();
    WbVkfPlay& play = library.play;
    EXPECT_EQ(WbVkfPlay::GetAdjDataSize(), 1950);
    // Without table 1 there are no preset gains to give.
    uint16_t cell[4];
    EXPECT_EQ(play.GetPresetGains(cell), 1);
    ASSERT_TRUE(library.adj.InitTables());
    EXPECT_EQ(play.GetPresetGains(cell), 0);
    EXPECT_NEAR((cell[0] + cell[1] + cell[2] + cell[3]) / 4.0, 1280, 4);
    // Band bounds on the flat locus: every line gives 0.
    Load();
    int16_t bounds[5], locus[5];
    ASSERT_EQ(play.GetIntegLimitLines(bounds, locus), 0);
    EXPECT_EQ(bounds[0], -700);
    EXPECT_EQ(bounds[4], 700);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(locus[i], 0);
}

TEST_F(AwbTask, AnEvaluationWithoutResultsIsAFailureNotZeroGains)
{
    Load();
    ASSERT_EQ(library.play.SetWbMode(0), 0);
    // The integration was started but nothing was copied: the lists cannot be built.
    library.task.StopEvaluation();
    library.adj.CreateDriverBuffers();
    uint16_t cell[4] = {7, 7, 7, 7};
    int16_t temperature = 0;
    EXPECT_EQ(library.play.GetWbGains(cell, &temperature), 1);
    EXPECT_EQ(cell[0], 7);
    // A table that cannot be loaded is reported.
    EXPECT_EQ(library.play.LoadAdjData(nullptr), 1);
}

TEST_F(AwbTask, AnEvaluationThatNeverFinishesEndsAfterABoundedNumberOfSteps)
{
    Load();
    ASSERT_EQ(library.play.SetWbMode(0), 0);
    // Without its buffers the integration's results can never be copied: the evaluation's
    // first state waits for ever, and the sequence gives up instead.
    library.adj.FreeDriverBuffers();
    uint16_t cell[4] = {7, 7, 7, 7};
    int16_t temperature = 0;
    EXPECT_EQ(library.play.GetWbGains(cell, &temperature), 1);
    EXPECT_EQ(cell[0], 7);
    EXPECT_NE(library.task.Step(4), 0) << "still waiting";
}

TEST_F(AwbTask, CountsOfZeroGiveNoQuotient)
{
    for (int c = 0; c < 4; ++c)
        fixture.Set(56 + c, 900 + c);
    Load();
    // A channel that no sample reached has black level 0; the others their own quotient.
    const int32_t sums[4] = {640, 700, 0, 660}, counts[4] = {10, 10, 0, 10};
    ASSERT_EQ(library.play.PutBlackLevel(sums, counts), 0);
    EXPECT_EQ(library.integ.GetBlackLevel(), (std::array<uint16_t, 4>{64, 70, 0, 66}));
    // Spot averages over no samples are 0: the gains are type 1's record as the table holds it.
    ASSERT_EQ(library.play.PutSpotAverages(0, 100, 100, 100, 100), 0);
    uint16_t cell[4];
    int16_t temperature;
    ASSERT_EQ(library.play.GetSpotGains(cell, &temperature), 0);
    EXPECT_EQ(cell[0], 901);
    EXPECT_EQ(cell[3], 902);
}

}  // namespace
