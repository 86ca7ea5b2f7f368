// The white-balance library of the EC131_129 module: the compact generation's library over these
// cameras' 863-word table. The colour parameters of a gain set, against a plain computation of
// the two sets, the flash point and the blend below the locus at this layout's words; the light
// code of each codec; the zone ranges at their words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "P04AwbTable.h"
#include "awb/AwbLibrary.h"
#include "qlP04Awb.h"
#include "qlP04Profile.h"

namespace p04awb {

// A camera block written word by word.
struct Block {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4096);
    void Set(int word, int v)
    {
        bytes[size_t(2 * word)] = uint8_t(uint16_t(v));
        bytes[size_t(2 * word + 1)] = uint8_t(uint16_t(v) >> 8);
    }
};

struct P04Library : ::testing::Test {
    AwbLibrary library{p04::kAwbGeneration};
    AwbStatus& status = library.task.status;
    void Load(const Block& block, uint32_t codec = p04::kEC131)
    {
        ASSERT_EQ(library.play.LoadAdjData(block.bytes.data()), 0);
        library.play.SetCodec(codec);
        library.adj.SetLocusTable(library.adj.GetTable(0), &status);
    }
};

// Clamped linear interpolation, rounded to the nearest.
double Between(double x0, double x1, double y0, double y1, double v)
{
    if (v <= x0)
        return y0;
    if (v >= x1)
        return y1;
    return y0 + (y1 - y0) * (v - x0) / (x1 - x0);
}

// The colour table of the test: locus positions are plain x and y distances (the locus points
// 1024 away on both axes), the white locus is y = 0, the six points of both sets at these x.
// Value c (0-21) of point p is 100 p + c in the normal set, 1000 + 100 p + c in the alternative
// one and 5000 + c in the flash point; the sets are blended between 20 and 40 below the locus,
// and the alternative set's first segment runs from 100 below the locus to 20 below.
constexpr int kPoints[6] = {-500, -300, -100, 100, 300, 500};
constexpr int kNear = 20, kFar = 40, kFirstFrom = 100, kFirstTo = 20;

Block ColourBlock()
{
    Block b;
    b.Set(21, 1024), b.Set(22, 1024), b.Set(25, -1024), b.Set(26, 1024);
    for (int c = 0; c < 4; ++c)
        b.Set(840 + c, 256);
    // Columns 8-21 of point p at these words plus p (the alternative set 132 words later).
    const int rows[14] = {613, 619, 625, 553, 547, 565, 559, 571, 577, 583, 589, 595, 601, 607};
    for (int p = 0; p < 6; ++p) {
        b.Set(487 + p, kPoints[p]);
        b.Set(493 + p, kPoints[p]);
        for (int set = 0; set < 2; ++set) {
            const int base = 1000 * set + 100 * p;
            for (int c = 0; c < 8; ++c)
                b.Set(132 * set + 499 + 8 * p + c, base + c);
            for (int c = 0; c < 14; ++c)
                b.Set(132 * set + rows[c] + p, base + 8 + c);
        }
    }
    // The flash point: columns 0-7, then 12, 11, 14, 13, 15-21 and 8-10.
    const int flashColumns[22] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 11, 14, 13, 15, 16, 17, 18, 19, 20, 21, 8, 9, 10};
    for (int k = 0; k < 22; ++k)
        b.Set(763 + k, 5000 + flashColumns[k]);
    b.Set(785, kNear), b.Set(786, kFar);
    b.Set(787, kFirstFrom), b.Set(788, kFirstTo);
    return b;
}

// Value c of a set at x (the flash point in place of the normal set's first point when flash).
double SetValue(int set, bool flash, int c, double x, double y)
{
    auto value = [&](int p) { return set == 0 && p == 0 && flash ? 5000 + c : 1000 * set + 100 * p + c; };
    if (set == 1 && x < kPoints[1])
        return Between(-kFirstFrom, -kFirstTo, value(0), value(1), y);
    int p = 0;
    while (p < 4 && x >= kPoints[p + 1])
        ++p;
    return Between(kPoints[p], kPoints[p + 1], value(p), value(p + 1), x);
}

// The record of the gains at (x, y) for a status type, as the rules have it.
double Expected(int type, bool flash, int c, double x, double y)
{
    if ((type == 1 || type == 3) && !flash)
        return SetValue(0, false, c, kPoints[type == 1 ? 2 : 4], 0);
    if (type == 6)
        return SetValue(0, flash, c, kPoints[0], 0);
    const double d = -y;  // how far below the locus
    // Each set's value is a whole number (rounded to the nearest); the blend truncates.
    const long normal = std::lround(SetValue(0, flash, c, x, y)), alternative = std::lround(SetValue(1, flash, c, x, y));
    if (d < kNear)
        return normal;
    if (d > kFar)
        return alternative;
    const int share = int(100 * std::abs(kFar - d) / (std::abs(kFar - d) + std::abs(d - kNear)));
    return double((normal * share + alternative * (100 - share)) / 100);
}

TEST_F(P04Library, TheColourParametersFollowBothSetsTheFlashPointAndTheBlendBelowTheLocus)
{
    Load(ColourBlock());
    struct Case {
        uint8_t type, flash;
        int x, y;
    } const cases[] = {
        {0, 0, 200, 0},    {0, 0, -600, 0},  {0, 0, 200, -30},  {0, 0, 200, -80},  {0, 0, -400, -60},
        {2, 0, 350, -25},  {0, 1, -600, 0},  {0, 1, -450, -35}, {1, 0, 200, -80},  {3, 0, -400, 0},
        {1, 1, -600, 0},   {6, 0, 200, -80}, {6, 1, 200, 0},    {0, 0, -400, -10},
    };
    for (const Case& k : cases) {
        status.type = k.type;
        status.flashFired = k.flash;
        status.lightCode = 0;  // the flash point whatever the light code
        AwbGains g;
        ASSERT_EQ(library.adj.CalcGainsFromCoords(int16_t(k.x), int16_t(k.y), &g), 0);
        int16_t x = 0, y = 0;
        ASSERT_EQ(library.adj.GainsToCoords(g, &x, &y), 0);
        int16_t out[22];
        ASSERT_TRUE(library.adj.CalcColorParams(g, out));
        for (int c = 0; c < 22; ++c)
            EXPECT_NEAR(out[c], Expected(k.type, k.flash != 0, c, x, y), 1.0)
                << "type " << int(k.type) << " flash " << int(k.flash) << " at " << x << ", " << y << " value " << c;
    }
}

// The zone ranges of auto and types 1-5 (with or without a flash) and of the flash evaluation at
// this layout's words, their low bytes.
TEST_F(P04Library, EachZoneRangeIsReadFromItsWords)
{
    Block b;
    for (int word = 789; word <= 804; ++word)
        b.Set(word, 0x300 + word - 780);
    Load(b);
    const int words[6] = {789, 793, 795, 797, 799, 801};
    for (uint8_t type = 0; type <= 5; ++type)
        for (uint8_t flash : {0, 1}) {
            status.flashFired = flash;
            uint8_t first = 99, last = 99;
            library.ctrl.GetZoneRange(type, 0, &first, &last);
            EXPECT_EQ(first, words[type] - 780) << int(type);
            EXPECT_EQ(last, words[type] + 1 - 780) << int(type);
        }
    for (int16_t lightCode : {0, 1}) {
        status.lightCode = lightCode;
        uint8_t first = 0, last = 0;
        library.ctrl.GetZoneRange(0, 1, &first, &last);
        EXPECT_EQ(first, 803 - 780);
        EXPECT_EQ(last, 804 - 780);
    }
}

// The EC131 always evaluates with light code 1; the EC129 keeps the one its file gives. The
// flash flag follows what the exposure record holds.
TEST_F(P04Library, TheEC131TakesLightCode1AndTheEC129ItsOwn)
{
    struct Case {
        uint32_t codec;
        int16_t given, used;
        uint8_t flash;
    } const cases[] = {
        {p04::kEC131, 0, 1, 0}, {p04::kEC131, 135, 1, 1}, {p04::kEC129, 0, 0, 0}, {p04::kEC129, 135, 135, 1},
    };
    for (const Case& c : cases) {
        Load(Block{}, c.codec);
        library.play.SetLightCode(c.given);
        ASSERT_EQ(library.play.SetWbMode(0), 0);
        EXPECT_EQ(status.lightCode, c.used) << std::hex << c.codec << std::dec << " light code " << c.given;
        EXPECT_EQ(+status.flashFired, c.flash) << std::hex << c.codec << std::dec << " light code " << c.given;
    }
}

// The block window inside the fixed integration area (columns 40 to 2600, rows 122 to 1850):
// across, a width rounded to whole 32 columns at the left or the right; upright, a height of
// whole 32-row blocks from the top; any other placement the whole area.
TEST_F(P04Library, TheWindowIsPlacedInTheFixedAreaByTheOrientation)
{
    Load(Block{});
    struct Case {
        uint16_t scale;
        int placement;
        int x0, x1, y1;
    } const cases[] = {
        {1024, 1, 40, 2600, 1850}, {512, 0, 40, 2600, 122 + 864}, {512, 1, 40, 40 + 1280, 1850},
        {512, 3, 2600 - 1280, 2600, 1850}, {700, 2, 40, 2600, 1850}, {0, 0, 40, 2600, 122},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(library.integ.SetWindowMode0(c.scale, c.placement), c.y1) << c.scale << " placed " << c.placement;
        int16_t x = 0, y = 0, w = 0, h = 0;
        library.integ.GetIntegArea(&x, &y, &w, &h);
        EXPECT_EQ(x, 40);
        EXPECT_EQ(y, 122);
        EXPECT_EQ(x + w, 2600);
        EXPECT_EQ(y + h, 1850);
        library.integ.GetBlockArea(&x, &y, &w, &h);
        EXPECT_EQ(x, c.x0) << c.scale << " placed " << c.placement;
        EXPECT_EQ(x + w, c.x1) << c.scale << " placed " << c.placement;
        EXPECT_EQ(y, 122);
        EXPECT_EQ(y + h, c.y1) << c.scale << " placed " << c.placement;
    }
}

// The low-light estimate keeps its position weights: under a landscape orientation a block of
// the top row weighs 64 / 1024 of one of the bottom row (the window taking the whole area), while
// the total that decides how much of the type's preset joins in counts both blocks whole. Two
// blocks of the same count at x 300 (top) and -300 (bottom) give the point of their levels so
// weighted, with no preset mixed in.
TEST_F(P04Library, TheLowLightEstimateWeighsTheBlocksByTheirRow)
{
    Block kit;
    kit.bytes = rawtest::p04AwbBlock(128);
    Load(kit);
    status.type = 2;  // a preset type: its own low-light result, not blended by the scene level
    status.orientation = 0;
    status.windowScale = 1024;
    library.integ.SetWindowMode0(1024, 0);
    const uint32_t pixels = library.adj.GetPixelCount();
    ASSERT_GT(pixels, 0u);
    // Counts that carry a tenth and more of the picture between them, counted whole; a tenth
    // would be missed if the position weights counted too.
    const uint32_t count = pixels / 14;
    AwbLists lists;
    for (size_t i = 0; i < lists.blocks.size(); ++i) {
        lists.blocks[i].number = uint16_t(i);
        lists.blocks[i].next = i + 1 < lists.blocks.size() ? &lists.blocks[i + 1] : nullptr;
    }
    const int16_t xs[2] = {300, -300};
    const size_t at[2] = {0, 56};
    uint64_t weighted[4] = {};
    for (int k = 0; k < 2; ++k) {
        AwbBlock& b = lists.blocks[at[k]];
        b.point = {xs[k], 0};
        b.level = 1000;
        b.count = count;
        uint16_t levels[4];
        library.adj.CoordsToLevels(xs[k], 0, 1000, levels);
        const uint64_t row = k == 0 ? 64 : 960;  // (128 row + 64) x 1024 / 1024
        for (int c = 0; c < 4; ++c)
            weighted[c] += uint64_t(levels[c]) * row;
    }
    int16_t wantX = 0, wantY = 0;
    ASSERT_EQ(library.adj.SumsToCoords(uint32_t(weighted[0]), uint32_t(weighted[1]), uint32_t(weighted[2]),
                                       uint32_t(weighted[3]), &wantX, &wantY), 0);
    library.adj.ResetEvalState();
    AwbGains out;
    int calls = 1;
    while (library.adj.LowLightEvaluate(2, AwbGains{{1024, 1024, 1024, 1024}}, lists, 0, &out) == 0)
        ASSERT_LT(++calls, 10);
    int16_t x = 0, y = 0;
    ASSERT_EQ(library.adj.GainsToCoords(out, &x, &y), 0);
    EXPECT_NEAR(x, wantX, 3);
    EXPECT_NEAR(y, wantY, 3);
    EXPECT_LT(x, -200) << "the bottom row's block leads";
}

}  // namespace p04awb
