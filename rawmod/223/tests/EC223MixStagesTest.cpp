// The EC223 white balance, luminance prefilter and luminance mix, each against values worked out
// by hand from what the stage is to compute on a few samples.
#include <gtest/gtest.h>

#include <climits>

#include <cstring>

#include "qlEC223AntiAlias.h"
#include "qlEC223MixStages.h"
#include "support/Ec223StageRig.h"

using namespace rawtest;
using namespace ec223;

namespace {

const qlcImgLayout kLayout = layoutOf(16, 8, 2, 9);

void setBlack(Ec223StageRig& rig, int32_t black)
{
    std::memcpy(rig.info().wbData + 360, &black, 4);
}

struct WbCase {
    int32_t raw, black, gain, exposure;
    int16_t iso;
    int32_t expected;
};

TEST(EC223WhiteBalanceStage, BlackOffGainedOnThePedestalClippedTo12Bits)
{
    // (raw - black) x gain / 1024 + 1/2 + 128, truncated; exposure only above 32.
    const WbCase cases[] = {
        {300, 300, 1024, 0, 0, 128},      {400, 300, 1024, 0, 0, 228},   {400, 300, 1024, 32, 0, 228},
        {400, 300, 1024, 64, 0, 328},     {400, 300, 1024, -64, 0, 228}, {3300, 300, 2048, 0, 0, 4095},
        {100, 300, 1024, 0, 0, 0},        {100, 300, 1024, 0, 17984, -71}, {301, 300, 512, 0, 0, 129},
        // A black level of the file's most negative words: 3300 - black wraps to -2147480412,
        // times 1024 to 3313664 (both modulo 2^32), which gives 3364.
        {3300, INT32_MIN + 64, 1024, 0, 0, 3364},
    };
    for (const WbCase& c : cases) {
        Ec223StageRig rig;
        setBlack(rig, c.black);
        rig.info().cameraSettings[16] = uint16_t(c.iso);
        rig.context.userParams.exposure = c.exposure;
        rig.context.userParams.wbResult = {1, c.gain, c.gain, c.gain, c.gain, 0, 0};
        qlEC223BlackLevelWBProc wb("", kLayout, 4);
        wb.AddInput(&rig.source(6, kLayout, [&](int, int) { return c.raw; }));
        int32_t s = -1;
        const auto lines = rig.pull(wb, 2, 2, 0, &s);
        ASSERT_EQ(s, 0);
        EXPECT_EQ(lines[0][5], c.expected) << c.raw << " " << c.gain << " " << c.exposure;
    }
}

TEST(EC223WhiteBalanceStage, GainsFollowTheBayerCellAndBadSettingsAreRefused)
{
    Ec223StageRig rig;
    rig.context.userParams.wbResult = {1, 1024, 2048, 3072, 4096, 0, 0};
    qlEC223BlackLevelWBProc wb("", kLayout, 4);
    wb.AddInput(&rig.source(6, kLayout, [](int, int) { return 100; }));
    const auto lines = rig.pull(wb, 2, 3);
    ASSERT_EQ(lines.size(), 2u);
    // Even line: R at even columns, G1 at odd; odd line: G2 at even, B at odd.
    EXPECT_EQ(lines[0][4], 228);
    EXPECT_EQ(lines[0][5], 328);
    EXPECT_EQ(lines[1][4], 428);
    EXPECT_EQ(lines[1][5], 528);

    rig.context.userParams.exposure = -65;
    EXPECT_EQ(rig.statusOf(wb), 96);
    rig.context.userParams.exposure = 0;
    rig.context.userParams.wbResult.wbDone = 0;
    EXPECT_EQ(rig.statusOf(wb), 96);
    rig.context.userParams.wbResult.wbDone = 1;
    qlEC223BlackLevelWBProc unfed("", kLayout, 4);
    unfed.AddInput(&rig.source(30, kLayout, [](int, int) { return 0; }));
    EXPECT_EQ(rig.statusOf(unfed), 98);
}

struct RamenCase {
    int32_t h, a, add, cut, p1, p0;
};

TEST(EC223LuminancePrefilter, AddsAndCutsTheAFilterSignalWithinItsLimits)
{
    const RamenCase cases[] = {
        {1000, 80, 4, 2, 1040, 1020},  {1000, -100000, 8, 2, 0, 25000}, {70000, 0, 0, 0, 65535, 65534},
        {0, 100000, 0, 8, 0, -65535},  {1000, -7, 1, 0, 1000, 1000},
    };
    for (const RamenCase& c : cases) {
        Ec223StageRig rig;
        rig.context.developParams[20] = c.add;
        rig.context.developParams[19] = c.cut;
        qlEC223OnlyRamenProc ramen("", kLayout, 4);
        ramen.AddInput(&rig.source(33, kLayout, [&](int, int) { return c.a; }));
        ramen.AddInput(&rig.source(3, kLayout, [&](int, int) { return c.h; }));
        EXPECT_EQ(rig.pull(ramen, 1, 1, 1)[0][4], c.p1) << c.h << " " << c.a;
        EXPECT_EQ(rig.pull(ramen, 1, 1, 0)[0][4], c.p0) << c.h << " " << c.a;
    }
    Ec223StageRig rig;
    qlEC223OnlyRamenProc ramen("", kLayout, 4);
    ramen.AddInput(&rig.source(3, kLayout, [](int, int) { return 0; }));
    EXPECT_EQ(rig.statusOf(ramen), 96);  // no A-filter
    ramen.AddInput(&rig.source(33, kLayout, [](int, int) { return 0; }));
    ramen.AddInput(&rig.source(30, kLayout, [](int, int) { return 0; }));
    EXPECT_EQ(rig.statusOf(ramen), 96);  // a stranger among the inputs
}

// The full-size sources: demosaiced R 500 (plane 5) and B 600 (plane 6), prefiltered green 800.
struct MixRig : Ec223StageRig {
    MixRig() : mix("", kLayout, 4, 0)
    {
        context.developParams2[23] = 32;
        context.developParams2[24] = 64;
        context.developParams2[25] = 16;
        mix.AddInput(&source(2, kLayout, [](int, int) { return 0; }, 9, 100));
        mix.AddInput(&source(55, kLayout, [](int, int) { return 800; }));
    }
    qlEC223PrefilteredRamen2YMixProcs mix;
};

TEST(EC223LuminanceMix, ColourPlanesLinearAndMixedLuminance)
{
    MixRig rig;
    rig.context.userParams.plainDevelop = 1;
    // R' = 250, B' = 300, G' = 800 / 8 = 100.
    const int L = 2, inner = 5;
    EXPECT_EQ(rig.pull(rig.mix, 1, 1, 3)[0][inner], 250);
    EXPECT_EQ(rig.pull(rig.mix, 1, 1, 4)[0][inner], 250);
    EXPECT_EQ(rig.pull(rig.mix, 1, 1, 5)[0][inner], 100);
    EXPECT_EQ(rig.pull(rig.mix, 1, 1, 6)[0][inner], 300);
    // Linear: edges (19 R' + 7 B' + 38 G') / 512; inside the shifted sum.
    const auto linear = rig.pull(rig.mix, 1, 1, 2)[0];
    EXPECT_EQ(linear[L], 10650 / 512);
    EXPECT_EQ(linear[inner], (31 * 19 + 37 * 7 + 12 * 38) >> 6);
    // Mixed: edges (G 64 + R 32 + B 16) / 32 = 600; inside (3 + 3 + 2) >> 2 = 2, times 256.
    const auto mixed = rig.pull(rig.mix, 1, 1, 0)[0];
    EXPECT_EQ(mixed[L], 600);
    EXPECT_EQ(mixed[9], 600);
    EXPECT_EQ(mixed[inner], 512);
}

TEST(EC223LuminanceMix, ExposureScalesTheColoursAndOffsetsComeOffHalved)
{
    struct Case {
        int32_t exposure, offsetR;
        int32_t red;
    } cases[] = {{-64, 0, 62}, {32, 0, 500}, {64, 0, 500}, {0, 100, 200}, {0, -3, 252}};
    for (const Case& c : cases) {
        MixRig rig;
        rig.context.userParams.plainDevelop = 1;
        rig.context.userParams.exposure = c.exposure;
        rig.context.developParams[514] = c.offsetR;
        EXPECT_EQ(rig.pull(rig.mix, 1, 1, 3)[0][5], c.red) << c.exposure << " " << c.offsetR;
    }
    MixRig rig;
    rig.context.userParams.exposure = 65;
    EXPECT_EQ(rig.statusOf(rig.mix), 96);
}

TEST(EC223LuminanceMix, MixTableFollowsItsSegments)
{
    MixRig rig;
    int32_t* w = rig.context.developParams + 391;
    w[0] = 0;                                    // knee 0: segment 0 never used
    w[7] = 10, w[8] = 64;                        // segment 1: d + 320
    w[14] = 64, w[16] = 1, w[17] = 1;            // segment 2: (d >> 2) >> 1
    w[21] = 2, w[24] = 1;                        // segment 3: 2 d^2 / 16384
    w[31] = 1000, w[38] = 1500;                  // knees 4 and 5 at 4000 and 6000
    w[39] = 255, w[40] = 64;                     // segment 6: d + 8160, clipped
    ASSERT_EQ(rig.statusOf(rig.mix, 1), 0);
    const uint16_t* t = rig.mix.MixTable();
    EXPECT_EQ(t[100], 420);
    EXPECT_EQ(t[1108], 12);
    EXPECT_EQ(t[2048], 2);
    EXPECT_EQ(t[6000], 8160);
    EXPECT_EQ(t[8000], 8191);

    MixRig plain;
    plain.context.userParams.plainDevelop = 2;
    ASSERT_EQ(plain.statusOf(plain.mix, 1), 0);
    EXPECT_EQ(plain.mix.MixTable()[1234], 1234);
}

TEST(EC223LuminanceMix, InputsByPathAndSwitch)
{
    Ec223StageRig rig;
    qlEC223PrefilteredRamen2YMixProcs mix("", kLayout, 4, 0);
    mix.AddInput(&rig.source(2, kLayout, [](int, int) { return 0; }, 9));
    EXPECT_EQ(rig.statusOf(mix), 98);  // no prefilter
    rig.context.developParams[210] = 1;
    EXPECT_EQ(rig.statusOf(mix), 98);  // the noise-reduction mix is wanted
    rig.context.developParams[210] = 0;
    rig.context.reducedDevelop = 1;
    EXPECT_EQ(rig.statusOf(mix), 98);  // the reduced white balance is wanted
    mix.AddInput(&rig.source(46, kLayout, [](int, int) { return 1000; }, 5, 0));
    rig.context.userParams.plainDevelop = 1;
    EXPECT_EQ(rig.pull(mix, 1, 1, 5)[0][4], 500);  // the reduced green is halved, not divided by 8
}

TEST(EC223VerticalLowPass, KernelBySelectorAndUnknownSelectorsRefused)
{
    Ec223StageRig rig;
    rig.context.developParams[15] = 28;  // 0 0 8 16
    rig.context.developParams[16] = 11;
    ec223::qlEC223VerLpfForAFilterProc lpf("", kLayout, 4);
    ec223::qlEC223VerLpfForAFilterProc2 lpf2("", kLayout, 4);
    // Samples of value (line) in every column: on line 4 column 5 (odd sum) 16 x 4 / 4, column 4
    // (even sum) 8 x (3 + 5) / 4.
    auto& in = rig.source(30, kLayout, [](int, int y) { return y; });
    lpf.AddInput(&in);
    lpf2.AddInput(&in);
    const auto line = rig.pull(lpf, 4, 4)[0];
    EXPECT_EQ(line[5], 16);
    EXPECT_EQ(line[4], 16);
    EXPECT_EQ(rig.statusOf(lpf2, 4), 96);
    EXPECT_EQ(lpf2.Kind(), 38);
}

}  // namespace
