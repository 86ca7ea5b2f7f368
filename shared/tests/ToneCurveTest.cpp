/*
 * Checks the two halves of the tone curve code: mapping 12-bit codes between a linear and a
 * logarithmic axis, and filling lookup tables from a few curve points. The expected numbers cover
 * exact knots, the clamp at the top, extension past the outer points and the fallbacks for point
 * lists that allow no spline.
 */
#include "tonecurve/qlToneCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ToneCurve, PositionsBetweenTheLinearAndTheLogarithmicAxis)
{
    // Codes up to 16 share position 0. Code 32 is twice 16, so it lands at log10(2) * 4095 /
    // log10(255.9375) = 511.9, cut to 511.
    const std::pair<uint16_t, uint16_t> toLog[] = {
        {0, 0}, {15, 0}, {16, 0}, {17, 44}, {32, 511}, {256, 2047}, {4095, 4095},
    };
    for (auto [linear, log] : toLog)
        EXPECT_EQ(qlNormalPosToLogPos(linear), log) << linear;
    EXPECT_EQ(qlLogPosToNormalPos(0), 16);
    // Both directions cut fractions, so a round trip can lose one: 32 goes to 511, and 511 comes
    // back as 31.
    EXPECT_EQ(qlLogPosToNormalPos(511), 31);
    // At the top, rounding in pow may leave the result just under 4095, so the cut value may be
    // 4094.
    EXPECT_GE(qlLogPosToNormalPos(4095), 4094);
    EXPECT_LE(qlLogPosToNormalPos(4095), 4095);
    uint16_t previous = 0;
    for (uint32_t log = 0; log <= 4095; ++log) {
        const uint16_t linear = qlLogPosToNormalPos(static_cast<uint16_t>(log));
        ASSERT_GE(linear, previous) << log;
        previous = linear;
    }
    // Codes outside the 12-bit axis give some value, never undefined arithmetic.
    (void)qlLogPosToNormalPos(65535);
    (void)qlNormalPosToLogPos(65535);
}

TEST(ToneCurve, IdentityTableResamplesOntoTheLogarithmicAxis)
{
    std::vector<uint16_t> identity(4096), log(4096);
    for (int i = 0; i < 4096; ++i)
        identity[i] = static_cast<uint16_t>(i);
    qlNormalTblToLogTbl(identity.data(), log.data());
    // The logarithmic axis starts at linear code 16, so the first entry is source[16], not
    // source[0].
    EXPECT_EQ(log[0], 16);
    EXPECT_GE(log[4095], 4094);
    for (int i = 1; i < 4096; ++i)
        ASSERT_GE(log[i], log[i - 1]) << i;
    // With an identity source, each entry is simply the linear code its position maps to.
    EXPECT_EQ(log[2047], qlLogPosToNormalPos(2047));
}

TEST(ToneCurve, SplinePassesThroughItsKnotsAndStaysInsideTheMaximum)
{
    // The knots lie almost on a line of slope one half, so the entry midway between the first two
    // is close to 512.
    const qlDevT_Point bend[] = {{0, 0}, {2048, 1024}, {4095, 2047}};
    std::vector<int16_t> table(4096, -1);
    EXPECT_EQ(qlMakeSplineTable(bend, 3, table.data(), 4096, 4096), 0);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[2048], 1024);
    EXPECT_NEAR(table[4095], 2047, 1);
    EXPECT_NEAR(table[1024], 512, 3);

    // A steep rise into a plateau overshoots; the clamp holds every entry to 0..M-1.
    const qlDevT_Point overshoot[] = {{0, 0}, {300, 4000}, {600, 4095}, {4095, 4095}};
    EXPECT_EQ(qlMakeSplineTable(overshoot, 4, table.data(), 4096, 4096), 0);
    // The flag makes sure that the top value is really reached, so the range checks are not passed
    // by a curve that stays low.
    bool clamped = false;
    for (int16_t entry : table) {
        ASSERT_GE(entry, 0);
        ASSERT_LE(entry, 4095);
        clamped = clamped || entry == 4095;
    }
    EXPECT_TRUE(clamped);
    EXPECT_EQ(table[300], 4000);
}

TEST(ToneCurve, TwoPointsGiveTheStraightLineThroughThemUpToTheClamp)
{
    // The line is y = 2x - 100: entry 150 gives 200 and 400 gives 700. Entry 0 would be -100 and
    // becomes 0; entry 999 would be 1898 and becomes 999.
    const qlDevT_Point line[] = {{100, 100}, {200, 300}};
    std::vector<int16_t> table(1000);
    qlMakeSplineTable(line, 2, table.data(), 1000, 1000);
    EXPECT_EQ(table[50], 0);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[150], 200);
    EXPECT_EQ(table[400], 700);
    EXPECT_EQ(table[999], 999);
}

TEST(ToneCurve, DegeneratePointListsGiveLinearTablesWithoutDividingByZero)
{
    struct Case {
        std::vector<qlDevT_Point> points;
        std::vector<std::pair<int, int>> expected;  // entry, value
    };
    // No point, one point or a single distinct x gives the identity. In the fourth row (100, 80)
    // is dropped in favour of (100, 50), leaving a slope of one half that runs on past the last
    // knot to 200 at entry 400.
    const Case cases[] = {
        {{}, {{0, 0}, {77, 77}, {4095, 4095}}},
        {{{500, 900}}, {{0, 0}, {77, 77}, {4095, 4095}}},
        {{{500, 900}, {500, 100}}, {{0, 0}, {77, 77}}},
        {{{0, 0}, {100, 50}, {100, 80}, {200, 100}}, {{50, 25}, {100, 50}, {150, 75}, {400, 200}}},
        {{{0, 0}, {100, 100}, {0, 50}}, {{50, 50}, {100, 100}, {200, 200}}},  // falls back: x=0 twice
    };
    // The table starts at -1, so an entry that was never written fails the range check at the end.
    for (const Case& c : cases) {
        std::vector<int16_t> table(4096, -1);
        qlMakeSplineTable(c.points.data(), static_cast<uint16_t>(c.points.size()), table.data(), 4096, 4096);
        for (auto [entry, value] : c.expected)
            EXPECT_EQ(table[entry], value) << c.points.size() << " points, entry " << entry;
        for (int16_t entry : table)
            ASSERT_TRUE(entry >= 0 && entry <= 4095);
    }
}

TEST(ToneCurve, SortingIsStableAndLeavesTheCallersPointsAlone)
{
    // The two points at x = 100 must keep their order, 20 before 30, and the largest 16-bit x must
    // sort like the rest.
    const qlDevT_Point given[] = {{300, 10}, {100, 20}, {100, 30}, {65535, 1}, {0, 5}};
    qlDevT_Point sorted[5];
    ql::sortPointsByX(given, 5, sorted);
    const qlDevT_Point expected[] = {{0, 5}, {100, 20}, {100, 30}, {300, 10}, {65535, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sorted[i].x, expected[i].x) << i;
        EXPECT_EQ(sorted[i].y, expected[i].y) << i;
    }

    const qlDevT_Point unordered[] = {{4095, 4095}, {0, 0}, {2048, 1024}};
    std::vector<int16_t> viaEx(4096), direct(4096);
    // The Ex variant sorts a copy first, so its table must equal the one made from points already
    // in order.
    qlGetSplineArrayEx(unordered, 3, viaEx.data(), 4096, 4096);
    const qlDevT_Point ordered[] = {{0, 0}, {2048, 1024}, {4095, 4095}};
    qlMakeSplineTable(ordered, 3, direct.data(), 4096, 4096);
    EXPECT_EQ(viaEx, direct);
    EXPECT_EQ(unordered[0].x, 4095) << "the caller's array is not sorted in place";
}

TEST(ToneCurve, FourPointCurveRunsFromZeroToTheTopOfTheAxis)
{
    // The function adds (0, 0) and (4095, 4095) around the four points, so all six knots lie on
    // the diagonal.
    const qlDevT_Point onDiagonal[4] = {{1000, 1000}, {2000, 2000}, {3000, 3000}, {3500, 3500}};
    std::vector<int16_t> table(4096, -1);
    EXPECT_EQ(qlGetSplineArray(onDiagonal, table.data()), 0);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1000], 1000);
    EXPECT_EQ(table[4095], 4095);
    // One step of tolerance covers float rounding before the fraction is cut.
    for (int j = 0; j < 4096; ++j)
        ASSERT_LE(std::abs(table[j] - j), 1) << j;

    // These points lie above the diagonal, so the curve must already be lifted before the first of
    // them, at entry 512.
    const qlDevT_Point lifted[4] = {{1024, 1500}, {2048, 2600}, {3072, 3500}, {3500, 3900}};
    qlGetSplineArray(lifted, table.data());
    EXPECT_EQ(table[2048], 2600);
    EXPECT_GT(table[512], 512);
}

}  // namespace
