// The sharpening front end of the later compact generation and the sharpening gain of the
// EC119_121 module, stage by stage on small planes, against values worked out by hand from the
// stages' definitions. The detail curves are set to T[i] = i so that the detail shows through.
#include <gtest/gtest.h>

#include "colour/qlcYApcGainProcs.h"
#include "qlCompactApertureStages.h"
#include "qlP03Profile.h"
#include "support/ColourRig.h"

namespace compactstages {

using namespace rawtest;

enum : int32_t { kCSup = 13, kHAPC = 19, kRAPC = 20, kAAPC = 21, kVAPC = 23, kY2BC = 24, kMix = 34, kNotch = 37 };

// Area columns 4 ... 27: L = 4, R' = 26, columns written 4 ... 28.
const qlcImgLayout kLayout = layoutOf(40, 24, 4, 27);
constexpr int L = 4, R2 = 26;
constexpr int kSet0 = 74;

struct CompactRig : ColourRig {
    CompactRig() : ColourRig(0x1190000, qlP03Profile()) {}
    // The curve at a byte offset of set 0 made T[i] = i for i below 8192, coring level c.
    void identityCurve(int offset, int16_t c = 0)
    {
        const int16_t words[8] = {c, 16, 512, 0, 0, 512, 0, 0};
        for (int i = 0; i < 8; ++i)
            setWord(kSet0 + offset + 2 * i, words[i]);
    }
};

PlaneFunction impulse(int x0, int y0, int32_t v)
{
    return [=](int x, int y) { return (x0 < 0 || x == x0) && y == y0 ? v : 0; };
}

// Line y of every plane of a new stage of the class fed with the inputs; status as it answered.
template <class Stage>
std::vector<std::vector<int32_t>> run(CompactRig& rig, std::initializer_list<qlcImgProc*> inputs, int y,
                                      int32_t* status)
{
    Stage stage("", kLayout, 4);
    feed(stage, inputs);
    std::vector<std::vector<int32_t>> planes;
    if (pullLine(rig, stage, y, 0, status).empty())
        return planes;
    for (int p = 0; p < stage.PlaneCount(); ++p) {
        const int32_t* line = stage.GetLineData(0, p);
        planes.emplace_back(line, line + kLayout.width);
    }
    return planes;
}

// The brightness gain stage's level plane, all zero: no coring.
struct NoCoring : PlanesStage {
    NoCoring() : PlanesStage(kY2BC, kLayout, {nullptr, constant(0)}) {}
};

TEST(CompactHorizontalAperture, TheTwoBandsDividedBy16And4ThroughTheirCurves)
{
    CompactRig rig;
    rig.identityCurve(20);
    rig.identityCurve(36);
    constexpr int x0 = L + 10;
    PlanesStage mix(kMix, kLayout, {nullptr, impulse(x0, 5, 160)});
    NoCoring level;
    int32_t status = -1;
    const auto planes = run<qlcHAPC_ProcsCompact>(rig, {&mix, &level}, 5, &status);
    ASSERT_EQ(status, 0);
    const std::vector<int32_t>&wide = planes[0], &near = planes[1];
    // Wide: 80, -10, -40, 10 around x0 (the seven taps / 16), then / 4 into the curve.
    const std::pair<int, int32_t> wideAt[] = {{0, 20}, {1, -2}, {-1, -2}, {2, -10}, {-2, -10}, {3, 2}, {-3, 2}, {4, 0}};
    for (const auto& [d, v] : wideAt)
        EXPECT_EQ(wide[size_t(x0 + d)], v) << "wide, x0 + " << d;
    // Near: 80 at x0 and -40 two columns away, / 4 into the curve.
    const std::pair<int, int32_t> nearAt[] = {{0, 20}, {2, -10}, {-2, -10}, {1, 0}, {3, 0}};
    for (const auto& [d, v] : nearAt)
        EXPECT_EQ(near[size_t(x0 + d)], v) << "near, x0 + " << d;
}

TEST(CompactHorizontalAperture, AFlatLineHasNoDetailAndTheEdgesStayZero)
{
    CompactRig rig;
    rig.identityCurve(20);
    rig.identityCurve(36);
    PlanesStage mix(kMix, kLayout, {nullptr, [](int x, int) { return x < L + 3 || x > R2 - 1 ? 900 : 300; }});
    NoCoring level;
    int32_t status = -1;
    const auto planes = run<qlcHAPC_ProcsCompact>(rig, {&mix, &level}, 3, &status);
    ASSERT_EQ(status, 0);
    const std::vector<int32_t>&wide = planes[0], &near = planes[1];
    for (int x : {L, L + 1, R2 + 1, R2 + 2})
        EXPECT_EQ(wide[size_t(x)], 0) << x;
    for (int x : {L, L + 1, L + 2, R2, R2 + 1, R2 + 2})
        EXPECT_EQ(near[size_t(x)], 0) << x;
    for (int x = L + 6; x <= R2 - 4; ++x)
        EXPECT_EQ(wide[size_t(x)], 0) << x;
}

TEST(CompactVerticalAperture, SevenLinesOfTheNotchPlaneBy8ThenSmoothedAndCurved)
{
    CompactRig rig;
    rig.identityCurve(52);
    rig.setWord(kSet0 + 6, 5);
    rig.setWord(kSet0 + 8, 6);
    PlanesStage notch(kNotch, kLayout, {impulse(-1, 10, 64)});
    PlanesStage mix(kMix, kLayout, {nullptr, constant(5000)});
    NoCoring level;
    qlcVAPC_ProcsCompact v("", kLayout, 4);
    feed(v, {&notch, &mix, &level});
    int32_t status = -1;
    // Detail 8, -32, -8, 64, -8, -32, 8 on lines 7 ... 13; the smoothing doubles a flat line
    // inside F + 2 ... R' and leaves the edge columns; divisor 2 passes the detail whole.
    const auto lines = pull(rig, v, 7, 13, 0, &status);
    ASSERT_EQ(status, 0);
    const int32_t detail[7] = {8, -32, -8, 64, -8, -32, 8};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(lines[size_t(k)][size_t(L + 5)], 2 * detail[k]) << "line " << 7 + k;
        for (int x : {L, L + 1, R2 + 1, R2 + 2})
            EXPECT_EQ(lines[size_t(k)][size_t(x)], detail[k]) << "line " << 7 + k << " column " << x;
    }
}

TEST(CompactVerticalAperture, TheSmoothingWorksFromTheLineAsItWas)
{
    CompactRig rig;
    rig.identityCurve(52);
    rig.setWord(kSet0 + 6, 0);
    rig.setWord(kSet0 + 8, 6);
    PlanesStage notch(kNotch, kLayout, {[](int x, int y) { return y == 10 && (x == L + 4 || x == L + 5) ? 4 : 0; }});
    NoCoring level;
    int32_t status = -1;
    const std::vector<int32_t> line = run<qlcVAPC_ProcsCompact>(rig, {&notch, &level}, 10, &status)[0];
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::vector<int32_t>(line.begin() + L + 2, line.begin() + L + 8), (std::vector<int32_t>{0, 2, 6, 6, 2, 0}));
}

TEST(CompactVerticalAperture, ASmoothingWordOtherThan6FailsWith1AndNoNotchWith96)
{
    CompactRig rig;
    rig.setWord(kSet0 + 8, 5);
    PlanesStage notch(kNotch, kLayout, {constant(1)});
    PlanesStage mix(kMix, kLayout, {constant(1), constant(1)});
    NoCoring level;
    int32_t status = -1;
    run<qlcVAPC_ProcsCompact>(rig, {&notch, &level}, 10, &status);
    EXPECT_EQ(status, 1);
    rig.setWord(kSet0 + 8, 6);
    run<qlcVAPC_ProcsCompact>(rig, {&mix, &level}, 10, &status);
    EXPECT_EQ(status, 96);
}

TEST(CompactBandAperture, FiltersPassAFlatSignalAtFourTimesAndTheDetailIsZero)
{
    CompactRig rig;
    rig.identityCurve(68);
    PlanesStage notch(kNotch, kLayout, {constant(5)});
    NoCoring level;
    int32_t status = -1;
    const auto p = run<qlcRAPC_ProcsCompact>(rig, {&notch, &level}, 10, &status);
    ASSERT_EQ(status, 0);
    for (int x = L; x <= R2 + 2; ++x) {
        EXPECT_EQ(p[0][size_t(x)], 0) << x;
        EXPECT_EQ(p[1][size_t(x)], 80) << x;
        EXPECT_EQ(p[2][size_t(x)], 80) << x;
    }
}

// One line of 64 among zeros, flat along the line: the own table's types 0, 0, 2 and weight 4.
TEST(CompactBandAperture, ALineOfDetailThroughEachFiltersScaling)
{
    CompactRig rig;
    rig.identityCurve(68);
    PlanesStage notch(kNotch, kLayout, {impulse(-1, 10, 64)});
    NoCoring level;
    int32_t status = -1;
    const auto p = run<qlcRAPC_ProcsCompact>(rig, {&notch, &level}, 10, &status);
    ASSERT_EQ(status, 0);
    const int x = L + 8;
    // Plane 0: 6 x 64 / 4 = 96, then [1 2 1] = 384. Plane 1: 28 x 64 / 16 = 112, then the
    // peaked five taps / 4 = 448. Plane 2: 2 x 64 x 4 = 512. Detail (8 x 512 - 4 x 384 - 4 x 448) / 8.
    EXPECT_EQ(p[1][size_t(x)], 448);
    EXPECT_EQ(p[2][size_t(x)], 512);
    EXPECT_EQ(p[0][size_t(x)], 96);
}

TEST(CompactBandAperture, AnUnknownVerticalTypeFailsWith1AndAnUnknownHorizontalOneWith96)
{
    for (const auto& [offset, value, want] : {std::tuple{10, 7, 1}, {12, 1, 96}, {14, 4, 96}}) {
        CompactRig rig;
        rig.setWord(kSet0 + offset, int16_t(value));
        PlanesStage notch(kNotch, kLayout, {constant(5)});
        NoCoring level;
        int32_t status = -1;
        run<qlcRAPC_ProcsCompact>(rig, {&notch, &level}, 10, &status);
        EXPECT_EQ(status, want) << "set word +" << offset << " = " << value;
    }
}

// A peak of 1024 in the notch plane: vertical band-pass 512 on its line, horizontal detail 512
// at the peak and -256 two columns away, kept signed; where the four-sample mean (256 / 4) is
// above a quarter of the gain (20 / 4) and the brightness index at most 255, the gain halves.
TEST(CompactBrightnessGain, SignedDetailAndTheTablesGainAsItStands)
{
    CompactRig rig;
    constexpr int x0 = L + 10;
    PlanesStage notch(kNotch, kLayout, {impulse(x0, 10, 1024)});
    PlanesStage luminance(kCSup, kLayout, {nullptr, nullptr, constant(0)});
    qlcY2BC_BcGainProcsCompact g("", kLayout, 4);
    feed(g, {&notch, &luminance});
    int32_t status = -1;
    const std::vector<int32_t> gain = pullLine(rig, g, 10, 1, &status);
    ASSERT_EQ(status, 0);
    const int32_t* detail = g.GetLineData(0, 0);
    EXPECT_EQ(detail[x0], 512);
    EXPECT_EQ(detail[x0 - 2], -256);
    EXPECT_EQ(detail[x0 + 2], -256);
    EXPECT_EQ(detail[x0 + 1], 0);
    for (int x = L; x <= R2 + 3; ++x)
        EXPECT_EQ(gain[size_t(x)], x >= x0 - 2 && x <= x0 + 1 ? 10 : 20) << x;
    // The own curve at gain 32: 20 at 0, 42 at 63, 44 at 64, 102 at 1023.
    const int16_t* T = g.GainTable();
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(T[0], 20);
    EXPECT_EQ(T[63], 42);
    EXPECT_EQ(T[64], 44);
    EXPECT_EQ(T[1023], 102);
}

TEST(CompactBrightnessGain, BrightnessOutsideTheTableTakesItsEnds)
{
    CompactRig rig;
    PlanesStage notch(kNotch, kLayout, {constant(0)});
    PlanesStage luminance(kCSup, kLayout, {nullptr, nullptr, [](int x, int) { return x % 2 ? 65535 : -70000; }});
    int32_t status = -1;
    const std::vector<int32_t> gain = run<qlcY2BC_BcGainProcsCompact>(rig, {&notch, &luminance}, 10, &status)[1];
    ASSERT_EQ(status, 0);
    EXPECT_EQ(gain[size_t(L + 1)], 102);
    EXPECT_EQ(gain[size_t(L + 2)], 20);
}

// The module's sharpening gain adds the four details whole between the two columns at each edge.
TEST(P03SharpeningGain, TheSumIsWholeInsideAndAveragedWithTheAFilterAtTheEdges)
{
    for (const auto& [each, inside, edge] : {std::tuple{100, 400, 150}, {2000, 4095, 3000}, {-2000, -4096, -3000}}) {
        CompactRig rig;
        const qlcImgLayout area = layoutOf(40, 8, 4, 27);
        PlanesStage h(kHAPC, area, {constant(each), constant(each)});
        PlanesStage r(kRAPC, area, {constant(each)});
        PlanesStage a(kAAPC, area, {constant(each)});
        PlanesStage v(kVAPC, area, {constant(each)});
        PlanesStage mix(kMix, area, {nullptr, nullptr, constant(0)});
        qlcYApcGainProcs g("", area, 4, 0);
        feed(g, {&mix, &h, &r, &v, &a});
        int32_t status = -1;
        const std::vector<int32_t> sum = pullLine(rig, g, 3, 2, &status);
        ASSERT_EQ(status, 0);
        for (int x : {4, 5, 26, 27})
            EXPECT_EQ(sum[size_t(x)], edge) << each << ", column " << x;
        for (int x = 6; x <= 25; ++x)
            EXPECT_EQ(sum[size_t(x)], inside) << each << ", column " << x;
    }
}

// At full scale the gain tables keep their records' gains even for settings the amounts refuse.
TEST(P03SharpeningGain, TheAmountIsAskedForBelowFullScaleOnly)
{
    CompactRig rig;
    rig.raw->info.cameraSettings[16] = 0;
    qlcYApcGainProcs full("", kLayout, 4, 0);
    full.AttachRawInfo(rig.raw.get());
    EXPECT_EQ(full.MakePosGainTable(), 0);
    EXPECT_EQ(full.MakeNegGainTable(), 0);
    rig.request.scale = 4095;
    qlcYApcGainProcs scaled("", kLayout, 4, 0);
    scaled.AttachRawInfo(rig.raw.get());
    EXPECT_EQ(scaled.MakePosGainTable(), 96);
    ASSERT_NE(scaled.PosGainTable(), nullptr);
    rig.request.scale = 4096;
    rig.block.effect = 7;
    qlcYApcGainProcs none("", kLayout, 4, 0);
    none.AttachRawInfo(rig.raw.get());
    EXPECT_EQ(none.MakeNegGainTable(), 96);
}

}  // namespace compactstages
