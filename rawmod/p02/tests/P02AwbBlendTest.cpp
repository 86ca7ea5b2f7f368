// How the 110, 111 and 112 cameras' white balance combines gain sets, checked by the points the
// gains stand for (worked out by hand from small tables): blends along a kinked locus, presets
// by type and scene level, the dim-scene estimate from the blocks, the flash zones, the mix of
// flash and ambient light and the clamp into the type's limits.
#include <gtest/gtest.h>

#include "qlP02AwbBlend.h"
#include "support/P02AwbFixtures.h"

namespace p02_awb_blend_test {

using p02::AwbConditions;
using p02::AwbTable;

AwbGains At(int16_t x, int16_t y)
{
    AwbGains g;
    EXPECT_EQ(p02::AwbGainsFromCoords(x, y, &g), 0);
    return g;
}

// The gains' point is the given one, up to the rounding of the way there and back.
void ExpectPoint(const AwbGains& g, int x, int y, const char* what)
{
    int16_t gx = 0, gy = 0;
    ASSERT_EQ(p02::AwbGainsToCoords(g, &gx, &gy), 0) << what;
    EXPECT_NEAR(gx, x, 4) << what;
    EXPECT_NEAR(gy, y, 4) << what;
}

void PutGains(AwbTable& t, int word, const AwbGains& g)
{
    for (int i = 0; i < 4; ++i)
        t.words[size_t(word + i)] = int16_t(g.g[size_t(i)]);
}

// The reference scale is the x axis; the second locus is 0 up to x = 0 and x / 2 beyond, the
// integration locus flat at 0. Automatic presets at (-300, 0) and (300, 0), blended from all of
// the first at level 0 to all of the second at 100; type-1 preset at (0, 0), type 2 at
// (100, 50). The window counts 320 x 319 / 16 = 6380 pixels.
AwbTable BlendTable()
{
    AwbTable t;
    auto& w = t.words;
    w[21] = 1024, w[25] = -1024;
    w[221] = 0;
    w[218] = w[226] = w[234] = 512;
    PutGains(t, 33, At(-300, 0));
    PutGains(t, 37, At(300, 0));
    w[410] = 0, w[411] = 100;
    PutGains(t, 41, At(0, 0));
    PutGains(t, 45, At(100, 50));
    w[757] = 0, w[758] = 0, w[759] = 320, w[760] = 320, w[763] = 320, w[764] = 320;
    return t;
}

TEST(P02AwbBlend, GainsBlendAlongTheSecondLocusAndASetWithoutAPointGivesWay)
{
    const AwbTable t = BlendTable();
    const AwbGains a = At(-200, 40), b = At(200, 100);  // 40 and 0 above the locus
    const AwbGains none = {{1024, 0, 1024, 1024}};
    ExpectPoint(p02::AwbBlendGains(t, a, b, 50), 0, 20, "halfway: x 0, half of the distances above 0");
    ExpectPoint(p02::AwbBlendGains(t, a, b, 25), 100, 60, "a quarter: x 100, 10 above 50");
    ExpectPoint(p02::AwbBlendGains(t, a, b, 356), -200, 40, "the share is a byte: 356 is 100");
    EXPECT_EQ(p02::AwbBlendGains(t, none, b, 50).g, b.g);
    EXPECT_EQ(p02::AwbBlendGains(t, a, none, 50).g, a.g);
}

TEST(P02AwbBlend, PresetsGoByTypeAndTheAutomaticOnesByTheSceneLevel)
{
    const AwbTable t = BlendTable();
    const struct {
        AwbConditions c;
        int flag;
        int x, y;
    } cases[] = {
        {p02test::Conditions(0, 0), 0, -300, 0},
        {p02test::Conditions(0, 100), 0, 300, 0},
        {p02test::Conditions(6, 50), 0, 0, -75},  // halfway at x 0: the distances 0 and -150 from the locus
        {p02test::Conditions(0, 50), 1, 0, 0},   // flag 1: the type-1 preset
        {p02test::Conditions(2), 0, 100, 50},
        {p02test::Conditions(2), 1, 100, 50},
    };
    for (const auto& k : cases) {
        AwbGains g;
        ASSERT_TRUE(p02::AwbLookupPresetGains(t, k.c, k.flag, &g));
        ExpectPoint(g, k.x, k.y, "preset");
    }
    AwbGains g;
    EXPECT_FALSE(p02::AwbLookupPresetGains(t, p02test::Conditions(8), 0, &g));
}

// Blocks, linked, with their points and counts.
struct Blocks {
    explicit Blocks(std::initializer_list<std::array<int, 3>> points)
    {
        int i = 0;
        for (const auto& p : points) {
            r[i].x = int16_t(p[0]);
            r[i].y = int16_t(p[1]);
            r[i].count = uint32_t(p[2]);
            ++i;
        }
        p02test::LinkBlocks(r, i);
    }
    p02::AwbBlockRecord r[4];
};

TEST(P02AwbBlend, ADimSceneTakesTheMeanOfItsBlocksAtTheirPointsInsideTheLimits)
{
    // Type 2 integrates x from -500 to 500 with a band of 100 each side of the flat locus.
    AwbTable t = BlendTable();
    t.words[243] = -500, t.words[250] = 500;
    t.words[737] = 0, t.words[738] = 7;
    t.words[132] = -1000, t.words[166] = 1000;
    t.words[351] = 100, t.words[345] = 100;
    const AwbConditions c = p02test::Conditions(2);
    const AwbGains zone = At(-100, 0);

    // The third block lies below the band and counts at (200, -100): mean x (6000 + 4000) / 60
    // = 166, mean y (-400 - 1200 - 2000) / 60 = -60.
    Blocks dim({{0, -40, 10}, {200, -40, 30}, {200, -500, 20}});
    ExpectPoint(p02::AwbLowLightGains(t, c, dim.r), 166, -60, "mean of the blocks");
    // A mean above the locus is held on it.
    Blocks above({{0, 50, 10}});
    ExpectPoint(p02::AwbLowLightGains(t, c, above.r), 0, 0, "held on the locus");

    // 319 of 6380 pixels are 50 per mille: half of the zone gains, x 33, and half of the
    // distances 0 and -60 - 83 from the second locus below its 16 there.
    ExpectPoint(p02::AwbLowLightEvaluate(t, c, zone, dim.r, 319), 33, -55, "half the zone gains");
    ExpectPoint(p02::AwbLowLightEvaluate(t, c, zone, dim.r, 0), 166, -60, "none of them");
    // 638 pixels are 100 per mille: the zone gains as they are.
    EXPECT_EQ(p02::AwbLowLightEvaluate(t, c, zone, dim.r, 638).g, zone.g);
    // Blocks without pixels give no low-light gains, and the zone gains stay.
    Blocks empty({{0, -40, 0}});
    EXPECT_EQ(p02::AwbLowLightEvaluate(t, c, zone, empty.r, 0).g, zone.g);
}

TEST(P02AwbBlend, FlashZonesFallBackOnThePresetOfTheLightCodeAndMixByTheShares)
{
    AwbTable t = BlendTable();
    PutGains(t, 61, At(-400, 0));      // the flash preset of light code 1
    t.words[745] = 0, t.words[746] = 7;
    AwbConditions c = p02test::Conditions(0);
    c.flash = 1;
    // Zone 2 holds a grey of 10 weighted cells.
    std::array<p02::AwbZone, p02::kAwbZones> zones{};
    for (auto& z : zones)
        z.weight = 0;
    zones[2].count = 10;
    zones[2].weight = 1024;
    for (int16_t& a : zones[2].averages)
        a = 400;
    ExpectPoint(p02::AwbFlashGains(t, c, zones), -396, 0, "10 of 6380 pixels, 1 per mille: 1 % the zones");
    zones[2].count = 3190;  // 500 per mille: the zones alone
    ExpectPoint(p02::AwbFlashGains(t, c, zones), 0, 0, "the zones");
    zones[2].weight = 0;
    ExpectPoint(p02::AwbFlashGains(t, c, zones), -400, 0, "no weight: the preset");

    const AwbGains ambient = At(200, 0), flash = At(-200, 0);
    // Ambient 100 below the second locus, flash on it: 75 % ambient lies at x 100, 75 below.
    const struct {
        int16_t ambientShare, flashShare;
        int x, y;
    } mixes[] = {{768, 256, 100, -25}, {1024, 0, 200, 0}, {0, 0, -200, 0}};
    for (const auto& m : mixes) {
        c.ambientShare = m.ambientShare;
        c.flashShare = m.flashShare;
        ExpectPoint(p02::AwbMixFlashAmbient(t, c, ambient, flash), m.x, m.y, "mix");
    }
}

TEST(P02AwbBlend, GainsInsideTheLimitsStayBitForBitAndOthersMoveOntoThem)
{
    // Gains of the automatic type from x -300 to 300, 100 above and below the integration locus;
    // the temperatures lie above the knee.
    AwbTable t = BlendTable();
    t.words[256] = t.words[257] = -300;
    t.words[263] = t.words[264] = 300;
    t.words[362] = 100, t.words[355] = t.words[356] = 100;
    for (int k = 0; k < 6; ++k)
        t.words[size_t(437 + k)] = int16_t(1000 * (k + 1));
    const AwbConditions c = p02test::Conditions(0);
    const AwbGains inside = At(100, 50);
    EXPECT_EQ(p02::AwbClampGains(t, c, inside, 0).g, inside.g);
    ExpectPoint(p02::AwbClampGains(t, c, At(400, 50), 0), 300, 50, "right of the range");
    ExpectPoint(p02::AwbClampGains(t, c, At(0, -250), 0), 0, -100, "below the band");
    const AwbGains none = {{0, 1024, 1024, 1024}};
    ExpectPoint(p02::AwbClampGains(t, c, none, 0), -300, 0, "no point: the automatic preset of level 0");
}

TEST(P02AwbBlend, TheCentreTakesItsSumsLessTheBlackAndThePresetWhenHardlyAnyPixelCounted)
{
    const AwbTable t = BlendTable();
    // Four blocks of the 6380-pixel window hold 398 pixels.
    p02::AwbBlockRecord centre;
    centre.meanBlack = 10;
    const uint32_t averages[4] = {400, 300, 500, 400};
    const auto fill = [&](uint32_t count) {
        centre.count = count;
        for (int i = 0; i < 4; ++i)
            centre.sums[i] = (averages[i] + 10) * count;
    };
    fill(200);  // 50 %: the centre's own gains
    const AwbGains own = p02::AwbCentreGains(t, p02test::Conditions(7), centre);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(own.g[size_t(i)] * double(averages[i]), 400.0 * 1024, 400.0 * 1024 * 0.005) << i;
    fill(4);  // 1 %: blended with 1 % of them, the rest the type-1 preset at (0, 0)
    int16_t x = 0, y = 0, ox = 0, oy = 0;
    ASSERT_EQ(p02::AwbGainsToCoords(p02::AwbCentreGains(t, p02test::Conditions(7), centre), &x, &y), 0);
    ASSERT_EQ(p02::AwbGainsToCoords(own, &ox, &oy), 0);
    EXPECT_NEAR(x, ox / 100, 2);
    fill(0);
    EXPECT_EQ(p02::AwbCentreGains(t, p02test::Conditions(7), centre).g, At(0, 0).g) << "no pixels: the type-1 preset";
}

}  // namespace p02_awb_blend_test
