// The EC223 module's false-colour, hue-window and sharpening-gain stages against computations
// written out from their description, on small planes.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "extra/qlEC223ExtraKernels.h"
#include "extra/qlcLG_Stages.h"
#include "extra/qlcSK_Stages.h"
#include "support/Ec223ExtraRig.h"

using namespace ec223;
using namespace rawtest;

namespace ec223_boost_test {

namespace {

// The left column is even and the area is 28 columns wide, so it starts and ends on whole colour
// pairs; the edge expressions below rely on that parity.
constexpr int kL = 4, kR = 31;
const qlcImgLayout kLayout = layoutOf(40, 30, kL, kR);

// Both the planes fed to the stages and the expected values call this, so it has to return the
// same value for the same coordinates, also for rows and columns outside the area.
int32_t mosaic(int x, int y)
{
    return hashNoise(x, y) % 4096;
}

bool green(int x, int y)
{
    // Column kL is not green on even lines and is green on odd ones: (4, 10) gives 10 & 1 = 0, (4,
    // 11) gives 1.
    return ((y + x - kL) & 1) != 0;
}

// x + k, or x - k where x + k leaves the area.
int mirror(int x, int k)
{
    // The reflection is about x itself, not about the edge, so the replacement has the same
    // distance and colour: x = 5 with k = -2 would be column 3 and becomes 7. Both taps then read
    // the same sample and count double.
    return x + k < kL || x + k > kR ? x - k : x + k;
}

}  // namespace

TEST(EC223SharpeningBoost, LevelWeightsByOctave)
{
    // The rows up to v = 128 fit v = L / 64 and a weight of 192 - v held at 127: L = 4500 gives v
    // = 70 and 122. The first result is h x weight / 32, as 100 x 127 / 32 = 396. The second
    // divides by 4 in the first row (3175) and by 8 from v = 70 on (7 x 122 / 8 = 106).
    struct Case {
        int32_t L, h, lw6, lw5;
    } const cases[] = {
        {0, 100, 396, 3175},      // first octave, weight 127
        {4500, 7, 26, 106},       // v = 70: weight 122
        {6000, 100, 309, 1237},   // v = 93: weight 99 (LW5 moves up an octave)
        {8192, 100, 200, 800},    // v = 128: weight 64
        {100000, 100, 25, 100},   // past the last octave: n = 9
        {-50, -100, -396, -3175}, // a negative level uses the first octave; truncation toward zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qlLevelWeighted(c.L, c.h, 6, 1), c.lw6) << c.L;
        EXPECT_EQ(qlLevelWeighted(c.L, c.h, 5, 3), c.lw5) << c.L;
    }
}

TEST(EC223SharpeningBoost, GreenInterpolationsAndTheirGradients)
{
    PlanesStage wb(30, kLayout, {mosaic});
    qlcSK_BC_Fdet11Proc fdet11("", kLayout, 4);
    qlcSK_BC_Fdet12Proc fdet12("", kLayout, 4);
    fdet11.AddInput(&wb);
    fdet12.AddInput(&fdet11);
    // Both branches yield twice the green level, (1 + 6 + 1) / 4 = 2 and 1 + 1 = 2, so the
    // gradients below may subtract green columns from the others. Rows are not mirrored: the lines
    // above and below the requested ones are real input.
    auto vert = [](int x, int y) {
        return green(x, y) ? (mosaic(x, y - 2) + 6 * mosaic(x, y) + mosaic(x, y + 2)) / 4
                           : mosaic(x, y - 1) + mosaic(x, y + 1);
    };
    // Same doubling along the line, but the taps are mirrored, so a stage that reads columns
    // outside kL to kR gives different values.
    auto hor = [](int x, int y) {
        return green(x, y) ? (mosaic(mirror(x, -2), y) + 6 * mosaic(x, y) + mosaic(mirror(x, 2), y)) / 4
                           : mosaic(mirror(x, -1), y) + mosaic(mirror(x, 1), y);
    };
    // Starting at -1 makes the check fail if the run never writes a status.
    int32_t status = -1;
    const auto lines = runStage(fdet12, 10, 13, &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 4; ++i) {
        const int y = 10 + i;
        for (int x = kL; x <= kR; ++x) {
            // The edge column has no neighbour on one side and gets 0; the next one uses a single
            // pair, still divided by 4. On a ramp rising by 1 per column the sums rise by 2, so
            // the result is -3 inside the area and -1 beside its edges.
            int32_t h;
            if (x == kL || x == kR)
                h = 0;
            else if (x == kL + 1 || x == kR - 1)
                h = (vert(x - 1, y) - vert(x + 1, y)) / 4;
            else
                h = (vert(x - 2, y) + vert(x - 1, y) - vert(x + 1, y) - vert(x + 2, y)) / 4;
            ASSERT_EQ(lines[i][0][x], h) << x << "," << y;
            // The roles swap in plane 1: the sums taken along the line are differenced across
            // lines, two rows to each side, and no column needs an exception because the mirroring
            // has already dealt with the edges.
            ASSERT_EQ(lines[i][1][x], (hor(x, y - 2) + hor(x, y - 1) - hor(x, y + 1) - hor(x, y + 2)) / 4)
                << x << "," << y;
        }
    }
}

TEST(EC223SharpeningBoost, FalseColourMeasureBySelectors)
{
    // Each step of the scale selector doubles the measure, 99, 198, 397, until the next doubling,
    // about 794, is held at 511. The full-sum selector doubles it on its own, which is why the
    // last row equals the second.
    struct Case {
        int32_t fullSum, scaleSel, expected;
    } const cases[] = {{0, 0, 99}, {0, 1, 198}, {0, 2, 397}, {0, 3, 511}, {1, 0, 198}};
    for (const Case& c : cases) {
        PlanesStage grad(94, kLayout, {constant(300), constant(-100)});
        // Only plane 2 is filled, the level, here 0.
        PlanesStage csup(13, kLayout, {nullptr, nullptr, constant(0)});
        PlanesStage vh(4, kLayout, {constant(0)});
        qlcSK_BC_Fdet2Proc fdet2("", kLayout, 4);
        qlEC223ExtraParams p{};
        p.skFdetFullSum = c.fullSum;
        p.skFdetScaleSel = c.scaleSel;
        fdet2.SetParams(p);
        fdet2.AddInput(&grad);
        fdet2.AddInput(&vh);
        fdet2.AddInput(&csup);
        int32_t status = -1;
        const auto lines = runStage(fdet2, 5, 5, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(lines[0][0][kL + 3], c.expected) << c.fullSum << " " << c.scaleSel;
    }
    // Without the direction map among the inputs the stage refuses.
    PlanesStage grad(94, kLayout, {constant(1), constant(1)});
    PlanesStage csup(13, kLayout, {nullptr, nullptr, constant(0)});
    qlcSK_BC_Fdet2Proc lone("", kLayout, 4);
    lone.AddInput(&grad);
    lone.AddInput(&csup);
    // The refusal tests start from 0 instead of -1, so the 96 can only come from the run.
    int32_t status = 0;
    runStage(lone, 5, 5, &status);
    EXPECT_EQ(status, 96);
}

// The 500 stands at column 3 in every row. If the maximum looked past the left edge, column 4
// would show 500 in all five lines, not 50 or 0.
TEST(EC223SharpeningBoost, MaximumLeavesOutColumnsPastTheArea)
{
    // A peak at the area's left column and a larger one just outside it.
    PlanesStage fdet2(95, kLayout, {[](int x, int y) { return y == 8 && x == kL ? 50 : x == kL - 1 ? 500 : 0; }});
    qlcSK_BC_Fdet3Proc fdet3("", kLayout, 4);
    fdet3.AddInput(&fdet2);
    int32_t status = -1;
    const auto lines = runStage(fdet3, 6, 10, &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 5; ++i) {
        const int y = 6 + i;
        // The window reaches one row and one column to each side: the peak at row 8, column 4
        // shows in rows 7 to 9 and columns 4 and 5, while column 6 is already out of reach.
        const bool near = y >= 7 && y <= 9;
        EXPECT_EQ(lines[i][0][kL], near ? 50 : 0) << y;
        EXPECT_EQ(lines[i][0][kL + 1], near ? 50 : 0) << y;
        EXPECT_EQ(lines[i][0][kL + 2], 0) << y;
    }
}

TEST(EC223SharpeningBoost, HueWindowClimbsInFourSteps)
{
    // The table is indexed by hue in 1/1024 degree, so 280 degrees is entry 286720. It rises from
    // 0 to 1024 between the first two angles, stays there, and falls back to 0 between the last
    // two, in steps of 256.
    std::vector<int32_t> w(qlcSK_BC1Proc::kHueEntries);
    qlcSK_BC1Proc::BuildHueWindow(w.data(), 280, 290, 340, 350);
    struct Case {
        int32_t t, entry;
    } const cases[] = {
        {280 * 1024 - 1, 0},     {280 * 1024, 0},         {280 * 1024 + 2570, 0}, {280 * 1024 + 2571, 256},
        {290 * 1024 - 1, 768},   {290 * 1024, 1024},      {340 * 1024 - 1, 1024}, {340 * 1024, 1024},
        {340 * 1024 + 1, 768},   {350 * 1024 - 1, 0},     {350 * 1024, 0},        {0, 0},
    };
    // The first step comes at 2571, not at 2560, a quarter of the 10240 entries in the ramp. That
    // fits a slope cut from 102.4 to 102: 2570 x 102 / 1024 is 255, still below 256, and 2571 x
    // 102 / 1024 is 256.
    for (const Case& c : cases)
        EXPECT_EQ(w[size_t(c.t)], c.entry) << c.t;
}

// The shared index table against the angle worked out for each pair, over every pair the
// stage can meet and beyond the clamp, from two threads at once so rows fill while read.
TEST(EC223SharpeningBoost, HueIndexOfEveryPairIsItsAngle)
{
    const auto expected = [](int32_t Y, int32_t X) {
        // The digits of pi matter. This value is slightly small, so angles come out slightly large
        // in magnitude: (1, 0) still truncates to 90 x 1024 = 92160, but (-1, 0) becomes
        // -90.000000003 + 360 and truncates to 276479, one below 270 x 1024. A longer pi here or
        // in the stage alone would produce mismatches.
        const double degrees = std::atan2(double(Y), double(X)) * 180.0 / 3.1415926535;
        const double turned = degrees < 0 ? degrees + 360.0 : degrees;
        // A tiny negative angle can round to exactly 360 once the turn is added; index 0 keeps the
        // result within 0 to 368639.
        return turned >= 360.0 ? 0 : int32_t(std::trunc(turned * 1024.0));
    };
    EXPECT_EQ(expected(0, 1), 0);
    EXPECT_EQ(expected(1, 0), 90 * 1024);
    std::vector<int32_t> mismatches(2, 0);
    // Part 0 takes the odd Y from -511 and part 1 the even Y from -510. Each thread counts in its
    // own element, so the counters need no lock, and the sum is read only after the join.
    const auto sweep = [&](int part) {
        for (int32_t Y = -511 + part; Y <= 511; Y += 2)
            for (int32_t X = -511; X <= 511; ++X)
                mismatches[size_t(part)] += qlSkHueIndex(Y, X) != expected(Y, X);
    };
    std::thread other(sweep, 1);
    sweep(0);
    other.join();
    EXPECT_EQ(mismatches[0] + mismatches[1], 0);
    // Each coordinate is clamped to -511..511 by itself, which changes the angle: (-4000, 700) is
    // looked up as (-511, 511), 315 degrees.
    EXPECT_EQ(qlSkHueIndex(-4000, 700), expected(-511, 511));
    EXPECT_EQ(qlSkHueIndex(0, -4000), expected(0, -511));
}

// The saturation, hue and reliability stage over flat colour differences, level 0 and a
// false-colour measure of 100.
struct Bc1Rig {
    // The colour differences sit in planes 7 and 8 of the first source; the planes before them
    // stay null.
    Bc1Rig(const qlEC223ExtraParams& p, int32_t cr, int32_t cb)
        : hokan(2, kLayout, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, constant(cr), constant(cb)}),
          csup(13, kLayout, {nullptr, nullptr, constant(0)}),
          fdet3(96, kLayout, {constant(100)}),
          bc1("", kLayout, 4)
    {
        bc1.SetParams(p);
        feed(bc1, {&hokan, &csup, &fdet3});
    }
    auto run(int32_t* status) { return runStage(bc1, 3, 3, status); }
    // The sources are declared before the stage that is given their addresses, so they are built
    // first and destroyed last. A temporary rig lasts to the end of its full expression, which
    // covers the run.
    PlanesStage hokan, csup, fdet3;
    qlcSK_BC1Proc bc1;
};

TEST(EC223SharpeningBoost, SaturationHueAndReliabilityPlanes)
{
    // Planes 0 and 1 are the inputs over 4: -5552 / 4 = -1388. Hue takes cr as Y and cb as X:
    // atan2(-5552, 3184) is -60.2 degrees, turned to 299.8. With the false-colour measure of 100,
    // planes 7 to 9 fit 127 - 50 x gain held at 0: 77 for x 1, 52 for x 1.5, and 0 for x 32.
    struct Case {
        const char* what;
        int32_t cr, cb, bandHigh;
        int32_t planes[10];
    } const cases[] = {
        // 300 degrees: inside window 1; saturation at the limit.
        {"hue 300", -5552, 3184, 0, {-1388, 796, 510, 4, 0, 63, 0, 77, 52, 0}},
        // 100 degrees: inside window 2, and a saturation band of 8 below the band's top.
        {"hue 100", 6288, -1136, 400, {1572, -284, 510, 0, 4, 0, 8, 77, 52, 0}},
        // No colour: hue 0, in neither window.
        {"grey", 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 77, 52, 0}},
    };
    for (const Case& c : cases) {
        qlEC223ExtraParams p{};
        // This is the highest colour shift accepted; 4 is refused in the range test below.
        p.skColourShiftSel = 3;
        p.skWeightShiftSel = 3;
        p.skBandHigh = c.bandHigh;
        p.skRelSel[0] = 10;  // x 1
        p.skRelSel[1] = 11;  // x 1.5
        p.skRelSel[2] = 0;   // x 32
        int32_t status = -1;
        const auto lines = Bc1Rig(p, c.cr, c.cb).run(&status);
        ASSERT_EQ(status, 0) << c.what;
        for (int plane = 0; plane < 10; ++plane)
            EXPECT_EQ(lines[0][plane][kL + 5], c.planes[plane]) << c.what << " plane " << plane;
    }
}

TEST(EC223SharpeningBoost, SelectorsOutsideTheirRangesAreRefused)
{
    // Each row spoils one selector of an otherwise zero parameter set, just past the end of its
    // range, so the refusal can be put down to that selector.
    struct Case {
        const char* what;
        void (*set)(qlEC223ExtraParams&);
    } const cases[] = {
        {"colour shift", [](qlEC223ExtraParams& p) { p.skColourShiftSel = 4; }},
        {"weight shift", [](qlEC223ExtraParams& p) { p.skWeightShiftSel = -1; }},
        {"saturation gain", [](qlEC223ExtraParams& p) { p.skSatGainSel = 14; }},
        {"gain check", [](qlEC223ExtraParams& p) { p.skGainCheckSel = 14; }},
        {"reliability", [](qlEC223ExtraParams& p) { p.skRelSel[2] = 16; }},
    };
    for (const Case& c : cases) {
        qlEC223ExtraParams p{};
        c.set(p);
        int32_t status = 0;
        Bc1Rig(p, 0, 0).run(&status);
        EXPECT_EQ(status, 96) << c.what;
    }
    // The interpolation stage takes the white-balanced mosaic from slot 0 only.
    PlanesStage other(13, kLayout, {constant(0)});
    // The mosaic is present but added second: its position among the inputs decides, not its
    // presence.
    PlanesStage wb(30, kLayout, {constant(0)});
    qlcSK_BC_Fdet11Proc fdet11("", kLayout, 4);
    fdet11.AddInput(&other);
    fdet11.AddInput(&wb);
    int32_t status = 0;
    runStage(fdet11, 3, 3, &status);
    EXPECT_EQ(status, 96);
}

TEST(EC223SharpeningBoost, BoostTakesTheMaskedParts)
{
    // Each mask has one bit per part: 4 takes the value, 2 its half and 1 its quarter. Mask 7
    // therefore gives 127 + 63 + 31 = 221, where 127 is 4851 / 32 = 151 after saturation. The
    // second hue mask gives 0 since plane 6, its weight, is 0.
    struct Case {
        int32_t hue1, hue2, rel, expected;
    } const cases[] = {
        {4, 0, 0, 127},  // D = 63 x 77 = 4851: t = 151 saturates to (127, 63, 31)
        {1, 0, 0, 31},   {7, 0, 0, 221}, {0, 7, 0, 0},  // window 2 has no weight here
        {0, 0, 7, 105},  // J = 60: 60 + 30 + 15
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PlanesStage bc1(97, kLayout, {nullptr, nullptr, nullptr, nullptr, nullptr, constant(63), constant(0),
                                      constant(77), constant(52), constant(60)});
        qlcSK_BC2Proc bc2("", kLayout, 4);
        qlEC223ExtraParams p{};
        p.skBoostMaskHue1 = c.hue1;
        p.skBoostMaskHue2 = c.hue2;
        p.skBoostMaskRel = c.rel;
        bc2.SetParams(p);
        bc2.AddInput(&bc1);
        int32_t status = -1;
        const auto lines = runStage(bc2, 3, 3, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(lines[0][0][kL], c.expected) << c.hue1 << c.hue2 << c.rel;
    }
}

TEST(EC223SharpeningGain, GreenDifferenceAndInterpolationAlongTheLine)
{
    PlanesStage wb(30, kLayout, {mosaic});
    qlcLG_F_DET1Proc det1("", kLayout, 4);
    det1.AddInput(&wb);
    auto c = [](int x, int y) { return mosaic(x, y); };
    // Both branches subtract green samples of the same line: two columns away at a green site, one
    // column away elsewhere. The zeros at the right end fall on the last green site of each line,
    // column 31 on even lines and 30 on odd ones, whose x + 2 lies past the area.
    auto difference = [&](int x, int y) {
        const bool even = (y & 1) == 0;
        if (x <= kL + 1 || (even && x == kR) || (!even && x == kR - 1))
            return 0;
        return green(x, y) ? 4 * (c(x - 2, y) - c(x + 2, y)) : 4 * (c(x - 1, y) - c(x + 1, y));
    };
    // The result is 8 times the green level in each branch: (16 + 96 + 16) / 16 = 8 and 4 x 2 = 8.
    auto along = [&](int x, int y) {
        // This site breaks the mirroring pattern: although both neighbours lie inside the area,
        // only the right one is used, at full weight 8.
        if ((y & 1) != 0 && x == kL + 1)
            return 8 * c(kL + 2, y);
        return green(x, y) ? (16 * c(mirror(x, -2), y) + 96 * c(x, y) + 16 * c(mirror(x, 2), y)) / 16
                           : 4 * (c(mirror(x, -1), y) + c(mirror(x, 1), y));
    };
    int32_t status = -1;
    // One even and one odd line cover both colour phases, and with them both sets of edge rules.
    const auto lines = runStage(det1, 10, 11, &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 2; ++i)
        for (int x = kL; x <= kR; ++x) {
            ASSERT_EQ(lines[i][0][x], difference(x, 10 + i)) << x;
            ASSERT_EQ(lines[i][1][x], along(x, 10 + i)) << x;
        }
    // The edge columns as written out: the even line starts red, the odd line green.
    EXPECT_EQ(lines[0][1][kL], 8 * c(kL + 1, 10));
    // Column kL - 1 is mirrored to kL + 3, so the two outer weights of 16 fall on one sample and
    // add up to 32.
    EXPECT_EQ(lines[0][1][kL + 1], (32 * c(kL + 3, 10) + 96 * c(kL + 1, 10)) / 16);
    EXPECT_EQ(lines[1][1][kL], (32 * c(kL + 2, 11) + 96 * c(kL, 11)) / 16);
    EXPECT_EQ(lines[1][1][kR], 8 * c(kR - 1, 11));
}

TEST(EC223SharpeningGain, DetectorsWeighTheBrightnessByBranch)
{
    // The low branch weighs with 127 for the edge and 255 for the colour: 100 x 127 / 32 = 396 and
    // 100 x 255 / 32 = 796. At level 40 only the colour weight has dropped, to 224 (700). From
    // level 100 on the two agree: weight 92 gives 287, and 46 at level 200 gives 143.
    struct Case {
        int32_t k, v, edge, colour;
    } const cases[] = {
        {-1, 100, 396, 796},  // a negative level takes the first branch
        {10, 100, 396, 796}, {40, 100, 396, 700}, {100, 100, 287, 287},
        {200, 100, 143, 143}, {300, 100, 91, 91}, {600, 100, 45, 45},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qlLgLevelWeighted(c.v, c.k, false), c.edge) << c.k;
        EXPECT_EQ(qlLgLevelWeighted(c.v, c.k, true), c.colour) << c.k;
    }
    // The direction map's sign picks the gradient: across the lines of plane 1 where it is
    // negative, the smoothed plane 0 otherwise.
    for (const int32_t direction : {-1, 0}) {
        // Plane 1 rises by 8 per line. Rows 4 and 5 minus rows 7 and 8 give 32 + 40 - 56 - 64 =
        // -48, a quarter of which has magnitude 12, so the negative direction expects 12 x 127 /
        // 32 = 47. Plane 0 is flat, so smoothing leaves 32 and the other direction expects 127.
        PlanesStage det1(88, kLayout, {constant(32), [](int, int y) { return 8 * y; }});
        PlanesStage vh(4, kLayout, {constant(direction)});
        PlanesStage csup(13, kLayout, {nullptr, nullptr, constant(0)});
        qlcLG_F_DET2Proc det2("", kLayout, 4);
        det2.AddInput(&vh);
        det2.AddInput(&csup);
        det2.AddInput(&det1);
        int32_t status = -1;
        const auto lines = runStage(det2, 6, 6, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(lines[0][0][kL + 4], direction < 0 ? 12 * 127 / 32 : 32 * 127 / 32);
    }
}

TEST(EC223SharpeningGain, ColourDetectorTables)
{
    // A gain of 32 is the neutral result, seen when no ramp is reached or there is no colour. The
    // ramps pull it down, with 0 in the last row.
    struct Case {
        const char* what;
        int32_t knee1, sel1, knee3, sel3, cr;
        int32_t gain;
    } const cases[] = {
        {"knees past the tables", 300, 0, 600, 0, 512, 32},
        // D7 = 8, g = 8 x 255 / 32 = 63: 32 + (63 x -2) / 4 = 1.
        {"ramp of T1", 1, 0, 600, 0, 512, 1},
        {"T3 from index 0, no colour", 300, 0, 2, 12, 0, 32},
        {"T3 from index 0, some colour", 300, 0, 2, 12, 64, 0},
    };
    for (const Case& c : cases) {
        PlanesStage hokan(2, kLayout, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, constant(c.cr),
                                       constant(0)});
        PlanesStage csup(13, kLayout, {nullptr, nullptr, constant(0)});
        qlcLG_C_DETProc cdet("", kLayout, 4);
        qlEC223ExtraParams p{};
        p.lgColourKnee1 = c.knee1;
        p.lgColourSlopeSel1 = c.sel1;
        // The second knee stays at 300, which the first case shows to leave the gain at 32, so the
        // rows exercise the first and third tables alone.
        p.lgColourKnee2 = 300;
        p.lgColourKnee3 = c.knee3;
        p.lgColourSlopeSel3 = c.sel3;
        cdet.SetParams(p);
        cdet.AddInput(&hokan);
        cdet.AddInput(&csup);
        int32_t status = -1;
        const auto lines = runStage(cdet, 4, 4, &status);
        ASSERT_EQ(status, 0) << c.what;
        EXPECT_EQ(lines[0][0][kL + 2], c.gain) << c.what;
    }
    PlanesStage hokan(2, kLayout, std::vector<PlaneFunction>(9, constant(0)));
    PlanesStage csup(13, kLayout, {nullptr, nullptr, constant(0)});
    qlcLG_C_DETProc cdet("", kLayout, 4);
    qlEC223ExtraParams p{};
    // Slope selector 12 is accepted in the cases above; 13 is the first one refused.
    p.lgColourSlopeSel2 = 13;
    cdet.SetParams(p);
    cdet.AddInput(&hokan);
    cdet.AddInput(&csup);
    int32_t status = 0;
    runStage(cdet, 4, 4, &status);
    EXPECT_EQ(status, 96);
}

namespace {

qlEC223ExtraParams gainCurve()
{
    // Fields not set here stay 0, including the slope that goes with the alternative start of 50;
    // the table cases below depend on that.
    qlEC223ExtraParams p{};
    p.lgGainStart0 = 256;  // stored in nine bits: -256
    p.lgGainStart1 = 10, p.lgGainSlope1 = 64;
    p.lgGainStart1b = 50;
    p.lgGainStart2 = 100, p.lgGainSlope2 = -64;
    p.lgGainStart3 = 0, p.lgGainSlope3 = 128;
    return p;
}

struct GainRig {
    explicit GainRig(const qlEC223ExtraParams& p, int32_t level, int32_t boost = 0, int32_t colour = 0,
                     int32_t edge = 0, int32_t bc = 0)
        : sk(98, kLayout, {constant(boost)}),
          cdet(91, kLayout, {constant(colour)}),
          fdet(90, kLayout, {constant(edge)}),
          y2bc(24, kLayout, {nullptr, constant(bc)}),
          csup(13, kLayout, {nullptr, nullptr, constant(level)}),
          gain("", kLayout, 4)
    {
        gain.SetParams(p);
        // The sources and the stage share a base class; the casts give the list a single element
        // type.
        for (qlcImgProc* in : {(qlcImgProc*)&sk, (qlcImgProc*)&cdet, (qlcImgProc*)&fdet, (qlcImgProc*)&y2bc,
                               (qlcImgProc*)&csup})
            gain.AddInput(in);
    }
    int32_t at(int x)
    {
        int32_t status = -1;
        const auto lines = runStage(gain, 4, 4, &status);
        EXPECT_EQ(status, 0);
        // A failed expectation does not end the function, so an empty result has to be caught
        // before it is indexed.
        return lines.empty() ? -1 : lines[0][0][size_t(x)];
    }
    PlanesStage sk, cdet, fdet, y2bc, csup;
    qlcLG_BC_GAINProc gain;
};

}  // namespace

TEST(EC223SharpeningGain, BaseGainTableBySegment)
{
    // The entries fit a start plus slope x distance. Index 74 is 10 + (74 - 64) = 20, and 130 is
    // 10 + 66 = 76, or the alternative start 50 when the split is on. Index 300 is 100 - (300 -
    // 256) = 56 and 600 is 600 - 512 = 88. A scale of 32 halves that to 44, while scale 0 leaves
    // it whole.
    struct Case {
        int32_t split, scale, k, entry;
    } const cases[] = {
        {0, 0, 0, -256},  {0, 0, 74, 20},  {0, 0, 130, 76}, {1, 0, 130, 50},
        {0, 0, 300, 56},  {0, 0, 600, 88}, {0, 32, 600, 44},
    };
    for (const Case& c : cases) {
        qlEC223ExtraParams p = gainCurve();
        p.lgGainSplit = c.split;
        p.lgGainScale = c.scale;
        GainRig rig(p, 0);
        // The returned gain is dropped; the call is there so that the stage has run with these
        // parameters before its base table is read.
        rig.at(kL);
        EXPECT_EQ(rig.gain.BaseGain(c.k), c.entry) << c.split << " " << c.scale << " " << c.k;
    }
    qlEC223ExtraParams p{};
    p.lgGainStart0 = 300;
    GainRig rig(p, 0);
    rig.at(kL);
    // Nine-bit two's complement again: 300 - 512 = -212.
    EXPECT_EQ(rig.gain.BaseGain(0), -212);
}

TEST(EC223SharpeningGain, GainFromBoostColourAndEdgeBand)
{
    // The level is given 6 bits up, so 600 << 6 reaches table index 600.
    const int32_t level = 600 << 6;  // base gain 88
    // Every expected value is the base 88 times a factor. A boost of 64 adds half, 88 x 192 / 128
    // = 132. The band gain and the boost gain count in eighths: 88 x 16 / 8 = 176 and 88 x 12 / 8
    // = 132. The last two rows differ only in the busy measure, whose threshold lies between 700
    // and 800.
    struct Case {
        const char* what;
        void (*set)(qlEC223ExtraParams&);
        int32_t boost, colour, edge, bc, expected;
    } const cases[] = {
        {"plain, boost 64", [](qlEC223ExtraParams&) {}, 64, 0, 0, 0, 132},
        {"colour 32 takes D = 8", [](qlEC223ExtraParams& p) { p.lgColourBlendMode = 1; }, 0, 32, 0, 0, 88},
        {"edge in band, colour 32",
         [](qlEC223ExtraParams& p) {
             p.lgColourBlendMode = 1, p.lgEdgeBandEnable = 1, p.lgEdgeBandGain = 16;
             p.lgEdgeBandLow = 0, p.lgEdgeBandHigh = 64;
         },
         0, 32, 100, 0, 176},
        {"edge in band, colour 0",
         [](qlEC223ExtraParams& p) {
             p.lgColourBlendMode = 1, p.lgEdgeBandEnable = 1, p.lgEdgeBandGain = 16, p.lgEdgeBandHigh = 64;
         },
         0, 0, 100, 0, 88},
        {"dark busy sample boosted",
         [](qlEC223ExtraParams& p) { p.lgBoostEnable = 1, p.lgBoostLevelLimit = 200, p.lgBoostFactor = 1, p.lgBoostGain = 12; },
         0, 0, 0, 800, 132},
        {"not busy enough",
         [](qlEC223ExtraParams& p) { p.lgBoostEnable = 1, p.lgBoostLevelLimit = 200, p.lgBoostFactor = 1, p.lgBoostGain = 12; },
         0, 0, 0, 700, 88},
    };
    for (const Case& c : cases) {
        qlEC223ExtraParams p = gainCurve();
        // The setter runs after the common curve is filled in, so a case changes only the fields
        // it names.
        c.set(p);
        GainRig rig(p, level, c.boost, c.colour, c.edge, c.bc);
        EXPECT_EQ(rig.at(kL + 6), c.expected) << c.what;
    }
}

}  // namespace ec223_boost_test
