/*
 * Checks how a table of polynomial coefficients becomes three 10x10x10 integer planes, and how HSL
 * conversion and adjustment records change single colours. ExpectedNode recomputes one node
 * independently, and CalcLucky's planes are compared with it through LuckyNodeIndex. OneRecord
 * builds the parameter sets for the tests that call ApplyLuckyRecords directly. Random inputs come
 * from fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "LuckyTable.h"

namespace devlibb {
namespace {

// The grid as its description reads, written out plainly: six-decimal coefficients, the
// monomials spelt as powers, the edge formula on the nodes of index 8 and 9.
int32_t ExpectedNode(const LuckyPolyTable& poly, int p, int i, int j, int k)
{
    // Index 7 gives 224/255; index 8 would give 256/255 and is capped, so indices 8 and 9 both
    // stand for full level.
    auto level = [](int x) { return std::min(1.0, 32.0 * x / 255.0); };
    auto value = [&](int x, int y, int z) {
        double r = level(x), g = level(y), b = level(z);
        const double monomial[19] = {r, g, b, std::pow(r, 2), r * g, r * b, std::pow(g, 2), g * b, std::pow(b, 2),
                                     std::pow(r, 3), r * r * g, r * r * b, r * g * g, r * g * b, r * b * b,
                                     std::pow(g, 3), g * g * b, g * b * b, std::pow(b, 3)};
        double sum = 0;
        // Coefficients are fixed point with 65536 as 1.0. The loop stops before column 19, which
        // the first test also fills with random values, so the comparison shows that CalcLucky
        // leaves that column out.
        for (int m = 0; m < 19; ++m)
            sum += std::trunc(poly.rows[p][m] / 65536.0 * 1e6) / 1e6 * monomial[m];
        return sum;
    };
    double x;
    if (i < 8 && j < 8 && k < 8)
        x = value(i, j, k);
    else
        x = (32 * value(std::min(i, 8), std::min(j, 8), std::min(k, 8)) -
             1.1 * value(std::min(i, 7), std::min(j, 7), std::min(k, 7))) / 30.9;
    double scaled = 255 * x;
    return scaled < 0 ? 0 : scaled > 288 ? 288 : int32_t(scaled);
}

TEST(LuckyTable, TheGridIsThePolynomialSampledAtTheNodes)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coefficient(-40000, 90000);
    LuckyPolyTable poly{};
    for (auto& row : poly.rows)
        for (auto& c : row)
            c = coefficient(random);
    LuckyGrid grid;
    CalcLucky(&poly, nullptr, &grid);
    int mismatches = 0;
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                for (int k = 0; k < 10; ++k)
                    mismatches += std::abs(grid.planes[p][LuckyNodeIndex(i, j, k)] - ExpectedNode(poly, p, i, j, k)) > 0;
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(grid.planes[0][0], 0);  // no constant term
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b) {
                EXPECT_EQ(grid.planes[p][LuckyNodeIndex(8, a, b)], grid.planes[p][LuckyNodeIndex(9, a, b)]);
                EXPECT_EQ(grid.planes[p][LuckyNodeIndex(a, b, 8)], grid.planes[p][LuckyNodeIndex(a, b, 9)]);
            }

    // A disabled adjustment set is ignored.
    LuckyParams disabled{};
    // Here 1 in enable switches the set off; OneRecord leaves the field at 0 and its records act.
    disabled.enable = 1;
    disabled.count = 1;
    disabled.records[0] = {4, {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 180, 50, 50}}};
    LuckyGrid same;
    CalcLucky(&poly, &disabled, &same);
    EXPECT_EQ(std::memcmp(same.planes, grid.planes, sizeof grid.planes), 0);
}

TEST(LuckyTable, TheIdentityGivesTheNodeLevelsAndTheEdgeFormula)
{
    LuckyPolyTable identity{};
    // The first three monomials are r, g and b, so a lone 1.0 in column p makes plane p return its
    // own input.
    for (int p = 0; p < 3; ++p)
        identity.rows[p][p] = 65536;
    LuckyGrid grid;
    CalcLucky(&identity, nullptr, &grid);
    const int32_t levels[10] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 256};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(grid.planes[0][LuckyNodeIndex(i, 3, 3)], levels[i]) << i;
        EXPECT_EQ(grid.planes[2][LuckyNodeIndex(3, 3, i)], levels[i]) << i;
    }
    LuckyPolyTable zero{};
    CalcLucky(&zero, nullptr, &grid);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ(grid.planes[1][n], 0);
}

TEST(LuckyTable, HslConversionsUseTheLibrarysSaturation)
{
    const double colours[][3] = {{1, 0, 0}, {0.2, 0.6, 0.4}, {0.9, 0.8, 0.1}, {0.3, 0.3, 0.3}, {0.1, 0.05, 0.7}};
    for (const auto& c : colours) {
        LuckyHsl hsl = RgbToHsl(c[0], c[1], c[2]);
        double max = std::max({c[0], c[1], c[2]}), min = std::min({c[0], c[1], c[2]});
        double l = (max + min) / 2;
        // The divisor is 1 + |2l - 1|, where textbook HSL has 1 - |2l - 1|. For (0.2, 0.6, 0.4) l
        // is 0.4, so s is 0.4 / 1.2 = 0.333 and not 0.5.
        EXPECT_NEAR(hsl.s, (max - min) / (1 + std::fabs(2 * l - 1)), 1e-12);
        double back[3];
        ASSERT_TRUE(HslToRgb(hsl, back));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], c[k], 1e-12);
    }
    double kept[3] = {0.5, 0.5, 0.5};
    // A hue of 6.0 is refused and the output array keeps its old content, so the return value has
    // to be checked.
    EXPECT_FALSE(HslToRgb({6.0, 0.5, 0.5}, kept));
    EXPECT_EQ(kept[0], 0.5);
}

// The first number of a point tells its role: 0 is the centre, 1 and 2 the lower and upper bounds,
// 3 a shift and 4 a target. Hue in degrees, saturation and lightness in percent follow.
LuckyParams OneRecord(LuckyPoint a, LuckyPoint b, LuckyPoint c, LuckyPoint d)
{
    LuckyParams params{};
    params.count = 1;
    params.records[0] = {4, {a, b, c, d}};
    return params;
}

TEST(LuckyTable, RecordsShiftHueWithinTheirWidthsUnlessATargetIsGiven)
{
    double green[3] = {0, 1, 0};
    // Hue from 60 to 180 degrees around 120; a 120-degree shift is limited to the upper width.
    LuckyParams limited = OneRecord({0, 120, 100, 50}, {1, 60, 0, 0}, {2, 180, 100, 100}, {3, 120, 0, 0});
    double colour[3] = {0, 1, 0};
    ApplyLuckyRecords(limited, colour);
    EXPECT_NEAR(colour[0], 0, 1e-9);
    EXPECT_NEAR(colour[1], 1, 1e-9);
    EXPECT_NEAR(colour[2], 1, 1e-9);  // cyan, 180 degrees

    // Zero widths act on every hue but limit the shift to nothing; a target overrides that.
    LuckyParams still = OneRecord({0, 120, 100, 50}, {1, 120, 100, 50}, {2, 120, 100, 50}, {3, 60, 0, 0});
    std::copy(green, green + 3, colour);
    ApplyLuckyRecords(still, colour);
    EXPECT_NEAR(colour[2], 0, 1e-9);
    LuckyParams targeted = OneRecord({0, 120, 100, 50}, {1, 120, 100, 50}, {2, 120, 100, 50}, {4, 240, 100, 50});
    std::copy(green, green + 3, colour);
    ApplyLuckyRecords(targeted, colour);
    EXPECT_NEAR(colour[0], 0, 1e-9);
    EXPECT_NEAR(colour[1], 0, 1e-9);
    EXPECT_NEAR(colour[2], 1, 1e-9);  // blue

    // A colour outside the record's hue range is left alone.
    double red[3] = {1, 0, 0};
    ApplyLuckyRecords(limited, red);
    EXPECT_EQ(red[0], 1);
    EXPECT_EQ(red[1], 0);
}

TEST(LuckyTable, SaturationNeverExceedsWhatTheLightnessAllows)
{
    LuckyParams boost = OneRecord({0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 100, 0});
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n = 0; n < 200; ++n) {
        double c[3] = {unit(random), unit(random), unit(random)};
        LuckyHsl before = RgbToHsl(c[0], c[1], c[2]);
        ApplyLuckyRecords(boost, c);
        LuckyHsl after = RgbToHsl(c[0], c[1], c[2]);
        // At lightness l the channels can differ by at most 2 * min(l, 1 - l), which is 0.5 at l =
        // 0.25. The lightness from before serves here because the record does not shift it.
        EXPECT_LE(after.s, 2 * std::min(before.l, 1 - before.l) + 1e-9);
    }
}

TEST(LuckyTable, TheOutsideFrameworkIsOptional)
{
    LuckyPolyTable poly{};
    LuckyGridDouble grid;
    // The 42 is a marker: without the framework the call returns 0 and leaves the grid as it was.
    // This holds only in a process that has not loaded the framework.
    grid.planes[0][0] = 42;
    EXPECT_EQ(CallTandemLucky(0, 0, &poly, 1, nullptr, 1, &grid), 0);
    EXPECT_EQ(grid.planes[0][0], 42);
}

}  // namespace
}  // namespace devlibb
