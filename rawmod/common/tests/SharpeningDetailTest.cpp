// The aperture-correction, luminance-detail and reduced-size sharpening stages on small lines.
// Their curves are made the identity (a gain-curve record whose first segment runs over the
// whole table with slope one), so that the detail formulas themselves show, against values
// worked out by hand.
#include <gtest/gtest.h>

#include "detail/qlcAAPC_Procs.h"
#include "detail/qlcHAPC_Procs.h"
#include "detail/qlcPreAPCProcs.h"
#include "detail/qlcPreY2BC_BcGainProcs.h"
#include "detail/qlcRAPC_Procs.h"
#include "detail/qlcVAPC_Procs.h"
#include "detail/qlcYGAPC2_Procs.h"
#include "detail/qlcYGAPC_Procs.h"
#include "detail/qlcYRAPC2_Procs.h"
#include "detail/qlcYRAPC3_Procs.h"
#include "detail/qlcYRAPC_Procs.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

// Feeds small hand-made planes into one sharpening stage, or a chain of two, and compares the
// pulled lines with worked values. PlanesStage objects take the place of the upstream stages; they
// are wired in the order the stage under test reads its inputs, and parameter words go into the
// rig before the pull. pullLine and pull hand back one plane, so a test that needs a second one
// copies it from the stage's ring afterwards. With identity curves and a zero coring level, the
// numbers that come out are those of the detail formulas.
constexpr int kWidth = 40, kLeft = 6, kRight = 31;  // F = 6, R' = 30
constexpr int kSet0 = 74;                            // byte offset of parameter set 0

qlcImgLayout lineLayout()
{
    return layoutOf(kWidth, 40, kLeft, kRight);
}

// Coring 0, slope 32/8/4 = 1 up to 128 x 512 = the whole table.
void identityCurveAt(ColourRig& rig, int byteOffset)
{
    // The first segment ends at 65536, one past the last table index, so the five zero words
    // behind it take no part.
    const int16_t record[8] = {0, 32, 512, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        rig.setWord(byteOffset + 2 * i, record[i]);
}

class Sharpening : public ::testing::Test {
protected:
    Sharpening()
    {
        // The five curve records of the set lie 16 bytes apart, eight words each, and end at
        // offset 100, where the set's first gain record begins. The record at 3032 likewise ends
        // at 3048, the start of the gain record that the Laplacian test edits.
        for (int curve : {20, 36, 52, 68, 84})
            identityCurveAt(rig, kSet0 + curve);
        identityCurveAt(rig, 3032);
    }
    ColourRig rig;
    // A plane's place in the list is its number and nullptr leaves it absent, so this input offers
    // plane 1 only. Its zeros are the coring level, which then takes nothing off any curve.
    PlanesStage noLevel{24, lineLayout(), {nullptr, constant(0)}};
    PlanesStage noReducedLevel{48, lineLayout(), {nullptr, constant(0)}};
};

PlaneFunction impulse(int x0, int y0, int32_t v)
{
    // Captured by value, because the returned function outlives the parameters.
    return [=](int x, int y) { return x == x0 && y == y0 ? v : 0; };
}

TEST_F(Sharpening, HorizontalDetailOfABrightColumn)
{
    // A single column of 8 reads the filter weights off directly: the output at column 16 - k is
    // the weight at distance k, times 8.
    PlanesStage mix(34, lineLayout(), {nullptr, [](int x, int) { return x == 16 ? 8 : 0; }});
    qlcHAPC_Procs stage("", lineLayout(), 4);
    feed(stage, {&mix, &noLevel});
    int32_t status;
    const auto seven = pullLine(rig, stage, 5, 0, &status);
    ASSERT_EQ(status, 0);
    // The weights in eighths are 8 in place, -1 at one column, -4 at two and 1 at three.
    EXPECT_EQ(seven[16], 8);
    EXPECT_EQ(seven[15], -1) << "(-8) / 8";
    EXPECT_EQ(seven[14], -4);
    EXPECT_EQ(seven[13], 1);
    qlcHAPC_Procs again("", lineLayout(), 4);
    feed(again, {&mix, &noLevel});
    const auto three = pullLine(rig, again, 5, 1, &status);
    ASSERT_EQ(status, 0);
    // Plane 1 looks two columns away only: weight 1 in place, -1/2 at distance two and nothing at
    // distance one.
    EXPECT_EQ(three[16], 8);
    EXPECT_EQ(three[14], -4);
    EXPECT_EQ(three[15], 0);
}

TEST_F(Sharpening, HorizontalDetailEdgeColumnsAreZero)
{
    // A parabola: every second difference is the same, none is zero.
    PlanesStage mix(34, lineLayout(), {nullptr, [](int x, int) { return x * x; }});
    for (int plane : {0, 1}) {
        qlcHAPC_Procs stage("", lineLayout(), 4);
        feed(stage, {&mix, &noLevel});
        int32_t status;
        const auto line = pullLine(rig, stage, 5, plane, &status);
        ASSERT_EQ(status, 0);
        // The blank margin differs by plane: columns 8 and 30 are zero in plane 1 only. Column 32
        // lies one past kRight and is still part of the line.
        const std::vector<int> zero = plane == 0 ? std::vector<int>{6, 7, 31, 32} : std::vector<int>{6, 7, 8, 30, 31, 32};
        for (int x : zero)
            EXPECT_EQ(line[size_t(x)], 0) << "plane " << plane << " column " << x;
        EXPECT_NE(line[20], 0) << plane;
    }
}

TEST_F(Sharpening, VerticalDetailByTheSetsType)
{
    PlanesStage rows(34, lineLayout(), {nullptr, [](int, int y) { return y == 10 ? 80 : 0; }});
    const std::pair<int16_t, std::vector<int32_t>> cases[] = {
        // Lines 10, 11, 12, 13 of the detail.
        {0, {80, 0, -40, 0}},
        {5, {160, -20, -80, 20}},
        {3, {0, 0, 0, 0}},  // not written
    };
    for (const auto& [type, expected] : cases) {
        // The type is word 3 of the set. Type 0 has weights 1, 0, -1/2, 0 from the centre
        // outwards; type 5 has 2, -1/4, -1, 1/4, twice the seven-column horizontal filter: 80 x 2
        // = 160 and 80 / -4 = -20. Under type 3 the lines keep the zeros they started with.
        rig.setWord(kSet0 + 6, type);
        qlcVAPC_Procs stage("", lineLayout(), 4);
        feed(stage, {&rows, &noLevel});
        int32_t status;
        const auto lines = pull(rig, stage, 10, 13, 0, &status);
        ASSERT_EQ(status, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lines[size_t(i)][20], expected[size_t(i)]) << "type " << type << " line " << 10 + i;
    }
}

TEST_F(Sharpening, ACopiesTheAFilterDetail)
{
    // A ramp through zero, from -14 at column 6 to 12 at column 32, shows that the curve works on
    // the magnitude and that the sign survives it.
    PlanesStage filter(33, lineLayout(), {[](int x, int) { return x - 20; }});
    qlcAAPC_Procs stage("", lineLayout(), 4);
    feed(stage, {&filter, &noLevel});
    int32_t status;
    const auto line = pullLine(rig, stage, 5, 0, &status);
    ASSERT_EQ(status, 0);
    for (int x = 6; x <= 32; ++x)
        EXPECT_EQ(line[size_t(x)], x - 20) << x;
}

TEST_F(Sharpening, BandDetailBlendWeightAndModes)
{
    // An impulse of the notch signal, through the built-in modes and b = 9.
    PlanesStage notch(37, lineLayout(), {impulse(20, 10, 64)});
    // The weights of the narrow and the wide band are 8 - b and b, in eighths. At 9 the narrow one
    // becomes -1, so its 1536 is added instead of taken off.
    rig.setWord(kSet0 + 16, 9);
    qlcRAPC_Procs stage("", lineLayout(), 4);
    feed(stage, {&notch, &noLevel});
    int32_t status;
    const auto line = pullLine(rig, stage, 10, 0, &status);
    ASSERT_EQ(status, 0);
    // At the impulse: narrow 2 x 6 x 64 = 768, smoothed (mode 0) 1536; wide (mode 0) 28 x 64 / 2 =
    // 896, smoothed (mode 2) 10 x 896 / 4 = 2240; base 32 x 2 x 64 = 4096;
    // (8 x 4096 - (-1) x 1536 - 9 x 2240) / 8 = (32768 + 1536 - 20160) / 8 = 1768.
    EXPECT_EQ(line[20], 1768);

    // Each setting on a stage of its own.
    const auto statusOfAFreshStage = [&] {
        qlcRAPC_Procs fresh("", lineLayout(), 4);
        feed(fresh, {&notch, &noLevel});
        int32_t s;
        // The line itself is dropped; only the status of the pull counts here.
        pullLine(rig, fresh, 10, 0, &s);
        return s;
    };
    rig.setWord(kSet0 + 16, -1);
    EXPECT_EQ(statusOfAFreshStage(), 1) << "a negative blend weight";
    // Back to a valid weight, so that the next refusal can come from the mode alone. The low-pass
    // mode is put back to 0 further down for the same reason.
    rig.setWord(kSet0 + 16, 4);
    rig.setWord(kSet0 + 10, 3);
    EXPECT_EQ(statusOfAFreshStage(), 1) << "a wide low-pass mode past 2";
    rig.setWord(kSet0 + 10, 0);
    rig.setWord(kSet0 + 12, 1);
    EXPECT_EQ(statusOfAFreshStage(), 96) << "a smoothing mode other than 0, 2 and 3";
}

TEST_F(Sharpening, TheBypassWordLeavesThePlanesUntouched)
{
    // Bypass is not an error: the pull returns status 0 and the planes read as the zeros they were
    // allocated with. Run normally, the luminance low-pass would turn a constant 100 into 800.
    rig.block.skip = 1;
    PlanesStage mix(34, lineLayout(), {nullptr, constant(100), constant(100), constant(100)});
    qlcHAPC_Procs h("", lineLayout(), 4);
    qlcYRAPC_Procs y("", lineLayout(), 4);
    // The casts give both list elements one pointer type, without which the loop's list cannot be
    // deduced.
    for (qlcImgProc* stage : {static_cast<qlcImgProc*>(&h), static_cast<qlcImgProc*>(&y)}) {
        stage->AddInput(&mix);
        int32_t status;
        const auto line = pullLine(rig, *stage, 5, 0, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(line[20], 0);
    }
}

// --- luminance detail chain

TEST_F(Sharpening, LowPassOfTheLuminance)
{
    // The row sums come first, with weights 2, 4, 2, giving 200, 400, 200 around the impulse. The
    // lines are then weighted 1, 2, 1 and divided by 4, so a flat area comes out 8 times as large.
    PlanesStage mix(34, lineLayout(), {nullptr, nullptr, nullptr, impulse(20, 10, 100)});
    qlcYRAPC_Procs stage("", lineLayout(), 4);
    stage.AddInput(&mix);
    int32_t status;
    const auto lines = pull(rig, stage, 10, 11, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines[0][20], 200) << "(0 + 2 x 400 + 0) / 4";
    EXPECT_EQ(lines[0][21], 100);
    EXPECT_EQ(lines[1][20], 100) << "(2 x 200) / 4 on the next line";
    EXPECT_EQ(lines[1][21], 50);
}

TEST_F(Sharpening, LaplacianThroughTheBrightnessGainAndItsExcess)
{
    // A fixed amount, so that entry 300 of the tables is the unscaled second segment:
    // 200 + trunc(-7 x (300 - 144) / 16) = 132.
    rig.setWord(3048 + 22, 1);
    PlanesStage low(39, lineLayout(), {impulse(20, 10, 100)});
    PlanesStage mix(34, lineLayout(), {nullptr, nullptr, constant(300)});
    // Inputs by role: the low-passed luminance, the coring level, the brightness that indexes the
    // gain tables (300 everywhere), and the main signal that the excess is measured against.
    PlanesStage main(43, lineLayout(), {constant(1000)});
    qlcYRAPC2_Procs stage("", lineLayout(), 4);
    feed(stage, {&low, &noLevel, &mix, &main});
    int32_t status;
    const auto weighted = pullLine(rig, stage, 10, 1, &status);
    ASSERT_EQ(status, 0);
    // Checked after the pull, when the stage has filled its tables, and before the products that
    // depend on it: 100 x 132 / 4 = 3300 and -25 x 132 / 4 = -825.
    ASSERT_EQ(stage.PosGainTable()[300], 132);
    EXPECT_EQ(weighted[20], (100 * 132) >> 2) << "d = 400 / 4";
    EXPECT_EQ(weighted[21], (-25 * 132) >> 2) << "d = -100 / 4, the negative table";
    EXPECT_EQ(weighted[25], 0);
    // The pulled line is still at ring offset 0. Plane 2 holds three quarters of the weighted
    // signal less the main one, 2475 - 1000 = 1475; where there is no detail it falls to -1000, so
    // it is not cut off at zero.
    const auto excess = std::vector<int32_t>(stage.GetLineData(0, 2), stage.GetLineData(0, 2) + kWidth);
    EXPECT_EQ(excess[20], 768 * 3300 / 1024 - 1000);
    EXPECT_EQ(excess[25], -1000);

    rig.block.exposure = 65;
    qlcYRAPC2_Procs bright("", lineLayout(), 4);
    feed(bright, {&low, &noLevel, &mix, &main});
    pullLine(rig, bright, 10, 1, &status);
    EXPECT_EQ(status, 96) << "a brightness past 64";
}

TEST_F(Sharpening, BlendOfTheTwoSharpeningSignals)
{
    PlanesStage detail(40, lineLayout(), {constant(100), constant(200), constant(1152)});
    // 50000 lies past the limit of 16383, so the expected blend uses the limit: (81800 + 10075545)
    // / 1024 = 9919.
    PlanesStage gain(25, lineLayout(), {nullptr, constant(50000), constant(-300)});
    qlcYRAPC3_Procs full("", lineLayout(), 4);
    feed(full, {&detail, &gain});
    int32_t status;
    const auto signal = pullLine(rig, full, 10, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(signal[20], (409 * 200 + 615 * 16383) / 1024) << "F = 409, the main signal limited";
    const auto magnitude = std::vector<int32_t>(full.GetLineData(0, 1), full.GetLineData(0, 1) + kWidth);
    // The weights 409 and 615 add up to 1024. The sum is -143600, and its magnitude after the
    // division is 140.
    EXPECT_EQ(magnitude[20], 140) << "|(409 x 100 - 615 x 300) / 1024|";

    // Kind 1 selects the reduced-size path: the main signal comes from the other input, its limit
    // is 131071 and the weights are shares of 3840.
    rig.request.kind = 1;
    PlanesStage reduced(47, lineLayout(), {nullptr, constant(200000)});
    qlcYRAPC3_Procs small("", lineLayout(), 4);
    feed(small, {&detail, &reduced});
    const auto blended = pullLine(rig, small, 10, 0, &status);
    ASSERT_EQ(status, 0);
    // Each product is divided on its own, 46 + 100487 = 100533, whereas the full-size path divides
    // the sum once.
    EXPECT_EQ(blended[20], 896 * 200 / 3840 + int32_t(int64_t(2944) * 131071 / 3840));
    // Plane 1 is not written on this path and still reads zero.
    const auto untouched = std::vector<int32_t>(small.GetLineData(0, 1), small.GetLineData(0, 1) + kWidth);
    EXPECT_EQ(untouched[20], 0);
}

TEST_F(Sharpening, MainSharpeningMagnitudeAndItsMaximum)
{
    PlanesStage gain(25, lineLayout(), {nullptr, impulse(20, 10, -500)});
    qlcYGAPC_Procs magnitude("", lineLayout(), 4);
    magnitude.AddInput(&gain);
    // The maximum stage pulls the magnitude stage itself; only the end of the chain is pulled by
    // the test.
    qlcYGAPC2_Procs maximum("", lineLayout(), 4);
    maximum.AddInput(&magnitude);
    int32_t status;
    const auto lines = pull(rig, maximum, 9, 12, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines[0][19], 500);
    EXPECT_EQ(lines[2][21], 500);
    EXPECT_EQ(lines[3][20], 0);
    EXPECT_EQ(lines[1][22], 0);
}

// --- reduced-size sharpening

TEST_F(Sharpening, ReducedPathLaplacianCurveAndGain)
{
    rig.request.kind = 1;
    rig.setWord(kSet0 + 100 + 22, 1);  // the set's first gain record with a fixed amount
    PlanesStage balance(46, lineLayout(), {nullptr, nullptr, nullptr, nullptr, impulse(20, 10, 100)});
    // A brightness of 0 selects entry 0 of the gain tables for the whole line.
    PlanesStage mix(34, lineLayout(), {nullptr, nullptr, constant(0)});
    qlcPreAPCProcs stage("", lineLayout(), 4);
    feed(stage, {&balance, &noReducedLevel, &mix});
    int32_t status;
    const auto signal = pullLine(rig, stage, 10, 1, &status);
    ASSERT_EQ(status, 0);
    const auto curved = std::vector<int32_t>(stage.GetLineData(0, 0), stage.GetLineData(0, 0) + kWidth);
    EXPECT_EQ(curved[20], 400 * 8 / 2) << "the Laplacian times 8, through the curve at divisor 2";
    EXPECT_EQ(curved[21], -100 * 8 / 2);
    // Brightness index 0: entry 0 of the tables, which the low ramp brings to 0.
    EXPECT_EQ(signal[20], 0);
    EXPECT_EQ(stage.PosGainTable()[0], 0);
    EXPECT_EQ(signal[20], (1600 / 8) * stage.PosGainTable()[0]);
    // The first and last column use the vertical part only.
    PlanesStage edge(46, lineLayout(), {nullptr, nullptr, nullptr, nullptr, impulse(kLeft, 10, 100)});
    qlcPreAPCProcs atEdge("", lineLayout(), 4);
    feed(atEdge, {&edge, &noReducedLevel, &mix});
    pullLine(rig, atEdge, 10, 1, &status);
    ASSERT_EQ(status, 0);
    // Without the two horizontal neighbours the centre weighs 2 instead of 4, so 100 gives 200
    // here against 400 inside the line.
    EXPECT_EQ(atEdge.GetLineData(0, 0)[kLeft], 200 * 8 / 2);
}

TEST_F(Sharpening, ReducedPathGainIsLimited)
{
    rig.request.kind = 1;
    rig.setWord(kSet0 + 100 + 22, 1);
    // Beside the impulse the curve gives -4000 x 8 / 2 = -16000, or -2000 after the division by 8,
    // so any gain from 9 up passes the limit.
    PlanesStage balance(46, lineLayout(), {nullptr, nullptr, nullptr, nullptr, impulse(20, 10, 4000)});
    PlanesStage mix(34, lineLayout(), {nullptr, nullptr, constant(300)});
    qlcPreAPCProcs stage("", lineLayout(), 4);
    feed(stage, {&balance, &noReducedLevel, &mix});
    int32_t status;
    const auto signal = pullLine(rig, stage, 10, 1, &status);
    ASSERT_EQ(status, 0);
    // The limits are those of a signed 15-bit value, one further on the negative side.
    EXPECT_EQ(signal[20], 16383);
    EXPECT_EQ(signal[21], -16384);
}

TEST_F(Sharpening, ReducedPathCoringLevelFollowsGreen)
{
    // The ramp gives each column its own level, from 2400 at column 6 to 12400 at column 31, so
    // the loop covers table indices 37 to 193.
    PlanesStage balance(46, lineLayout(), {nullptr, nullptr, nullptr, nullptr, [](int x, int) { return x * 400; }});
    qlcPreY2BC_BcGainProcs stage("", lineLayout(), 4);
    stage.AddInput(&balance);
    int32_t status;
    const auto level = pullLine(rig, stage, 10, 1, &status);
    ASSERT_EQ(status, 0);
    // Amount 32 at full scale: each entry of the curve halved and doubled.
    for (int x = kLeft; x <= kRight; ++x)
        EXPECT_EQ(level[size_t(x)], stage.GainTable()[(x * 400) >> 6] * 8) << x;
    // Traced: 2400 >> 6 = 37, 37 x 15 >> 5 = 17, plus 18 is 35. Halving and doubling loses the low
    // bit, leaving 34, and 34 x 8 = 272.
    EXPECT_EQ(level[kLeft], (((((2400 >> 6) * 15) >> 5) + 18) * 32 >> 6) * 2 * 8);
}

}  // namespace
