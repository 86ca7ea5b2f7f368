// Where the 110, 111 and 112 cameras' white balance lets a point lie, against limits worked out
// by hand from small tables: the x range and band of gains by type, flash and light code, the
// band's limits by the second locus, the move of a point onto the limits keeping its distance
// from the locus, the automatic limit pulled by colour temperature, and statistics classified
// against the integration's limits.
#include <gtest/gtest.h>

#include "qlP02AwbLimits.h"
#include "support/P02AwbFixtures.h"

namespace p02_awb_limits_test {

using p02::AwbConditions;
using p02::AwbLimits;
using p02::AwbTable;

// The shot's limit level is 50.
AwbConditions Conditions(uint8_t type, int16_t level = 0, uint8_t flash = 0, int16_t lightCode = 1)
{
    AwbConditions c = p02test::Conditions(type, level, flash, lightCode);
    c.limitLevel = 50;
    return c;
}

// The reference scale is the x axis. The integration locus is y = x / 2 up to x = 0 and y = 0
// beyond. Gains: automatic x from -300 .. 500 (level 0) to -200 .. 600 (level 100), type 2
// from -100 to 100, flash lower limits -50 (light code 1) and -60, upper limits 300 and 200 at
// limit level 50; the band reaches 100 above the locus (type 2: 40) and below it a trapezoid
// from 20 at x = -400 to 120 between -200 and 200 and back to 20 at 400 (type 2: 30).
// Temperatures all lie above the knee, so nothing pulls the automatic upper limit.
AwbTable GainTable()
{
    AwbTable t;
    auto& w = t.words;
    w[21] = 1024;
    w[25] = -1024;
    w[98] = 512;
    w[117] = 500;
    w[125] = 600;
    w[314] = 0, w[315] = 100, w[256] = -300, w[257] = -200;
    w[316] = 0, w[317] = 100, w[263] = 500, w[264] = 600;
    w[259] = -100, w[266] = 100;
    w[270] = -50, w[273] = -60;
    w[336] = 0, w[335] = 100, w[272] = 200, w[271] = 400;
    w[341] = 0, w[340] = 100, w[275] = 100, w[274] = 300;
    w[362] = 100, w[364] = 40;
    w[368] = -400, w[369] = -200, w[370] = 200, w[371] = 400;
    w[356] = 20, w[292] = 0, w[293] = 100, w[355] = 120;
    w[358] = 30;
    for (int k = 0; k < 6; ++k)
        w[size_t(437 + k)] = int16_t(1000 * (k + 1));
    return t;
}

TEST(P02AwbLimits, GainLimitsGoByTypeFlashLightCodeAndLevels)
{
    const AwbTable t = GainTable();
    const struct {
        AwbConditions c;
        int flag;
        int16_t xmin, xmax, upper;
    } cases[] = {
        {Conditions(0, 0), 0, -300, 500, 100},
        {Conditions(0, 100), 0, -200, 600, 100},
        {Conditions(7, 50), 0, -250, 550, 100},
        {Conditions(2), 0, -100, 100, 40},
        {Conditions(0, 0, 1, 1), 1, -50, 300, 100},   // the flash curve lies below the automatic limit
        {Conditions(0, 100, 1, 135), 1, -60, 200, 100},
        {Conditions(2, 0, 1, 1), 1, -50, 300, 40},    // the flash limits replace the type's
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(k.c.type) << " level " << k.c.sceneLevel << " flag "
                                        << k.flag << " light code " << k.c.lightCode);
        EXPECT_EQ(p02::AwbClampXMin(t, k.c, k.flag), k.xmin);
        EXPECT_EQ(p02::AwbClampXMax(t, k.c, k.flag), k.xmax);
        EXPECT_EQ(p02::AwbClampBandUpper(t, k.c), k.upper);
    }
    // The lower distance: a trapezoid over x for the automatic type, one word for a preset.
    const struct {
        int16_t x;
        int16_t lower;
    } trapezoid[] = {{-500, 20}, {-300, 70}, {-200, 120}, {0, 120}, {199, 120}, {300, 70}, {500, 20}};
    for (const auto& k : trapezoid)
        EXPECT_EQ(p02::AwbClampBandLower(t, Conditions(0), k.x), k.lower) << "x " << k.x;
    EXPECT_EQ(p02::AwbClampBandLower(t, Conditions(2), -300), 30);
}

TEST(P02AwbLimits, TheBandStaysInsideThePlaneBySecondLocusAndTo255)
{
    const struct {
        int word;
        int16_t value;
        int locusWord;
        int16_t locusValue;
        uint8_t type;
        int16_t upper, lower;  // lower at x = 0 for the automatic type; types 1 and 3 have no upper word
    } cases[] = {
        {362, -100, 215, 950, 0, 73, 120},  // 950 + 100 > 1022: 1023 - 950
        {362, 400, 223, 0, 0, 255, 120},
        {357, 150, 238, -900, 1, 0, 123},  // -900 - 150 <= -1023: -900 + 1023
        {359, -300, 231, 0, 3, 0, -255},
    };
    for (const auto& k : cases) {
        AwbTable t = GainTable();
        t.words[size_t(k.word)] = k.value;
        t.words[size_t(k.locusWord)] = k.locusValue;
        const AwbConditions c = Conditions(k.type);
        EXPECT_EQ(p02::AwbClampBandUpper(t, c), k.upper) << "word " << k.word;
        EXPECT_EQ(p02::AwbClampBandLower(t, c, 0), k.lower) << "word " << k.word;
    }
}

TEST(P02AwbLimits, APointMovesOntoTheLimitsKeepingItsDistanceFromTheLocus)
{
    const AwbTable t = GainTable();
    const struct {
        int16_t x, y, xOut, yOut;
    } cases[] = {
        {100, 50, 100, 50},     // inside
        {100, 150, 100, 100},   // above the band
        {100, -200, 100, -120}, // below it
        // Left of the range: to x = -300, 50 above the locus as at -400 (L = -200, then -150),
        // inside the band of -220 .. -50 there; then a point far above to the band's top.
        {-400, -150, -300, -100},
        {-400, 100, -300, -50},
        {700, -300, 500, -20},  // right of it, onto the band of -20 .. 100 at x = 500
    };
    for (const auto& k : cases) {
        int16_t x = k.x, y = k.y;
        p02::AwbClampToLimits(t, Conditions(0), AwbLimits::Gains, 0, &x, &y);
        EXPECT_EQ(x, k.xOut) << k.x << "," << k.y;
        EXPECT_EQ(y, k.yOut) << k.x << "," << k.y;
    }
    // A band turned over by a negative upper distance keeps its top.
    AwbTable turned = t;
    turned.words[362] = -200;
    int16_t x = 300, y = 50;
    p02::AwbClampToLimits(turned, Conditions(0), AwbLimits::Gains, 0, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, -200);
}

TEST(P02AwbLimits, TheAutomaticUpperLimitIsPulledTowardTheTemperatureOfThePoint)
{
    // x points 768 .. -512 in steps of 256 carry temperatures 1024 .. 6144; the point x = 128
    // has 3584, between the knees 3072 and 4096, remapped to 3840, which lies at x = 64.
    AwbTable t = GainTable();
    const int16_t points[6] = {768, 512, 256, 0, -256, -512};
    for (int k = 0; k < 6; ++k) {
        t.words[size_t(431 + k)] = points[k];
        t.words[size_t(437 + k)] = int16_t(1024 * (k + 1));
    }
    t.words[443] = 4096, t.words[444] = 3072;
    t.words[446] = 4096, t.words[447] = 3584;
    t.words[449] = 0, t.words[450] = 100;  // all of the pull at level 0, half at 50
    const struct {
        AwbConditions c;
        int flag;
        int16_t xOut;
    } cases[] = {
        {Conditions(0, 0), 0, 64},
        {Conditions(0, 50), 0, 128},  // the limit (64 + 550) / 2 lies beyond the point
        {Conditions(2, 0), 0, 100},   // a preset type is not pulled (its own limit is 100)
        {Conditions(0, 0, 1, 1), 1, 128},
    };
    for (const auto& k : cases) {
        int16_t x = 128, y = 0;
        p02::AwbClampToLimits(t, k.c, AwbLimits::Gains, k.flag, &x, &y);
        EXPECT_EQ(x, k.xOut) << "type " << int(k.c.type) << " level " << k.c.sceneLevel << " flag " << k.flag;
    }
}

TEST(P02AwbLimits, StatisticsOutsideTheIntegrationLimitsAreMovedOntoThem)
{
    // Automatic integration: x from -500 to 600 cut to the zones 1 .. 6 (words 137 and 161:
    // -250 and 400), the band 60 below and 80 above the locus.
    AwbTable t = GainTable();
    t.words[240] = -500, t.words[247] = 600;
    t.words[733] = 1, t.words[734] = 6;
    t.words[137] = -250, t.words[161] = 400;
    t.words[349] = 80, t.words[342] = 60;
    p02::AwbBlockRecord blocks[4];
    const struct {
        int16_t x, y;
        uint8_t bandClass;
        int16_t bandX, bandY;
    } cases[] = {
        {100, 30, 1, 100, 30},
        {100, 200, 2, 100, 80},
        {-400, -150, 2, -250, -75},  // 50 above the locus at -400 and at -250
        {450, 0, 2, 400, 0},
    };
    for (int i = 0; i < 4; ++i) {
        blocks[i].x = cases[i].x;
        blocks[i].y = cases[i].y;
    }
    p02test::LinkBlocks(blocks, 4);
    p02::AwbClassifyBlocks(t, Conditions(0), blocks);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(blocks[i].bandClass, cases[i].bandClass) << i;
        EXPECT_EQ(blocks[i].bandX, cases[i].bandX) << i;
        EXPECT_EQ(blocks[i].bandY, cases[i].bandY) << i;
        EXPECT_EQ(blocks[i].x, cases[i].x) << "the block keeps its own point";
    }
}

}  // namespace p02_awb_limits_test
