// Where the EC139 white-balance library evaluates differently from the reference one, each case
// run with the reference library's ways and with EC139's over the same hand-set table (the
// reference word positions), so that only the ways differ.
#include <gtest/gtest.h>

#include <functional>

#include "awb/AwbLibrary.h"
#include "awb/qlAwbIntegration.h"
#include "qlEC137Profile.h"
#include "qlEC139Profile.h"
#include "support/AwbFixtures.h"
#include "support/AwbHandTable.h"

namespace ec139wb {

const AwbGeneration kEC139Ways = {kTestAwbGeneration.tableWords, {}, kTestAwbGeneration.codecs,
                                  kEC139AwbGeneration.flashPresets, kEC139AwbGeneration.switches};

// One library over a table whose words the test sets, every unit bound to it.
struct Library {
    explicit Library(const AwbGeneration& generation) : library(generation)
    {
        awbBindHandTable(library, table, status);
        library.adj.SetColorTable(&table, &status);
        library.adj.SetIntegTable(&table, &status);
        library.play.SetLimitTable(&table, &status);
    }
    AwbLibrary library;
    AwbAdjTable table;
    AwbStatus status;
};

struct Ways {
    const char* name;
    const AwbGeneration* generation;
    bool ec139;
};
const Ways kWays[] = {{"reference", &kTestAwbGeneration, false}, {"EC139", &kEC139Ways, true}};

// The library's channel of a sample by its row and column parity.
constexpr int kChannelOfSite[4] = {1, 0, 3, 2};

// A fired flash of light code 133 gets what light code 1 gets in EC139, its own words elsewhere.
TEST(EC139WhiteBalance, FlashLimitsTakeTheLightCodeOneWordsWhateverTheCode)
{
    using Limit = std::function<int(const WbCtrl&)>;
    const struct {
        const char* name;
        Limit value;
    } limits[] = {
        {"clamp x min", [](const WbCtrl& c) { return c.GetClampXMin(1); }},
        {"clamp x max", [](const WbCtrl& c) { return c.GetClampXMax(1); }},
        {"flash x min", [](const WbCtrl& c) { return c.GetFlashXMin(50); }},
        {"flash x max", [](const WbCtrl& c) { return c.GetFlashXMax(50); }},
        {"clamp band upper", [](const WbCtrl& c) { return c.GetClampBandUpper(1); }},
        {"clamp band lower", [](const WbCtrl& c) { return c.GetClampBandLower(1, 0); }},
        {"zone range", [](const WbCtrl& c) {
             uint8_t first = 0, last = 0;
             c.GetZoneRange(0, 1, &first, &last);
             return 256 * first + last;
         }},
    };
    for (const Ways& ways : kWays) {
        Library l(*ways.generation);
        // Every word the flash limits read, each its own value.
        for (int word : {346, 349, 338, 343, 868, 880, 869, 881})
            l.table.w[size_t(word)] = int16_t(word - 900);
        for (int word : {347, 348, 350, 351, 352, 353, 354, 355, 356, 357, 358, 359})
            l.table.w[size_t(word)] = int16_t(word - 300);
        l.table.w[338] = 1000;  // the normal maximum stays above both flash ones
        l.table.w[851] = 1, l.table.w[852] = 2, l.table.w[853] = 3, l.table.w[854] = 4;
        l.status.flashFired = 1;
        l.status.type = 1;
        for (const auto& limit : limits) {
            l.status.lightCode = 1;
            const int one = limit.value(l.library.ctrl);
            l.status.lightCode = 133;
            const int other = limit.value(l.library.ctrl);
            if (ways.ec139)
                EXPECT_EQ(other, one) << ways.name << " " << limit.name;
            else
                EXPECT_NE(other, one) << ways.name << " " << limit.name;
        }
    }
}

// The colour parameters of a gain set: the flash colour point at light code 133, and the
// matrix option.
TEST(EC139WhiteBalance, ColourParametersTakeTheFlashPointForAnyLightCodeAndKnowNoMatrixOption)
{
    for (const Ways& ways : kWays) {
        Library l(*ways.generation);
        for (int i = 0; i < 6; ++i) {  // temperature knots at x -500 ... 500
            l.table.w[size_t(529 + i)] = int16_t(-500 + 200 * i);
            l.table.w[size_t(535 + i)] = int16_t(-500 + 200 * i);
        }
        for (int t = 0; t < 6; ++t)
            for (int v = 0; v < 8; ++v)
                l.table.w[size_t(541 + 8 * t + v)] = int16_t(100 * v + t);
        for (int word = 805; word <= 826; ++word)  // the flash colour point
            l.table.w[size_t(word)] = int16_t(3000 + word);
        l.table.w[827] = 20, l.table.w[828] = 60;
        for (int t = 0; t < 6; ++t)
            l.table.w[size_t(637 + t)] = l.table.w[size_t(643 + t)] = l.table.w[size_t(649 + t)] = 1000;
        AwbGains g;
        ASSERT_EQ(l.library.adj.CoordsToGains(-450, 0, &g), 0);  // near point 0, at x -500
        int16_t plain[22], flash1[22], flash133[22], option[22];
        ASSERT_TRUE(l.library.adj.CalcColorParams(g, plain));
        l.status.flashFired = 1;
        l.status.lightCode = 1;
        ASSERT_TRUE(l.library.adj.CalcColorParams(g, flash1));
        l.status.lightCode = 133;
        ASSERT_TRUE(l.library.adj.CalcColorParams(g, flash133));
        l.status.flashFired = 0;
        l.status.matrixOption = 1;
        ASSERT_TRUE(l.library.adj.CalcColorParams(g, option));
        EXPECT_NE(std::vector<int16_t>(flash1, flash1 + 22), std::vector<int16_t>(plain, plain + 22)) << ways.name;
        EXPECT_EQ(std::vector<int16_t>(flash133, flash133 + 22),
                  std::vector<int16_t>(ways.ec139 ? flash1 : plain, (ways.ec139 ? flash1 : plain) + 22))
            << ways.name;
        EXPECT_EQ(std::vector<int16_t>(option, option + 22) == std::vector<int16_t>(plain, plain + 22), ways.ec139)
            << ways.name;
    }
}

// Type 9: the window keeps its size in EC139 (factor 1024), and its zones take the inner
// window's sums.
TEST(EC139WhiteBalance, TypeNineKeepsItsWindowAndTakesTheInnerSums)
{
    for (const Ways& ways : kWays) {
        Library l(*ways.generation);
        ASSERT_TRUE(l.library.adj.CreateDriverBuffers());
        l.table.w[886] = 0, l.table.w[887] = 100, l.table.w[890] = 1024, l.table.w[891] = 512;
        l.status.type = 9;
        l.status.sceneLevel = 100;
        l.status.orientation = 0;
        l.library.adj.SetupIntegration();
        EXPECT_EQ(l.status.windowScale, ways.ec139 ? 0 : 1024 - 512) << ways.name;
        l.status.type = 0;
        l.library.adj.SetupIntegration();
        EXPECT_EQ(l.status.windowScale, 1024 - 512) << ways.name << ": the auto type shrinks in both";

        AwbBlockSumTable blocks{};
        AwbZoneSumTable zones{}, inner{};
        for (int z = 0; z < 12; ++z) {
            zones.sums[size_t(z)] = {1000, 1000, 1000, 1000};
            zones.counts[size_t(z)] = 10;
            inner.sums[size_t(z)] = {500, 500, 500, 500};
            inner.counts[size_t(z)] = 5;
        }
        l.table.w[837] = 2, l.table.w[838] = 4;  // the inner window's zones
        l.status.type = 9;
        l.library.integ.SetBlockSums(blocks);
        l.library.integ.SetZoneSums(zones);
        l.library.integ.SetInnerZoneSums(inner);
        l.library.adj.StartIntegration();
        ASSERT_EQ(l.library.adj.PollEvent(3), 0);
        AwbLists lists;
        ASSERT_EQ(l.library.adj.BuildLists(lists), 0);
        EXPECT_EQ(lists.zones[3].count, ways.ec139 ? 15u : 10u) << ways.name;
        EXPECT_EQ(lists.zones[3].sums[1], ways.ec139 ? 1500u : 1000u) << ways.name;
        EXPECT_EQ(lists.zones[5].count, 10u) << ways.name;
    }
}

// A zone whose four averages add up to 32766 or more: the reference's 16-bit sum wraps, EC139's
// and EC137's do not.
TEST(EC139WhiteBalance, TheZoneLevelSumIsFormedInThirtyTwoBits)
{
    const struct {
        uint16_t average;
    } cases[] = {{100}, {8191}, {8192}, {9000}};
    const Ways ways137 = {"EC137", &kEC137AwbGeneration, true};
    for (const Ways& ways : {kWays[0], kWays[1], ways137})
        for (const auto& c : cases) {
            Library l(*ways.generation);
            AwbLists lists;
            for (AwbZone& z : lists.zones) {
                z.count = 0;
                z.sums = {};
            }
            lists.zones[4].count = 2;
            lists.zones[4].sums = {2u * c.average, 2u * c.average, 2u * c.average, 2u * c.average};
            l.library.adj.ProcessBlockStep(0, lists);
            const int sum = 4 * c.average + 2;
            const uint16_t wide = uint16_t(sum / 4);
            const uint16_t narrow = uint16_t(int(int16_t(uint16_t(sum))) / 4);
            EXPECT_EQ(lists.zones[4].level, ways.ec139 ? wide : narrow) << ways.name << " average " << c.average;
        }
}

// The pixel count less a row of an integration area 160 wide and 11 high.
TEST(EC139WhiteBalance, ThePixelCountLessARowIsOverSixteen)
{
    for (const Ways& ways : kWays) {
        Library l(*ways.generation);
        l.library.play.SetCodec(0x1390000);
        l.library.integ.SetSensorArea(0, 0, 160, 11);
        l.library.integ.SetWindowMode0(1024, 2);
        EXPECT_EQ(l.library.integ.GetPixelCountLessRow(), ways.ec139 ? 100u : 200u) << ways.name;
    }
}

// The click patch: centred on the point in the reference, with the point as its top-left
// corner in EC139; the sums against a plain sum of the plane's samples.
TEST(EC139WhiteBalance, TheClickPatchHasThePointAsItsTopLeftCorner)
{
    AwbTestPlane plane(96, 80);
    for (int r = 0; r < plane.height; ++r)
        for (int c = 0; c < plane.width; ++c)
            plane.At(r, c) = uint16_t(7 * r + 3 * c + (r * c) % 11);
    qlAwbGeometry g;
    g.width = 96, g.height = 80, g.activeLeft = 24, g.activeTop = 14;
    const struct {
        bool fromCorner;
        int column, row;   // from the active area's origin
        int left, top;     // the patch's first sample
    } cases[] = {
        {true, 0, 0, 24, 14}, {true, 5, 9, 29, 23}, {false, 5, 9, 19, 13}, {false, 40, 30, 54, 34},
        // A patch that would leave the plane is moved onto it, against the edge it crossed.
        {true, 53, 0, 76, 14}, {true, 52, 47, 76, 60}, {true, 71, 65, 76, 60}, {false, -30, -20, 0, 0},
    };
    for (const auto& c : cases) {
        int64_t want[4] = {}, wantCount[4] = {};
        for (int r = c.top; r < c.top + 20; ++r)
            for (int x = c.left; x < c.left + 20; ++x) {
                const int channel = kChannelOfSite[2 * (r % 2) + (x % 2)];
                want[channel] += plane.At(r, x);
                ++wantCount[channel];
            }
        int32_t sums[4], counts[4];
        const int32_t point = int32_t(uint32_t(c.column) << 16 | uint16_t(c.row));
        ASSERT_EQ(qlAwbIntegrateSpot(&plane.stream, sums, counts, g, point, c.fromCorner), 0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(sums[k], want[k]) << c.fromCorner << " " << c.column << "," << c.row << " channel " << k;
            EXPECT_EQ(counts[k], wantCount[k]);
        }
    }
    // A plane lower than the patch has no place for it.
    int32_t sums[4], counts[4];
    g.height = 19;
    EXPECT_EQ(qlAwbIntegrateSpot(&plane.stream, sums, counts, g, 0, true), 96);
}

}  // namespace ec139wb
