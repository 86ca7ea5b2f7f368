// The colour parameters of a gain set: interpolation over the temperature points, the choice
// between the two table sets by the distance below the locus, the matrix option and the
// record handed to the control.
#include <gtest/gtest.h>

#include <cstdlib>

#include "awb/AwbLibrary.h"
#include "support/AwbHandTable.h"

namespace {

struct AwbColor : AwbHandTable {
    void SetUp() override
    {
        AwbHandTable::SetUp();
        library.adj.SetColorTable(&table, &status);
        // Knots at x 500, 300, 100, -100, -300, -500 (reference locus flat: sensor x = x).
        for (int i = 0; i < 6; ++i) {
            table.w[size_t(529 + i)] = int16_t(-500 + 200 * i);
            table.w[size_t(535 + i)] = int16_t(-500 + 200 * i);
        }
        // Normal set: value v at point t is 100 v + t; alternative: -(100 v + t).
        for (int t = 0; t < 6; ++t) {
            for (int v = 0; v < 8; ++v) {
                table.w[size_t(541 + 8 * t + v)] = int16_t(100 * v + t);
                table.w[size_t(673 + 8 * t + v)] = int16_t(-(100 * v + t));
            }
        }
        table.w[827] = 20;  // normal below 20 under the locus
        table.w[828] = 60;  // alternative beyond 60
    }
    // Gains of a point.
    AwbGains At(int16_t x, int16_t y)
    {
        AwbGains g;
        EXPECT_EQ(library.adj.CoordsToGains(x, y, &g), 0);
        return g;
    }
    // The point the gains really stand for, after the round trip through gains.
    AwbPoint PointOf(const AwbGains& g)
    {
        AwbPoint p;
        library.adj.GainsToCoords(g, &p.x, &p.y);
        return p;
    }
};

TEST_F(AwbColor, TheDistanceBelowTheLocusChoosesOrFadesTheSets)
{
    int16_t p[22];
    // On the locus (D = 0 < s1): the normal set alone, interpolated at x between its knots.
    const AwbGains onLocus = At(-200, 0);
    const AwbPoint q = PointOf(onLocus);
    ASSERT_TRUE(library.adj.CalcColorParams(onLocus, p));
    // Knots -300 (point 1) and -100 (point 2): value 100 v + 1 to 100 v + 2, halfway.
    for (int v = 0; v < 8; ++v)
        EXPECT_NEAR(p[v], 100 * v + 1 + (q.x + 300) / 200.0, 1) << v;
    // Far below (D > s2): the alternative set.
    ASSERT_TRUE(library.adj.CalcColorParams(At(-200, -100), p));
    EXPECT_NEAR(p[3], -(300 + 1.5), 1);
    // In between, a cross-fade: D = 40 is halfway between 20 and 60.
    const AwbGains between = At(-200, -40);
    const AwbPoint b = PointOf(between);
    ASSERT_TRUE(library.adj.CalcColorParams(between, p));
    const double d = -b.y;
    const double e = (d - 20) / 40;  // share of the alternative set
    EXPECT_NEAR(p[3], (1 - e) * 301.5 - e * 301.5, 4);
    // Gains without a point give zeros.
    ASSERT_FALSE(library.adj.CalcColorParams(AwbGains{{0, 1024, 1024, 1024}}, p));
    for (int v = 0; v < 22; ++v)
        EXPECT_EQ(p[v], 0);
}

// Far below the locus the alternative set alone gives the values; its point 1 is first moved
// towards its point 0 by how near the point lies to the locus: its own value at or below
// l2 = yl - word 830, point 0's at or above l1 = yl - word 829, in between along the line.
TEST_F(AwbColor, TheAlternativeSetsPointOneLeansTowardsPointZeroNearTheLocus)
{
    table.w[829] = 70;
    table.w[830] = 150;
    const double point0 = -3000, own = -1000, point2 = -1000;
    table.w[673 + 3] = int16_t(point0);
    table.w[681 + 3] = int16_t(own);
    table.w[689 + 3] = int16_t(point2);
    for (int16_t y : {-200, -150, -110, -80, -65}) {
        const AwbGains g = At(-300, y);
        const AwbPoint q = PointOf(g);
        const double yl = library.ctrl.LocusY(q.x), l1 = yl - 70, l2 = yl - 150;
        ASSERT_GT(yl - q.y, 60) << "far enough below for the alternative set alone";
        const double point1 = q.y <= l2 ? own : q.y >= l1 ? point0 : own + (q.y - l2) * (point0 - own) / (l1 - l2);
        // x between knot -300 (point 1) and -100 (point 2).
        const double expected = point1 + (q.x + 300) * (point2 - point1) / 200;
        int16_t p[22];
        ASSERT_TRUE(library.adj.CalcColorParams(g, p));
        EXPECT_NEAR(p[3], expected, 4) << "y " << q.y << " x " << q.x;
    }
}

TEST_F(AwbColor, TheAlternativeSetNeverReadsItsFirstPoint)
{
    int16_t tables[6][22] = {};
    for (int t = 0; t < 6; ++t)
        tables[t][0] = int16_t(1000 * t);
    int16_t out[22];
    library.adj.InterpColorTables(-600, true, tables, out);
    EXPECT_EQ(out[0], 1000);  // below the second knot: the second point
    library.adj.InterpColorTables(-600, false, tables, out);
    EXPECT_EQ(out[0], 0);
    library.adj.InterpColorTables(-400, false, tables, out);
    EXPECT_NEAR(out[0], 500, 1);
    library.adj.InterpColorTables(800, true, tables, out);
    EXPECT_EQ(out[0], 5000);
}

TEST_F(AwbColor, TheMatrixOptionConvertsTheMatrixAndTheLastThreeValues)
{
    for (int t = 0; t < 6; ++t) {
        table.w[size_t(637 + t)] = 1000;  // P19
        table.w[size_t(643 + t)] = 1000;  // P20
        table.w[size_t(649 + t)] = 1000;  // P21
    }
    int16_t plain[22], converted[22];
    const AwbGains g = At(-200, 0);
    ASSERT_TRUE(library.adj.CalcColorParams(g, plain));
    status.matrixOption = 1;
    ASSERT_TRUE(library.adj.CalcColorParams(g, converted));
    EXPECT_EQ(converted[19], 759);
    EXPECT_EQ(converted[21], 1017);
    EXPECT_EQ(converted[20], 1225);
    // R = C M with M's rows (P0, -P0, -P1, P1), (P2 .. P5), (P6, -P6, -P7, P7).
    const long m[3][4] = {{plain[0], -plain[0], -plain[1], plain[1]},
                          {plain[2], plain[3], plain[4], plain[5]},
                          {plain[6], -plain[6], -plain[7], plain[7]}};
    const long c[3][3] = {{699, 1, -41}, {-185, 999, -40}, {88, 1, 972}};
    auto r = [&](int row, int col) { return (c[row][0] * m[0][col] + c[row][1] * m[1][col] + c[row][2] * m[2][col]) / 1000; };
    EXPECT_EQ(converted[0], r(0, 0));
    EXPECT_EQ(converted[1], r(0, 3));
    EXPECT_EQ(converted[4], r(1, 2));
    EXPECT_EQ(converted[7], r(2, 3));
    // Not for the develop's colour option in mode 0.
    status.colorOption = 1;
    ASSERT_TRUE(library.adj.CalcColorParams(g, converted));
    EXPECT_EQ(converted[0], plain[0]);
}

// A generation whose colour parameters take the flash point after a flash of any light code,
// cross-fade the two sets in whole percent and rescale the luminance weights to their own sum.
TEST_F(AwbColor, AGenerationsColourSwitchesChangeOnlyWhatTheyName)
{
    AwbGeneration percent = kTestAwbGeneration;
    percent.switches.flashPointAnyLightCode = true;
    percent.switches.colourBlendInPercent = true;
    percent.switches.luminanceWeightsKeepTheirSum = true;
    AwbLibrary lib{percent};
    lib.adj.SetEvalTable(&table, &status);
    lib.adj.SetLocusTable(&table, &status);
    lib.ctrl.SetTable(&table, &status);
    lib.adj.SetColorTable(&table, &status);
    // Value 3 the same at every point: 300 in the normal set, -300 in the alternative one.
    for (int t = 0; t < 6; ++t) {
        table.w[size_t(541 + 8 * t + 3)] = 300;
        table.w[size_t(673 + 8 * t + 3)] = -300;
    }
    int16_t p[22];
    for (int16_t y : {-23, -37, -41, -58}) {
        const AwbGains g = At(-200, y);
        const AwbPoint q = PointOf(g);
        // Locus y 0: the distances to the alternative set's edge (60) and from the normal one's (20).
        const int i = std::abs(q.y + 60), j = std::abs(-q.y - 20);
        const int e = 100 * i / (i + j);
        ASSERT_TRUE(lib.adj.CalcColorParams(g, p));
        EXPECT_EQ(p[3], (e * 300 + (100 - e) * -300) / 100) << "y " << q.y;
    }
    // The flash point takes point 0's place after a flash of light code 7 too.
    table.w[805 + 3] = 5555;
    status.flashFired = 1;
    status.lightCode = 7;
    ASSERT_TRUE(lib.adj.CalcColorParams(At(-600, 0), p));
    EXPECT_EQ(p[3], 5555);
    ASSERT_TRUE(library.adj.CalcColorParams(At(-600, 0), p));
    EXPECT_EQ(p[3], 300) << "the reference generation's flash point is light code 1's only";
    status.flashFired = 0;
    // Weights 1000 each: S = 3000, D = 2999000, c19' = 759, c21' = 1017, c20' = S - both.
    for (int t = 0; t < 6; ++t)
        for (int row : {637, 643, 649})
            table.w[size_t(row + t)] = 1000;
    status.matrixOption = 1;
    ASSERT_TRUE(lib.adj.CalcColorParams(At(-200, 0), p));
    EXPECT_EQ(p[19], 759);
    EXPECT_EQ(p[20], 3000 - 759 - 1017);
    EXPECT_EQ(p[21], 1017);
}

TEST_F(AwbColor, TheRecordCarriesOffsetBytesAndReciprocalGains)
{
    for (int w = 31; w <= 38; ++w)
        table.w[size_t(w)] = int16_t(w);
    AwbGains g{{1024, 512, 2048, 1024}};
    ASSERT_EQ(library.adj.SetColorToDriver(g), 0);
    AwbColorParams record;
    library.ctrl.GetColorParams(&record);
    int16_t p[22];
    ASSERT_TRUE(library.adj.CalcColorParams(g, p));
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(record.w[size_t(v)], p[v]);
    // Byte 16 and 17: P11 + word 32, P12 + word 31.
    EXPECT_EQ(record.w[8] & 0xFF, uint8_t(p[11] + 32));
    EXPECT_EQ((record.w[8] >> 8) & 0xFF, uint8_t(p[12] + 31));
    EXPECT_EQ(record.w[12] + 32, p[8]);  // the control keeps word 12 less 32
    EXPECT_EQ(record.w[18], 32768 / 512 - 32);  // gain 1
    EXPECT_EQ(record.w[19], 0);                 // gain 0 is 1024
    EXPECT_EQ(record.w[20], 0);                 // gain 2 above 1024
}

}  // namespace
