// The base planes and the area detectors of the EC223 module's stair-step reduction, against
// computations written out from their description on small planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "extra/qlcJaggyAreaStages.h"
#include "extra/qlcJaggyBaseStages.h"
#include "support/Ec223ExtraRig.h"

using namespace ec223;
using namespace rawtest;

namespace ec223_jaggy_test {

// Runs single stages and short chains on small planes and compares their output lines with the
// same integer arithmetic spelled out in lambdas. Planes computed from functions play the earlier
// stages, so a detector can be checked apart from whatever feeds it. The rigs set the parameters
// and own the input planes, runStage processes the requested rows, and the lines it returns are
// indexed by row offset, plane and column. The detector tests follow a measure through its maximum
// over 3 by 3 pixels to a falling ramp that ends in a weight of 0 to 128. Both kL and kR are
// working columns, which makes 28 of them.
constexpr int kL = 4, kR = 31;
const qlcImgLayout kLayout = layoutOf(40, 30, kL, kR);

// Depends on nothing but the position, so an expected value can read any neighbour directly and
// gets the same sample the stage was given.
int32_t mosaic(int x, int y)
{
    return hashNoise(x, y, 7) % 4096;
}

// Full weight 128 up to the threshold t, then s / 8 less for each unit above it, held at 0. With t
// = 100 and s = 4, v = 110 gives 128 - 40 / 8 = 123, and v = 356 is the first to reach 0. The
// 64-bit arguments keep the product from overflowing before the clamp.
int32_t fallingRamp(int64_t v, int64_t t, int64_t s)
{
    return int32_t(std::clamp<int64_t>(128 - (v - t) * s / 8, 0, 128));
}

// A level curve whose table is 1024 at level 20, the level the base planes below give.
qlEC223ExtraParams unitLevel()
{
    // The other curve entries stay zero. A weight of 1024 is a factor of 2^10, so a later shift
    // right by 14 comes to a division by 16 in the expected values.
    qlEC223ExtraParams p{};
    p.jagLevelCurve[2] = 8;
    return p;
}

TEST(EC223JaggyBase, LevelWeightTableBySegment)
{
    // Eleven different entries, so that a segment reading the wrong one changes the result. The
    // resulting table is not monotonic: it gives 2624 at 100 and 1728 at 200.
    const int32_t curve[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<int32_t> t(kLevelWeightEntries);
    qlBuildLevelWeightTable(curve, t.data());
    struct Case {
        int i, entry;
    } const cases[] = {{0, 0},      {10, 80},     {20, 448},    {40, 896}, {100, 2624},
                       {200, 1728}, {300, 1364},  {511, 1153},  {600, 1258}, {1023, 1152}};
    for (const Case& c : cases)
        EXPECT_EQ(t[size_t(c.i)], c.entry) << c.i;
}

TEST(EC223JaggyBase, ExposureGain)
{
    // The cases fit 2^(e / 32) with the gain held at 2 on the positive side: 16 gives the square
    // root of 2, 64 gives 2 and not 4, while -64 still gives 1/4. Settings of 65 and -65 are
    // refused, and their gain is not compared.
    struct Case {
        int32_t e;
        bool ok;
        double gain;
    } const cases[] = {{0, true, 1.0},  {16, true, std::sqrt(2.0)}, {32, true, 2.0},
                       {64, true, 2.0}, {-64, true, 0.25},          {65, false, 0}, {-65, false, 0}};
    for (const Case& c : cases) {
        double g = -1;
        EXPECT_EQ(qlcJaggy_DC_BASW_OGProc::ExposureGain(c.e, &g), c.ok) << c.e;
        if (c.ok)
            EXPECT_DOUBLE_EQ(g, c.gain) << c.e;
    }
}

namespace {

// The base stage is given the address of the hokan member, so a rig has to stay where it was built
// and must outlive the run.
struct BaseRig {
    BaseRig(const qlEC223ExtraParams& p, PlaneFunction r, PlaneFunction g1, PlaneFunction g2, PlaneFunction b)
        : hokan(2, kLayout, {std::move(r), std::move(g1), std::move(g2), std::move(b)}), base("", kLayout, 4)
    {
        base.SetParams(p);
        base.AddInput(&hokan);
    }
    PlanesStage hokan;
    qlcJaggy_DC_BASW_OGProc base;
};

}  // namespace

TEST(EC223JaggyBase, LowPassPlanesAndLevel)
{
    // The low-pass has a total gain of 4: red 100 becomes 400 and blue 50 becomes 200. Green is
    // twice the sum of its two planes, 2 x (200 + 220) = 840. Black levels come off after that, so
    // 840 - 40 = 800, and red 400 - 500 is held at 0.
    struct Case {
        const char* what;
        void (*set)(qlEC223ExtraParams&);
        int32_t planes[4];  // low-pass red, green, blue, level
    } const cases[] = {
        {"plain", [](qlEC223ExtraParams&) {}, {400, 840, 200, 9}},
        {"doubled exposure", [](qlEC223ExtraParams& p) { p.exposureSetting = 32; }, {800, 1680, 400, 9}},
        {"black above the low-pass", [](qlEC223ExtraParams& p) { p.jagBlackR = 500, p.jagBlackG = 40; }, {0, 800, 200, 9}},
        {"shifted level saturates", [](qlEC223ExtraParams& p) { p.jagYShift = 10; }, {400, 840, 200, 1023}},
        {"shift taken modulo 32", [](qlEC223ExtraParams& p) { p.jagYShift = 42; }, {400, 840, 200, 1023}},
        {"black level below zero", [](qlEC223ExtraParams& p) { p.jagYBlackG = 100; }, {400, 840, 200, 0}},
    };
    for (const Case& c : cases) {
        qlEC223ExtraParams p{};
        c.set(p);
        BaseRig rig(p, constant(100), constant(200), constant(220), constant(50));
        int32_t status = -1;
        const auto lines = runStage(rig.base, 5, 5, &status);
        ASSERT_EQ(status, 0) << c.what;
        for (int plane = 0; plane < 4; ++plane)
            for (int x : {kL, kL + 9, kR})
                EXPECT_EQ(lines[0][plane][x], c.planes[plane]) << c.what << " plane " << plane << " x " << x;
        // The same 6720 is expected for each row of the table, so neither the exposure setting nor
        // the black levels may reach this plane. The level plane likewise stays at 9 when the
        // exposure doubles.
        EXPECT_EQ(lines[0][5][kL], 16 * 420);
    }
    qlEC223ExtraParams p{};
    p.exposureSetting = 65;
    BaseRig rig(p, constant(100), constant(200), constant(220), constant(50));
    // Starts at 0 so that the 96 has to come from the run; the successful runs start from -1 for
    // the same reason.
    int32_t status = 0;
    runStage(rig.base, 5, 5, &status);
    EXPECT_EQ(status, 96);
}

TEST(EC223JaggyBase, LowPassTakesTheEdgeColumnPastTheArea)
{
    // A slope across the columns makes the edge rule visible, which a constant plane would hide.
    // The term in y gives the three rows different values, and red and blue share the function, so
    // both planes must agree.
    auto r = [](int x, int y) { return 10 * x + y % 3; };
    BaseRig rig({}, r, constant(0), constant(0), r);
    int32_t status = -1;
    const auto lines = runStage(rig.base, 6, 6, &status);
    ASSERT_EQ(status, 0);
    // The vertical 4, 8, 4 pass at row 6, with the column clamped into the working area. Rows 5, 6
    // and 7 add 2, 0 and 1, so P(x) = 160x + 12.
    auto P = [&](int x) {
        x = std::clamp(x, kL, kR);
        return 4 * r(x, 5) + 8 * r(x, 6) + 4 * r(x, 7);
    };
    for (int x = kL; x <= kR; ++x) {
        // The weights 1, 4, 6, 4, 1 sum to 16, so away from the edges F is P / 4: at x = 10, (16 x
        // 1612) >> 6 = 403. At kL the repeated column pulls the result up to 11392 >> 6 = 178,
        // where the unbroken slope would give 163.
        const int32_t F = (P(x - 2) + 4 * P(x - 1) + 6 * P(x) + 4 * P(x + 1) + P(x + 2)) >> 6;
        EXPECT_EQ(lines[0][0][x], F) << x;
        EXPECT_EQ(lines[0][2][x], F) << x;
    }
    // As written out at the edges.
    EXPECT_EQ(lines[0][0][kL], (11 * P(kL) + 4 * P(kL + 1) + P(kL + 2)) >> 6);
    // The last tap would fall on kR + 1; clamped, it joins the tap on kR, which makes 4 + 1 = 5.
    EXPECT_EQ(lines[0][0][kR - 1], (P(kR - 3) + 4 * P(kR - 2) + 6 * P(kR - 1) + 5 * P(kR)) >> 6);
}

namespace {

// An area detector over a white-balanced mosaic, demosaic planes and base planes at level 20.
template <typename Stage>
struct DetectorRig {
    // Sets the parameters but connects nothing. Each test adds the inputs its stage needs, which
    // also lets a test leave one out. The null entries of the base keep the level at plane index
    // 3.
    DetectorRig(const qlEC223ExtraParams& p, std::vector<PlaneFunction> hokanPlanes, PlaneFunction wbPlane = mosaic)
        : wb(30, kLayout, {std::move(wbPlane)}),
          hokan(2, kLayout, std::move(hokanPlanes)),
          base(60, kLayout, {nullptr, nullptr, nullptr, constant(20)}),
          stage("", kLayout, 4)
    {
        stage.SetParams(p);
    }
    PlanesStage wb, hokan, base;
    Stage stage;
};

}  // namespace

TEST(EC223JaggyArea, DiagonalDifferencesAndDirectionContrast)
{
    qlEC223ExtraParams p = unitLevel();
    p.jagDet1DiagWeight = 8;
    p.jagDet1Threshold = 100;
    p.jagDet1Slope = 0;  // ramp slope 4
    p.jagVHDiffShift = 1;
    DetectorRig<qlcJaggy_OG_USE_Det_1_Proc_1> diag(p, {});
    diag.stage.AddInput(&diag.wb);
    // Differences between opposite corners, scaled by 4. The edge columns are 0, because one
    // corner would lie outside kL..kR.
    auto rising = [](int x, int y) {
        return x == kL || x == kR ? 0 : 4 * std::abs(mosaic(x - 1, y + 1) - mosaic(x + 1, y - 1));
    };
    auto falling = [](int x, int y) {
        return x == kL || x == kR ? 0 : 4 * std::abs(mosaic(x + 1, y + 1) - mosaic(x - 1, y - 1));
    };
    int32_t status = -1;
    const auto lines = runStage(diag.stage, 8, 9, &status);
    ASSERT_EQ(status, 0);
    for (int x = kL; x <= kR; ++x) {
        ASSERT_EQ(lines[0][0][x], rising(x, 8)) << x;
        ASSERT_EQ(lines[0][1][x], falling(x, 8)) << x;
    }
    // Direction contrast from stand-in diagonal and activity planes.
    auto hAct = [](int x, int y) { return hashNoise(x, y, 8) % 300; };
    auto vAct = [](int x, int y) { return hashNoise(x, y, 9) % 300; };
    // The contrast stage gets its diagonals from the formulas above and not from the first stage,
    // so a failure below points to the contrast step itself.
    PlanesStage d(77, kLayout, {rising, falling});
    PlanesStage vh(4, kLayout, {nullptr, hAct, vAct});
    DetectorRig<qlcJaggy_OG_USE_Det_1_Proc_2> contrast(p, {});
    feed(contrast.stage, {&d, &contrast.base, &vh});
    const auto out = runStage(contrast.stage, 8, 8, &status);
    ASSERT_EQ(status, 0);
    // Maximum over 3 by 3 pixels, with the columns cut off at kL and kR and not repeated. The rows
    // need no such limit, since row 8 lies well inside the plane.
    auto M = [](const PlaneFunction& f, int x, int y) {
        int64_t m = INT64_MIN;
        for (int j = -1; j <= 1; ++j)
            for (int i = std::max(kL, x - 1); i <= std::min(kR, x + 1); ++i)
                m = std::max<int64_t>(m, f(i, y + j));
        return m;
    };
    for (int x = kL; x <= kR; ++x) {
        // The weight 8 over 8 leaves the diagonal contrast as it is, and jagVHDiffShift = 1
        // doubles both activities before they are subtracted. A sum c1 + c2 of 1760 becomes 1760 x
        // 1024 >> 14 = 110, and the ramp turns that into 123.
        const int64_t c1 = 8 * std::abs(M(falling, x, 8) - M(rising, x, 8)) / 8;
        const int64_t c2 = 4 * std::abs(2 * M(hAct, x, 8) - 2 * M(vAct, x, 8));
        ASSERT_EQ(out[0][0][x], fallingRamp(((c1 + c2) * 1024) >> 14, 100, 4)) << x;
    }
}

TEST(EC223JaggyArea, GreenImbalanceAndColourDifference)
{
    qlEC223ExtraParams p = unitLevel();
    p.jagDet2Shift = 2;
    p.jagDet2Threshold = 50;
    p.jagDet2Slope = 3;
    p.jagDet4Weight = 4;
    p.jagDet4Shift = 1;
    p.jagDet4Threshold = 10;
    p.jagDet4Slope = 2;
    auto g1 = [](int x, int y) { return 1000 + hashNoise(x, y, 10) % 200; };
    auto g2 = [](int x, int y) { return 1000 + hashNoise(x, y, 11) % 200; };
    auto k7 = [](int x, int y) { return hashNoise(x, y, 12) % 400 - 300; };
    auto k8 = [](int x, int y) { return hashNoise(x, y, 13) % 400 - 200; };
    // The position in this list is the plane index: the two greens are 1 and 2, the colour
    // differences 7 and 8. The rigs take the list by value, so both can be built from it.
    std::vector<PlaneFunction> planes = {nullptr, g1, g2, nullptr, nullptr, nullptr, nullptr, k7, k8};
    DetectorRig<qlcJaggy_OG_USE_Det_2_Proc> green(p, planes);
    feed(green.stage, {&green.hokan, &green.base});
    DetectorRig<qlcJaggy_OG_USE_Det_4_Proc> colour(p, planes);
    feed(colour.stage, {&colour.hokan, &colour.base});
    int32_t status = -1;
    const auto gl = runStage(green.stage, 8, 8, &status);
    ASSERT_EQ(status, 0);
    const auto cl = runStage(colour.stage, 8, 8, &status);
    ASSERT_EQ(status, 0);
    int negatives = 0;
    for (int x = kL; x <= kR; ++x) {
        // Starting from the lowest value and not from 0 matters for m, which can be negative over
        // the whole window.
        int64_t d = INT64_MIN, m = INT64_MIN;
        for (int j = -1; j <= 1; ++j)
            for (int i = std::max(kL, x - 1); i <= std::min(kR, x + 1); ++i) {
                d = std::max<int64_t>(d, 2 * std::abs(g1(i, 8 + j) - g2(i, 8 + j)));
                m = std::max<int64_t>(m, k7(i, 8 + j) + 4 * k8(i, 8 + j) / 8);
            }
        // The factor 4 comes from jagDet2Shift = 2 and cancels with the weight of 1024 against the
        // shift by 12. A green difference of 60 gives d = 120, and the ramp gives 128 - 70 x 3 / 8
        // = 102.
        EXPECT_EQ(gl[0][0][x], fallingRamp(std::min<int64_t>((d * 4 * 1024) >> 12, 4095), 50, 3)) << x;
        negatives += m < 0;
        // A negative maximum counts as 0, which lies below the threshold and so gives 128. With m
        // = 120, the shift by one makes 240, the weight and the shift by 13 make 30, and the ramp
        // gives 128 - 20 x 2 / 8 = 123.
        const int64_t shifted = m < 0 ? 0 : 2 * m;
        EXPECT_EQ(cl[0][0][x], fallingRamp(std::min<int64_t>((shifted * 1024) >> 13, 2047), 10, 2)) << x;
    }
    // The planes are made so that both sides of the colour detector's clamp are reached.
    EXPECT_GT(negatives, 0);
    EXPECT_LT(negatives, kR - kL + 1);
}

TEST(EC223JaggyArea, LaplacianOfTheMosaicLowPass)
{
    qlEC223ExtraParams p = unitLevel();
    // A weight of 0 acts as 4, the factor used for the horizontal part in magnitude below.
    p.jagLapWeightH = 0;  // 4
    p.jagLapWeightV = 8;
    p.jagDet3Threshold = 20;
    p.jagDet3Slope = 1;
    DetectorRig<qlcJaggy_OG_USE_Det_3_Proc_1> low(p, {});
    low.stage.AddInput(&low.wb);
    DetectorRig<qlcJaggy_OG_USE_Det_3_Proc_2> lap(p, {});
    feed(lap.stage, {&low.stage, &lap.base});
    DetectorRig<qlcJaggy_OG_USE_Det_3_Proc_3> weight(p, {});
    weight.stage.AddInput(&lap.stage);
    auto Q = [](int x, int y) { return 2 * mosaic(x, y) + mosaic(x, y - 1) + mosaic(x, y + 1); };
    // The edge columns take Q unfiltered. That keeps the scale, because the weights 1, 2, 1 over 4
    // have a gain of 1.
    auto F = [&](int x, int y) { return x == kL || x == kR ? Q(x, y) : (Q(x - 1, y) + 2 * Q(x, y) + Q(x + 1, y)) / 4; };
    auto S = [&](int x, int y) { return (F(x, y - 1) + 2 * F(x, y) + F(x, y + 1)) / 4; };
    auto T = [&](int x, int y) { return (2 * F(x, y) - F(x, y - 1) - F(x, y + 1)) / 4; };
    // a is the horizontal second difference of the vertically smoothed plane, b the horizontal
    // smoothing of the vertical second difference. The edge forms are the inner ones with the edge
    // column repeated: 2S(x) - S(x) - S(x + 1) leaves S(x) - S(x + 1). The divisions truncate at
    // each step, so merging them would change results.
    auto magnitude = [&](int x, int y) {
        int a, b;
        if (x == kL)
            a = (S(x, y) - S(x + 1, y)) / 4, b = (3 * T(x, y) + T(x + 1, y)) / 4;
        else if (x == kR)
            a = (S(x, y) - S(x - 1, y)) / 4, b = (T(x - 1, y) + 3 * T(x, y)) / 4;
        else
            a = (2 * S(x, y) - S(x - 1, y) - S(x + 1, y)) / 4, b = (T(x - 1, y) + 2 * T(x, y) + T(x + 1, y)) / 4;
        return std::abs(4 * a / 4 + 8 * b / 4);
    };
    int32_t status = -1;
    // Running the last stage draws the rows it needs through the two before it. Two output rows
    // are requested, so the 3 by 3 window also has to move down correctly.
    const auto out = runStage(weight.stage, 10, 11, &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 2; ++i)
        for (int x = kL; x <= kR; ++x) {
            int64_t m = INT64_MIN;
            for (int j = -1; j <= 1; ++j)
                for (int c = std::max(kL, x - 1); c <= std::min(kR, x + 1); ++c)
                    m = std::max<int64_t>(m, magnitude(c, 10 + i + j));
            ASSERT_EQ(out[i][0][x], fallingRamp(std::min<int64_t>(m, 4095), 20, 1)) << x;
        }
}

TEST(EC223JaggyArea, FlatMosaicAllowsFullCorrection)
{
    // A flat mosaic has no differences, so both measures are 0. That is not above either
    // threshold, 0 or 5, and the ramps stay at 128.
    qlEC223ExtraParams p = unitLevel();
    p.jagDet1Threshold = 0;
    p.jagDet3Threshold = 5;
    DetectorRig<qlcJaggy_OG_USE_Det_1_Proc_1> diag(p, {}, constant(700));
    diag.stage.AddInput(&diag.wb);
    PlanesStage vh(4, kLayout, {constant(0), constant(0), constant(0)});
    DetectorRig<qlcJaggy_OG_USE_Det_1_Proc_2> contrast(p, {});
    feed(contrast.stage, {&diag.stage, &contrast.base, &vh});
    DetectorRig<qlcJaggy_OG_USE_Det_3_Proc_1> low(p, {}, constant(700));
    low.stage.AddInput(&low.wb);
    DetectorRig<qlcJaggy_OG_USE_Det_3_Proc_2> lap(p, {});
    feed(lap.stage, {&low.stage, &lap.base});
    DetectorRig<qlcJaggy_OG_USE_Det_3_Proc_3> weight(p, {});
    weight.stage.AddInput(&lap.stage);
    for (qlcImgProc* s : {(qlcImgProc*)&contrast.stage, (qlcImgProc*)&weight.stage}) {
        int32_t status = -1;
        const auto out = runStage(*s, 8, 8, &status);
        ASSERT_EQ(status, 0);
        for (int x = kL; x <= kR; ++x)
            EXPECT_EQ(out[0][0][x], 128) << x;
    }
}

TEST(EC223JaggyArea, AreaWeightIsTheProductOfTheFour)
{
    // The weights multiply as fractions of 128, rounded down: 100 x 100 / 128 = 78. A single 0
    // removes the correction altogether, and four weights of 127 still lose a little, down to 124.
    struct Case {
        int32_t w[4], expected;
    } const cases[] = {{{128, 128, 128, 128}, 128}, {{64, 128, 128, 128}, 64}, {{100, 100, 128, 128}, 78},
                       {{128, 128, 0, 128}, 0},     {{127, 127, 127, 127}, 124}};
    for (const Case& c : cases) {
        PlanesStage a(79, kLayout, {constant(c.w[0])}), b(80, kLayout, {constant(c.w[1])});
        PlanesStage d3(83, kLayout, {constant(c.w[2])}), d4(84, kLayout, {constant(c.w[3])});
        qlcJaggy_OG_USE_DetProc area("", kLayout, 4);
        feed(area, {&d4, &d3, &b, &a});
        int32_t status = -1;
        const auto out = runStage(area, 3, 3, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(out[0][0][kL + 1], c.expected);
    }
    // Each detector refuses without its inputs.
    qlEC223ExtraParams p = unitLevel();
    // Here the level plane is connected but the image input is not. The second detector is set up
    // the same way, and the area stage gets no input at all.
    DetectorRig<qlcJaggy_OG_USE_Det_2_Proc> green(p, {});
    green.stage.AddInput(&green.base);
    DetectorRig<qlcJaggy_OG_USE_Det_3_Proc_2> lap(p, {});
    lap.stage.AddInput(&lap.base);
    qlcJaggy_OG_USE_DetProc area("", kLayout, 4);
    for (qlcImgProc* s : {(qlcImgProc*)&green.stage, (qlcImgProc*)&lap.stage, (qlcImgProc*)&area}) {
        int32_t status = 0;
        runStage(*s, 3, 3, &status);
        EXPECT_EQ(status, 96);
    }
}

}  // namespace ec223_jaggy_test
