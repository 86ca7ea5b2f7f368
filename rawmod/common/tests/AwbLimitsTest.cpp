// The AWB limit functions, the white locus, the temperature path and the band clamps, over
// tables whose words are set by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "awb/AwbLibrary.h"
#include "support/AwbHandTable.h"

namespace {

struct AwbLimits : AwbHandTable {
    void SetUp() override
    {
        AwbHandTable::SetUp();
        library.play.SetLimitTable(&table, &status);
    }
    // Four locus segments, level at their own heights unless a slope is given.
    void SetSegment(int k, int startX, int intercept, int slope = 0)
    {
        table.w[size_t(120 + 8 * k + 2)] = int16_t(slope);
        table.w[size_t(120 + 8 * k + 3)] = int16_t(intercept);
        table.w[size_t(120 + 8 * k + 5)] = int16_t(startX);
    }
    const WbCtrl& ctrl() const { return library.ctrl; }
    const WbVkfPlay& play() const { return library.play; }
};

TEST_F(AwbLimits, TheXRangeOfEachTypeComesFromItsWords)
{
    for (int i = 0; i < 5; ++i) {
        table.w[size_t(306 + i)] = int16_t(-500 + i);
        table.w[size_t(316 + i)] = int16_t(500 + i);
        table.w[size_t(328 + i)] = int16_t(-600 + i);
        table.w[size_t(338 + i)] = int16_t(600 + i);
    }
    for (int i = 0; i < 3; ++i) {
        table.w[size_t(311 + i)] = int16_t(-510 - i);
        table.w[size_t(321 + i)] = int16_t(510 + i);
    }
    // Auto: interpolated over the scene level between knots 0 and 100.
    table.w[386] = 0, table.w[387] = 100, table.w[304] = -200, table.w[305] = -400;
    table.w[388] = 0, table.w[389] = 100, table.w[314] = 200, table.w[315] = 400;
    struct Case {
        uint8_t type;
        int xmin, xmax;
    } cases[] = {{1, -500, 500}, {3, -498, 502}, {5, -496, 504}, {9, -510, 510}, {11, -512, 512},
                 {0, -300, 300}, {6, -300, 300}, {8, -300, 300}};
    status.sceneLevel = 50;
    for (const Case& c : cases) {
        status.type = c.type;
        EXPECT_EQ(ctrl().GetXMin(), c.xmin) << int(c.type);
        EXPECT_EQ(ctrl().GetXMax(), c.xmax) << int(c.type);
    }
    status.type = 2;
    EXPECT_EQ(ctrl().GetClampXMin(0), -599);
    EXPECT_EQ(ctrl().GetClampXMax(0), 601);

    // The flash replaces the minimum of every type, the maximum of all but auto.
    table.w[324] = -700;
    table.w[325] = 700;
    status.flashFired = 1;
    status.type = 0;
    EXPECT_EQ(ctrl().GetXMin(), -700);
    EXPECT_EQ(ctrl().GetXMax(), 300);
    status.type = 4;
    EXPECT_EQ(ctrl().GetXMax(), 700);
    status.flashFired = 0;

    // The integration range stays inside +-1023; the clamping maximum does not.
    status.type = 1;
    table.w[306] = -2000;
    table.w[316] = 2000;
    table.w[338] = 2000;
    table.w[328] = -3000;
    EXPECT_EQ(ctrl().GetXMin(), -1023);
    EXPECT_EQ(ctrl().GetXMax(), 1023);
    EXPECT_EQ(ctrl().GetClampXMax(0), 2000);
    EXPECT_EQ(ctrl().GetClampXMin(0), -1023);

    // Flash clamping: the light code picks the words, the maximum is the smaller one.
    table.w[346] = -100, table.w[349] = -150;
    status.lightCode = 1;
    EXPECT_EQ(ctrl().GetClampXMin(1), -100);
    status.lightCode = 133;
    EXPECT_EQ(ctrl().GetClampXMin(1), -150);
    table.w[433] = 0, table.w[432] = 100, table.w[351] = 50, table.w[350] = 80;
    EXPECT_EQ(ctrl().GetClampXMax(1), 50);  // limit level 0: the first value
}

TEST_F(AwbLimits, TheLocusYComesFromTheSegmentTheXFallsIn)
{
    SetSegment(0, -500, 0);
    SetSegment(1, -100, 10);
    SetSegment(2, 100, 20);
    SetSegment(3, 300, 30, 512);
    EXPECT_EQ(ctrl().LocusY(-800), 0);
    EXPECT_EQ(ctrl().LocusY(-100), 0);  // at segment 1's start x, still segment 0
    EXPECT_EQ(ctrl().LocusY(-99), 10);
    EXPECT_EQ(ctrl().LocusY(99), 10);
    EXPECT_EQ(ctrl().LocusY(100), 20);  // at segment 2's start x, segment 2
    EXPECT_EQ(ctrl().LocusY(299), 20);
    EXPECT_EQ(ctrl().LocusY(301), 30 + 150);  // 512 * 301 / 1024, truncated
    SetSegment(3, 300, 30, -512);
    EXPECT_EQ(ctrl().LocusY(301), 30 - 150);  // truncated toward zero
}

TEST_F(AwbLimits, BandDistancesAreHeldByTheLocusAndTheirOwnBounds)
{
    status.type = 1;
    table.w[442] = 300;  // integration, upper
    table.w[436] = 300;  // integration, lower
    table.w[455] = 300;  // clamp, upper
    table.w[449] = 300;  // clamp, lower
    EXPECT_EQ(ctrl().GetIntegBandUpper(), 255);
    EXPECT_EQ(ctrl().GetIntegBandLower(), 255);
    EXPECT_EQ(ctrl().GetClampBandUpper(0), 255);
    EXPECT_EQ(ctrl().GetClampBandLower(0, 0), 300);
    table.w[449] = -400;
    EXPECT_EQ(ctrl().GetClampBandLower(0, 0), -255);
    // Distances convert with the transform's y scale first.
    table.w[47] = 2048;
    table.w[449] = 300;
    EXPECT_EQ(ctrl().GetClampBandLower(0, 0), 150);
    table.w[47] = 4096;
    // Types 9 to 11 read every other word.
    status.type = 10;
    table.w[948] = 40;
    table.w[947] = 41;
    EXPECT_EQ(ctrl().GetIntegBandUpper(), 40);
    EXPECT_EQ(ctrl().GetIntegBandLower(), 41);
    // A lower band reaching past -1023 below the lowest locus point is cut there.
    status.type = 2;
    table.w[450] = 1100;
    table.w[127] = 10;  // the locus: vmin 0 (the other words), vmax 10
    EXPECT_EQ(ctrl().GetClampBandLower(0, 0), 1023);
    table.w[443] = -1100;  // vmax - d = 1110 > 1022: d = 1023 - vmax
    EXPECT_EQ(ctrl().GetIntegBandUpper(), 255);
    table.w[443] = -1013;  // vmax - d = 1023, the first distance that is cut
    EXPECT_EQ(ctrl().GetIntegBandUpper(), 255);
    table.w[443] = -1012;  // 1022 is not
    EXPECT_EQ(ctrl().GetIntegBandUpper(), -1012);
    // The flash bands follow the light code.
    table.w[868] = 12, table.w[880] = 13, table.w[869] = 14, table.w[881] = 15;
    status.lightCode = 1;
    EXPECT_EQ(ctrl().GetClampBandUpper(1), 12);
    EXPECT_EQ(ctrl().GetClampBandLower(1, 0), 14);
    status.lightCode = 2;
    EXPECT_EQ(ctrl().GetClampBandUpper(1), 13);
    EXPECT_EQ(ctrl().GetClampBandLower(1, 0), 15);
}

TEST_F(AwbLimits, TheAutoLowerClampBandIsATentOverX)
{
    status.type = 0;
    table.w[460] = -400, table.w[461] = -100, table.w[462] = 100, table.w[463] = 400;
    table.w[448] = 80;                      // far from the middle
    table.w[384] = 0, table.w[385] = 100;  // scene-level knots
    table.w[447] = 20;                      // e at scene level 0
    EXPECT_EQ(ctrl().GetClampBandLower(0, -500), 80);
    EXPECT_EQ(ctrl().GetClampBandLower(0, 0), 20);
    EXPECT_EQ(ctrl().GetClampBandLower(0, 500), 80);
    EXPECT_EQ(ctrl().GetClampBandLower(0, -250), 50);
}

TEST_F(AwbLimits, ZoneRangesAreTheLowBytesOfTheirWordPair)
{
    struct Case {
        int type, plain, flash;
    } cases[] = {{0, 835, 921}, {1, 841, 923}, {5, 849, 931}, {9, 963, 965}, {11, 971, 973}};
    for (const Case& c : cases) {
        table.w[size_t(c.plain)] = int16_t(0x0102);
        table.w[size_t(c.plain + 1)] = int16_t(0x0309);
        table.w[size_t(c.flash)] = 4;
        table.w[size_t(c.flash + 1)] = 5;
        uint8_t first = 99, last = 99;
        status.flashFired = 0;
        ctrl().GetZoneRange(c.type, 0, &first, &last);
        EXPECT_EQ(first, 2) << c.type;
        EXPECT_EQ(last, 9) << c.type;
        status.flashFired = 1;
        ctrl().GetZoneRange(c.type, 0, &first, &last);
        EXPECT_EQ(first, 4) << c.type;
        EXPECT_EQ(last, 5) << c.type;
    }
    uint8_t first = 77, last = 78;
    ctrl().GetZoneRange(7, 0, &first, &last);
    ctrl().GetZoneRange(1, 3, &first, &last);
    EXPECT_EQ(first, 77);
    EXPECT_EQ(last, 78);
    table.w[851] = 6, table.w[852] = 7, table.w[853] = 8, table.w[854] = 9;
    status.lightCode = 1;
    ctrl().GetZoneRange(4, 1, &first, &last);
    EXPECT_EQ(first, 6);
    EXPECT_EQ(last, 7);
    status.lightCode = 0;
    ctrl().GetZoneRange(4, 1, &first, &last);
    EXPECT_EQ(first, 8);
    EXPECT_EQ(last, 9);
}

TEST_F(AwbLimits, TheStoreKeepsGainsAndBiasedColourParameters)
{
    library.ctrl.SetGains(nullptr, nullptr, 0, 1, 1, 2, 3, 4);
    AwbGains gains;
    ctrl().GetGains(&gains);
    EXPECT_EQ(gains.g, (std::array<uint16_t, 4>{1, 2, 3, 4}));
    AwbColorParams in;
    for (int i = 0; i < 22; ++i)
        in.w[size_t(i)] = int16_t(100 + i);
    library.ctrl.SetColorParams(0, nullptr, 0, 0, in);
    AwbColorParams out;
    out.w[21] = -1;
    ctrl().GetColorParams(&out);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(out.w[size_t(i)], i == 12 ? 112 - 32 : i == 13 ? 113 + 512 : 100 + i) << i;
    EXPECT_EQ(out.w[21], -1);  // only 21 words are kept
    int16_t a = 5, b = 6;
    WbCtrl::GetOffsets(&a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

// Six temperature points, x falling as the temperature rises, in a plane whose reference
// locus is flat at 0 (so reference x is sensor x).
struct AwbTemperature : AwbLimits {
    static constexpr int kX[6] = {600, 300, 100, -100, -300, -600};
    static constexpr int kT[6] = {2000, 3000, 4000, 5000, 6500, 9000};
    void SetUp() override
    {
        AwbLimits::SetUp();
        for (int i = 0; i < 6; ++i) {
            table.w[size_t(509 + i)] = int16_t(kX[i]);
            table.w[size_t(515 + i)] = int16_t(kT[i]);
        }
    }
    // The straight line through two points, evaluated in floating point.
    static double Line(double xa, double xb, double ya, double yb, double v) { return ya + (yb - ya) * (v - xa) / (xb - xa); }
};

TEST_F(AwbTemperature, XAndTemperatureConvertAlongTheSegmentTheyFallIn)
{
    // An x equal to X1 takes the segment of points 1 and 0, whose roundings give 2999 there
    // (points 2 and 1 would give 3000); one below it, points 2 and 1.
    EXPECT_EQ(play().XToTemperature(300), 2999);
    EXPECT_NEAR(play().XToTemperature(299), Line(100, 300, 4000, 3000, 299), 1);
    EXPECT_NEAR(play().XToTemperature(700), Line(300, 600, 3000, 2000, 700), 1);      // past X0
    EXPECT_NEAR(play().XToTemperature(-900), Line(-600, -300, 9000, 6500, -900), 1);  // past X5
    EXPECT_NEAR(play().XToTemperature(0), Line(-100, 100, 5000, 4000, 0), 1);
    // A temperature equal to T1 takes the segment of points 1 and 2 (299 there, where points
    // 0 and 1 give 300); below T0 the line through points 0 and 1 goes on.
    EXPECT_EQ(play().TemperatureToX(3000), 299);
    EXPECT_NEAR(play().TemperatureToX(3500), Line(3000, 4000, 300, 100, 3500), 1);
    // Far out, the slope's 1/1024 steps show: within a few units.
    EXPECT_NEAR(play().TemperatureToX(1500), Line(2000, 3000, 600, 300, 1500), 3);
    EXPECT_NEAR(play().TemperatureToX(12000), Line(6500, 9000, -300, -600, 12000), 3);
    for (int t = 2000; t <= 9000; t += 250)
        EXPECT_NEAR(play().XToTemperature(play().TemperatureToX(int16_t(t))), t, 20) << t;
}

TEST_F(AwbTemperature, ATemperatureAndTintGiveGainsOfThatPointInCellOrder)
{
    // Span: word 23 < x ? word 22 : word 26, less word 24.
    table.w[22] = 300, table.w[23] = 0, table.w[24] = -100, table.w[26] = 100;
    uint16_t cell[4];
    ASSERT_EQ(play().TemperatureToGains(3500, 512, cell), 0);
    const int16_t x = play().TemperatureToX(3500);
    const int offset = 512 * (300 + 100) / 1024;  // x > word 23
    AwbGains channels{{cell[1], cell[0], cell[3], cell[2]}};
    EXPECT_NEAR((channels.g[0] + channels.g[1] + channels.g[2] + channels.g[3]) / 4.0, 1280, 2);
    int16_t px = 0, py = 0;
    ASSERT_EQ(library.adj.GainsToCoords(channels, &px, &py), 0);
    EXPECT_NEAR(px, x, 3);
    EXPECT_NEAR(py, offset, 3);
}

TEST_F(AwbTemperature, APointOutsideTheRangeSlidesAlongTheLocusToItsEnd)
{
    SetSegment(0, -1000, 50, 256);  // y = 50 + x / 4 everywhere left of 200
    SetSegment(1, 200, 100);
    table.w[141] = 32767;
    table.w[149] = 32767;
    const WbVkfPlay::Band band{30, 20};
    // On the locus left of the range: on the locus at the minimum.
    int16_t x = -400, y = int16_t(50 - 100);
    play().ClampToLocusBand(&x, &y, -100, 100, band, band, band);
    EXPECT_EQ(x, -100);
    EXPECT_EQ(y, 50 - 25);
    // Inside the range only y is held: above the top to the top, below the bottom to it.
    x = 0, y = 200;
    play().ClampToLocusBand(&x, &y, -100, 100, band, band, band);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 50 + 30);
    y = -200;
    play().ClampToLocusBand(&x, &y, -100, 100, band, band, band);
    EXPECT_EQ(y, 50 - 20);
    // Right of the range with the widths of the maximum.
    x = 150, y = 200;
    play().ClampToLocusBand(&x, &y, -100, 100, band, band, WbVkfPlay::Band{5, 5});
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 75 + 5);
}

TEST_F(AwbTemperature, TheAutoClampKeepsItsMaximumForCoolLight)
{
    status.type = 0;
    table.w[406] = 0, table.w[407] = 100, table.w[326] = -500, table.w[327] = -500;
    table.w[408] = 0, table.w[409] = 100, table.w[336] = 200, table.w[337] = 200;
    table.w[521] = 3000;  // warmer than this is blended
    table.w[454] = 4000, table.w[448] = 4000;
    int16_t x = 0, y = 0;
    // x = 250 is about 3250 K, above word 521: the maximum (200) stays.
    play().ClampToLimits(250, 0, 0, &x, &y);
    EXPECT_EQ(x, 200);
    // Warmer light under the auto type: the maximum becomes the x of a cooler temperature
    // (about 2333 K maps to about 3333 K, x about 233).
    table.w[522] = 2500, table.w[523] = 2000, table.w[524] = 3000, table.w[525] = 3500, table.w[526] = 3000;
    table.w[527] = 0, table.w[528] = 100;  // scene level 0: share 100, the blended x whole
    play().ClampToLimits(500, 0, 0, &x, &y);
    const int16_t u = AWBadj::Interpolate(2000, 2500, 3000, 3500, play().XToTemperature(500), 1024);
    EXPECT_EQ(x, play().TemperatureToX(u));
    EXPECT_NEAR(x, Line(3000, 4000, 300, 100, Line(2000, 2500, 3000, 3500, Line(300, 600, 3000, 2000, 500))), 3);
    // Half the share at a brighter scene: halfway between the blended x and the maximum.
    status.sceneLevel = 50;
    int16_t halfway = 0;
    play().ClampToLimits(500, 0, 0, &halfway, &y);
    EXPECT_NEAR(halfway, (x + 200) / 2, 1);
}

TEST_F(AwbTemperature, ClassificationMarksAndMovesBlocksByMode)
{
    SetSegment(0, -1000, 0);
    table.w[141] = 32767, table.w[149] = 32767;
    status.type = 1;
    table.w[306] = -200, table.w[316] = 200;  // integration range of type 1
    table.w[442] = 50, table.w[436] = 50;     // band
    table.w[841] = 0, table.w[842] = 11;      // all zones
    for (int z = 0; z < 12; ++z) {
        table.w[size_t(152 + 5 * z + 3)] = 1000;
        table.w[size_t(152 + 5 * z + 4)] = -1000;
    }
    AwbBlock blocks[4];
    const AwbPoint points[4] = {{0, 10}, {0, 80}, {300, 0}, {100, -10}};
    for (int i = 0; i < 4; ++i) {
        blocks[i].point = points[i];
        blocks[i].next = i < 3 ? &blocks[i + 1] : nullptr;
    }
    blocks[3].selectFlag = 1;
    ASSERT_EQ(play().ClassifyZones(0, blocks), 0);
    EXPECT_EQ(blocks[0].bandMark, 1);
    EXPECT_EQ(blocks[1].bandMark, 2);
    EXPECT_EQ(blocks[1].bandPoint.y, 50);
    EXPECT_EQ(blocks[2].bandMark, 2);
    EXPECT_EQ(blocks[2].bandPoint.x, 200);
    EXPECT_EQ(blocks[3].bandMark, 0);  // flagged: not treated in mode 0
    // Mode 3 gives flagged records the range (0, 0): they move onto the band at x = 0.
    ASSERT_EQ(play().ClassifyZones(3, blocks), 0);
    EXPECT_EQ(blocks[3].bandMark, 2);
    EXPECT_EQ(blocks[3].bandPoint.x, 0);
    EXPECT_EQ(blocks[3].bandPoint.y, -10);
    EXPECT_EQ(blocks[0].bandMark, 1);
    // A list that loops is walked no further than one grid.
    blocks[3].next = &blocks[0];
    EXPECT_EQ(play().ClassifyZones(2, blocks), 0);
    EXPECT_EQ(play().ClassifyZones(9, blocks), 0);
}

}  // namespace
