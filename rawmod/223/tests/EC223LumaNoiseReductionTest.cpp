// The EC223 module's luminance noise reduction on the mosaic and its sparse sigma filter:
// against computations written out from their description on small planes, and by the noise
// they remove from flat patches of a noisy synthetic plane while keeping an edge.
#include <gtest/gtest.h>

#include "extra/qlcVK2YNRStages.h"
#include "extra/qlcYNRStages.h"
#include "support/Ec223ExtraRig.h"

using namespace ec223;
using namespace rawtest;

namespace ec223_luma_nr_test {

namespace {

// Checks two luminance noise filters in two ways. Exact tests recompute each pixel from the
// filter's description and compare it with what the stage delivers. Statistical tests run a noisy
// step image through the filter and require a lower deviation on both sides while the step
// survives. The mosaic filter is a chain in which an edge signal and a line interpolation, both
// taken from the white-balanced plane, feed the mixing stage. The sigma filter is a vertical pass
// followed by a horizontal one. The synthetic planes are functions of the coordinates, so the
// expected values can be computed from the same functions the stages read.
constexpr int kL = 4, kR = 35;
const qlcImgLayout kLayout = layoutOf(44, 40, kL, kR);

int32_t mosaic(int x, int y)
{
    return hashNoise(x, y, 3) % 4096;
}

// Parity is counted from the left side of the active area, so the first pixel of an even row is
// not green. Each row alternates green with one other colour.
bool green(int x, int y)
{
    return ((y + x - kL) & 1) != 0;
}

// Reflects a neighbour that falls outside the active columns to the other side of x: mirror(4, -2)
// is 6 and mirror(35, 3) is 32. The distance stays the same, so the neighbour keeps its colour in
// the mosaic.
int mirror(int x, int k)
{
    return x + k < kL || x + k > kR ? x - k : x + k;
}

void flatCurve(qlSlopeStart (&curve)[5], int32_t start)
{
    // Each segment gets slope 0 and the same start value, so the curve no longer depends on the
    // level.
    for (auto& s : curve)
        s = {0, start};
}

}  // namespace

TEST(EC223LumaNoiseReduction, EdgeSignalAndLineInterpolation)
{
    PlanesStage wb(30, kLayout, {mosaic});
    qlcYNRedgeSigProc edge("", kLayout, 4);
    qlcYNRhFilProc hfil("", kLayout, 4);
    edge.AddInput(&wb);
    hfil.AddInput(&wb);
    auto c = [](int x, int y) { return mosaic(x, y); };
    // On green the signal is the second difference to the pixels two away, vertical plus
    // horizontal. On the other colours it is the first difference between the direct neighbours,
    // which are green there. In the first and last column the horizontal term is 0, as it would
    // also be with mirroring, since both neighbours would then be the same pixel.
    auto e0 = [&](int x, int y) {
        if (green(x, y))
            return std::abs(32 * c(x, y) - 16 * (c(x, y - 2) + c(x, y + 2))) +
                   std::abs(32 * c(x, y) - 16 * (c(mirror(x, -2), y) + c(mirror(x, 2), y)));
        const int h = x - 1 < kL || x + 1 > kR ? 0 : 32 * std::abs(c(x + 1, y) - c(x - 1, y));
        return 32 * std::abs(c(x, y + 1) - c(x, y - 1)) + h;
    };
    int32_t status = -1;
    const auto edges = runStage(edge, 12, 13, &status);
    ASSERT_EQ(status, 0);
    const auto rows = runStage(hfil, 12, 13, &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 2; ++i) {
        const int y = 12 + i;
        for (int x = kL; x <= kR; ++x) {
            ASSERT_EQ(edges[i][0][x], e0(x, y)) << x << "," << y;
            // The second plane widens the signal by taking the largest of a pixel and its
            // neighbours in the row, with no mirroring at the sides. It is then rounded to units
            // of 64: 95 gives 1 and 96 gives 2.
            int m = e0(x, y);
            if (x > kL)
                m = std::max(m, e0(x - 1, y));
            if (x < kR)
                m = std::max(m, e0(x + 1, y));
            ASSERT_EQ(edges[i][1][x], (m + 32) >> 6);
            // Both filters have a total gain of 16: (32 + 2 x 16) / 4 for the pixel's own colour
            // and (2 x 48 + 2 x 16) / 8 for the other colour of the row. A flat level of 1000
            // therefore becomes 16000 in either case, and the two can be compared directly.
            const int own = (32 * c(x, y) + 16 * (c(mirror(x, -2), y) + c(mirror(x, 2), y))) / 4;
            const int across = (48 * (c(mirror(x, -1), y) + c(mirror(x, 1), y)) +
                                16 * (c(mirror(x, -3), y) + c(mirror(x, 3), y))) / 8;
            const bool g = green(x, y);
            const bool even = (y & 1) == 0;
            ASSERT_EQ(rows[i][0][x], g ? own : across) << x;
            // Plane 0 holds green at every column. The row's other colour goes to plane 1 on even
            // rows and to plane 2 on odd rows, and the plane of the colour absent from the row is
            // 0.
            ASSERT_EQ(rows[i][even ? 1 : 2][x], g ? across : own) << x;
            ASSERT_EQ(rows[i][even ? 2 : 1][x], 0) << x;
        }
    }
}

namespace {

// The mixing stage over a white-balanced mosaic, with ramen and demosaic planes of its own.
struct MixRig {
    // The planes have to agree in scale for a neutral result: for a white-balanced level c, ramen
    // carries 16 c, and red and blue carry 4 c. The stages are linked by address, so a rig must
    // not be copied or moved after construction.
    MixRig(const qlEC223ExtraParams& p, PlaneFunction wbPlane, PlaneFunction ramen, PlaneFunction red,
           PlaneFunction blue)
        : wb(30, kLayout, {std::move(wbPlane)}),
          ramenStage(55, kLayout, {std::move(ramen)}),
          hokan(2, kLayout, {nullptr, nullptr, nullptr, nullptr, nullptr, std::move(red), std::move(blue)}),
          edge("", kLayout, 4),
          hfil("", kLayout, 4),
          mix("", kLayout, 4)
    {
        // The edge signal and the line interpolation come from the real stages, not from planes
        // made up for the test, so the mixing tests depend on those two being right.
        edge.AddInput(&wb);
        hfil.AddInput(&wb);
        mix.SetParams(p);
        mix.AddInput(&hokan);
        mix.AddInput(&ramenStage);
        mix.AddInput(&hfil);
        mix.AddInput(&edge);
    }
    PlanesStage wb, ramenStage, hokan;
    qlcYNRedgeSigProc edge;
    qlcYNRhFilProc hfil;
    qlcYNRmixKDetProc mix;
};

qlEC223ExtraParams plainMix()
{
    // A neutral start for the tests: 128 is a level gain of one, the coring scales pass the curve
    // value X through, and both curves are flat. Each test then changes just the values it is
    // about.
    qlEC223ExtraParams p{};
    p.ynrLevelGainG = p.ynrLevelGainR = p.ynrLevelGainB = 128;
    flatCurve(p.ynrCoringCurve, 10);
    for (int32_t* s : {p.ynrCoringScaleG, p.ynrCoringScaleR, p.ynrCoringScaleB})
        s[0] = 0, s[1] = 3;  // (0 + 1) X
    flatCurve(p.ynrEdgeCurve, 64);
    p.ynrEdgeGainSel = 1;
    p.ynrEdgeThresholdGain = 64;
    return p;
}

}  // namespace

TEST(EC223LumaNoiseReduction, CoringAndEdgeThresholdTables)
{
    qlEC223ExtraParams p = plainMix();
    // Entries are {slope, start}. In the third segment slope 32 adds 2 per level from level 128
    // on, so level 200 gives X = 4 + 2 x 72 = 148. In the last one it adds 1 per level from 512
    // on: level 600 gives 20 + 88 = 108 and level 1023 gives 20 + 511 = 531.
    p.ynrCoringCurve[0] = {16, 0};
    p.ynrCoringCurve[1] = {0, 4};
    p.ynrCoringCurve[2] = {32, 4};
    p.ynrCoringCurve[3] = {0, 20};
    p.ynrCoringCurve[4] = {32, 20};
    // The second value selects the divisor of the X share set by the third: selector 0 divides by
    // 32 and selector 2 by 8. With selector 3 the third value has no effect, so red's 99 must not
    // show up in its table.
    const int32_t g[] = {1, 0, 16}, r[] = {0, 3, 99}, b[] = {3, 2, 4};
    std::copy(g, g + 3, p.ynrCoringScaleG);
    std::copy(r, r + 3, p.ynrCoringScaleR);
    std::copy(b, b + 3, p.ynrCoringScaleB);
    p.ynrEdgeCurve[0] = {64, 0};
    p.ynrEdgeCurve[4] = {128, 64};
    p.ynrEdgeAddMode = 1;
    MixRig rig(p, constant(1000), constant(16000), constant(4000), constant(4000));
    int32_t status = -1;
    // The tables are read only after a run that is known to have succeeded, since the stage gets
    // its parameters and inputs before that but is not asked for any line.
    runStage(rig.mix, 10, 10, &status);
    ASSERT_EQ(status, 0);
    struct Case {
        int table, k, entry;
    } const cases[] = {
        {0, 10, 25},     // 2 X + 16 X / 32, X = 10
        {0, 100, 10},    // X = 4
        {0, 200, 370},   // X = 4 + 2 x 72 = 148: 296 + 74
        {1, 600, 108},   // divisor selector 3: numerator 1, (0 + 1) X
        {2, 1023, 4513}, // 8 X + 4 X / 8, X = 531
        {3, 10, 20},     // X + X
        {3, 1023, 255},  // held at 255
    };
    for (const Case& c : cases)
        EXPECT_EQ(rig.mix.Table(c.table)[c.k], c.entry) << c.table << " " << c.k;
}

TEST(EC223LumaNoiseReduction, FlatMosaicMixesCoredDifferences)
{
    // Flat green 1000: the interpolations and smoothing give 16000 everywhere, the edge signal 0.
    // Coring band 4 x 10 = 40 on every colour; red is 4 K5 against 16000.
    struct Case {
        // A difference inside the band vanishes and a larger one is shortened by the band, towards
        // the smoothed value from both sides. Green 16100 is 100 above, so 60 remain: 16060. Red
        // 4020 counts as 16080, 40 of its 80 remain, and 16040 / 4 = 4010. Below, 15900 becomes
        // 16000 - 60 = 15940 and red 3980 becomes 15960 / 4 = 3990.
        int32_t ramen, red, marker, blendDiv;
        int32_t g, r;
    } const cases[] = {
        {16030, 4000, 0, 0, 16000, 4000},   // within the band: the smoothed value
        {16100, 4020, 0, 0, 16060, 4010},   // 100 and 80 past: less the band
        {15900, 3980, 795, 3, 15940, 3990},
    };
    for (const Case& c : cases) {
        qlEC223ExtraParams p = plainMix();
        p.markerSum = c.marker;
        p.ynrBlendDivSel = c.blendDiv;
        MixRig rig(p, constant(1000), constant(c.ramen), constant(c.red), constant(4000));
        int32_t status = -1;
        const auto lines = runStage(rig.mix, 10, 11, &status);
        ASSERT_EQ(status, 0);
        for (const auto& line : lines) {
            EXPECT_EQ(line[0][kL + 8], 16000);
            EXPECT_EQ(line[6][kL + 8], c.g) << c.ramen;
            EXPECT_EQ(line[7][kL + 8], c.r) << c.red;
            EXPECT_EQ(line[8][kL + 8], 4000);
        }
        // Levels: (offset + 16000 >> 6) x 128 / 128.
        EXPECT_EQ(lines[0][3][kL + 8], (c.marker == 795 ? 96 : 0) + 250);
    }
}

TEST(EC223LumaNoiseReduction, MixRefusesMissingInputsAndBadSelectors)
{
    qlEC223ExtraParams p = plainMix();
    // Selector 3 is accepted in the flat mosaic test, so 4 is the first value past the range. A
    // bad selector reports 96, while a stage that lacks inputs reports 98.
    p.ynrBlendDivSel = 4;
    MixRig rig(p, constant(1000), constant(16000), constant(4000), constant(4000));
    int32_t status = 0;
    runStage(rig.mix, 10, 10, &status);
    EXPECT_EQ(status, 96);
    qlcYNRmixKDetProc lone("", kLayout, 4);
    PlanesStage hokan(2, kLayout, {constant(0)});
    lone.AddInput(&hokan);
    runStage(lone, 10, 10, &status);
    EXPECT_EQ(status, 98);
}

// A noisy plane with a vertical edge: flat patches lose most of their noise, the edge stays.
TEST(EC223LumaNoiseReduction, LowersNoiseOnFlatPatchesAndKeepsTheEdge)
{
    constexpr int kEdge = 22;
    auto base = [](int x) { return x < kEdge ? 1000 : 3000; };
    auto noisy = [&](int x, int y) { return base(x) + gaussNoise(x, y, 20); };
    qlEC223ExtraParams p = plainMix();
    // The band is four times the table entry: 4 x 160 = 640 at the 16x scale, or 40 raw levels,
    // which is two deviations of the noise. Differences up to that size are taken out completely.
    flatCurve(p.ynrCoringCurve, 80);
    p.ynrCoringScaleG[0] = 1, p.ynrCoringScaleG[1] = 0, p.ynrCoringScaleG[2] = 0;  // 2 X = 160
    flatCurve(p.ynrEdgeCurve, 40);
    p.ynrBlendSlope = 8;
    MixRig rig(p, noisy, [&](int x, int y) { return 16 * noisy(x, y); }, [&](int x, int y) { return 4 * noisy(x, y); },
               [&](int x, int y) { return 4 * noisy(x, y); });
    int32_t status = -1;
    const auto lines = runStage(rig.mix, 8, 31, &status);
    ASSERT_EQ(status, 0);
    std::vector<std::vector<int32_t>> in, out;
    for (int i = 0; i < int(lines.size()); ++i) {
        std::vector<int32_t> row(kLayout.width);
        // The comparison rows are rebuilt from the same function at the output's 16x scale, so the
        // deviations before and after are in the same units.
        for (int x = 0; x < kLayout.width; ++x)
            row[size_t(x)] = 16 * noisy(x, 8 + i);
        in.push_back(row);
        out.push_back(lines[size_t(i)][6]);
    }
    // The patches stay four columns away from the sides of the active area and from the edge, so
    // that neither mirrored pixels nor the step enter the deviation.
    const PatchFigures before = patchFigures(in, kL + 4, kEdge - 5), after = patchFigures(out, kL + 4, kEdge - 5);
    const PatchFigures beforeBright = patchFigures(in, kEdge + 4, kR - 4), afterBright = patchFigures(out, kEdge + 4, kR - 4);
    std::printf("luminance noise reduction, flat patch deviation (16x scale): dark %.1f -> %.1f, bright %.1f -> %.1f\n",
                before.deviation, after.deviation, beforeBright.deviation, afterBright.deviation);
    EXPECT_LT(after.deviation, 0.5 * before.deviation);
    EXPECT_LT(afterBright.deviation, 0.5 * beforeBright.deviation);
    EXPECT_NEAR(after.mean, before.mean, 0.02 * before.mean);
    // At the edge the signal passes unchanged.
    for (size_t i = 0; i < out.size(); ++i)
        for (int x = kEdge - 1; x <= kEdge; ++x)
            EXPECT_EQ(out[i][size_t(x)], in[i][size_t(x)]) << x;
    // The step is measured from three columns on each side and leaves out the two at the edge,
    // which were just compared exactly.
    const double step = patchFigures(out, kEdge + 1, kEdge + 3).mean - patchFigures(out, kEdge - 4, kEdge - 2).mean;
    std::printf("luminance noise reduction, edge step: %.0f (input %d)\n", step, 16 * 2000);
    EXPECT_NEAR(step, 16 * 2000, 0.05 * 16 * 2000);
}

// ---- sparse sigma filter ----

namespace {

qlKneeCurve rampCurve()
{
    qlKneeCurve c{};
    // The x values are knee positions in table entries and the y values the thresholds there:
    // rising to 200, level up to 300, then falling in two slopes to 0 at 600. With q0 = 64 and z =
    // 2 the thresholds come out unscaled.
    const int32_t x[] = {0, 100, 200, 300, 400, 500, 600}, y[] = {0, 100, 200, 200, 100, 50, 0};
    std::copy(x, x + 7, c.x);
    std::copy(y, y + 7, c.y);
    c.q0 = 64;
    c.z = 2;
    return c;
}

}  // namespace

TEST(EC223SigmaFilter, ThresholdTableFromKnees)
{
    // A gain of 64 is neutral, and the strength cases reach it in other ways: 256 x 64 / 256 for
    // the linear term and 512 x 8 x 8 / 512 for the square one. In the flat segment case the line
    // runs from 60 at 0 to 200 at 200, so entry 100 is 130. With two flat segments it falls from
    // 200 at 200 to 100 at 400, so entry 350 is 125.
    struct Case {
        const char* what;
        void (*set)(qlKneeCurve&, int32_t&, int32_t&);
        int32_t k, entry;
    } const cases[] = {
        {"rising", [](qlKneeCurve&, int32_t&, int32_t&) {}, 50, 50},
        {"second segment", [](qlKneeCurve&, int32_t&, int32_t&) {}, 150, 150},
        {"plateau", [](qlKneeCurve&, int32_t&, int32_t&) {}, 250, 200},
        {"falling", [](qlKneeCurve&, int32_t&, int32_t&) {}, 450, 75},
        {"past the last knee", [](qlKneeCurve&, int32_t&, int32_t&) {}, 700, 0},
        {"z = 0 divides by 4", [](qlKneeCurve& c, int32_t&, int32_t&) { c.z = 0; }, 150, 37},
        {"strength polynomial", [](qlKneeCurve& c, int32_t& s, int32_t&) { c.q0 = 0, c.q1 = 256, s = 64; }, 150, 150},
        {"square term", [](qlKneeCurve& c, int32_t& s, int32_t&) { c.q0 = 0, c.q2 = 512, s = 8; }, 150, 150},
        {"variant gain", [](qlKneeCurve& c, int32_t&, int32_t& v) { c.qv = 128, v = 2; }, 150, 75},
        // A selector past 2 would shift by a negative count: held at no shift.
        {"shift held", [](qlKneeCurve& c, int32_t&, int32_t&) { c.z = 5; }, 150, 150},
        // Coinciding knees leave a segment without levels: skipped, not divided by.
        {"flat segment", [](qlKneeCurve& c, int32_t&, int32_t&) { c.x[1] = 0, c.x[2] = 200, c.y[1] = 60; }, 100, 130},
        {"two flat segments", [](qlKneeCurve& c, int32_t&, int32_t&) { c.x[1] = 0, c.x[3] = 200; }, 350, 125},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh curve, so no setting carries over into the next one. The -1
        // fill makes an entry that the builder leaves out visible.
        qlKneeCurve curve = rampCurve();
        int32_t strength = 0, variant = 0;
        c.set(curve, strength, variant);
        std::vector<int32_t> table(1024, -1);
        qlBuildSigmaThresholds(curve, strength, variant, table.data());
        EXPECT_EQ(table[size_t(c.k)], c.entry) << c.what;
    }
}

namespace {

// The sigma mean written out: neighbours within t of c, at least two of them.
int32_t sigmaMean(int32_t c, const std::vector<int32_t>& n, int32_t t)
{
    // The comparison is strict, so a threshold of 0 accepts nothing and c comes back unchanged.
    // The centre itself is not part of the mean. A single match is not enough either, since one
    // neighbour alone would simply replace the pixel, and the quotient is cut, not rounded.
    long sum = 0;
    int count = 0;
    for (int32_t v : n)
        if (std::abs(c - v) < t)
            sum += v, ++count;
    return count < 2 ? c : int32_t(sum / count);
}

int32_t luminance(int x, int y)
{
    return 20000 + (hashNoise(x, y, 9) % 4000) - 2000 + (x > 20 ? 15000 : 0);
}

}  // namespace

TEST(EC223SigmaFilter, VerticalAndHorizontalPassesOnTheirGrids)
{
    qlEC223ExtraParams p{};
    p.vk2YnrStrength = 1;
    p.vk2YnrVCurve = rampCurve();
    p.vk2YnrHCurve = rampCurve();
    p.vk2YnrHCurve.z = 0;
    // The ramp curve's thresholds written out: straight between its knees and 0 from the last
    // one on; the strength gain 64 leaves them as they are, the horizontal curve's selector 0
    // quarters them.
    std::vector<int32_t> tv(1024), th(1024);
    // Between knees the division cuts towards zero, which matters on the falling parts: entry 401
    // is 100 + (1 x -50) / 100 = 100. The test for 600 also keeps knees[j + 1] within its seven
    // values.
    const int32_t knees[7] = {0, 100, 200, 200, 100, 50, 0};
    for (int k = 0; k < 1024; ++k) {
        const int j = k / 100;
        tv[size_t(k)] = k >= 600 ? 0 : knees[j] + (k - 100 * j) * (knees[j + 1] - knees[j]) / 100;
        th[size_t(k)] = tv[size_t(k)] >> 2;
    }
    PlanesStage ymain(29, kLayout, {luminance});
    qlcVK2YNR_VProc vpass("", kLayout, 4);
    vpass.SetParams(p);
    vpass.AddInput(&ymain);
    int32_t status = -1;
    const auto vlines = runStage(vpass, 14, 15, &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 2; ++i) {
        const int y = 14 + i;
        for (int x = kL; x <= kR; ++x) {
            const int32_t c = luminance(x, y) >> 3;
            int32_t expected = c;
            // The pass reaches four columns to either side and copies the pixel where that would
            // leave the active area. Vertically it reaches 12 rows, and rows 14 and 15 keep all of
            // these inside the frame. With three columns in six rows and two more in the pixel's
            // own row there are 20 neighbours.
            if (x >= kL + 4 && x <= kR - 4) {
                std::vector<int32_t> n;
                for (int dy : {-12, -8, -4, 4, 8, 12})
                    for (int dx : {-4, 0, 4})
                        n.push_back(luminance(x + dx, y + dy) >> 3);
                n.push_back(luminance(x - 4, y) >> 3);
                n.push_back(luminance(x + 4, y) >> 3);
                // Samples are filtered at an eighth of the luminance scale, but the threshold is
                // looked up by the luminance in units of 64, which fits 16-bit values to the 1024
                // entries.
                expected = sigmaMean(c, n, tv[size_t(std::min(1023, luminance(x, y) >> 6))]);
            }
            ASSERT_EQ(vlines[i][0][x], expected) << x << "," << y;
        }
    }
    // The horizontal pass is fed an unfiltered plane at the vertical pass's output scale, so an
    // error in the vertical pass cannot hide or cause one here.
    auto vplane = [](int x, int y) { return luminance(x, y) >> 3; };
    PlanesStage vstage(86, kLayout, {vplane});
    qlcVK2YNR_HProc hpass("", kLayout, 4);
    hpass.SetParams(p);
    hpass.AddInput(&vstage);
    const auto hlines = runStage(hpass, 14, 14, &status);
    ASSERT_EQ(status, 0);
    for (int x = kL; x <= kR; ++x) {
        const int32_t c = vplane(x, 14);
        int32_t expected = c;
        // Here the reach is 12 columns, so only columns 16 to 23 of this narrow frame are
        // filtered. The neighbours are seven columns in each of the rows 10, 14 and 18, without
        // the centre, again 20.
        if (x >= kL + 12 && x <= kR - 12) {
            std::vector<int32_t> n;
            for (int dx = -12; dx <= 12; dx += 4) {
                n.push_back(vplane(x + dx, 10));
                n.push_back(vplane(x + dx, 18));
                if (dx)
                    n.push_back(vplane(x + dx, 14));
            }
            expected = sigmaMean(c, n, th[size_t(c >> 3)]);
        }
        // The second pass brings the result back to the luminance scale, also in the columns it
        // only copies.
        ASSERT_EQ(hlines[0][0][x], expected * 8) << x;
    }
}

TEST(EC223SigmaFilter, ReadsTheStairStepLuminanceOnlyWhenThatRuns)
{
    struct Case {
        // The plane is the same in all four cases and only the kind of the input changes, so the
        // status shows which kind is looked for: 59 with jagEnable set, 29 without.
        int32_t jagEnable, inputKind, status;
    } const cases[] = {{0, 29, 0}, {1, 59, 0}, {1, 29, 96}, {0, 59, 96}};
    for (const Case& c : cases) {
        qlEC223ExtraParams p{};
        p.jagEnable = c.jagEnable;
        p.vk2YnrStrength = 1;
        PlanesStage luma(c.inputKind, kLayout, {luminance});
        qlcVK2YNR_VProc vpass("", kLayout, 4);
        vpass.SetParams(p);
        vpass.AddInput(&luma);
        int32_t status = -1;
        runStage(vpass, 14, 14, &status);
        EXPECT_EQ(status, c.status) << c.jagEnable << " " << c.inputKind;
    }
}

TEST(EC223SigmaFilter, LowersNoiseOnFlatPatchesAndKeepsTheEdge)
{
    constexpr int kEdge = 40;
    // A wider frame is needed here because the horizontal pass leaves 12 columns on each side
    // unfiltered. Both measured patches lie inside columns 16 to 67, which it does filter.
    const qlcImgLayout wide = layoutOf(84, 60, 4, 79);
    auto noisy = [](int x, int y) { return (x < kEdge ? 16000 : 40000) + gaussNoise(x, y, 400, 5); };
    qlEC223ExtraParams p{};
    p.vk2YnrStrength = 1;
    for (qlKneeCurve* c : {&p.vk2YnrVCurve, &p.vk2YnrHCurve}) {
        // The last knee lies one past the last table entry, so the constant 150 holds for the
        // whole table and no entry falls to 0.
        const int32_t x[] = {0, 200, 400, 600, 800, 1000, 1024};
        std::copy(x, x + 7, c->x);
        std::fill(c->y, c->y + 7, 150);  // 1200 in luminance units: three deviations of the noise
        c->q0 = 64;
        c->z = 2;
    }
    PlanesStage ymain(29, wide, {noisy});
    qlcVK2YNR_VProc vpass("", wide, 4);
    qlcVK2YNR_HProc hpass("", wide, 4);
    vpass.SetParams(p);
    hpass.SetParams(p);
    vpass.AddInput(&ymain);
    hpass.AddInput(&vpass);
    int32_t status = -1;
    // The two passes together reach 16 rows up and down, 12 in the first and 4 in the second. Rows
    // 20 to 39 thus need rows 4 to 55, all inside the frame of 60.
    const auto lines = runStage(hpass, 20, 39, &status);
    ASSERT_EQ(status, 0);
    std::vector<std::vector<int32_t>> in, out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<int32_t> row(wide.width);
        for (int x = 0; x < wide.width; ++x)
            row[size_t(x)] = noisy(x, 20 + int(i));
        in.push_back(row);
        out.push_back(lines[i][0]);
    }
    const PatchFigures dark0 = patchFigures(in, 18, 26), dark1 = patchFigures(out, 18, 26);
    const PatchFigures bright0 = patchFigures(in, 54, 62), bright1 = patchFigures(out, 54, 62);
    std::printf("sparse sigma filter, flat patch deviation: dark %.0f -> %.0f, bright %.0f -> %.0f\n",
                dark0.deviation, dark1.deviation, bright0.deviation, bright1.deviation);
    EXPECT_LT(dark1.deviation, 0.4 * dark0.deviation);
    EXPECT_LT(bright1.deviation, 0.4 * bright0.deviation);
    EXPECT_NEAR(dark1.mean, dark0.mean, 60);
    // The edge: the columns beside it keep their side's level.
    const PatchFigures left = patchFigures(out, kEdge - 1, kEdge - 1), right = patchFigures(out, kEdge, kEdge);
    std::printf("sparse sigma filter, columns beside the edge: %.0f | %.0f (levels 16000 | 40000)\n", left.mean,
                right.mean);
    // The step of 24000 is twenty times the threshold of 1200, so pixels from across the edge are
    // left out of the mean. Mixing in just one of 20 would move it by about 1200, well outside the
    // tolerance of 300.
    EXPECT_NEAR(left.mean, 16000, 300);
    EXPECT_NEAR(right.mean, 40000, 300);
}

}  // namespace ec223_luma_nr_test
