// The EC223 module's chroma noise reduction and its wide random-sample chroma filters: against
// computations written out from their description on small planes, by the noise they remove
// from flat patches of noisy colour planes while keeping a colour edge, and how each of the
// module's own stages is made.
#include <gtest/gtest.h>

#include <algorithm>

#include "develop/qlStageMakers.h"
#include "extra/qlEC223ExtraStageMakers.h"
#include "extra/qlcCNRProc.h"
#include "extra/qlcPonyStages.h"
#include "support/Ec223ExtraRig.h"

using namespace ec223;
using namespace rawtest;

namespace ec223_chroma_nr_test {

namespace {

// Both ends belong to the area, so it spans 48 columns. A window reaching 11 columns to each side
// fits only around columns 15 to 40.
constexpr int kL = 4, kR = 51;
const qlcImgLayout kLayout = layoutOf(56, 40, kL, kR);

// Joins the stage under test to two canned inputs. The kind 2 input supplies the level in plane 4
// and the colour differences in planes 7 and 8. The kind 16 input supplies the medians in planes 0
// and 1, which come out unchanged wherever the mean is refused.
struct CnrRig {
    CnrRig(const qlEC223ExtraParams& p, PlaneFunction level, PlaneFunction cr, PlaneFunction cb, PlaneFunction m0,
           PlaneFunction m1, qlcImgLayout layout = kLayout)
        : hokan(2, layout, {nullptr, nullptr, nullptr, nullptr, std::move(level), nullptr, nullptr, std::move(cr),
                            std::move(cb)}),
          median(16, layout, {std::move(m0), std::move(m1)}),
          cnr("", layout, 4)
    {
        cnr.SetParams(p);
        cnr.AddInput(&median);
        cnr.AddInput(&hokan);
    }
    // Declared before the stage that reads them, so the inputs are built first and destroyed last.
    PlanesStage hokan, median;
    qlcCNRProc cnr;
};

// With the slopes and the curve gain left at zero, every table entry equals start, whatever the
// level. A thresholdGain of 32 is a factor of one: start 150 gives a neighbour threshold of ((150
// x 32) >> 5) x 4 = 600 and a final threshold of 150.
qlEC223ExtraParams flatCnr(int32_t start, int32_t thresholdGain)
{
    qlEC223ExtraParams p{};
    std::fill(p.cnrCurveStart, p.cnrCurveStart + 5, start);
    p.cnrThresholdGain = thresholdGain;
    return p;
}

// Depends on x and y alone, so a test can evaluate it again and get exactly the sample the stage
// was given. The last hash argument differs between the planes to keep their patterns apart.
int32_t cr(int x, int y)
{
    return hashNoise(x, y, 1) % 600 - 300;
}

int32_t cb(int x, int y)
{
    return hashNoise(x, y, 2) % 600 - 300;
}

// Stays within 80 of the unfiltered value, so this plane alone often leaves the median close
// enough to the mean to be replaced.
int32_t med0(int x, int y)
{
    return cr(x, y) + hashNoise(x, y, 4) % 160 - 80;
}

// Roughly one site in eight is thrown off by 300, three times the final threshold of 100 used with
// it. These outliers push many sites to the outcome where the median is kept.
int32_t med1(int x, int y)
{
    return cb(x, y) + (hashNoise(x, y, 5) % 8 == 0 ? 300 : 0);
}

}  // namespace

// The expected entries climb by one per step in the sloped segments: 100 + 4095 = 4195, 300 +
// (9000 - 8192) = 1108 and 500 + (65535 - 32768) = 33267. Levels 5000 and 20000 fall in segments
// of slope 0 and return the bare starts 200 and 400. A gain of 32 halves the entry, rounding down:
// 4195 becomes 2097.
TEST(EC223ChromaNoiseReduction, ThresholdTableBySegment)
{
    qlEC223ExtraParams p{};
    const int32_t starts[] = {100, 200, 300, 400, 500}, slopes[] = {64, 0, 128, 0, 256};
    std::copy(starts, starts + 5, p.cnrCurveStart);
    std::copy(slopes, slopes + 5, p.cnrCurveSlope);
    struct Case {
        int32_t gain, k, entry;
    } const cases[] = {{0, 0, 100},     {0, 4095, 4195},   {0, 5000, 200}, {0, 9000, 1108},
                       {0, 20000, 400}, {0, 65535, 33267}, {32, 0, 50},    {32, 4095, 2097}};
    for (const Case& c : cases) {
        p.cnrCurveGain = c.gain;
        CnrRig rig(p, constant(0), constant(0), constant(0), constant(0), constant(0));
        int32_t status = -1;
        runStage(rig.cnr, 3, 3, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(rig.cnr.Threshold(c.k), c.entry) << c.gain << " " << c.k;
    }
}

TEST(EC223ChromaNoiseReduction, MeanOfResemblingNeighboursReplacesTheMedian)
{
    // Flat table 100: neighbour threshold ((100 x 32) >> 5) x 4 = 400, final threshold 100.
    CnrRig rig(flatCnr(100, 32), constant(1000), cr, cb, med0, med1);
    int32_t status = -1;
    const auto lines = runStage(rig.cnr, 6, 8, &status);
    ASSERT_EQ(status, 0);
    int taken = 0, kept = 0;
    for (int i = 0; i < 3; ++i) {
        const int y = 6 + i;
        for (int x = kL; x <= kR; ++x) {
            int32_t e0 = med0(x, y), e1 = med1(x, y);
            // The 23-sample window must lie wholly inside the area. Nearer to either end the
            // median is expected unchanged.
            if (x >= kL + 11 && x <= kR - 11) {
                long sa = 0, sb = 0;
                for (int k = -11; k <= 11; ++k) {
                    // The differences of both planes are added before the comparison, so a
                    // neighbour is accepted or refused for both planes together.
                    const bool near = std::abs(cr(x + k, y) - cr(x, y)) + std::abs(cb(x + k, y) - cb(x, y)) < 400;
                    // A refused neighbour is replaced by the centre sample, not left out. The sum
                    // therefore always has 23 terms, and the fixed factor 89 / 2048, just under 1
                    // / 23, holds for any number of refusals.
                    sa += near ? cr(x + k, y) : cr(x, y);
                    sb += near ? cb(x + k, y) : cb(x, y);
                }
                // The mean as 89 / 2048 of the sum, rounded down.
                const int32_t ma = int32_t(std::floor(sa * 89 / 2048.0)), mb = int32_t(std::floor(sb * 89 / 2048.0));
                // One joint test decides for both planes. The means were floored because integer
                // division would round negative sums the other way: 23 samples of -50 give -49.98,
                // which must become -50, not -49.
                if (std::abs(e0 - ma) + std::abs(e1 - mb) < 100)
                    e0 = ma, e1 = mb, ++taken;
                else
                    ++kept;
            }
            ASSERT_EQ(lines[i][0][x], e0) << x << "," << y;
            ASSERT_EQ(lines[i][1][x], e1) << x << "," << y;
        }
    }
    // The picture exercises both outcomes.
    EXPECT_GT(taken, 0);
    // Without both counts the comparison above could pass on a picture that never reaches one of
    // the two branches.
    EXPECT_GT(kept, 0);
}

TEST(EC223ChromaNoiseReduction, MarkerSumAndNarrowAreas)
{
    qlEC223ExtraParams p{};
    const int32_t starts[] = {100, 200, 300, 400, 500}, slopes[] = {64, 0, 128, 0, 256};
    std::copy(starts, starts + 5, p.cnrCurveStart);
    std::copy(slopes, slopes + 5, p.cnrCurveSlope);
    p.cnrThresholdGain = 32;
    // Mean (23 x 50 x 89) >> 11 = 49, 251 from the median: beyond entry 0 (100), within the last.
    for (const int32_t marker : {0, 795}) {
        // The level is 0 in both runs, so only the marker sum can move the lookup from the first
        // table entry to the last.
        p.markerSum = marker;
        CnrRig rig(p, constant(0), constant(50), constant(0), constant(300), constant(0));
        int32_t status = -1;
        const auto lines = runStage(rig.cnr, 3, 3, &status);
        ASSERT_EQ(status, 0);
        // Column 24 has a full window, and its neighbours all equal the centre, so the final
        // threshold alone decides between the mean 49 and the median 300.
        EXPECT_EQ(lines[0][0][kL + 20], marker == 795 ? 49 : 300) << marker;
    }
    // One column short of the 23-sample window, so no position can be filtered. The table value of
    // 1000 is generous, which leaves the width as the reason for the unchanged medians.
    const qlcImgLayout narrow = layoutOf(40, 20, 4, 25);  // 22 columns
    CnrRig rig(flatCnr(1000, 32), constant(0), cr, cb, med0, med1, narrow);
    int32_t status = -1;
    const auto lines = runStage(rig.cnr, 3, 3, &status);
    ASSERT_EQ(status, 0);
    for (int x = 4; x <= 25; ++x)
        EXPECT_EQ(lines[0][0][x], med0(x, 3));
    // A stage with no inputs must report 98. The status held 0 from the run before, so a stale
    // value cannot satisfy the check.
    qlcCNRProc lone("", kLayout, 4);
    runStage(lone, 3, 3, &status);
    EXPECT_EQ(status, 98);
}

TEST(EC223ChromaNoiseReduction, LowersNoiseOnFlatPatchesAndKeepsTheEdge)
{
    // The first column of the right-hand level. Across it Cr steps by 1000 and Cb by 500, which
    // gives the summed difference of 1500.
    constexpr int kEdge = 28;
    auto noisyCr = [](int x, int y) { return (x < kEdge ? -400 : 600) + gaussNoise(x, y, 40, 11); };
    auto noisyCb = [](int x, int y) { return (x < kEdge ? 300 : -200) + gaussNoise(x, y, 40, 12); };
    // Neighbour threshold 600 (the noise's differences pass, the edge's 1500 does not), final 150.
    CnrRig rig(flatCnr(150, 32), constant(2000), noisyCr, noisyCb, noisyCr, noisyCb);
    int32_t status = -1;
    const auto lines = runStage(rig.cnr, 5, 24, &status);
    ASSERT_EQ(status, 0);
    std::vector<std::vector<int32_t>> in, out;
    // Rebuilds the input rows for the same lines the stage ran on. The 5 added to i must match the
    // first line passed to runStage.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<int32_t> row(kLayout.width);
        for (int x = 0; x < kLayout.width; ++x)
            row[size_t(x)] = noisyCr(x, 5 + int(i));
        in.push_back(row);
        out.push_back(lines[i][0]);
    }
    // Columns 15 to 17 and 38 to 40 are the outermost with a full window. Some of their windows
    // just reach across the edge, for example 6 to 28 around column 17.
    const PatchFigures left0 = patchFigures(in, 15, 17), left1 = patchFigures(out, 15, 17);
    const PatchFigures right0 = patchFigures(in, 38, 40), right1 = patchFigures(out, 38, 40);
    std::printf("chroma noise reduction, flat patch deviation of Cr: %.1f -> %.1f and %.1f -> %.1f\n",
                left0.deviation, left1.deviation, right0.deviation, right1.deviation);
    // Averaging 23 independent samples would leave about 0.21 of the deviation, so a bound of one
    // half allows for refused neighbours.
    EXPECT_LT(left1.deviation, 0.5 * left0.deviation);
    EXPECT_LT(right1.deviation, 0.5 * right0.deviation);
    const PatchFigures edgeLeft = patchFigures(out, kEdge - 1, kEdge - 1), edgeRight = patchFigures(out, kEdge, kEdge);
    std::printf("chroma noise reduction, columns beside the edge: %.0f | %.0f (levels -400 | 600)\n", edgeLeft.mean,
                edgeRight.mean);
    // The window around column 27 holds 12 samples at -400 and 11 at 600. A plain mean would be
    // about 78, so staying within 40 of -400 shows that the far side was refused.
    EXPECT_NEAR(edgeLeft.mean, -400, 40);
    EXPECT_NEAR(edgeRight.mean, 600, 40);
}

// ---- wide random-sample chroma filters ----

namespace {

// The first colour function enters in plane 2 and leaves the horizontal stage in plane 1; the
// second enters in plane 1 and leaves in plane 2. lumaKind sets which kind the only luminance
// input claims to be.
struct PonyHRig {
    PonyHRig(const qlEC223ExtraParams& p, PlaneFunction a, PlaneFunction b, PlaneFunction y, int32_t lumaKind = 29)
        : colour(15, kLayout, {nullptr, std::move(b), std::move(a)}), luma(lumaKind, kLayout, {std::move(y)}),
          h("", kLayout, 4)
    {
        h.SetParams(p);
        h.AddInput(&colour);
        h.AddInput(&luma);
    }
    PlanesStage colour, luma;
    qlcPonyHProc h;
};

// An offset of 255 makes the mode 2 blend entry 0 even at a difference of 255, so tests that pass
// it see the drawn samples without blending.
qlEC223ExtraParams ponyParams(int32_t threshold, int32_t curveOffset)
{
    qlEC223ExtraParams p{};
    p.ponyThreshold = threshold;
    p.ponyCurveOffset = curveOffset;
    p.ponyCurveMode = 2;
    return p;
}

}  // namespace

TEST(EC223WideChroma, DrawsOfTheFirstColumns)
{
    // The first two columns: offsets (0, 0, 5) and (8, 1, 6), the negative draws turned right
    // near the area's left. Sample values name their column.
    PonyHRig rig(ponyParams(100000, 255), [](int x, int) { return 320 * x; }, constant(0), constant(0));
    // The huge threshold refuses no draw. Dividing by 32 turns each sample into 10 x its column,
    // and the middle draw counts twice. Column 4 reads columns 4, 4 and 9: (40 + 80 + 90) / 4 =
    // 52. Column 5 reads 13, 6 and 11: (130 + 120 + 110) / 4 = 90.
    int32_t status = -1;
    const auto lines = runStage(rig.h, 7, 8, &status);
    ASSERT_EQ(status, 0);
    for (const auto& line : lines) {
        EXPECT_EQ(line[1][kL], (10 * kL + 2 * 10 * kL + 10 * (kL + 5)) / 4);
        EXPECT_EQ(line[1][kL + 1], (10 * (kL + 9) + 2 * 10 * (kL + 2) + 10 * (kL + 7)) / 4);
    }
    // Every line draws the same offsets.
    EXPECT_EQ(lines[0][1], lines[1][1]);
}

TEST(EC223WideChroma, BlendTableAndThreshold)
{
    // In mode 2 the entries are half the difference beyond the offset, capped at 63: 10 gives 5,
    // 10 with offset 4 gives 3, and 200 stops at 63. Mode 10 is expected to give the same entry as
    // mode 2.
    struct Case {
        int32_t mode, offset, d, entry;
    } const cases[] = {{2, 0, 10, 5}, {2, 0, 200, 63}, {3, 0, 10, 15}, {0, 0, 10, 1}, {1, 0, 10, 3},
                       {2, 4, 10, 3}, {2, 255, 255, 0}, {10, 0, 10, 5}};
    for (const Case& c : cases) {
        qlEC223ExtraParams p = ponyParams(0, c.offset);
        p.ponyCurveMode = c.mode;
        PonyHRig rig(p, constant(0), constant(0), constant(0));
        int32_t status = -1;
        runStage(rig.h, 3, 3, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(rig.h.Blend(c.d), c.entry) << c.mode << " " << c.offset << " " << c.d;
    }
    qlEC223ExtraParams p = ponyParams(7, 0);
    PonyHRig rig(p, constant(0), constant(0), constant(0));
    // The threshold is doubled, 2 x 7 = 14, except under the ISO code set below, where it stays 7.
    // It follows SetParams directly, without a run.
    EXPECT_EQ(rig.h.ColourThreshold(), 14);
    p.isoCode = kIso1600Code;
    rig.h.SetParams(p);
    EXPECT_EQ(rig.h.ColourThreshold(), 7);
}

TEST(EC223WideChroma, RejectedSamplesLeaveTheWeightedCentresAndTheSevenTapPass)
{
    auto a = [](int x, int y) { return 32 * (7 * x + 3 * (y & 3)) + 5; };
    PonyHRig rig(ponyParams(0, 255), a, constant(-64), [](int x, int) { return 800 * x; });
    int32_t status = -1;
    const auto lines = runStage(rig.h, 9, 9, &status);
    ASSERT_EQ(status, 0);
    const auto& l = lines[0];
    // A tap outside the area is reflected about the column being filtered, not about the border.
    // For column 5, the tap at -3 would be column 2, so it reads column 8, the same as the tap at
    // +3.
    auto mirror = [](int x, int k) { return x + k < kL || x + k > kR ? x - k : x + k; };
    for (int x = kL; x <= kR; ++x) {
        EXPECT_EQ(l[1][x], ((a(x, 8) >> 5) + 2 * (a(x, 9) >> 5) + (a(x, 10) >> 5)) / 4) << x;
        EXPECT_EQ(l[2][x], -2) << x;
        EXPECT_EQ(l[0][x], 100 * x);
        EXPECT_EQ(l[3][x], 100 * x);
        // The weights total 16 + 2 x (13 + 8 + 3) = 64, so a flat plane keeps its level. At column
        // 4 every left tap is reflected: (16 x 31 + 2 x (13 x 38 + 8 x 45 + 3 x 52)) / 64 = 39.
        const int32_t taps[] = {16, 13, 8, 3};
        int32_t sum = taps[0] * l[1][x];
        for (int k = 1; k <= 3; ++k)
            sum += taps[k] * (l[1][mirror(x, -k)] + l[1][mirror(x, k)]);
        EXPECT_EQ(l[4][x], sum / 64) << x;
    }
}

TEST(EC223WideChroma, LuminanceSourceFollowsTheSwitches)
{
    // Each case connects a single luminance input, so status 0 shows that its kind is the one the
    // switches selected. Reduced develop overrides the other two switches and requires kind 29. A
    // missing source gives 96 in the full develop and 98 in the reduced one.
    struct Case {
        const char* what;
        int16_t reduced;
        int32_t jag, vk2, kind, status;
    } const cases[] = {
        {"main luminance", 0, 0, 0, 29, 0},
        {"stair-step luminance", 0, 1, 0, 59, 0},
        {"sigma filter after the stair steps", 0, 1, 1, 87, 0},
        {"sigma filter on the main luminance", 0, 0, 1, 87, 0},
        {"reduced develop", 1, 1, 1, 29, 0},
        {"selected source missing", 0, 1, 0, 29, 96},
        {"reduced develop without main luminance", 1, 0, 0, 59, 98},
    };
    for (const Case& c : cases) {
        qlEC223ExtraParams p = ponyParams(0, 255);
        p.reducedDevelop = c.reduced;
        p.jagEnable = c.jag;
        p.vk2YnrStrength = c.vk2;
        PonyHRig rig(p, constant(0), constant(0), constant(4000), c.kind);
        int32_t status = -1;
        const auto lines = runStage(rig.h, 3, 3, &status);
        EXPECT_EQ(status, c.status) << c.what;
        if (c.status == 0)
            EXPECT_EQ(lines[0][0][kL], 500) << c.what;
    }
    qlcPonyHProc lone("", kLayout, 4);
    int32_t status = -1;
    runStage(lone, 3, 3, &status);
    EXPECT_EQ(status, 98);
}

TEST(EC223WideChroma, VerticalStageWeighsThreeColumns)
{
    // The planes are the same on every line, so only the weighting across columns can change the
    // values.
    PlanesStage h(99, kLayout, {nullptr, nullptr, nullptr, constant(250), [](int x, int) { return 10 * x; },
                                constant(3)});
    qlcPonyVProc v("", kLayout, 4);
    v.SetParams(ponyParams(0, 255));
    v.AddInput(&h);
    int32_t status = -1;
    const auto lines = runStage(v, 14, 14, &status);
    ASSERT_EQ(status, 0);
    // At the border the missing neighbour is replaced by the one on the other side: (50 + 80 + 50)
    // / 4 = 45, then x 32 = 1440. Inside, the 1, 2, 1 weights leave a ramp as it is. The factors
    // 32 for colour and 8 for luminance undo the horizontal stage's divisions.
    EXPECT_EQ(lines[0][1][kL], 32 * ((10 * (kL + 1) + 20 * kL + 10 * (kL + 1)) / 4));
    EXPECT_EQ(lines[0][1][kL + 7], 32 * 10 * (kL + 7));
    EXPECT_EQ(lines[0][1][kR], 32 * ((10 * (kR - 1) + 20 * kR + 10 * (kR - 1)) / 4));
    EXPECT_EQ(lines[0][2][kL + 7], 96);
    EXPECT_EQ(lines[0][0][kL + 7], 2000);
}

TEST(EC223WideChroma, LowersNoiseOnFlatPatchesAndKeepsTheEdge)
{
    constexpr int kEdge = 28;
    auto noisyA = [](int x, int y) { return (x < kEdge ? -12800 : 19200) + gaussNoise(x, y, 1280, 21); };
    auto noisyB = [](int x, int y) { return 6400 + gaussNoise(x, y, 1280, 22); };
    // Threshold 2 x 200 at the /32 scale: the noise passes, the edge's 1000 does not.
    PonyHRig rig(ponyParams(200, 255), noisyA, noisyB, constant(20000));
    qlcPonyVProc v("", kLayout, 4);
    // Each stage holds its own parameters, so the vertical one needs the same set as the rig's
    // horizontal one.
    v.SetParams(ponyParams(200, 255));
    v.AddInput(&rig.h);
    int32_t status = -1;
    const auto lines = runStage(v, 12, 27, &status);
    ASSERT_EQ(status, 0);
    std::vector<std::vector<int32_t>> in, out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<int32_t> row(kLayout.width);
        for (int x = 0; x < kLayout.width; ++x)
            row[size_t(x)] = noisyA(x, 12 + int(i));
        in.push_back(row);
        out.push_back(lines[i][4]);
    }
    // Both patches stay eight columns from the edge, so the softening there does not count as
    // remaining noise.
    const PatchFigures left0 = patchFigures(in, 12, 20), left1 = patchFigures(out, 12, 20);
    const PatchFigures right0 = patchFigures(in, 36, 44), right1 = patchFigures(out, 36, 44);
    std::printf("wide chroma filters, flat patch deviation: %.0f -> %.0f and %.0f -> %.0f\n", left0.deviation,
                left1.deviation, right0.deviation, right1.deviation);
    EXPECT_LT(left1.deviation, 0.4 * left0.deviation);
    EXPECT_LT(right1.deviation, 0.4 * right0.deviation);
    EXPECT_NEAR(left1.mean, -12800, 200);
    // The two seven-tap passes soften the edge over their reach of six columns, no further: the
    // samples drawn across the edge are refused.
    const double before = patchFigures(out, kEdge - 8, kEdge - 7).mean, after = patchFigures(out, kEdge + 6, kEdge + 7).mean;
    std::printf("wide chroma filters, seven columns from the edge: %.0f | %.0f (levels -12800 | 19200)\n", before, after);
    EXPECT_NEAR(before, -12800, 400);
    EXPECT_NEAR(after, 19200, 400);
}

// ---- how they are made ----

TEST(EC223ExtraStages, EveryExtraStageIsMadeWithItsKindWindowAndPlanes)
{
    const qlStageBuild build{layoutOf(40, 20, 4, 30), {}, {}, 4096, 4, nullptr};
    // Looking a stage up by id and by kind must give the same maker, and the stage it makes must
    // agree with its table entry.
    for (const qlStageEntry& e : qlEC223ExtraStageEntries()) {
        const qlStageMaker maker = qlEC223ExtraStageMaker(e.id);
        ASSERT_NE(maker, nullptr) << e.className;
        EXPECT_EQ(qlEC223ExtraStageMakerOfKind(e.kind), maker) << e.className;
        const auto stage = maker(build);
        EXPECT_EQ(stage->Kind(), e.kind) << e.className;
        EXPECT_EQ(stage->Window(), e.window) << e.className;
        EXPECT_EQ(stage->PlaneCount(), e.planes) << e.className;
    }
    // An id or kind outside the table gives null, not a substitute maker.
    EXPECT_EQ(qlEC223ExtraStageMaker(kYMain), nullptr);
    EXPECT_EQ(qlEC223ExtraStageMakerOfKind(29), nullptr);
    // The loop above would also pass on an empty table. Adding or removing an entry means changing
    // this count.
    EXPECT_EQ(qlEC223ExtraStageEntries().size(), 36u);
}

}  // namespace ec223_chroma_nr_test
