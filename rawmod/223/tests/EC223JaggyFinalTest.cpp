// The replacement detail and the final luminance of the EC223 module's stair-step reduction,
// with their tone, coring and level gain tables, against computations written out from their
// description.
#include <gtest/gtest.h>

#include <cmath>

#include "extra/qlcJaggyFinalStages.h"
#include "support/Ec223ExtraRig.h"

using namespace ec223;
using namespace rawtest;

namespace ec223_jaggy_final_test {

// Checks the tone, coring and level gain builders directly, then runs the two stages that use such
// tables on planes of one constant value. On such planes a single output pixel stands for the
// whole line, and its expected value can be worked out by hand. Each rig owns its synthetic input
// stages and the stage under test, wires them together in its constructor and returns one pixel
// with a status. The status has to be looked at along with the pixel, because a run without output
// lines also returns 0.
constexpr int kL = 4, kR = 31;
const qlcImgLayout kLayout = layoutOf(40, 30, kL, kR);

TEST(EC223JaggyFinal, SevenSegmentToneCurve)
{
    // K[0] to K[6] are the slopes and K[7] to K[12] the start values of the second to the last
    // segment, in units of 32. The first segment starts at 0 and has no start value. Segments need
    // not join up: input 2048 opens the third one, whose start value K[8] is 0, so the tone drops
    // to 0 there.
    int32_t K[13] = {64, 64, 64, 64, 64, 64, 64, 100, 0, 0, 0, 0, 3000};
    struct Case {
        int32_t i;
        int64_t tone;
    } const cases[] = {{100, 100},    // (100 x 64 >> 4) >> 2
                       {1500, 1276},  // ((476 x 64 >> 4) + 32 x 100) >> 2
                       {20000, 7842}, // ((3616 x 64 >> 8) + (96000 mod 65536)) >> 2
                       {2048, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(qlSevenSegmentTone(K, c.i), c.tone) << c.i;
    // 0x10040 is 65600, and its low 16 bits are again 64, so the tone stays 100. With all bits
    // counted it would be (100 x 65600 >> 4) >> 2 = 102500.
    K[0] = 0x10040;  // only the low 16 bits count
    EXPECT_EQ(qlSevenSegmentTone(K, 100), 100);
}

namespace {

// A base curve of one segment over every level (its first break at the top of the axis).
struct BaseCurve {
    // Seven records of six values lie at 1, 7, 13, 19, 25, 32 and 39. The breaks at 0, 31 and 38
    // sit between them, which is why the records are not evenly spaced, and the two mode bits
    // follow at 45 and 46.
    int32_t v[47] = {};
    BaseCurve()
    {
        v[0] = 2047, v[31] = 2047, v[38] = 2047;
    }
    // Fills the record of segment s with offset, level, slope, shift code, half step and fine
    // slope, in that order. It returns the curve itself so that calls can be chained inside an
    // initializer.
    BaseCurve& segment(int s, int32_t o, int32_t l, int32_t slope, int32_t c = 0, int32_t h = 0, int32_t f = 0)
    {
        static constexpr int kFirst[7] = {1, 7, 13, 19, 25, 32, 39};
        int32_t* p = &v[kFirst[s]];
        p[0] = o, p[1] = l, p[2] = slope, p[3] = c, p[4] = h, p[5] = f;
        return *this;
    }
};

}  // namespace

TEST(EC223JaggyFinal, BaseToneCurve)
{
    // The slope cases follow 1000 x 1000 x 128 / 2^19 = 244.1: shift code 1 halves it to 122, the
    // half step quarters it to 61 and the fine slope doubles it to 488. Offset 511 acts as -1, so
    // the sum would be -32 and is held at 0. Offset 255 gives 8000 + 8160 = 16160, held at 8191.
    struct Case {
        const char* what;
        BaseCurve curve;
        int32_t a, tone;
    } const cases[] = {
        {"level 256: identity", BaseCurve().segment(0, 0, 256, 0), 1000, 1000},
        {"offset in units of 32", BaseCurve().segment(0, 10, 256, 0), 1000, 1320},
        {"slope only", BaseCurve().segment(0, 0, 0, 128), 1000, 244},
        {"shift code 1", BaseCurve().segment(0, 0, 0, 128, 1), 1000, 122},
        {"half step", BaseCurve().segment(0, 0, 0, 128, 0, 1), 1000, 61},
        {"fine slope", BaseCurve().segment(0, 0, 0, 128, 0, 0, 1), 1000, 488},
        {"negative slope in eleven bits", BaseCurve().segment(0, 0, 256, 0x7FF), 1000, 998},
        {"negative offset held at 0", BaseCurve().segment(0, 511, 0, 0), 1000, 0},
        {"held at 8191", BaseCurve().segment(0, 255, 256, 0), 8000, 8191},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qlBaseTone(c.curve.v, c.a), c.tone) << c.what;
    // A level at a break point belongs to the next segment.
    BaseCurve b;
    // Breaks count in steps of 16 input levels, so 100 means input 1600. The second segment has
    // only the offset 5 x 32 = 160, which makes it easy to tell from the identity below the break.
    b.v[0] = 100;
    b.segment(0, 0, 256, 0).segment(1, 5, 0, 0);
    EXPECT_EQ(qlBaseTone(b.v, 1599), 1599);
    EXPECT_EQ(qlBaseTone(b.v, 1600), 160);
    // Mode bits 2 and 3 put the second break at 63.
    for (int32_t bit0 : {0, 1}) {
        BaseCurve m;
        // Entry 46 is the upper mode bit and entry 45 the lower, so the loop covers modes 2 and 3.
        // Segment 1 stays all zero, so the 7 x 32 = 224 expected at input 1008 can only come from
        // segment 2.
        m.v[0] = 10, m.v[46] = 1, m.v[45] = bit0;
        m.segment(2, 7, 0, 0);
        EXPECT_EQ(qlBaseTone(m.v, 16 * 63), 224) << bit0;
    }
}

TEST(EC223JaggyFinal, CoringTableStaysInsideItsEntries)
{
    struct Case {
        const char* what;
        int32_t curve[10];
        int32_t i, entry;
    } const cases[] = {
        {"segment 0", {2, 4, 1, 3, 0, 1, 0, 4096, 3, 8}, 100, 100},
        {"segment 1, half step", {2, 4, 1, 3, 0, 1, 0, 4096, 3, 8}, 200, 95},
        {"segment 2", {2, 4, 1, 3, 0, 1, 0, 4096, 3, 8}, 1000, 936},
        {"segment 2, half step", {2, 4, 1, 3, 1, 1, 0, 4096, 3, 8}, 8448, 8385},
        {"an end past the table", {5000, 6000, 1, 3, 0, 0, 0, 4096, 3, 8}, 131071, 131071},
        {"negative ends", {-3, -1, 1, 3, 0, 0, 0, 4096, 3, 8}, 10, 202},
    };
    for (const Case& c : cases) {
        // Guard entries around the table catch a write past either end.
        std::vector<int32_t> t(kJaggyCoringEntries + 32, -7);
        // The builder gets a pointer 16 entries into the vector, so its entry i is t[16 + i] and
        // 16 guards remain on either side.
        qlBuildJaggyCoring(c.curve, t.data() + 16);
        EXPECT_EQ(t[size_t(16 + c.i)], c.entry) << c.what;
        for (int g = 0; g < 16; ++g) {
            EXPECT_EQ(t[size_t(g)], -7) << c.what;
            EXPECT_EQ(t[size_t(16 + kJaggyCoringEntries + g)], -7) << c.what;
        }
    }
}

TEST(EC223JaggyFinal, LevelGainTablesAndTheirLimits)
{
    // high slope code, low step code, high start code, level 0, 1, 2, b2, b1, slope 1, 0, 2
    const int32_t plain[11] = {0, 0, 0, 100, 80, 60, 0, 0, 16, 0, 0};
    std::vector<int32_t> t(1024);
    qlBuildJaggyLevelGain(plain, 256, t.data());
    EXPECT_EQ(t[10], 100);
    EXPECT_EQ(t[200], 40);  // B1 = 160: 80 - 40 x 16 / 16
    EXPECT_EQ(t[500], 60);  // B2 = 384
    qlBuildJaggyLevelGain(plain, 128, t.data());
    EXPECT_EQ(t[10], 50);
    // Step code 1 lays a ramp of 16 per entry over the low end of the table. The ramp replaces
    // entries only while it is lower than they are: 6 x 16 = 96 is below 100, 7 x 16 = 112 is not.
    int32_t lowLimited[11] = {0, 1, 0, 100, 80, 60, 0, 0, 16, 0, 0};
    qlBuildJaggyLevelGain(lowLimited, 256, t.data());
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 16);
    EXPECT_EQ(t[6], 96);
    EXPECT_EQ(t[7], 100);  // 112 is not below the entry: the limit stops
    // The same limit from the top: entries from 896 up are 0, and below it the ramp gains 1 per
    // entry, 896 - 850 = 46. At 836 it reaches the table's own 60 and ends, so entry 700 is
    // untouched.
    int32_t highLimited[11] = {1, 0, 4, 100, 80, 60, 0, 0, 16, 0, 0};  // start 896, slope 4 per 4
    qlBuildJaggyLevelGain(highLimited, 256, t.data());
    EXPECT_EQ(t[900], 0);
    EXPECT_EQ(t[896], 0);
    EXPECT_EQ(t[850], 46);
    EXPECT_EQ(t[836], 60);
    EXPECT_EQ(t[700], 60);
    // A start below the table's middle never reaches the lower half.
    int32_t lowStart[11] = {1, 0, -30, 100, 80, 60, 0, 0, 16, 0, 0};
    qlBuildJaggyLevelGain(lowStart, 256, t.data());
    EXPECT_EQ(t[512], 60);
    EXPECT_EQ(t[520], 0);
}

TEST(EC223JaggyFinal, ExposureFactors)
{
    // g is 2^(e / 32), held at 2. Es and Et are 1024 times a whole power of two, with e / 32 cut
    // towards zero: 31 gives 2^0 and -33 gives 2^-1 = 512, not 256. Es is held at 2048 while Et
    // goes on to 4096 at e = 64, the last setting accepted.
    struct Case {
        int32_t e;
        bool ok;
        double g;
        int64_t Es, Et;
    } const cases[] = {{31, true, std::pow(2.0, 31 / 32.0), 1024, 1024},
                       {32, true, 2.0, 2048, 2048},
                       {-33, true, std::pow(2.0, -33 / 32.0), 512, 512},
                       {64, true, 2.0, 2048, 4096},
                       {65, false, 0, 0, 0}};
    for (const Case& c : cases) {
        qlcJaggy_SWY_OG_Rate_APCProc::Exposure x{};
        ASSERT_EQ(qlcJaggy_SWY_OG_Rate_APCProc::ExposureOf(c.e, &x), c.ok) << c.e;
        // A refused setting has no factors to compare.
        if (!c.ok)
            continue;
        EXPECT_DOUBLE_EQ(x.g, c.g) << c.e;
        EXPECT_EQ(x.Es, c.Es) << c.e;
        EXPECT_EQ(x.Et, c.Et) << c.e;
    }
}

namespace {

struct RateRig {
    // The inputs are handed over by address, so a rig has to stay where it was built. The stage is
    // declared last and is therefore destroyed before its inputs. The falling diagonal gets twice
    // the across measure, so a wrong choice of diagonal changes the result.
    RateRig(const qlEC223ExtraParams& p, int32_t direction, int32_t across, int32_t gain)
        : mix(34, kLayout, {nullptr, nullptr, constant(300)}),
          fil3(63, kLayout, {constant(400)}),
          fil4(64, kLayout, {constant(600), constant(800), constant(across), constant(2 * across)}),
          dir(66, kLayout, {constant(direction)}),
          lg(92, kLayout, {constant(gain)}),
          rate("", kLayout, 4)
    {
        rate.SetParams(p);
        feed(rate, {&dir, &fil4, &fil3, &mix, &lg});
    }
    int32_t run(int32_t* status)
    {
        const auto out = runStage(rate, 3, 3, status);
        return out.empty() ? 0 : out[0][0][kL + 6];
    }
    PlanesStage mix, fil3, fil4, dir, lg;
    qlcJaggy_SWY_OG_Rate_APCProc rate;
};

qlEC223ExtraParams rateParams()
{
    qlEC223ExtraParams p{};
    // By the seven-segment formula (i x 16 >> 4) >> 2 = i / 4. The inputs 400, 600 and 800 stay in
    // the first segment, so the remaining zeros do not matter.
    p.jagRateCurve[0] = 16;          // tone i / 4 below 1024
    p.jagRateDiffShift = 1;
    p.jagCoringCurve[7] = 4096;      // identity coring from entry 0
    p.jagGainSel = 1;
    for (int32_t* c : {p.jagPosGainCurve, p.jagNegGainCurve})
        c[6] = 0, c[7] = 0;
    // Entries 3 to 5 are the three levels, in the order of the level gain test. Equal levels
    // without slopes give one gain everywhere, 64 for positive and 32 for negative sharpening.
    p.jagPosGainCurve[3] = p.jagPosGainCurve[4] = p.jagPosGainCurve[5] = 64;
    p.jagNegGainCurve[3] = p.jagNegGainCurve[4] = p.jagNegGainCurve[5] = 32;
    return p;
}

}  // namespace

TEST(EC223JaggyFinal, ReplacementDetailAlongAndAcrossTheEdge)
{
    // Base tone 400 >> 1 / 4 = 50; along the rising diagonal 600 -> 75, the falling 800 -> 100.
    struct Case {
        // Falling diagonal: 100 - 50 = 50, plus ((20 x 64) >> 3) >> 3 = 20, makes 70. Negative: 25
        // + ((-10 x 32) >> 3) >> 3 = 25 - 5 = 20. With coring by the gain only 6 of the 10 remain,
        // hence 31.
        const char* what;
        int32_t direction, across, gain, coringGain;
        int32_t detail;
    } const cases[] = {
        {"rising: 25 + ((10 x 64) >> 3) >> 3", -1, 80, 0, 0, 35},
        {"zero measure takes the falling diagonal", 0, 80, 0, 0, 70},
        {"negative sharpening, its own gain", -1, -80, 0, 0, 20},
        {"cored by the sharpening gain", -1, 80, 8, 1, 31},
    };
    for (const Case& c : cases) {
        qlEC223ExtraParams p = rateParams();
        p.jagCoringGain = c.coringGain;
        RateRig rig(p, c.direction, c.across, c.gain);
        int32_t status = -1;
        EXPECT_EQ(rig.run(&status), c.detail) << c.what;
        EXPECT_EQ(status, 0) << c.what;
    }
    qlEC223ExtraParams p = rateParams();
    // 65 is the first setting that the exposure factors refuse, and the stage passes this on as
    // status 96.
    p.exposureSetting = 65;
    RateRig rig(p, 0, 0, 0);
    int32_t status = 0;
    rig.run(&status);
    EXPECT_EQ(status, 96);
    qlcJaggy_SWY_OG_Rate_APCProc lone("", kLayout, 4);
    runStage(lone, 3, 3, &status);
    EXPECT_EQ(status, 96);
}

namespace {

struct FinalRig {
    FinalRig(const qlEC223ExtraParams& p, int32_t area, int32_t q, int32_t low = 8000, int32_t full = 1100)
        : apc(25, kLayout, {nullptr, constant(80)}),
          mix(34, kLayout, {nullptr, nullptr, nullptr, nullptr, constant(full), constant(full), constant(full)}),
          base(60, kLayout, {constant(low), constant(low), constant(low)}),
          swy(66, kLayout, {nullptr, constant(q)}),
          rate(67, kLayout, {constant(40)}),
          det(85, kLayout, {constant(area)}),
          jaggy("", kLayout, 4)
    {
        jaggy.SetParams(p);
        feed(jaggy, {&det, &swy, &base, &rate, &apc, &mix});
    }
    int32_t run(int32_t* status)
    {
        const auto out = runStage(jaggy, 3, 3, status);
        return out.empty() ? 0 : out[0][0][kL + 3];
    }
    PlanesStage apc, mix, base, swy, rate, det;
    qlcJaggyProc jaggy;
};

}  // namespace

TEST(EC223JaggyFinal, FinalLuminanceBlendsTheReplacementInsideJaggyAreas)
{
    // Without the tone curves: base (1000 x 255) >> 8 = 996, detail 1100 - 1000 + 80 / 8 = 110,
    // replaced detail (q 40 + 110 (128 - q)) / 128.
    qlEC223ExtraParams p{};
    p.bodyWord0 = 1;
    p.jagBaseWeights[0] = p.jagBaseWeights[1] = p.jagBaseWeights[2] = 85;
    // w weighs the replaced detail against the plain one in 128ths. For w = 64 and q = 64 the
    // replaced detail is (64 x 40 + 64 x 110) / 128 = 75, and halfway between 110 and 75 is 92.5,
    // cut to 92: 996 + 92 = 1088.
    struct Case {
        int32_t w, q, out;
    } const cases[] = {{0, 64, 8 * (996 + 110)}, {0, 128, 8 * (996 + 110)}, {128, 64, 8 * (996 + 75)},
                       {64, 64, 8 * 1088}, {128, 128, 8 * (996 + 40)}};
    for (const Case& c : cases) {
        FinalRig rig(p, c.w, c.q);
        int32_t status = -1;
        EXPECT_EQ(rig.run(&status), c.out) << c.w << " " << c.q;
        EXPECT_EQ(status, 0);
    }
    // A low-pass colour of 65535 gives 8191 before weighting.
    FinalRig full(p, 0, 0, 65535, 8191);
    int32_t status = -1;
    EXPECT_EQ(full.run(&status), 8 * (((8191 * 255) >> 8) + 0 + 10));
    // Through the tone curves: identity base segment and identity detail curve.
    qlEC223ExtraParams t = p;
    t.bodyWord0 = 0;
    BaseCurve b;
    b.segment(0, 0, 256, 0);
    std::copy(b.v, b.v + 47, t.jagBaseCurve);
    // Slope 64 gives the input back, and the second segment starts at 128 x 32 >> 2 = 1024,
    // exactly where the first one ends, so the curve is an identity across that break too.
    t.jagDetailCurve[0] = 64, t.jagDetailCurve[1] = 64, t.jagDetailCurve[7] = 128;
    // The low-pass 2000 >> 3 = 250 equals the full value, so the two detail tones cancel and only
    // 80 / 8 = 10 is added to the base.
    FinalRig toned(t, 0, 0, 2000, 250);
    // base (1000 x 255) >> 8, detail tones 1000 and 1000, plus 80 / 8.
    EXPECT_EQ(toned.run(&status), 8 * (996 + 10));
    EXPECT_EQ(status, 0);
    qlcJaggyProc lone("", kLayout, 4);
    runStage(lone, 3, 3, &status);
    EXPECT_EQ(status, 98);
}

}  // namespace ec223_jaggy_final_test
