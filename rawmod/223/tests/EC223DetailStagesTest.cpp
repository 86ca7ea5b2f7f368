// The EC223 aperture-correction and luminance stages against hand-worked values: the gain curve
// and its coring, impulses and flat fields through the detail kernels, the brightness gain
// tables with their caps, and the chroma-dependent luminance composition.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "qlEC223Aperture.h"
#include "qlEC223Luminance.h"
#include "qlEC223ReducedSharpening.h"
#include "support/Ec223StageRig.h"

using namespace rawtest;

namespace {

// The last two numbers are the first and last column of the area. The horizontal aperture test
// meets the edge kernels at columns 2 and 17, so samples taken around column 8 lie well inside.
const qlcImgLayout kLayout = layoutOf(24, 12, 2, 17);

// Knees and levels count in units of 128, and a segment is worked out at four times the stored
// value. With knee1 1 and level1 4, entry 200 lies 72 past the knee at 128, so it holds (4 x 128 +
// 72 x 16 / 16) >> 2 = 146. A fine code adds one to twice its slope code: slope1 16 means 32
// sixteenths, so entry 64 is 64 x 2 >> 2 = 32, and with fine1 set it is 33 sixteenths, giving 33.
TEST(EC223ApcGainTable, ThreeSegmentsInTheirUnits)
{
    struct Case {
        ec223::qlcApcCurve curve;
        int32_t entry, value;
    } cases[] = {
        // coring knee1 knee2 level1 level2 fine3 fine2 fine1 slope3 slope2 slope1
        {{0, 1, 2, 4, 10, 0, 0, 0, 4096, 8, 16}, 64, 32},
        {{0, 1, 2, 4, 10, 0, 0, 1, 4096, 8, 16}, 64, 33},
        {{0, 1, 2, 4, 10, 0, 0, 0, 4096, 8, 16}, 200, 146},
        {{0, 1, 2, 4, 10, 0, 1, 0, 4096, 8, 16}, 200, (512 + (72 * 17) / 16) >> 2},
        {{0, 1, 2, 4, 10, 0, 0, 0, 4096, 8, 16}, 1000, (1280 + 744) >> 2},
        {{0, 1, 2, 4, 10, 1, 0, 0, 4096, 8, 16}, 9192, (1280 + (8936 * 8193) / 8192) >> 2},
    };
    std::vector<int32_t> t(ec223::kApcGainEntries);
    for (const Case& c : cases) {
        ASSERT_EQ(ec223::qlMakeApcGainTable(c.curve, t.data(), ec223::kApcGainEntries), 0);
        EXPECT_EQ(t[size_t(c.entry)], c.value) << c.entry;
    }
    // The fill of 7 shows whether a refused curve still writes to the table. The refused knee1 of
    // 1025 is one more than the 1024 that kIdentity uses.
    std::vector<int32_t> untouched(ec223::kApcGainEntries, 7);
    EXPECT_EQ(ec223::qlMakeApcGainTable({0, 1025, 2}, untouched.data(), ec223::kApcGainEntries), 96);
    EXPECT_EQ(untouched[5], 7);
}

// A curve whose every entry is its own index.
constexpr ec223::qlcApcCurve kIdentity = {0, 1024, 1024, 0, 0, 0, 0, 0, 0, 0, 32};

// Writes the eleven elements from `at` on, coring first and slope1 last. The fields are named one
// by one because their order in the develop parameters is what the stages read, and a swapped pair
// would still compile.
void setCurve(Ec223StageRig& rig, int32_t at, const ec223::qlcApcCurve& c)
{
    const int32_t w[11] = {c.coring, c.knee1, c.knee2, c.level1, c.level2, c.fine3, c.fine2, c.fine1,
                           c.slope3, c.slope2, c.slope1};
    std::copy(w, w + 11, rig.context.developParams + at);
}

// The identity curve leaves only exposure and coring to change the detail. Level 64 with coring 1
// takes 128 off the magnitude, so 1000 becomes 872 and -1000 becomes -872. Level 100 with coring
// 64 takes off more than 1000, and the result stops at 0 instead of changing sign. At exposure 64
// the detail doubles to 2000 while the amount taken off grows from 128 to 512. Exposure 31 still
// changes nothing, and 100000 is limited to 65535.
TEST(EC223ApcGainTable, ExposureScalesTheDetailAndTheCoringEatsSmallOnes)
{
    struct Case {
        int32_t x, level, coring, exposure, out;
    } cases[] = {
        {1000, 0, 0, 0, 1000},     {1000, 0, 0, 64, 2000},  {1000, 0, 0, -64, 250},  {1000, 0, 0, 31, 1000},
        {1000, 100, 64, 0, 0},     {1000, 64, 1, 0, 872},   {-1000, 64, 1, 0, -872}, {1000, 64, 1, 64, 2000 - 512},
        {100000, 0, 0, 0, 65535},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> t(ec223::kApcGainEntries);
        ec223::qlMakeApcGainTable(kIdentity, t.data(), ec223::kApcGainEntries);
        Ec223StageRig rig;
        ConstantStage level(92, layoutOf(4, 4, 1, 2), {c.level});
        // The table function is called directly here, not by a stage that would pull its inputs,
        // so the level stage has to report success before its line is read.
        ASSERT_EQ(rig.statusOf(level), 0);
        qlcImgData plane("", 4, 4);
        plane.AllocLines(1);
        plane.GetLineData(0)[1] = c.x;
        ASSERT_EQ(ec223::qlApplyApcGainTable(0, 0, 1, 1, t.data(), &plane, &level, 0, c.coring, c.exposure), 0);
        EXPECT_EQ(plane.GetLineData(0)[1], c.out) << c.x << " " << c.level << " " << c.coring << " " << c.exposure;
    }
    std::vector<int32_t> t(ec223::kApcGainEntries);
    qlcImgData plane("", 4, 4);
    plane.AllocLines(1);
    ConstantStage level(92, layoutOf(4, 4, 1, 2), {0});
    // An exposure of 64 is accepted in the cases above; 65 is the first value past the range and
    // is refused.
    EXPECT_EQ(ec223::qlApplyApcGainTable(0, 0, 1, 1, t.data(), &plane, &level, 0, 0, 65), 96);
}

// Detail values and levels of every size: small ones, ones near the table's ends, and ones
// beyond what the eight-column loop takes in 32 bits (of the first `kinds` of these four).
int32_t anySize(std::mt19937& rng, int32_t small, uint32_t kinds)
{
    // `kinds` cuts the choice from the top: 1 gives values within `small` only, 2 adds up to
    // 150000 either way, 3 adds up to 2^25 and 4 adds up to 2^30.
    switch (rng() % kinds) {
    case 0:
        return int32_t(rng() % uint32_t(2 * small + 1)) - small;
    case 1:
        return int32_t(rng() % 300001) - 150000;
    case 2:
        return int32_t(rng() % (1u << 26)) - (1 << 25);
    default:
        return int32_t(rng() % (1u << 31)) - (1 << 30);
    }
}

// Runs the wide and the plain function over identical lines and asks for identical results, so no
// expected value has to be worked out. A change to the arithmetic of one must be made in the other
// as well.
TEST(EC223ApcGainTable, EightColumnsAtATimeMatchTheirPlainTwin)
{
    // A fixed seed keeps a failing case repeatable. The table holds random entries instead of a
    // curve, so a lookup that is off by one gives a visibly different value.
    std::mt19937 rng(223);
    std::vector<int32_t> t(ec223::kApcGainEntries);
    for (int32_t& e : t)
        e = int32_t(rng());
    constexpr int kWidth = 64;
    struct Case {
        int32_t coring, exposure;
    } cases[] = {
        {0, 0}, {1, 0}, {64, -64}, {-5, -33}, {300, -32}, {7, 31}, {40, 32}, {2, 63}, {32767, 64}, {40000, 1}, {-40000, 64},
    };
    for (const Case& c : cases)
        for (int round = 0; round < 6; ++round) {
            std::vector<int32_t> levels(kWidth), details(kWidth);
            // The first rounds keep every eight inside the wide loop's reach, the others mix in
            // samples that send their eight to the plain columns.
            const int32_t small = round % 2 ? 200 : 70000;
            // Levels are drawn with one kind fewer than the details. In rounds 0 to 2 they
            // therefore stay within small / 4 while details reach 150000; from round 3 on levels
            // reach 2^25 and details 2^30.
            const uint32_t kinds = round < 3 ? 2 : 4;
            for (int x = 0; x < kWidth; ++x)
                levels[size_t(x)] = anySize(rng, small / 4, kinds - 1), details[size_t(x)] = anySize(rng, small, kinds);
            Ec223StageRig rig;
            FunctionStage level(92, layoutOf(kWidth, 8, 1, kWidth - 2), [&](int x, int) { return levels[size_t(x)]; });
            ASSERT_EQ(rig.statusOf(level), 0);
            // Both ends move inwards by one a round, which changes the start column and the number
            // left over after the groups of eight. Round 0 has 62 columns, seven eights and 6
            // over; round 3 has columns 4 to 59, exactly seven eights.
            const int32_t c0 = 1 + round, c1 = kWidth - 2 - round;
            qlcImgData wide("", kWidth, 4), plain("", kWidth, 4);
            wide.AllocLines(1);
            plain.AllocLines(1);
            std::copy(details.begin(), details.end(), wide.GetLineData(0));
            std::copy(details.begin(), details.end(), plain.GetLineData(0));
            ASSERT_EQ(ec223::qlApplyApcGainTable(0, 0, c0, c1, t.data(), &wide, &level, 0, c.coring, c.exposure), 0);
            ASSERT_EQ(ec223::qlApplyApcGainTablePlain(0, 0, c0, c1, t.data(), &plain, &level, 0, c.coring, c.exposure),
                      0);
            const std::vector<int32_t> w(wide.GetLineData(0), wide.GetLineData(0) + kWidth);
            const std::vector<int32_t> q(plain.GetLineData(0), plain.GetLineData(0) + kWidth);
            ASSERT_EQ(w, q) << "coring " << c.coring << " exposure " << c.exposure << " round " << round;
            // The columns just outside c0 and c1 must keep their input. Comparing the two
            // functions alone would not show it if both wrote too far.
            EXPECT_EQ(w[size_t(c0 - 1)], details[size_t(c0 - 1)]);
            EXPECT_EQ(w[size_t(c1 + 1)], details[size_t(c1 + 1)]);
        }
}

// Supplies a level of 0 everywhere, so coring takes nothing off and the detail tests see the
// kernels and the curve alone.
struct DetailRig : Ec223StageRig {
    DetailRig() { level = &source(92, kLayout, [](int, int) { return 0; }); }
    FunctionStage* level;
};

// With an identity curve and no coring, the response to a single 1000 is the kernel itself. From
// the centre outwards plane 0 has weights 1, -1/8, -1/2 and 1/8. Mirrored to the other side they
// sum to 1 + 2 x (-1/8 - 1/2 + 1/8) = 0, which is why the flat line below gives 0 at column 8.
TEST(EC223HorizontalAperture, BandPassOfAnImpulseThroughTheCurve)
{
    DetailRig rig;
    setCurve(rig, ec223::kHapcCurve0, kIdentity);
    setCurve(rig, ec223::kHapcCurve1, kIdentity);
    ec223::qlEC223WideGainHAPC_Procs hapc("", kLayout, 4);
    hapc.AddInput(&rig.source(55, kLayout, [](int x, int) { return x == 9 ? 1000 : 0; }, 2, 0));
    hapc.AddInput(rig.level);
    const auto p0 = rig.pull(hapc, 2, 2, 0)[0];
    EXPECT_EQ(p0[9], 1000);
    EXPECT_EQ(p0[10], -125);
    EXPECT_EQ(p0[11], -500);
    EXPECT_EQ(p0[12], 125);
    const auto p1 = rig.pull(hapc, 3, 3, 1)[0];
    EXPECT_EQ(p1[9], 1000);
    EXPECT_EQ(p1[10], 0);
    EXPECT_EQ(p1[11], -500);
    // A flat line: nothing inside, the edge kernels' rounding at the ends.
    ec223::qlEC223WideGainHAPC_Procs flat("", kLayout, 4);
    flat.AddInput(&rig.source(55, kLayout, [](int, int) { return 400; }, 2, 0));
    flat.AddInput(rig.level);
    const auto f = rig.pull(flat, 2, 2, 0)[0];
    EXPECT_EQ(f[8], 0);
    EXPECT_EQ(f[2], 3);
    EXPECT_EQ(f[17], -3);
}

TEST(EC223VerticalAperture, BandPassOfALineThenSmoothedAlongIt)
{
    DetailRig rig;
    setCurve(rig, ec223::kVapcCurve, kIdentity);
    ec223::qlEC223WideGainVAPC_Procs vapc("", kLayout, 4);
    vapc.AddInput(&rig.source(37, kLayout, [](int, int y) { return y == 5 ? 1000 : 0; }));
    vapc.AddInput(rig.level);
    const auto lines = rig.pull(vapc, 4, 8, 0);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0][6], -250);
    EXPECT_EQ(lines[1][6], 2000);
    EXPECT_EQ(lines[2][6], -250);
    EXPECT_EQ(lines[3][6], -1000);
    EXPECT_EQ(lines[4][6], 250);
    EXPECT_EQ(lines[1][2], 2000);  // the edge's two-tap smoothing of a flat line
}

// The blend counts in eighths between two results, 2000 at blend 0 and 1000 at blend 8; blend 4
// lies halfway at 1500.
TEST(EC223TwoDimensionalAperture, BlendOfTheTwoLowPassesAndItsModes)
{
    struct Case {
        int32_t blend, out;
    } cases[] = {{0, 2000}, {8, 1000}, {4, 1500}};
    for (const Case& c : cases) {
        DetailRig rig;
        setCurve(rig, ec223::kRapcCurve, kIdentity);
        rig.context.developParams[ec223::kRapcHorMode] = 2;
        rig.context.developParams[ec223::kRapcBlend] = c.blend;
        ec223::qlEC223WideGainRAPC_Procs rapc("", kLayout, 4);
        rapc.AddInput(&rig.source(37, kLayout, [](int, int y) { return y == 5 ? 1000 : 0; }));
        rapc.AddInput(rig.level);
        // A line of 1000: on it plane 0 is 6000, plane 1 7000 and plane 2 8000.
        EXPECT_EQ(rig.pull(rapc, 5, 5, 0)[0][8], c.out) << c.blend;
    }
    struct Mode {
        int element;
        int32_t value, status;
    } modes[] = {{ec223::kRapcHorMode, 1, 96}, {ec223::kRapcSmoothMode, 1, 96}, {ec223::kRapcVerMode, 1, 1},
                 {ec223::kRapcBlend, -1, 1}};
    for (const Mode& m : modes) {
        DetailRig rig;
        rig.context.developParams[ec223::kRapcHorMode] = 2;
        // This has to follow the default of 2, since the first case replaces that same element
        // with 1. The expected statuses tell two kinds of result apart, 96 and 1, so a check for
        // 96 alone would miss the last two cases.
        rig.context.developParams[m.element] = m.value;
        ec223::qlEC223WideGainRAPC_Procs rapc("", kLayout, 4);
        rapc.AddInput(&rig.source(37, kLayout, [](int, int) { return 100; }));
        rapc.AddInput(rig.level);
        EXPECT_EQ(rig.statusOf(rapc), m.status) << m.element;
    }
}

// The value 1070 is 10 x 7 plus the step of 1000 between the source's planes, so it is plane 1
// that gets copied. The same stage object is used before and after the level is added: a refusal
// for the absent input must not stick.
TEST(EC223AFilterAperture, CopiesTheDetailPlaneAndNeedsTheLevel)
{
    DetailRig rig;
    setCurve(rig, ec223::kAapcCurve, kIdentity);
    ec223::qlEC223WideGainAAPC_Procs aapc("", kLayout, 4);
    aapc.AddInput(&rig.source(33, kLayout, [](int x, int) { return 10 * x; }, 2, 1000));
    EXPECT_EQ(rig.statusOf(aapc), 96);
    aapc.AddInput(rig.level);
    EXPECT_EQ(rig.pull(aapc, 5, 5)[0][7], 1070);
}

// On y x y the second difference across two lines, (y - 2)^2 - 2 y^2 + (y + 2)^2, is 8 whatever
// the line, so the result does not depend on the line pulled. Columns 4 and 5 are neighbours in
// the mosaic and so reach both kernels.
TEST(EC223EdgeMeasure, SecondDifferencesOfTheMosaicAndItsInput)
{
    Ec223StageRig rig;
    ec223::qlEC223MosaicEdgeY2BC_BcGainProcs y2bc("", kLayout, 4);
    y2bc.AddInput(&rig.source(30, kLayout, [](int, int y) { return y * y; }));
    // Both kernels give -32 on a quadratic in the line; its horizontal measure is 0.
    const auto p0 = rig.pull(y2bc, 5, 5, 0)[0];
    EXPECT_EQ(p0[4], -32);
    EXPECT_EQ(p0[5], -32);
    EXPECT_EQ(rig.pull(y2bc, 6, 6, 1)[0][8], 0);
    // This stage does have an input, but one of kind 6 instead of 30: inputs are recognised by
    // their kind, not by being present.
    ec223::qlEC223MosaicEdgeY2BC_BcGainProcs unfed("", kLayout, 4);
    unfed.AddInput(&rig.source(6, kLayout, [](int, int) { return 0; }));
    EXPECT_EQ(rig.statusOf(unfed), 96);
}

TEST(EC223ApertureStages, APlainDevelopLeavesTheirPlanesUntouched)
{
    DetailRig rig;
    rig.context.userParams.plainDevelop = 1;
    ec223::qlEC223WideGainVAPC_Procs vapc("", kLayout, 4);  // no input at all: it does not even look
    // Starts at -1 so that the 0 expected below must have been written by the pull.
    int32_t s = -1;
    const auto lines = rig.pull(vapc, 4, 4, 0, &s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(lines[0][6], 0);
}

// Entry 176 lies 16 past the first knee at 160 and is 16 below the base of 200. The second
// argument is a scale with 256 as one, so at 128 the first base of 100 becomes 50.
TEST(EC223BrightnessGain, SegmentsShadowCapAndHighlightRollOff)
{
    // knee1 0 -> 160, knee2 0 -> 384; bases 100, 200, 50; slope 2 of 16.
    ec223::qlcApcGainCurve g = {0, 0, 0, 100, 200, 50, 0, 0, 16, 0, 0};
    uint16_t t[1024] = {};
    ASSERT_EQ(ec223::qlMakeApcGainCurveTable(g, 256, t), 0);
    EXPECT_EQ(t[0], 100);
    EXPECT_EQ(t[176], 184);
    EXPECT_EQ(t[1023], 50);
    EXPECT_EQ(+ec223::qlMakeApcGainCurveTable(g, 128, t), 0);
    EXPECT_EQ(t[0], 50);
    // The caps only lower the table, the smaller value winning. In the shadows entry 6 is held to
    // 6 x 16 = 96, while entry 7 would allow 112 and keeps its 100. At the top the limit is 992 -
    // i: entry 991 gets 1, entry 942 gets 50 and so meets the third base, and from 992 on the
    // entries are 0.
    g.bottomMode = 1;  // caps of 16 a step
    g.topMode = 1, g.topStart = 7;  // V = 992, roll-off of 1 a step
    ASSERT_EQ(ec223::qlMakeApcGainCurveTable(g, 256, t), 0);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[6], 96);
    EXPECT_EQ(t[7], 100);
    EXPECT_EQ(t[993], 0);
    EXPECT_EQ(t[1023], 0);
    EXPECT_EQ(t[992], 0);
    EXPECT_EQ(t[991], 1);
    EXPECT_EQ(t[942], 50);
    g.gainKnee1 = 100;  // 1504: beyond the table
    EXPECT_EQ(ec223::qlMakeApcGainCurveTable(g, 256, t), 96);
}

// Feeds the stage its five inputs. Three of them are fixed at 100, leaving `a` to set the size and
// sign of the summed detail. The curves for positive and negative detail differ only in the
// element at offset 5, 100 against 50.
struct GainRig : DetailRig {
    GainRig(int32_t a, int32_t luminance) : gain("", kLayout, 4, 0)
    {
        context.developParams[ec223::kApcGainUnity] = 1;
        for (int32_t at : {ec223::kYApcGainPos, ec223::kYApcGainNeg}) {
            context.developParams[at + 3] = context.developParams[at + 4] = 100;
            context.developParams[at + 5] = at == ec223::kYApcGainPos ? 100 : 50;
        }
        gain.AddInput(&source(34, kLayout, [=](int, int) { return luminance; }, 3, 0));
        for (int32_t kind : {19, 20, 23})
            gain.AddInput(&source(kind, kLayout, [](int, int) { return 100; }, 2, 0));
        gain.AddInput(&source(21, kLayout, [=](int, int) { return a; }));
    }
    ec223::qlEC223FourBandYApcGainProcs gain;
};

// The sum in plane 2 comes to 400 + 2a, so a = -300 gives -200. Plane 1 weights the magnitude and
// puts the sign back afterwards: 200 x 100 >> 4 = 1250, negated. Before weighting, the magnitude
// is limited to 262143, yet plane 2 still shows the unlimited 300400.
TEST(EC223SharpeningGain, SummedDetailWeightedBySign)
{
    struct Case {
        int32_t a, luminance, exposure, sum, out;
    } cases[] = {
        {100, 300, 0, 600, (600 * 100) >> 4},
        {-300, 300, 0, -200, -((200 * 100) >> 4)},
        {150000, 300, 0, 300400, (262143 * 100) >> 4},
        {100, 900, 40, 600, (600 * 100) >> 4},
    };
    for (const Case& c : cases) {
        GainRig rig(c.a, c.luminance);
        rig.context.userParams.exposure = c.exposure;
        EXPECT_EQ(rig.pull(rig.gain, 3, 3, 2)[0][8], c.sum) << c.a;
        EXPECT_EQ(rig.pull(rig.gain, 4, 4, 1)[0][8], c.out) << c.a;
    }
    GainRig rig(0, 0);
    rig.context.userParams.exposure = -65;
    EXPECT_EQ(rig.statusOf(rig.gain), 96);
}

// Plane 1 of the two detail sources holds 1000 and -2000, so the result tells which was added:
// 66000 clipped to 65535 at full size, 63000 on the reduced path. The switches change between
// lines of one stage and must take effect on the next line. Plain develop is set while the reduced
// switch is still on, and it wins: no detail is added.
TEST(EC223MainLuminance, MixedLuminancePlusTheDetailOfTheDevelopPath)
{
    Ec223StageRig rig;
    ec223::qlEC223YMainProcs main("", kLayout, 4, 0);
    main.AddInput(&rig.source(34, kLayout, [](int, int) { return 65000; }));
    main.AddInput(&rig.source(25, kLayout, [](int, int) { return 0; }, 2, 1000));
    main.AddInput(&rig.source(47, kLayout, [](int, int) { return 0; }, 2, -2000));
    EXPECT_EQ(rig.pull(main, 2, 2)[0][5], 65535);
    rig.context.reducedDevelop = 1;
    EXPECT_EQ(rig.pull(main, 3, 3)[0][5], 63000);
    rig.context.userParams.plainDevelop = 1;
    EXPECT_EQ(rig.pull(main, 4, 4)[0][5], 65000);
}

// At column 4 the luminance is 25600 / 8 = 3200. Both curves have reached their limit of 110
// there, so 110 x 72 / 128 = 61 and 110 x 36 / 128 = 30 come off, leaving 3109. The two divisions
// truncate separately. Column 6 shows the clip to 65535 before the division by 8, which a plain
// develop leaves out.
TEST(EC223LuminanceComposition, StrongChromaLowersTheLuminanceAndTheSourceStays)
{
    Ec223StageRig rig;
    int32_t* cb = rig.context.developParams + ec223::kYCompCb;
    int32_t* cr = rig.context.developParams + ec223::kYCompCr;
    const int32_t curve[6] = {2, 0, 10, 100, 16, 0};  // threshold 64; entry i = 10 + i up to 110
    std::copy(curve, curve + 6, cb);
    std::copy(curve, curve + 6, cr);
    cr[0] = 3;  // threshold 128
    // The step of -100 between planes makes plane 1, Cr, 100 less than the function's value and
    // plane 2, Cb, 200 less.
    ec223::qlEC223SourceChoiceYCompProcs comp("", kLayout, 4, 0);
    // Cr 200 and Cb 100 at column 4, 100 and 0 elsewhere.
    auto& colour = rig.source(15, kLayout, [](int x, int) { return x == 4 ? 300 : 200; }, 3, -100);
    auto& main = rig.source(29, kLayout, [](int x, int) { return x == 6 ? 70000 : 25600; });
    comp.AddInput(&colour);
    comp.AddInput(&main);
    const auto out = rig.pull(comp, 2, 2, 1)[0];
    EXPECT_EQ(out[4], 3200 - (110 * 72) / 128 - (110 * 36) / 128);  // Cr 200 - 128, Cb 100 - 64
    EXPECT_EQ(out[5], 3200);  // chroma at or below its thresholds
    EXPECT_EQ(out[6], 65535 / 8);
    EXPECT_EQ(main.GetLineData(0, 0)[6], 70000);  // clipped for the composition only
    rig.context.userParams.plainDevelop = 1;
    EXPECT_EQ(rig.pull(comp, 3, 3, 1)[0][6], 70000 / 8);
}

// The two slope codes have different units: 32 in element 29 and 64 in element 28 both mean a rise
// of 1 per entry. Entry 32 is 2 x (10 + 32) = 84 and entry 100 is 2 x (50 + 36) = 172. Element 30
// scales the table with 64 as one, and 0 acts like 64.
TEST(EC223ReducedBrightnessGain, FourSegmentsDoubledAndTheGreenIndexKeptInTheTable)
{
    Ec223StageRig rig;
    int32_t* p = rig.context.developParams;
    p[23] = 10, p[29] = 32;  // entries 0 ... 63: 10 + i
    p[22] = 50, p[28] = 64;  // entries 64 ... 255: 50 + (i - 64)
    ec223::qlEC223PreY2BC_BcGainProcs gain("", kLayout, 4);
    // MakeGainTable is called directly here, without a pull, so the raw information is attached by
    // hand first.
    gain.AttachRawInfo(rig.raw);
    ASSERT_EQ(gain.MakeGainTable(), 0);
    EXPECT_EQ(gain.GainTable()[32], 84);
    EXPECT_EQ(gain.GainTable()[100], 172);
    p[30] = 32;
    ASSERT_EQ(gain.MakeGainTable(), 0);
    EXPECT_EQ(gain.GainTable()[100], 86);
    p[30] = 64;
    ASSERT_EQ(gain.MakeGainTable(), 0);
    EXPECT_EQ(gain.GainTable()[100], 172);

    ec223::qlEC223PreY2BC_BcGainProcs stage("", kLayout, 4);
    // The green is the fifth value. A full-scale 16383 must land on the last entry, 50 + 191 = 241
    // before doubling, and a negative green on entry 0, not in front of the table.
    ConstantStage bright(46, kLayout, {0, 0, 0, 0, 16383});
    stage.AddInput(&bright);
    EXPECT_EQ(rig.pull(stage, 2, 2, 1)[0][5], 8 * 2 * 241);  // entry 255
    ec223::qlEC223PreY2BC_BcGainProcs dark("", kLayout, 4);
    ConstantStage negative(46, kLayout, {0, 0, 0, 0, -500});
    dark.AddInput(&negative);
    EXPECT_EQ(rig.pull(dark, 2, 2, 1)[0][5], 8 * 2 * 10);  // entry 0
    ec223::qlEC223PreY2BC_BcGainProcs unfed("", kLayout, 4);
    EXPECT_EQ(rig.statusOf(unfed), 96);
}

// A lone bright green makes the output show the Laplacian. The level is 0, so nothing is cored
// away, and the brightness gain is 2 in the three elements set. The stage is given the addresses
// of the rig's own members, so a rig must stay where it was built.
struct ReducedSharpeningRig : Ec223StageRig {
    ReducedSharpeningRig()
        : apc("", kLayout, 4), level(48, kLayout, {0, 0, 0}), mix(34, kLayout, {0, 0, 300})
    {
        // The elements follow a different order from the one setCurve writes, with slope1 in
        // second place. The five unnamed ones are 0 but are copied too. A slope1 of 32 up to the
        // knee passes values through unchanged.
        const int32_t coring[11] = {0, 32, 1024, 0, 0, 1024};  // coring, slope1, knee1, slope2, level1, knee2
        std::copy(coring, coring + 11, context.developParams + 550);
        context.developParams[ec223::kApcGainUnity] = 1;
        for (int k = 3; k <= 5; ++k)
            context.developParams[ec223::kYApcGainPos + k] = 2;
        // A green of 1000 on line 4, column 8, 0 elsewhere.
        apc.AddInput(&source(46, kLayout, [](int x, int y) { return x == 8 && y == 4 ? 1000 : 0; }, 5, 0));
        apc.AddInput(&level);
        apc.AddInput(&mix);
    }
    ec223::qlEC223CoredPreAPCProcs apc;
    ConstantStage level, mix;
};

// The bright pixel gives 4 x 1000 and its neighbour -1000. The factor of 8 ahead of the curve
// cancels with the division after it, so the gain of 2 leaves 8000 and -2000. Column 11 is three
// columns away and out of the kernel's reach.
TEST(EC223ReducedSharpening, LaplacianCoredAndWeightedByBrightness)
{
    ReducedSharpeningRig rig;
    const auto line = rig.pull(rig.apc, 4, 4, 1)[0];
    EXPECT_EQ(line[8], 2 * (8 * 4000 / 8));   // 8 x (4 x 1000) through the curve, / 8, gain 2
    EXPECT_EQ(line[9], 2 * (8 * -1000 / 8));
    EXPECT_EQ(line[11], 0);

    ReducedSharpeningRig plain;
    plain.context.userParams.plainDevelop = 1;
    EXPECT_EQ(plain.pull(plain.apc, 4, 4, 1)[0][8], 0);
}

// An input list that lacks the level, the mixed luminance or both is refused with 96, whatever
// else is connected.
TEST(EC223ReducedSharpening, ItsThreeInputsAreRequired)
{
    Ec223StageRig rig;
    ConstantStage wb(46, kLayout, {0, 0, 0, 0, 0});
    ConstantStage level(48, kLayout, {0, 0, 0});
    ConstantStage mix(34, kLayout, {0, 0, 0});
    const std::vector<std::vector<qlcImgProc*>> cases = {{}, {&wb}, {&wb, &level}, {&wb, &mix}};
    for (const auto& inputs : cases) {
        ec223::qlEC223CoredPreAPCProcs apc("", kLayout, 4);
        for (qlcImgProc* in : inputs)
            apc.AddInput(in);
        EXPECT_EQ(rig.statusOf(apc), 96) << inputs.size();
    }
}

// At full size the order of preference is the Pony pair, then the VK2 noise reduction, then the
// stair-step reduction, then main. On the reduced path the middle two are passed over, and the
// Pony pair is taken at scale 1024 but not at 512, where main is used.
TEST(EC223LuminanceComposition, TheLuminanceComesFromTheStageTheSwitchesName)
{
    struct Case {
        int32_t pony, jaggy, vk2Nr;
        int16_t reduced;
        int32_t scale, out;
    } cases[] = {
        {0, 0, 0, 0, 4096, 2900 / 8},  {1, 0, 0, 0, 4096, 8700 / 8}, {0, 1, 0, 0, 4096, 5900 / 8},
        {0, 1, 1, 0, 4096, 8800 / 8},  {0, 1, 0, 1, 1024, 2900 / 8}, {1, 0, 0, 1, 512, 2900 / 8},
        {1, 0, 0, 1, 1024, 8700 / 8},
        // The sigma filter's luminance without the stair-step reduction too; never below full size.
        {0, 0, 1, 0, 4096, 8800 / 8},  {0, 0, 1, 1, 2048, 2900 / 8}, {1, 1, 1, 0, 4096, 8700 / 8},
    };
    for (const Case& c : cases) {
        Ec223StageRig rig;
        rig.context.developParams[ec223::kPonyOn] = c.pony;
        rig.context.developParams[ec223::kJaggyOn] = c.jaggy;
        rig.context.userParams.vk2NrOn = c.vk2Nr;
        rig.context.reducedDevelop = c.reduced;
        rig.context.request.scale = c.scale;
        ec223::qlEC223SourceChoiceYCompProcs comp("", kLayout, 4, 0);
        // Each candidate's luminance plane holds its own level: main 2900, jaggy 5900, the VK2
        // noise reduction 8800, the Pony pair's plane 3 8700.
        ConstantStage colour(15, kLayout, {0, 0, 0}), main(29, kLayout, {2900}), jaggy(59, kLayout, {5900}),
            vk2(87, kLayout, {8800}), pony(100, kLayout, {0, 0, 0, 8700, 0, 0});
        // The candidates are all connected in every case and in an order unlike their preference,
        // so only the switches can decide. The colour planes are 0, so no chroma reduction blurs
        // the levels that tell them apart.
        for (qlcImgProc* in : std::initializer_list<qlcImgProc*>{&pony, &main, &colour, &vk2, &jaggy})
            comp.AddInput(in);
        EXPECT_EQ(rig.pull(comp, 2, 2, 1)[0][5], c.out) << c.pony << c.jaggy << c.vk2Nr << c.reduced << " " << c.scale;
    }
}

}  // namespace
