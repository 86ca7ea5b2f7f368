// What the 110, 111 and 112 cameras' white-balance library programs for an integration, from
// small tables worked out by hand: x limits by type and flash, zone bounds on multiples of 8
// inside them, the band around the locus and the window of the blocks.
#include <gtest/gtest.h>

#include "qlP02AwbSettings.h"

namespace p02_awb_settings_test {

using p02::AwbConditions;
using p02::AwbTable;

AwbConditions Conditions(uint8_t type, uint8_t flash = 0, int16_t level = 0)
{
    AwbConditions c;
    c.type = type;
    c.flash = flash;
    c.sceneLevel = level;
    return c;
}

// x limits: per type at words 242 to 246 and 249 to 253, the automatic ones from -600 to -200
// (lower) and 300 to 700 (upper) over scene levels 0 to 100, flash words 254 and 255.
AwbTable LimitTable()
{
    AwbTable t;
    for (int k = 0; k < 5; ++k) {
        t.words[size_t(242 + k)] = int16_t(-100 - 10 * k);
        t.words[size_t(249 + k)] = int16_t(100 + 10 * k);
    }
    t.words[240] = -600;
    t.words[241] = -200;
    t.words[294] = 0;
    t.words[295] = 100;
    t.words[247] = 300;
    t.words[248] = 700;
    t.words[296] = 0;
    t.words[297] = 100;
    t.words[254] = -2000;  // below the plane: raised to -1023
    t.words[255] = 50;
    return t;
}

TEST(P02AwbSettings, XLimitsGoByTypeSceneLevelAndFlash)
{
    const AwbTable t = LimitTable();
    const struct {
        AwbConditions c;
        int16_t xmin, xmax;
    } cases[] = {
        {Conditions(0, 0, 0), -600, 300},
        {Conditions(0, 0, 25), -500, 400},
        {Conditions(6, 0, 200), -200, 700},
        {Conditions(3), -120, 120},
        {Conditions(0, 1, 25), -1023, 400},  // the automatic type keeps its upper limit with flash
        {Conditions(2, 1), -1023, 50},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(p02::AwbXMin(t, k.c), k.xmin) << int(k.c.type) << " " << int(k.c.flash) << " " << k.c.sceneLevel;
        EXPECT_EQ(p02::AwbXMax(t, k.c), k.xmax) << int(k.c.type) << " " << int(k.c.flash) << " " << k.c.sceneLevel;
    }
}

TEST(P02AwbSettings, ZoneBoundsRoundToEightsInsideTheXRange)
{
    const struct {
        int16_t xmax;
        int16_t raw[7];
        int16_t want[7];
    } cases[] = {
        // Lower limit -300: below it a bound goes to -300 / 8 x 8 = -296, toward zero.
        {500, {-500, -301, 3, 4, 497, 505, 700}, {-296, -296, 0, 8, 496, 496, 496}},
        {499, {-12, -11, 100, 499, 900, 0, 0}, {-8, 0, 104, 496, 496, 0, 0}},  // -7 / 8 is 0
    };
    for (const auto& k : cases) {
        AwbTable t;
        t.words[242] = -300;  // type 1
        t.words[249] = k.xmax;
        for (int i = 0; i < 7; ++i) {
            t.words[size_t(131 + 5 * i)] = k.raw[i];
            t.words[size_t(171 + 5 * i)] = int16_t(k.raw[i] + 64);
        }
        int16_t bounds[7];
        p02::AwbZoneBounds(t, Conditions(1), bounds);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(bounds[i], k.want[i]) << "xmax " << k.xmax << " bound " << i;
        // The flash set lies 64 higher; only the first bound shows it under the same limits.
        t.words[254] = -300;
        t.words[255] = k.xmax;
        p02::AwbZoneBounds(t, Conditions(1, 1), bounds);
        EXPECT_EQ(bounds[0], std::max<int16_t>(int16_t((k.raw[0] + 64 + 4) / 8 * 8), -296));
    }
}

TEST(P02AwbSettings, TheBandIsLimitedByTheLocusAndTo255)
{
    struct Case {
        uint8_t type;
        int16_t upperWord, lowerWord;  // of the type
        int16_t largest, smallest;     // of the locus values
        int16_t upper, lower;
    };
    const Case cases[] = {
        {1, 100, 80, 0, 0, 100, 80},
        {2, 300, -400, 0, 0, 255, -255},
        {3, -200, 80, 900, -950, 123, 73},  // 900 + 200 > 1022: 1023 - 900; -950 - 80 <= -1023: -950 + 1023
        {4, -122, 72, 900, -950, -122, 72},  // just inside both
    };
    for (const Case& k : cases) {
        AwbTable t;
        t.words[size_t(349 + k.type)] = k.upperWord;
        t.words[size_t(343 + k.type)] = k.lowerWord;
        t.words[103] = k.largest;
        t.words[126] = k.smallest;
        EXPECT_EQ(p02::AwbIntegBandUpper(t, Conditions(k.type)), k.upper) << int(k.type);
        EXPECT_EQ(p02::AwbIntegBandLower(t, Conditions(k.type)), k.lower) << int(k.type);
    }
}

TEST(P02AwbSettings, TheWindowKeepsItsBottomAndTheGridCoversItInEighths)
{
    AwbTable t;
    t.words[757] = 40;
    t.words[758] = 20;
    t.words[759] = 2000;
    t.words[760] = 1500;
    t.words[249] = 1023;
    const struct {
        int16_t kind;
        int16_t height, y;
    } cases[] = {{0, 1472, 48}, {1, 1472, 48}, {2, 1488, 32}};
    for (const auto& k : cases) {
        t.words[0] = k.kind;
        const p02::AwbWindow w = p02::AwbIntegWindow(t, Conditions(1));
        EXPECT_EQ(w.x, 40);
        EXPECT_EQ(w.width, 2000);
        EXPECT_EQ(w.height, k.height) << "kind " << k.kind;
        EXPECT_EQ(w.y, k.y) << "kind " << k.kind;
    }
    t.words[0] = 0;
    const p02::AwbIntegSettings s = p02::AwbSettingsFor(t, Conditions(1));
    EXPECT_EQ(s.x0, 40);
    EXPECT_EQ(s.x1, 2040);
    EXPECT_EQ(s.y0, 48);
    EXPECT_EQ(s.y1, 1520);
    EXPECT_EQ((s.blockWidthCode + 1) / 4 * 4, 248) << "2000 / 8, down to a multiple of 4";
    EXPECT_EQ(4 * (s.blockRowsCode + 1) / 4 * 4, 1472 / 8);
    // A table of kind 2 programs the other window; the grid stays on the one the driver starts with.
    t.words[0] = 2;
    const p02::AwbIntegSettings b = p02::AwbSettingsFor(t, Conditions(1));
    EXPECT_EQ(b.x0, 32);
    EXPECT_EQ(b.x1, 2304);
    EXPECT_EQ(b.y0, 14);
    EXPECT_EQ(b.y1, 1710);
}

TEST(P02AwbSettings, TheLocusAndZonesSitInsideTheXRange)
{
    AwbTable t = LimitTable();
    for (int k = 0; k < 4; ++k) {
        t.words[size_t(98 + 8 * k)] = int16_t(100 * (k + 1));  // slopes
        t.words[size_t(99 + 8 * k)] = int16_t(-10 * (k + 1));  // intercepts
    }
    t.words[109] = -400;  // below the type-3 range -120 .. 120
    t.words[117] = 0;
    t.words[125] = 400;  // above it
    for (int i = 0; i < 7; ++i)
        t.words[size_t(131 + 5 * i)] = int16_t(-96 + 32 * i);
    const p02::AwbIntegSettings s = p02::AwbSettingsFor(t, Conditions(3));
    const int16_t breaks[5] = {-120, -120, 0, 120, 120};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(s.breaks[k], breaks[k]) << k;
    EXPECT_EQ(s.slopes[2], 300);
    EXPECT_EQ(s.intercepts[3], -40);
    // (v + 4) / 8 x 8 truncates toward zero: -96 becomes -88.
    const int16_t bounds[9] = {-120, -88, -56, -24, 0, 32, 64, 96, 120};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(s.zoneBounds[k], bounds[k]) << k;
}

}  // namespace p02_awb_settings_test
