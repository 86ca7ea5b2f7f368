// The white-balance gain arithmetic of the 110, 111 and 112 cameras against hand computations:
// the chromaticity plane and its way back, averages from sums, the eight zones a type averages
// (with table bytes that name zones the cameras do not have) and the level correction.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "qlP02AwbGains.h"

namespace p02_awb_gains_test {

using p02::AwbConditions;
using p02::AwbTable;
using p02::AwbZone;

AwbGains Gains(uint16_t g0, uint16_t g1, uint16_t g2, uint16_t g3)
{
    AwbGains g;
    g.g = {g0, g1, g2, g3};
    return g;
}

TEST(P02AwbInterpolate, HoldsItsEndsAndTruncatesEveryDivision)
{
    const struct {
        int16_t x0, x1, y0, y1, x, y;
    } cases[] = {
        {100, 200, 5, 9, 100, 5},
        {100, 200, 5, 9, 250, 9},
        // Slope 7168 / 10 = 716, then 7 - 7160 / 1024 + 2148 / 1024 = 7 - 6 + 2; rounding would
        // give 717 and 7 - 7 + 2.
        {0, 10, 0, 7, 3, 3},
        // Slope -716, then 0 + 6 - 2: each quotient toward zero.
        {0, 10, 7, 0, 3, 4},
        {-400, -200, 20, 120, -300, 70},
        // A falling pair holds its first value for every x up to its first point.
        {100, 0, 10, 20, 50, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p02::AwbInterpolate(c.x0, c.x1, c.y0, c.y1, c.x), c.y)
            << c.x0 << " " << c.x1 << " " << c.y0 << " " << c.y1 << " at " << c.x;
}

TEST(P02AwbCoords, PointsGiveTheirGainsAndTheGainsGiveThePointBack)
{
    struct Case {
        int16_t x, y;
        uint16_t g0, g1, g2;  // g3 equals g0
    };
    // g0 = 5242880 / (4096 - 5y), g1 = 10485760 / (8192 + 5x + 10y), g2 = 10485760 / (8192 + 10y - 5x),
    // worked out by hand.
    const Case cases[] = {
        {0, 0, 1280, 1280, 1280},
        {100, 0, 1280, 1206, 1363},
        {0, 100, 1457, 1140, 1140},
        {-200, -150, 1081, 1842, 1363},
    };
    for (const Case& c : cases) {
        AwbGains g;
        ASSERT_EQ(p02::AwbGainsFromCoords(c.x, c.y, &g), 0) << c.x << "," << c.y;
        EXPECT_EQ(g.g[0], c.g0);
        EXPECT_EQ(g.g[3], c.g0);
        EXPECT_EQ(g.g[1], c.g1);
        EXPECT_EQ(g.g[2], c.g2);
        int16_t x = 0, y = 0;
        ASSERT_EQ(p02::AwbGainsToCoords(g, &x, &y), 0);
        EXPECT_NEAR(x, c.x, 3) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.y, 3) << c.x << "," << c.y;
    }
}

TEST(P02AwbCoords, DenominatorsThatVanishInSixteenBitsAndZeroGainsFail)
{
    const struct {
        int16_t x, y;
    } failing[] = {{0, -12288}, {24576, 0}, {-24576, 0}};
    for (const auto& p : failing) {
        AwbGains g = Gains(7, 7, 7, 7);
        EXPECT_EQ(p02::AwbGainsFromCoords(p.x, p.y, &g), 1) << p.x << "," << p.y;
        EXPECT_EQ(g.g[0], 7) << "nothing is written";
    }
    int16_t x = 5, y = 5;
    EXPECT_EQ(p02::AwbGainsToCoords(Gains(1024, 0, 1024, 1024), &x, &y), 1);
    const int16_t black[4] = {0, 0, 0, 0};
    EXPECT_EQ(p02::AwbAveragesToCoords(black, &x, &y), 1);
    EXPECT_EQ(x, 5);
}

TEST(P02AwbSums, EachChannelGetsTheMeanOverItsAverage)
{
    struct Case {
        uint32_t s[4];
        uint32_t n;
    };
    const Case cases[] = {
        {{1000, 1000, 1000, 1000}, 10},
        {{1000, 2000, 1000, 1000}, 10},
        {{3000, 1500, 900, 3100}, 7},
        {{5000000, 10000000, 5000000, 6000000}, 1000},  // past the fine averages
    };
    for (const Case& c : cases) {
        AwbGains g;
        ASSERT_EQ(p02::AwbSumsToGains(c.s, c.n, &g), 0);
        double mean = 0;
        for (uint32_t s : c.s)
            mean += double(s) / 4;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(g.g[size_t(i)], 1024.0 * mean / c.s[i], 1.5) << "channel " << i;
    }
    AwbGains g = Gains(1, 1, 1, 1);
    const uint32_t some[4] = {10, 10, 10, 10};
    EXPECT_EQ(p02::AwbSumsToGains(some, 0, &g), 1);
    EXPECT_EQ(g.g[0], 0) << "a failure leaves zero gains";
    const uint32_t dark[4] = {10, 0, 10, 10};
    EXPECT_EQ(p02::AwbSumsToGains(dark, 10, &g), 1);
}

// Eight zones, zone z with channel averages that make gains of its own, counts 10 x (z + 1).
std::array<AwbZone, p02::kAwbZones> EightZones()
{
    std::array<AwbZone, p02::kAwbZones> zones;
    for (int z = 0; z < p02::kAwbZones; ++z) {
        AwbZone& zone = zones[size_t(z)];
        zone.count = uint32_t(10 * (z + 1));
        zone.averages[0] = zone.averages[3] = 400;
        zone.averages[1] = int16_t(200 + 20 * z);
        zone.averages[2] = int16_t(600 - 20 * z);
    }
    return zones;
}

// The gains of zones first to last with equal weights: the sums of the zones' averages, each
// weighted by its count, against their mean.
void ExpectZoneGains(const std::array<AwbZone, p02::kAwbZones>& zones, int first, int last, uint32_t total,
                     const AwbGains& g)
{
    uint32_t n = 0;
    double sums[4] = {};
    for (int z = first; z <= last; ++z) {
        n += zones[size_t(z)].count;
        for (int i = 0; i < 4; ++i)
            sums[i] += double(zones[size_t(z)].count) * zones[size_t(z)].averages[i];
    }
    EXPECT_EQ(total, n);
    const double mean = (sums[0] + sums[1] + sums[2] + sums[3]) / 4;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(g.g[size_t(i)], 1024.0 * mean / sums[i], 1.5) << "channel " << i;
}

TEST(P02AwbZones, APresetTypeAveragesTheZonesOfItsRangeWithEqualWeights)
{
    AwbTable t;
    AwbConditions c;
    c.type = 2;
    t.words[733 + 4] = 2;
    t.words[734 + 4] = 5;
    auto zones = EightZones();
    AwbGains g;
    const uint32_t total = p02::AwbWeightZones(t, c, zones, 0, &g);
    ExpectZoneGains(zones, 2, 5, total, g);
    for (const AwbZone& z : zones)
        EXPECT_EQ(z.weight, 1024);
}

TEST(P02AwbZones, RangeBytesPastTheEighthZoneAreCutToTheZonesThereAre)
{
    struct Case {
        uint8_t type;
        int flag;
        int16_t lightCode;
        int word;  // of the range's first byte
        int16_t first, last;
        int wantFirst, wantLast;  // -1: no zone
    };
    const Case cases[] = {
        {1, 0, 1, 735, 3, 0x00FF, 3, 7},
        {5, 0, 1, 743, 0x0102, 0x7F09, 2, 7},  // only the low bytes count
        {0, 1, 1, 745, 6, 200, 6, 7},          // the flash range of light code 1
        {0, 1, 135, 747, 1, 4, 1, 4},          // and of any other code
        {3, 0, 1, 739, 9, 250, -1, -1},        // a range that starts past the zones is empty
        {4, 0, 1, 741, 5, 2, -1, -1},
    };
    for (const Case& k : cases) {
        AwbTable t;
        t.words[size_t(k.word)] = k.first;
        t.words[size_t(k.word + 1)] = k.last;
        AwbConditions c;
        c.type = k.type;
        c.lightCode = k.lightCode;
        auto zones = EightZones();
        AwbGains g = Gains(9, 9, 9, 9);
        const uint32_t total = p02::AwbWeightZones(t, c, zones, k.flag, &g);
        if (k.wantFirst < 0) {
            EXPECT_EQ(total, 0u) << "word " << k.word;
            continue;
        }
        SCOPED_TRACE(k.word);
        ExpectZoneGains(zones, k.wantFirst, k.wantLast, total, g);
    }
    AwbTable t;
    AwbConditions custom;
    custom.type = 7;
    int first = 0, last = 0;
    EXPECT_FALSE(p02::AwbZoneRange(t, custom, 0, &first, &last));
}

TEST(P02AwbZones, TheAutomaticTypeWeightsAZoneByItsXOnEverySegment)
{
    AwbTable t;
    t.words[21] = 1024;  // the reference scale is the x axis itself
    t.words[23] = 0;
    t.words[25] = -1024;
    const int16_t points[5] = {-400, -200, 0, 200, 400};  // h, l, m, o, t
    for (int k = 0; k < 5; ++k)
        t.words[size_t(426 + k)] = points[k];
    // Weights c = 100, d = 900, e = 1000, f = 600, g = 200 at every scene level.
    t.words[412] = t.words[413] = 100;
    t.words[414] = 900;
    t.words[415] = 1000;
    t.words[416] = t.words[417] = 600;
    t.words[418] = t.words[419] = 200;
    t.words[733] = 0;
    t.words[734] = 7;
    // Zones whose x runs from about -490 to +490, so that every segment of the weight is met:
    // averages 400 +- a give x = 4.096 a.
    auto zones = EightZones();
    const int16_t apart[p02::kAwbZones] = {-120, -75, -30, -10, 10, 30, 75, 120};
    for (int k = 0; k < p02::kAwbZones; ++k) {
        zones[size_t(k)].averages[1] = int16_t(400 + apart[k]);
        zones[size_t(k)].averages[2] = int16_t(400 - apart[k]);
    }
    // Zone x of its averages: (c1 + c3 - c0 - c2) x 10240 / D.
    AwbGains g;
    p02::AwbWeightZones(t, AwbConditions{}, zones, 0, &g);
    std::set<int> segments;
    for (const AwbZone& z : zones) {
        const double c0 = z.averages[0], c1 = z.averages[1], c2 = z.averages[2], c3 = z.averages[3];
        const double p = std::trunc((c1 + c2 + 2) / 4), q = std::trunc((c0 + c3 + 2) / 4);
        const double d = std::trunc(((c0 + c1 + c2 + c3 + p + q) * 10 + 2) / 4);
        const double x = std::trunc((c1 + c3 - c0 - c2) * 10240 / d);
        double want;
        if (x < 0)
            want = x <= -400 ? 100 : x >= -200 ? 900 : 100 + (x + 400) * 800 / 200;
        else if (x < 200)
            want = 1000 - x * 400 / 200;
        else
            want = x >= 400 ? 200 : 600 - (x - 200) * 400 / 200;
        EXPECT_NEAR(z.weight, want, 2) << "x " << x;
        segments.insert(x <= -400 ? 0 : x < -200 ? 1 : x < 0 ? 2 : x < 200 ? 3 : x < 400 ? 4 : 5);
    }
    EXPECT_EQ(segments.size(), 6u) << "every segment of the weight is met";
}

TEST(P02AwbFlash, ALightCodeTakesItsOwnPresetAndAnyOtherCodeTheCommonOne)
{
    AwbTable t;
    for (int w = 61; w <= 88; ++w)
        t.words[size_t(w)] = int16_t(w * 10);
    const struct {
        int16_t lightCode;
        int word;
    } cases[] = {{1, 61}, {135, 65}, {133, 69}, {134, 77}, {137, 81}, {138, 85}, {0, 73}, {136, 73}, {2, 73}};
    for (const auto& c : cases) {
        const AwbGains g = p02::AwbFlashPresetGains(t, c.lightCode);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g.g[size_t(i)], (c.word + i) * 10) << "light code " << c.lightCode;
    }
}

TEST(P02AwbLevel, GainsAreScaledToAMeanOf1280AndDividedByTheirLevelToThePreset)
{
    const AwbGains in = Gains(1000, 2000, 1500, 500);  // mean 1250
    const AwbGains scaled = p02::AwbScaleGainsToMean(in);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(scaled.g[i], in.g[i] * 1280.0 / 1250, 2);
    EXPECT_EQ(p02::AwbScaleGainsToMean(Gains(1, 1, 1, 0)).g[0], 1) << "a mean of 0 is left alone";

    AwbTable t;
    const int16_t preset[4] = {1100, 900, 1500, 1100};  // type 1, words 41 to 44
    for (int i = 0; i < 4; ++i)
        t.words[size_t(41 + i)] = preset[i];
    AwbConditions c;
    c.type = 1;
    const AwbGains p = p02::AwbScaleGainsToMean(Gains(1100, 900, 1500, 1100));
    const AwbGains same = p02::AwbCorrectGainLevel(t, c, p);
    EXPECT_EQ(same.g, p.g) << "gains at the preset's level stay as they are";

    // Channels weighted 3, 3, 1, 3: gains at 0.95 of the preset on every channel have level
    // 0.95 and come back up to it; at 0.5 the level stops at 870.
    for (const double f : {0.95, 0.5}) {
        AwbGains g;
        for (size_t i = 0; i < 4; ++i)
            g.g[i] = uint16_t(std::lround(p.g[i] * f));
        double level = 0;
        const double w[4] = {3, 3, 1, 3};
        for (size_t i = 0; i < 4; ++i)
            level += std::trunc(1024 * w[i] * g.g[i] / p.g[i]);
        const double b = std::max(870.0, std::trunc(level / 10));
        const AwbGains out = p02::AwbCorrectGainLevel(t, c, g);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(out.g[i], g.g[i] * 1024.0 / b, 1) << f << " channel " << i;
    }
}

}  // namespace p02_awb_gains_test
