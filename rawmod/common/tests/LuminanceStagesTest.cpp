// The luminance stages: mixing, sharpening gain, main luminance and compensation, on small lines
// against values worked out from their definitions and the module's built-in table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "colour/qlcRamen2YMixProcs.h"
#include "colour/qlcYApcGainProcs.h"
#include "colour/qlcYCompProcs.h"
#include "colour/qlcYMainProcs.h"
#include "qlEC137Profile.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

// The tests probe column 3, the first of the area, and column 7 inside it, because several stages
// are expected to compute border and inner columns with different rounding.
constexpr int kWidth = 16, kLeft = 3, kRight = 12;

qlcImgLayout lineLayout()
{
    return layoutOf(kWidth, 4, kLeft, kRight);
}

// --- mixing

class LuminanceMixing : public ::testing::Test {
protected:
    LuminanceMixing()
    {
        // The weights of red, green and blue in this order; they add up to 256.
        rig.raw->wbResult[23] = 77;
        rig.raw->wbResult[24] = 151;
        rig.raw->wbResult[25] = 28;
    }
    // Full-size inputs: filtered green H, A-filter detail A, demosaiced red and blue.
    std::vector<std::vector<int32_t>> mix(int32_t h, int32_t a, int32_t red, int32_t blue, int32_t* status)
    {
        PlanesStage green(3, lineLayout(), {constant(h)});
        PlanesStage detail(33, lineLayout(), {constant(a)});
        // The mixing stage takes red from plane 5 and blue from plane 6 of the demosaicing stage;
        // the planes given as nullptr are not set up with values.
        PlanesStage demosaic(2, lineLayout(), {nullptr, nullptr, nullptr, nullptr, nullptr, constant(red), constant(blue)});
        qlcRamen2YMixProcs m("", lineLayout(), 4, 0);
        m.AddInput(&green);
        m.AddInput(&detail);
        m.AddInput(&demosaic);
        std::vector<std::vector<int32_t>> planes;
        // Plane 0 is the mixed luminance, 1 the pre-mixed green, 2 the linear luminance and 3 the
        // linear red. The loop ends at the first failure, so callers must check the status before
        // they index the result.
        for (int p = 0; p < 4; ++p) {
            planes.push_back(pullLine(rig, m, 0, p, status));
            if (*status)
                break;
        }
        return planes;
    }
    ColourRig rig;
};

TEST_F(LuminanceMixing, MixCurveOfColourEffectZero)
{
    qlcRamen2YMixProcs m("", lineLayout(), 4, 0);
    m.AttachRawInfo(rig.raw.get());
    ASSERT_EQ(m.MakeMixTable(), 0);
    // The points lie at the ends of the curve's pieces. From 367 to 368 the value drops from 1923
    // to 1920, so the table must not be taken as strictly rising.
    const std::pair<int, int> points[] = {{0, 0}, {1, 6}, {100, 614}, {367, 1923}, {368, 1920}, {1008, 3840},
                                          {1920, 5376}, {3312, 6720}, {5360, 7648}, {6400, 7904}, {8191, 8191}};
    for (const auto& [i, v] : points)
        EXPECT_EQ(m.MixTable()[i], v) << i;
    // The last constructor argument switches the curve: with 1, entry 100 stays 100 instead of
    // becoming 614.
    qlcRamen2YMixProcs straight("", lineLayout(), 4, 1);
    straight.AttachRawInfo(rig.raw.get());
    ASSERT_EQ(straight.MakeMixTable(), 0);
    EXPECT_EQ(straight.MixTable()[100], 100);
}

TEST_F(LuminanceMixing, SetSlotsAndColourSpaceWeights)
{
    EXPECT_EQ(qlcRamen2YMixProcs::MixCurveSetOffset(0, 3), 3100);
    EXPECT_EQ(qlcRamen2YMixProcs::MixCurveSetOffset(5, 0), 4300);
    EXPECT_EQ(qlcRamen2YMixProcs::MixCurveSetOffset(6, -5), 3500);
    EXPECT_EQ(qlcRamen2YMixProcs::MixCurveSetOffset(100, 5), 3900);
    // -1 means that no set exists: 100 accepts 5 as second argument but not 6, and 7 is no valid
    // first argument.
    EXPECT_EQ(qlcRamen2YMixProcs::MixCurveSetOffset(100, 6), -1);
    EXPECT_EQ(qlcRamen2YMixProcs::MixCurveSetOffset(7, 0), -1);
    // The weights change in place and keep their total: 86 + 131 + 40 and 63 + 155 + 39 are both
    // 257.
    int32_t r = 86, g = 131, b = 40;
    qlcRamen2YMixProcs::RebalanceWeights(r, g, b);
    EXPECT_EQ(r, 63);
    EXPECT_EQ(g, 155);
    EXPECT_EQ(b, 39);
}

TEST_F(LuminanceMixing, InputsAtThePedestalGiveBlack)
{
    int32_t status;
    // Green loses its pedestal as (2048 - 2048) / 8 and red and blue as 512 / 2 - 256, so the
    // three become 0. Plane 1 still carries the pedestal, hence its 2048.
    const auto planes = mix(2048, 0, 512, 512, &status);
    ASSERT_EQ(status, 0);
    for (int p : {0, 2, 3}) {
        EXPECT_EQ(planes[size_t(p)][kLeft], 0) << p;
        EXPECT_EQ(planes[size_t(p)][7], 0) << p;
    }
    EXPECT_EQ(planes[1][7], 2048);
}

TEST_F(LuminanceMixing, PreMixAddsFiveEighthsOfTheDetail)
{
    int32_t status;
    // 80 * 5 / 8 = 50 is added to 2048. In the second call 500 on top of 65535 would leave the
    // 16-bit range and is limited.
    const auto planes = mix(2048, 80, 512, 512, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(planes[1][7], 2098);
    const auto top = mix(65535, 800, 512, 512, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(top[1][7], 65535);
}

TEST_F(LuminanceMixing, BrightnessUpToADoublingScalesTheLinearRed)
{
    // A step of 32 doubles or halves. 40 gives the same 2000 as 32, so the gain of the linear red
    // stops at two.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1000}, {40, 2000}, {32, 2000}, {-32, 500}};
    for (const auto& [p, red] : cases) {
        rig.block.exposure = p;
        int32_t status;
        // The red input is chosen backwards from the wanted linear value: 2 * (1000 + 256) / 2 -
        // 256 = 1000.
        const auto planes = mix(2048, 0, 2 * (1000 + 256), 512, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(planes[3][7], red) << p;
        // Linear luminance: 19 r / 512 at the edge, in eighths between.
        EXPECT_EQ(planes[2][kLeft], 19 * red / 512) << p;
        // Inner columns drop the low three bits before weighting: for 1000 that is (19 * 125) >> 6
        // = 37, which here equals the border's 19000 / 512.
        EXPECT_EQ(planes[2][7], (19 * (red >> 3)) >> 6) << p;
    }
}

TEST_F(LuminanceMixing, MixedLuminanceWeighsTheCurvedChannels)
{
    int32_t status;
    const auto planes = mix(2048 + 8 * 100, 0, 2 * (1008 + 256), 512, &status);
    ASSERT_EQ(status, 0);
    // Red 1008 maps to 3840, green 100 to 614, blue 0 to 0.
    EXPECT_EQ(planes[0][kLeft], (614 * 151 + 3840 * 77) / 32);
    // Inner columns work on coarse values and come out as multiples of 256: (19 * 151) >> 6 = 44
    // and (120 * 77) >> 6 = 144, together 188, then 47 << 8 = 12032. The border column gets the
    // finer 12137.
    EXPECT_EQ(planes[0][7], (((((614 >> 5) * 151) >> 6) + (((3840 >> 5) * 77) >> 6)) >> 2) << 8);
}

TEST_F(LuminanceMixing, BypassedSaturatedPixelOfTheTintedEffect)
{
    rig.block.skip = 1;
    // This effect is expected to use the weights 86, 131 and 40 and not the ones set up in the
    // rig.
    rig.block.effect = 4;
    rig.block.exposure = 32;
    int32_t status;
    const auto planes = mix(65535, 0, 20000, 20000, &status);
    ASSERT_EQ(status, 0);
    // 8191 * 257 / 32 is 65783, so consumers of this plane must cope with border values above 16
    // bits, while inner columns stop at 255 * 256 = 65280.
    EXPECT_EQ(planes[0][kLeft], 8191 * (86 + 131 + 40) / 32);   // above 65535 at the edges
    EXPECT_EQ(planes[0][kRight], 8191 * (86 + 131 + 40) / 32);
    EXPECT_EQ(planes[0][7], 65280);
}

TEST_F(LuminanceMixing, RefusalsAndTheReducedPath)
{
    int32_t status;
    rig.block.effect = 7;
    mix(2048, 0, 512, 512, &status);
    EXPECT_EQ(status, 96);
    rig.block.effect = 0;
    rig.block.exposure = 65;
    mix(2048, 0, 512, 512, &status);
    EXPECT_EQ(status, 96);
    // The settings live in the fixture, so the refused value has to be undone or it would also
    // decide the checks below.
    rig.block.exposure = 0;
    {
        PlanesStage green(3, lineLayout(), {constant(0)});
        PlanesStage detail(33, lineLayout(), {constant(0)});
        qlcRamen2YMixProcs m("", lineLayout(), 4, 0);
        m.AddInput(&green);
        m.AddInput(&detail);
        pullLine(rig, m, 0, 0, &status);
        // The two missing inputs are told apart by status: 98 without the demosaicing stage, 96
        // without the detail stage.
        EXPECT_EQ(status, 98);
        qlcRamen2YMixProcs noDetail("", lineLayout(), 4, 0);
        noDetail.AddInput(&green);
        pullLine(rig, noDetail, 0, 0, &status);
        EXPECT_EQ(status, 96);
    }
    rig.request.kind = 1;
    // On the reduced path one front stage replaces the three inputs, with red on plane 0 and the
    // pedestal value 512 on planes 3 and 4.
    PlanesStage front(46, lineLayout(), {constant(2 * (1000 + 256)), nullptr, nullptr, constant(512), constant(512)});
    qlcRamen2YMixProcs reduced("", lineLayout(), 4, 0);
    reduced.AddInput(&front);
    EXPECT_EQ(pullLine(rig, reduced, 0, 3, &status)[7], 1000);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(reduced.GetLineData(0, 1)[7], 0);   // no pre-mix on this path
}

// --- sharpening gain

class SharpeningGain : public ::testing::Test {
protected:
    SharpeningGain()
    {
        rig.block.sharpness = 5;
    }
    // The detail sum comes in on the first horizontal plane; Y is the linear luminance.
    std::vector<std::vector<int32_t>> gain(int32_t detailSum, PlaneFunction y, int32_t* status)
    {
        // The input stages end with this call while the gain stage lives on in the fixture.
        // Afterwards the tests read its tables but pull no further lines from it.
        PlanesStage h(19, lineLayout(), {constant(detailSum), nullptr});
        PlanesStage rd(20, lineLayout(), {nullptr});
        PlanesStage a(21, lineLayout(), {nullptr});
        PlanesStage v(23, lineLayout(), {nullptr});
        PlanesStage mixed(34, lineLayout(), {nullptr, nullptr, std::move(y), nullptr});
        stage = std::make_unique<qlcYApcGainProcs>("", lineLayout(), 4, 0);
        for (qlcImgProc* in : std::initializer_list<qlcImgProc*>{&h, &rd, &a, &v, &mixed})
            stage->AddInput(in);
        std::vector<std::vector<int32_t>> planes;
        planes.push_back(pullLine(rig, *stage, 0, 1, status));
        // The first entry returned is plane 1, the gained signal, and the second is plane 2, the
        // combined signal before the gain. After a failure the second entry is missing.
        if (*status == 0)
            planes.push_back(pullLine(rig, *stage, 0, 2, status));
        return planes;
    }
    // The gain table of a brightness gain record of set 0 for an amount A, written out from the
    // record's words: three falling segments scaled by A / 256, then the low and the high ramp.
    static std::vector<uint16_t> expectedTable(const std::array<int, 12>& r, int32_t A)
    {
        // Codes 0 to 7 place the first break at 160 to 384, codes 8 to 15 at 32 to 144. The
        // positive record's code 0 gives 160 and the negative record's 15 gives 144.
        const int b1 = r[9] <= 7 ? 32 * r[9] + 160 : 16 * r[9] - 96;
        const int b2 = r[10] <= 7 ? 32 * r[10] + 384 : 32 * r[10] - 128;
        const int low = r[4] == 1 ? 16 : r[4] == 2 ? 8 : r[4] == 3 ? 4 : 0;
        const int high = r[5] == 1 ? 4 : r[5] == 2 ? 2 : r[5] == 3 ? 1 : 0;
        const int start = r[6] == 0 ? 1024 : 1024 - 32 * (8 - r[6]);
        std::vector<uint16_t> t(1024);
        for (int e = 0; e < 1024; ++e) {
            // Slopes are in sixteenths per entry. For the positive record at entry 100 with an
            // amount of 96: 550 - 31 * 100 / 16 = 357, and 357 * 96 / 256 = 133.
            const int v = e < b1 ? r[0] - r[1] * e / 16 : e < b2 ? r[7] - r[2] * (e - b1) / 16 : r[8] - r[3] * (e - b2) / 16;
            t[size_t(e)] = uint16_t(v * A / 256);
        }
        // The low ramp replaces entries from 0 upwards until it meets the falling curve, so level
        // 0 gets no gain. With 96 and a slope of 16 it climbs by 6 per entry and last applies at
        // entry 30, where 180 is below 184.
        for (int i = 0; low && i < 1024 && A * low * i / 256 < t[size_t(i)]; ++i)
            t[size_t(i)] = uint16_t(A * low * i / 256);
        for (int s = 0; high && s < 1024; ++s)
            if (s > start)
                t[size_t(s)] = 0;
        // The high ramp runs downwards from the end and stops at the first entry the curve does
        // not exceed, or at 512. It must follow the falling segments and the low ramp, since it
        // compares against their result.
        for (int s = std::min(start, 1023); high && s > 512 && (start - s) * high / 4 * A / 256 < t[size_t(s)]; --s)
            t[size_t(s)] = uint16_t((start - s) * high / 4 * A / 256);
        return t;
    }
    // The records of set 0 for positive and for negative sums.
    static constexpr std::array<int, 12> kPositive = {550, 31, 9, 1, 1, 3, 0, 245, 82, 0, 2, 0};
    static constexpr std::array<int, 12> kNegative = {480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0};
    ColourRig rig;
    std::unique_ptr<qlcYApcGainProcs> stage;
};

TEST_F(SharpeningGain, TablesTakeTheSharpnessAmount)
{
    int32_t status;
    gain(0, constant(0), &status);
    ASSERT_EQ(status, 0);
    // Sharpness 5 from the fixture's constructor corresponds to an amount of 96.
    const auto pos = expectedTable(kPositive, 96);
    const auto neg = expectedTable(kNegative, 96);
    EXPECT_TRUE(std::equal(pos.begin(), pos.end(), stage->PosGainTable()));
    EXPECT_TRUE(std::equal(neg.begin(), neg.end(), stage->NegGainTable()));
    EXPECT_EQ(stage->PosGainTable()[100], 133);
}

TEST_F(SharpeningGain, TheOtherCodecAddsItsOffsetAndBonus)
{
    ColourRig other(0x1380000);
    rig.raw.swap(other.raw);
    // The swapped raw info still points to the other rig's settings and request. Both pointers are
    // moved to this fixture's, or the sharpness set there would have no effect.
    rig.raw->parameterBody = reinterpret_cast<uint8_t*>(&rig.block) + QL_PARAMS_BODY_OFFSET;
    rig.raw->request = &rig.request;
    rig.raw->info.shot[10] = 8;
    rig.raw->info.shot[4] = 192;
    int32_t status;
    gain(0, constant(0), &status);
    ASSERT_EQ(status, 0);
    // The two shot values together raise the amount from 96 to 144.
    const auto pos = expectedTable(kPositive, 96 + 32 + 16);
    EXPECT_TRUE(std::equal(pos.begin(), pos.end(), stage->PosGainTable()));
    // A shot value outside the known ones is refused with 96, and a codec without support with 7.
    rig.raw->info.shot[10] = 9;
    gain(0, constant(0), &status);
    EXPECT_EQ(status, 96);
    rig.raw->info.codecId = 0x1500000;
    gain(0, constant(0), &status);
    EXPECT_EQ(status, 7);
}

TEST_F(SharpeningGain, SignalIsSummedLimitedAndGainedByLevel)
{
    // The sum is divided by 4 towards zero, so -7 gives -1 and not -2, then limited: 20000 / 4 =
    // 5000 becomes 4095. The level is limited to 0 ... 1023 before it indexes the table.
    const struct {
        int32_t sum;
        int32_t level;
        int32_t combined;
        bool positive;
        int index;
    } cases[] = {
        {-7, 500, -1, false, 500},
        {20000, 500, 4095, true, 500},
        {400, 5000, 100, true, 1023},
        {400, -50, 100, true, 0},
    };
    for (const auto& c : cases) {
        int32_t status;
        const auto planes = gain(c.sum, constant(c.level), &status);
        ASSERT_EQ(status, 0);
        const uint16_t* table = c.positive ? stage->PosGainTable() : stage->NegGainTable();
        for (int x : {kLeft, 7}) {
            EXPECT_EQ(planes[1][size_t(x)], c.combined) << c.sum;
            // The shift rounds down for negative products: a combined -1 with the negative table's
            // 30 at entry 500 gives -30 >> 2 = -8.
            EXPECT_EQ(planes[0][size_t(x)], (c.combined * table[c.index]) >> 2) << c.sum << " at " << x;
        }
    }
}

TEST_F(SharpeningGain, WithoutTheAFilterApertureStageTheOtherDetailIsCombined)
{
    // The A-filter aperture signal counts twice where the graph has the stage; a codec whose
    // graph has none (EC137's) sums the other three, and one that needs it refuses to go without.
    struct Case {
        uint32_t codec;
        const qlRawModProfile* profile;
        bool withAFilter;
        int32_t status, combined;
    } const cases[] = {
        {0x1400000, &kEC140Profile, true, 0, (400 + 40 + 80 + 120 + 200) / 4},
        {0x1370000, &kEC137Profile, false, 0, (400 + 40 + 80 + 120) / 4},
        {0x1400000, &kEC140Profile, false, 96, 0},
    };
    for (const Case& c : cases) {
        // Codec and profile belong to the rig, so each case builds its own and sets the sharpness
        // again.
        ColourRig own(c.codec, *c.profile);
        own.block.sharpness = 5;
        PlanesStage h(19, lineLayout(), {constant(400), constant(40)});
        PlanesStage rd(20, lineLayout(), {constant(80)});
        PlanesStage a(21, lineLayout(), {constant(100)});
        PlanesStage v(23, lineLayout(), {constant(120)});
        PlanesStage mixed(34, lineLayout(), {nullptr, nullptr, constant(500), nullptr});
        qlcYApcGainProcs combining("", lineLayout(), 4, 0);
        for (qlcImgProc* in : std::initializer_list<qlcImgProc*>{&h, &rd, &v, &mixed})
            combining.AddInput(in);
        // The A-filter stage is added last here but third in the fixture's helper, so the position
        // among the inputs must not matter.
        if (c.withAFilter)
            combining.AddInput(&a);
        int32_t status;
        const std::vector<int32_t> line = pullLine(own, combining, 0, 2, &status);
        EXPECT_EQ(status, c.status) << c.profile->name << " " << c.withAFilter;
        if (c.status == 0)
            EXPECT_EQ(line[7], c.combined) << c.profile->name;
    }
}

TEST_F(SharpeningGain, BypassWritesNothingAndAMissingInputIsRefused)
{
    rig.block.skip = 1;
    qlcYApcGainProcs alone("", lineLayout(), 4, 0);
    int32_t status;
    pullLine(rig, alone, 0, 1, &status);
    EXPECT_EQ(status, 0);
    // A bypassed stage succeeds without inputs and builds no tables, so the table pointers may be
    // null after a successful pull.
    EXPECT_EQ(alone.PosGainTable(), nullptr);
    rig.block.skip = 0;
    qlcYApcGainProcs missing("", lineLayout(), 4, 0);
    pullLine(rig, missing, 0, 1, &status);
    EXPECT_EQ(status, 96);
}

// --- main luminance

TEST(MainLuminance, AddsTheSignalOfTheSettingsAndLimits)
{
    ColourRig rig;
    PlanesStage mixed(34, lineLayout(), {constant(65000)});
    PlanesStage sharpening(25, lineLayout(), {nullptr, constant(1000)});
    PlanesStage detail(41, lineLayout(), {constant(-70000)});
    PlanesStage reduced(47, lineLayout(), {nullptr, constant(-500)});
    // The four sources are attached in each case, so the settings alone choose: 65000 + 1000 is
    // limited to 65535, 65000 - 70000 to 0, the reduced request adds -500, and the bypass passes
    // 65000 on although the detail switch is set.
    const struct {
        int16_t skip, detailSwitch, kind;
        int32_t expected;
    } cases[] = {{0, 0, 0, 65535}, {0, 1, 0, 0}, {0, 0, 1, 64500}, {1, 1, 0, 65000}};
    for (const auto& c : cases) {
        rig.block.skip = c.skip;
        rig.block.detail = c.detailSwitch;
        rig.request.kind = c.kind;
        qlcYMainProcs m("", lineLayout(), 4, 0);
        for (qlcImgProc* in : std::initializer_list<qlcImgProc*>{&mixed, &sharpening, &detail, &reduced})
            m.AddInput(in);
        int32_t status;
        const auto line = pullLine(rig, m, 0, 0, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(line[7], c.expected) << c.skip << c.detailSwitch << c.kind;
    }
    rig.block.skip = 0;
    rig.block.detail = 0;
    rig.request.kind = 0;
    // With default settings the sharpening signal is required, so the mixed luminance alone is
    // refused.
    qlcYMainProcs alone("", lineLayout(), 4, 0);
    alone.AddInput(&mixed);
    int32_t status;
    pullLine(rig, alone, 0, 0, &status);
    EXPECT_EQ(status, 96);
}

// --- compensation

class LuminanceCompensation : public ::testing::Test {
protected:
    int32_t compensate(int32_t y, int32_t cr, int32_t cb, int32_t* status, int32_t option = 0)
    {
        PlanesStage colour(15, lineLayout(), {nullptr, constant(cr), constant(cb)});
        PlanesStage main(29, lineLayout(), {constant(y)});
        // The stage stays in the fixture so that a test can read its tables after the call.
        stage = std::make_unique<qlcYCompProcs>("", lineLayout(), 4, option);
        stage->AddInput(&colour);
        stage->AddInput(&main);
        const auto line = pullLine(rig, *stage, 0, 1, status);
        // A failed pull may return an empty line, which yields 0 here; a 0 therefore means
        // something only together with the status.
        return line.empty() ? 0 : line[7];
    }
    ColourRig rig;
    std::unique_ptr<qlcYCompProcs> stage;
};

TEST_F(LuminanceCompensation, TablesOfTheEffectZeroRecord)
{
    int32_t status;
    compensate(0, 0, 0, &status);
    ASSERT_EQ(status, 0);
    // The pairs sit on both sides of the places where the integer table steps up, which catches a
    // shift by one entry.
    const std::pair<int, int> cb[] = {{0, 31}, {57, 31}, {58, 32}, {153, 43}, {154, 44}, {255, 44}};
    for (const auto& [i, v] : cb)
        EXPECT_EQ(stage->TableCb()[i], v) << i;
    const std::pair<int, int> cr[] = {{56, 6}, {57, 7}, {133, 18}, {134, 19}, {255, 19}};
    for (const auto& [i, v] : cr)
        EXPECT_EQ(stage->TableCr()[i], v) << i;
    EXPECT_EQ(qlcYCompProcs::Threshold(3), 128);
    EXPECT_EQ(qlcYCompProcs::Threshold(2), 64);
}

TEST_F(LuminanceCompensation, StrongPositiveDifferencesLowerTheLuminance)
{
    int32_t status;
    // Luminance leaves the stage divided by 8, 32768 / 8 = 4096, and its upper byte 128 picks the
    // table entry 18. The part of Cr above 128 is 100, so 18 * 100 / 128 = 14 is taken off.
    EXPECT_EQ(compensate(32768, 228, 0, &status), 4096 - 18 * 100 / 128);
    ASSERT_EQ(status, 0);
    // Cr 100 lies below the threshold and adds nothing; Cb exceeds it by 172 and takes off 40 *
    // 172 / 128 = 53.
    EXPECT_EQ(compensate(32768, 100, 300, &status), 4096 - 40 * 172 / 128);
    // A luminance above the 16-bit range takes the last entry.
    EXPECT_EQ(compensate(70000, 228, 0, &status), 8750 - 19 * 100 / 128);
    for (int32_t effect : {4, 5}) {
        rig.block.effect = effect;
        EXPECT_EQ(compensate(32768, 2000, 2000, &status), 4096) << effect;
    }
    // The effect returns to 0, so that the constructor option alone, and after it the bypass, has
    // to switch the compensation off.
    rig.block.effect = 0;
    EXPECT_EQ(compensate(32768, 2000, 2000, &status, 1), 4096);
    rig.block.skip = 1;
    EXPECT_EQ(compensate(32768, 2000, 2000, &status), 4096);
}

TEST_F(LuminanceCompensation, UnknownSettingsAndMissingSources)
{
    int32_t status;
    rig.block.effect = 7;
    compensate(0, 0, 0, &status);
    EXPECT_EQ(status, 96);
    rig.block.effect = 6;
    rig.block.luminance = -6;
    compensate(0, 0, 0, &status);
    EXPECT_EQ(status, 96);
    // The refusals share status 96, so the luminance setting goes back to a valid value before the
    // next cause is tried.
    rig.block.luminance = 0;
    rig.block.noiseReduction = 2;   // wants the noise-reduced luminance, which is absent
    compensate(0, 0, 0, &status);
    EXPECT_EQ(status, 96);
}

}  // namespace
