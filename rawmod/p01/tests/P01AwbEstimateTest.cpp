// The gain arithmetic and the light-source prior of the EC404_301 white-balance estimation:
// gains from sums, normalised and moved to chromaticity points (checked by the coordinates the
// moved gains have), blends along the locus, the base and flash gains of a type and code, and the
// weight trapezoids with their x limits, against values worked out by hand from a small table.
#include <gtest/gtest.h>

#include <vector>

#include "support/P01AwbTables.h"

#include "AWBsys.h"
#include "AwbEstimate.h"

namespace p01_awb_estimate_test {

using p01::AwbAdjustTable;
using p01::AwbGainSet;
using p01test::tableWith;

const AwbAdjustTable kTable = tableWith({
    {50, {1600, 1024, 1024, 1800, 2000, 1024, 1024, 1400}},  // automatic dark, bright
    {66, {1700, 1024, 1024, 1500}},                          // defaults
    {74, {1100, 1024, 1024, 1200, 1300, 1024, 1024, 1300, 1400, 1024, 1024, 1400}},  // presets 2 ... 4
    {98, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5}},  // preset 5 / flash 1, 135, other, 139, 134
    {146, {-1, -1, 0, 0, 1000, -1000}},                       // a flat locus at y 0
    {340, {100, 300}},                                        // automatic gain levels
    {442, {10, 50, 150, 190, 30, 70, 170, 210}},              // automatic trapezoids dark, bright
    {458, {40, 80, 160, 200}},                                // preset 1
    {490, {0, 20, 60, 100}},                                  // preset 5
    {522, {100, 200, 100, 300}},                              // corner levels
});

std::vector<int16_t> gains(const AwbGainSet& g)
{
    return std::vector<int16_t>(g.g, g.g + 4);
}

TEST(P01AwbEstimate, SumsToGainsAndNormalisation)
{
    AwbGainSet g{};
    const int32_t sums[4] = {200, 400, 200, 100};
    ASSERT_TRUE(p01::AwbSumsToGains(sums, 2, &g));
    // Means 100, 200, 100, 50: (450 >> 2) << 10 = 114688 over each.
    EXPECT_EQ(gains(g), (std::vector<int16_t>{1146, 573, 1146, 2293}));
    EXPECT_FALSE(p01::AwbSumsToGains(sums, 0, &g));
    const int32_t dark[4] = {200, 400, 1, 100};
    EXPECT_FALSE(p01::AwbSumsToGains(dark, 2, &g)) << "a mean of 0";

    AwbGainSet n{{2048, 1024, 1024, 512}};
    p01::AWBadj_NormalizeGains(&n, kTable);
    EXPECT_EQ(gains(n), (std::vector<int16_t>{2304, 1152, 1152, 576}));
    int32_t mean = 0;
    for (int16_t v : n.g)
        mean += p01::AwbChannelValue(v);
    EXPECT_NEAR(mean / 4, 1024, 2) << "the mean channel value becomes 1024";
    AwbGainSet zero{{1024, 0, 1024, 1024}};
    p01::AWBadj_NormalizeGains(&zero, kTable);
    EXPECT_EQ(gains(zero), (std::vector<int16_t>{1700, 1024, 1024, 1500}));
}

TEST(P01AwbEstimate, GainsAtAPointHaveThatPointsCoordinates)
{
    const AwbGainSet unity{{1024, 1024, 1024, 1024}};
    EXPECT_EQ(gains(p01::AwbGainsAtPoint(200, -100, unity, kTable)), (std::vector<int16_t>{1134, 932, 976, 1076}));
    for (const auto& [x, y] : {std::pair{200, -100}, std::pair{-150, 60}, std::pair{0, 0}, std::pair{90, 300}}) {
        // The move is scaled by the base's mean channel value: from a normalised base (mean 1024)
        // it meets the point to within the rounding of the channel values.
        AwbGainSet base{{1500, 1024, 1024, 1300}};
        p01::AWBadj_NormalizeGains(&base, kTable);
        const p01::AwbXY got = p01::AwbGainsXY(p01::AwbGainsAtPoint(x, y, base, kTable));
        EXPECT_NEAR(got.x, x, 4) << x << ", " << y;
        EXPECT_NEAR(got.y, y, 4) << x << ", " << y;
    }
    EXPECT_EQ(gains(p01::AwbGainsAtPoint(10, 10, AwbGainSet{{0, 1, 1, 1}}, kTable)),
              (std::vector<int16_t>{1700, 1024, 1024, 1500}));
}

TEST(P01AwbEstimate, BlendsMeetBetweenTheirSetsAlongTheLocus)
{
    const AwbGainSet a = p01::AwbGainsAtPoint(300, 40, AwbGainSet{{1024, 1024, 1024, 1024}}, kTable);
    const AwbGainSet b = p01::AwbGainsAtPoint(-100, -80, AwbGainSet{{1024, 1024, 1024, 1024}}, kTable);
    EXPECT_EQ(gains(p01::AWBadj_BlendGains(a, b, 0, kTable)), gains(b));
    EXPECT_EQ(gains(p01::AWBadj_BlendGains(a, b, 100, kTable)), gains(a));
    const p01::AwbXY xa = p01::AwbGainsXY(a), xb = p01::AwbGainsXY(b);
    for (int p : {25, 50, 70}) {
        const p01::AwbXY got = p01::AwbGainsXY(p01::AWBadj_BlendGains(a, b, p, kTable));
        EXPECT_NEAR(got.x, (p * xa.x + (100 - p) * xb.x) / 100, 12) << p;
        EXPECT_NEAR(got.y, (p * xa.y + (100 - p) * xb.y) / 100, 12) << p;  // the locus is flat at 0
    }
    EXPECT_EQ(gains(p01::AwbBlendIfLow(a, b, 10, kTable)), gains(a));
    EXPECT_EQ(gains(p01::AwbBlendIfLow(a, b, 3, kTable)), gains(p01::AWBadj_BlendGains(a, b, 30, kTable)));
}

TEST(P01AwbEstimate, BaseAndFlashGainsOfTypesAndCodes)
{
    EXPECT_EQ(gains(p01::AwbBaseGains(kTable, 0, 50)), (std::vector<int16_t>{1600, 1024, 1024, 1800}));
    EXPECT_EQ(gains(p01::AwbBaseGains(kTable, 0, 300)), (std::vector<int16_t>{2000, 1024, 1024, 1400}));
    // Halfway: s = 32 x (1600 - 2000) / (100 - 300) = 64, 2000 + 64 x 200 / 32 - 64 x 300 / 32.
    EXPECT_EQ(p01::AwbBaseGains(kTable, 0, 200).g[0], 1800);
    EXPECT_EQ(p01::AwbBaseGains(kTable, 0, 200).g[3], 1600);
    EXPECT_EQ(p01::AwbBaseGains(kTable, 3, 0).g[0], 1300);
    EXPECT_EQ(p01::AwbBaseGains(kTable, 5, 0).g[0], 1) << "preset 5 shares its words with the first flash set";
    EXPECT_EQ(p01::AwbBaseGains(kTable, 1, 0).g[0], 1700);
    EXPECT_EQ(p01::AwbBaseGains(kTable, 6, 0).g[0], 1700);
    for (const auto& [code, first] : {std::pair{1, 1}, std::pair{135, 2}, std::pair{139, 4}, std::pair{134, 5},
                                      std::pair{0, 3}, std::pair{2, 3}})
        EXPECT_EQ(p01::AwbFlashGains(kTable, int16_t(code)).g[0], first) << code;
}

TEST(P01AwbEstimate, TheLightSourceWeightIsTheTrapezoidOfTheCondition)
{
    p01::AwbEstimate preset1{};
    preset1.condition.type = 1;
    for (const auto& [n, w] : {std::pair{30, 0}, std::pair{40, 0}, std::pair{60, 50}, std::pair{100, 100},
                               std::pair{159, 100}, std::pair{180, 50}, std::pair{200, 0}, std::pair{500, 0}})
        EXPECT_EQ(p01::AWBsys_Weight(kTable, preset1, n), w) << n;
    p01::AwbEstimate flash = preset1;
    flash.condition.flash = 1;
    EXPECT_EQ(p01::AWBsys_Weight(kTable, flash, 40), 100) << "preset 5's trapezoid under flash";
    // The automatic trapezoid between its dark and bright corners: at level 150 corners 0 and 1
    // are halfway (20, 60), corners 2 and 3 a quarter of the way (155, 195).
    const p01::AwbTrapezoid t = p01::AwbTrapezoidOf(kTable, 0, 0, 150);
    EXPECT_EQ(std::vector<int16_t>(t.w, t.w + 4), (std::vector<int16_t>{20, 60, 155, 195}));

    int32_t lo = 0, hi = 0;
    p01::AWBsys_XLimits(kTable, 0, 1, 0, &lo, &hi);
    EXPECT_EQ(lo, 80);
    EXPECT_EQ(hi, 160);
    p01::AWBsys_XLimits(kTable, 0, 1, 1, &lo, &hi);
    EXPECT_EQ(lo, 20) << "under flash the lower limit is preset 5's";
    EXPECT_EQ(hi, 160);
}

}  // namespace p01_awb_estimate_test
