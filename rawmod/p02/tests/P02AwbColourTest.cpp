// The colour parameters of the 110, 111 and 112 cameras' white balance against tables whose
// every value names its place: value v of row r is 100 v + 10 r in table A and its negative in
// table B, the rows at x -400 to 600. Rows are interpolated, blended by the distance of the gains
// below the locus or taken at a type's fixed x, and laid out in the colour result.
#include <gtest/gtest.h>

#include "qlP02AwbColour.h"
#include "support/P02AwbFixtures.h"

namespace p02_awb_colour_test {

using p02::AwbColourTable;
using p02::AwbColourValues;
using p02::AwbConditions;
using p02::AwbTable;

int16_t RowValue(int v, int r) { return int16_t(100 * v + 10 * r); }

AwbTable ColourTable()
{
    AwbTable t;
    t.words[21] = 1024, t.words[25] = -1024;
    for (int r = 0; r < 6; ++r) {
        t.words[size_t(451 + r)] = int16_t(-400 + 200 * r);
        t.words[size_t(457 + r)] = int16_t(-400 + 200 * r);
        for (int v = 0; v < p02::kColourValues; ++v) {
            if (v == 17)
                continue;
            t.words[size_t(rawtest::p02AwbColourWord(463, v, r))] = RowValue(v, r);
            t.words[size_t(rawtest::p02AwbColourWord(583, v, r))] = int16_t(-RowValue(v, r));
        }
    }
    return t;
}

AwbConditions Type(uint8_t type, uint8_t flash = 0, int16_t lightCode = 1)
{
    return p02test::Conditions(type, 0, flash, lightCode);
}

TEST(P02AwbColour, RowsAreInterpolatedBetweenTheRowsOfTheirSegmentAndHeldAtTheEnds)
{
    const AwbTable t = ColourTable();
    const struct {
        int16_t x;
        double row;  // the row the values lie at
    } cases[] = {{-1000, 0}, {-400, 0}, {-300, 0.5}, {100, 2.5}, {400, 4}, {500, 4.5}, {2000, 5}};
    for (const auto& k : cases) {
        const AwbColourValues a = p02::AwbInterpColourTables(t, k.x, AwbColourTable::A);
        const AwbColourValues b = p02::AwbInterpColourTables(t, k.x, AwbColourTable::B);
        for (int v = 0; v < p02::kColourValues; ++v) {
            const double want = v == 17 ? 0 : 100 * v + 10 * k.row;
            EXPECT_EQ(a[size_t(v)], int16_t(want)) << "x " << k.x << " value " << v;
            EXPECT_EQ(b[size_t(v)], int16_t(-want)) << "x " << k.x << " value " << v;
        }
    }
}

// Gains in the develop block's order (channels 1, 0, 3, 2) of a point.
void BlockGains(int16_t x, int16_t y, int32_t out[4], AwbGains* channels)
{
    ASSERT_EQ(p02::AwbGainsFromCoords(x, y, channels), 0);
    out[0] = channels->g[1];
    out[1] = channels->g[0];
    out[2] = channels->g[3];
    out[3] = channels->g[2];
}

TEST(P02AwbColour, TheDistanceBelowTheLocusBlendsTheTablesAndPresetTypesTakeTheirOwnX)
{
    AwbTable t = ColourTable();
    // Gains at x 0 (row 2); their distance below the flat locus is -y.
    AwbGains g;
    ASSERT_EQ(p02::AwbGainsFromCoords(0, -40, &g), 0);
    int16_t x = 0, y = 0;
    ASSERT_EQ(p02::AwbGainsToCoords(g, &x, &y), 0);
    ASSERT_EQ(x, 0);
    const int d = -y;
    const struct {
        int16_t near, far;
        int shareA;  // per cent of table A
    } cases[] = {
        {int16_t(d + 1), int16_t(d + 40), 100},  // closer than the near distance
        {int16_t(d), int16_t(d + 40), 100},      // at it
        {int16_t(d - 10), int16_t(d + 30), 75},
        {int16_t(d - 40), int16_t(d), 0},        // at the far one
        {int16_t(d - 40), int16_t(d - 1), 0},
    };
    for (const auto& k : cases) {
        t.words[724] = k.near;
        t.words[725] = k.far;
        for (const uint8_t type : {0, 4, 5, 7}) {
            const AwbColourValues v = p02::AwbCalcColourParams(t, Type(type), g);
            for (int j = 0; j < p02::kColourValues; ++j) {
                const int a = j == 17 ? 0 : RowValue(j, 2);
                EXPECT_EQ(v[size_t(j)], (a * k.shareA - a * (100 - k.shareA)) / 100)
                    << "type " << int(type) << " value " << j << " share " << k.shareA;
            }
        }
    }
    // A preset type takes table A at its own row's x, whatever the gains; with flash it blends.
    t.words[724] = int16_t(d - 10), t.words[725] = int16_t(d + 30);
    const struct {
        AwbConditions c;
        int row;
    } presets[] = {{Type(1), 2}, {Type(2), 1}, {Type(3), 4}, {Type(6, 1, 1), 0}, {Type(6, 1, 135), 1},
                   {Type(6, 0, 1), 0}};
    for (const auto& k : presets)
        EXPECT_EQ(p02::AwbCalcColourParams(t, k.c, g)[3], RowValue(3, k.row)) << "type " << int(k.c.type);
    EXPECT_EQ(p02::AwbCalcColourParams(t, Type(2, 1), g)[3], (RowValue(3, 2) * 75 - RowValue(3, 2) * 25) / 100);
}

TEST(P02AwbColour, TheResultLaysOutTheMatrixAndPassesTheOtherValuesThroughBytes)
{
    AwbTable t = ColourTable();
    t.words[31] = 5, t.words[32] = -1300, t.words[27] = 0, t.words[28] = 10;
    // Type 1 takes row 2: value v is 100 v + 20.
    int32_t gains[4] = {1280, 1280, 1280, 1280};
    int16_t r[29];
    p02::AwbColourResult(t, Type(1), gains, r);
    const int16_t want[29] = {
        20, -20, -120, 120, 220, 320, 420, 520, 620, -620, -720, 720,  // the matrix, spread
        176, 101, 176, 101,    // (1220 - 1300) and (1120 + 5) as bytes, twice
        -16, 84, 40, -106,     // 1520, 1620, 1320 and 1420 + 10 as signed bytes
        20,                    // 820 as a byte (52) without bit 5
        124,                   // 1020 in 7 bits
        920,                   // 920 in 9 bits with bit 9
        1820, 1920, 2020, 0, 0, 0};
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(r[i], want[i]) << "value " << i;

    // The gains come in the block's order: gains at x 200 give row 3 of table A.
    AwbGains channels;
    BlockGains(200, 0, gains, &channels);
    t.words[724] = 500, t.words[725] = 600;
    p02::AwbColourResult(t, Type(0), gains, r);
    EXPECT_NEAR(r[0], RowValue(0, 3), 1);
    EXPECT_NEAR(r[23], RowValue(18, 3), 1);
}

}  // namespace p02_awb_colour_test
