// The AWB library's chromaticity model, transform, fixed-point routines and table
// derivation, checked against hand computations of their definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "awb/AwbLibrary.h"
#include "support/AwbHandTable.h"

namespace {

// The hand table bound into every unit.
struct AwbFixture : AwbHandTable {
    void SetUp() override
    {
        AwbHandTable::SetUp();
        library.play.SetLimitTable(&table, &status);
    }
    AWBadj& adj() { return library.adj; }
};

TEST(AwbRoutines, InterpolationClampsAtItsEndsAndExtrapolationContinuesTheLine)
{
    struct Case {
        int16_t x0, x1, y0, y1, x;
        int16_t interpolated, extrapolated;
    } cases[] = {
        {0, 100, 0, 1000, 50, 500, 500},
        {0, 100, 0, 1000, -10, 0, -99},  // the two roundings differ by one
        {0, 100, 0, 1000, 130, 1000, 1300},
        {10, 10, 3, 7, 10, 3, 3},  // x0 = x1: the ends, never a division by zero
        {10, 10, 3, 7, 11, 7, 7},
        {-200, 200, 400, -400, 100, -200, -200},
        {0, 1, 0, 30000, 5, 30000, 32767},  // saturates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << " " << c.x1 << " " << c.x);
        EXPECT_EQ(AWBadj::Interpolate(c.x0, c.x1, c.y0, c.y1, c.x, 1024), c.interpolated);
        EXPECT_EQ(AWBadj::Extrapolate(c.x0, c.x1, c.y0, c.y1, c.x, 1024), c.extrapolated);
    }
}

TEST(AwbRoutines, ExponentialAndLogarithmFollowTheirThirtySecondSteps)
{
    EXPECT_EQ(AWBadj::ExpLevel(0), 100u);
    EXPECT_EQ(AWBadj::ExpLevel(32), 200u);
    EXPECT_EQ(AWBadj::ExpLevel(-32), 50u);
    EXPECT_EQ(AWBadj::ExpLevel(-1), 98u);
    for (int a = -300; a <= 500; ++a) {
        // round(1000 * 2^(k/32)) scaled by whole powers of two, then tenths rounded half up.
        const int k = a >= 0 ? a % 32 : (-a) % 32;
        const long p = std::lround(1000 * std::pow(2.0, (a >= 0 ? k : -k) / 32.0));
        const long v = a >= 0 ? p << (a / 32) : p >> ((-a) / 32);
        EXPECT_EQ(AWBadj::ExpLevel(int16_t(a)), uint32_t((v + 5) / 10)) << a;
    }
    EXPECT_GT(AWBadj::ExpLevel(32767), 0u);  // past the power table: its last power
    EXPECT_EQ(AWBadj::ExpLevel(-32768), 0u);

    EXPECT_EQ(AWBadj::LogRatio(1024, 512), 32);
    EXPECT_EQ(AWBadj::LogRatio(777, 777), 0);
    EXPECT_EQ(AWBadj::LogRatio(0, 0), 0);
    EXPECT_EQ(AWBadj::LogRatio(2, 0), 32);  // L[0] = 0
    EXPECT_EQ(AWBadj::LogRatio(511, 1), 288);
    // Large inputs share one shift: 2^16 against 2^14 is still two doublings, and shifted
    // values past the table's end are read at its end.
    EXPECT_EQ(AWBadj::LogRatio(1u << 16, 1u << 14), 64);
    EXPECT_EQ(AWBadj::LogRatio(1u << 20, 1u << 18), 0);
    for (uint32_t a : {3u, 100u, 300u, 511u})
        for (uint32_t b : {1u, 7u, 200u}) {
            const int expected = int(std::lround(32 * std::log2(double(a)))) - int(std::lround(32 * std::log2(double(b))));
            EXPECT_EQ(AWBadj::LogRatio(a, b), expected) << a << "/" << b;
        }
}

TEST_F(AwbFixture, NeutralGainsSitAtTheOriginAndTheOriginGivesNeutralGains)
{
    int16_t x = 99, y = 99;
    EXPECT_EQ(adj().GainsToCoords(AwbGains{{1024, 1024, 1024, 1024}}, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    AwbGains gains;
    EXPECT_EQ(adj().CoordsToGains(0, 0, &gains), 0);
    EXPECT_EQ(gains.g, (std::array<uint16_t, 4>{1024, 1024, 1024, 1024}));
}

TEST_F(AwbFixture, SumsGiveThePointOfTheirPairMeans)
{
    // By hand: A = (200 + 400 + 1) >> 1 = 300, B = (100 + 300 + 1) >> 1 = 200, C = D = 250,
    // m = (300 + 200 + 250 + 250 + 2) >> 2 = 250; x = 100 * 1024 / 250 = 409, y = 0.
    int16_t x = 0, y = 0;
    ASSERT_EQ(adj().SumsToCoords(100, 200, 300, 400, &x, &y), 0);
    EXPECT_EQ(x, 409);
    EXPECT_EQ(y, 0);
    // A channel factor of 2.0 on channel 1: q1 = 400, A = 400, C = 350, m = 300.
    table.w[893] = 512;
    ASSERT_EQ(adj().SumsToCoords(100, 200, 300, 400, &x, &y), 0);
    EXPECT_EQ(x, (400 - 200) * 1024 / 300);
    EXPECT_EQ(y, (350 - 250) * 1024 / 300);
    table.w[893] = 256;

    // Sums near 2^32 are halved together first: their ratios, and so their point, stay.
    int16_t bigX = 0, bigY = 0;
    ASSERT_EQ(adj().SumsToCoords(100u << 22, 200u << 22, 300u << 22, 400u << 22, &bigX, &bigY), 0);
    EXPECT_EQ(bigX, 409);
    EXPECT_EQ(bigY, 0);
    EXPECT_EQ(adj().SumsToCoords(0, 0, 0, 0, &x, &y), 1);
}

TEST_F(AwbFixture, AnXOffsetShiftsPointsButNotLevels)
{
    table.w[897] = 40;
    int16_t x = 0, y = 0;
    ASSERT_EQ(adj().GainsToCoords(AwbGains{{1024, 1024, 1024, 1024}}, &x, &y), 0);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 0);
    AwbGains back;
    ASSERT_EQ(adj().CoordsToGains(x, y, &back), 0);
    EXPECT_NE(back.g, (std::array<uint16_t, 4>{1024, 1024, 1024, 1024}));

    // Levels of a point, by the formulas: d = y - y offset.
    table.w[898] = 10;
    uint16_t levels[4];
    adj().CoordsToLevels(100, 60, 1024, levels);
    const int d = 50;
    EXPECT_EQ(levels[0], uint16_t(((4096 - 2 * d) * 1024) >> 12));
    EXPECT_EQ(levels[3], levels[0]);
    EXPECT_EQ(levels[1], uint16_t(((2 * (d + 200) + 4096) * 1024) >> 12));
    EXPECT_EQ(levels[2], uint16_t(((2 * d - 400 + 4096) * 1024) >> 12));
    EXPECT_NEAR((levels[0] + levels[1] + levels[2] + levels[3]) / 4.0, 1024, 1);
}

TEST_F(AwbFixture, GainsOfAPointTurnBackIntoThatPoint)
{
    for (AwbPoint p : {AwbPoint{0, 0}, AwbPoint{200, -50}, AwbPoint{-300, 120}, AwbPoint{450, 30}}) {
        AwbGains gains;
        ASSERT_EQ(adj().CoordsToGains(p.x, p.y, &gains), 0);
        int16_t x = 0, y = 0;
        ASSERT_EQ(adj().GainsToCoords(gains, &x, &y), 0);
        EXPECT_NEAR(x, p.x, 3) << p.x;
        EXPECT_NEAR(y, p.y, 3) << p.y;
    }
    // A zero level fails and leaves the gains as they were.
    AwbGains kept{{1, 2, 3, 4}};
    EXPECT_EQ(adj().CoordsToGains(0, 2048, &kept), 1);
    EXPECT_EQ(kept.g, (std::array<uint16_t, 4>{1, 2, 3, 4}));
    // A zero channel factor is a failure, not a division by zero.
    table.w[894] = 0;
    EXPECT_EQ(adj().CoordsToGains(0, 0, &kept), 1);
}

TEST_F(AwbFixture, SumsToGainsEqualisesOrFailsWithZeroGains)
{
    AwbGains gains{{9, 9, 9, 9}};
    EXPECT_EQ(adj().SumsToGains(AwbSums{{100, 200, 400, 100}}, 0, &gains), 1);
    EXPECT_EQ(gains.g, (std::array<uint16_t, 4>{0, 0, 0, 0}));
    gains = AwbGains{{9, 9, 9, 9}};
    EXPECT_EQ(adj().SumsToGains(AwbSums{{100, 0, 400, 100}}, 1, &gains), 1);
    EXPECT_EQ(gains.g, (std::array<uint16_t, 4>{0, 0, 0, 0}));
    // mean = (100 + 200 + 400 + 100 + 2) >> 2 = 200.
    ASSERT_EQ(adj().SumsToGains(AwbSums{{100, 200, 400, 100}}, 1, &gains), 0);
    EXPECT_EQ(gains.g, (std::array<uint16_t, 4>{2048, 1024, 512, 2048}));

    AwbGains scaled{{1000, 2000, 3000, 2000}};
    AWBadj::NormalizeGains(1280, &scaled);  // mean 2000, k = 655
    EXPECT_EQ(scaled.g, (std::array<uint16_t, 4>{639, 1279, 1918, 1279}));
    AwbGains none{};
    AWBadj::NormalizeGains(1280, &none);
    EXPECT_EQ(none.g, (std::array<uint16_t, 4>{0, 0, 0, 0}));
}

TEST_F(AwbFixture, TheTransformComesFromThreeReferencePointsAndMapsAroundTheOrigin)
{
    // Sensor points twice as far from reference point 2 as the reference points are.
    const int16_t ref[6] = {100, 20, 0, 0, -40, 80};
    for (int i = 0; i < 6; ++i)
        table.w[size_t(915 + i)] = ref[i];
    const int16_t sensor[6] = {210, 40, 10, 0, -70, 160};
    for (int i = 0; i < 6; ++i)
        table.w[size_t(21 + i)] = sensor[i];
    AWBadj::CalcTransform(table);
    EXPECT_EQ(table.w[44], 8192);
    EXPECT_EQ(table.w[45], 0);
    EXPECT_EQ(table.w[46], 0);
    EXPECT_EQ(table.w[47], 8192);
    int16_t xs = 0, ys = 0;
    adj().RefToSensor(30, -15, &xs, &ys);
    EXPECT_EQ(xs, 10 + 60);
    EXPECT_EQ(ys, 0 - 30);
    EXPECT_EQ(adj().ScaleX(-7), -14);
    EXPECT_EQ(adj().ScaleY(33), 66);

    // Reference points on one line: the identity, not a division by zero.
    const int16_t line[6] = {10, 0, 0, 0, 20, 0};
    for (int i = 0; i < 6; ++i)
        table.w[size_t(915 + i)] = line[i];
    AWBadj::CalcTransform(table);
    EXPECT_EQ(table.w[44], 4096);
    EXPECT_EQ(table.w[47], 4096);
}

TEST_F(AwbFixture, AReferenceXOnTheLocusIsMovedWithItsLocusY)
{
    // Reference locus y = x / 2 through five points; transform: shift by (5, 7) around the
    // reference origin.
    const int16_t px[5] = {-400, -200, 0, 200, 400};
    for (int i = 0; i < 5; ++i) {
        table.w[size_t(478 + i)] = px[i];
        table.w[size_t(483 + i)] = int16_t(px[i] / 2);
    }
    table.w[23] = 5;
    table.w[24] = 7;
    table.w[45] = 2048;  // M01: x gains half of y
    // x = 100: locus y 50; xs = 5 + (4096 * 100 + 2048 * 50) / 4096 = 130.
    EXPECT_EQ(adj().RefToSensorX(100), 130);
    // Below the first segment the line through P0 and P1 goes on: x = -600, y = -300.
    EXPECT_EQ(adj().RefToSensorX(-600), 5 + (-600 - 150));
}

// A camera file's AWB block: the reference white locus, reference x limits and zone
// boundaries, laid out as the second block of a packed load expects them.
std::vector<uint8_t> Block(const AwbAdjTable& words)
{
    std::vector<uint8_t> bytes(4096);
    for (size_t i = 0; i < 975; ++i) {
        bytes[2 * i] = uint8_t(words.w[i] & 0xFF);
        bytes[2 * i + 1] = uint8_t((uint16_t(words.w[i]) >> 8) & 0xFF);
    }
    return bytes;
}

TEST_F(AwbFixture, APackedLoadDerivesTheLocusZonesAndPresets)
{
    AwbAdjTable file = table;
    file.w[0] = 7;  // the loader's own kind wins
    const int16_t px[5] = {-400, -150, 0, 150, 400};
    const int16_t py[5] = {-100, 0, 20, 0, -120};
    for (int i = 0; i < 5; ++i) {
        file.w[size_t(478 + i)] = px[i];
        file.w[size_t(483 + i)] = py[i];
    }
    for (int g = 0; g < 11; ++g)
        file.w[size_t(360 + g)] = int16_t(-350 + 70 * g);
    file.w[467] = -100;
    for (int i = 0; i < 7; ++i)
        file.w[size_t(390 + i)] = int16_t(-300 + i);
    // The first block carries other words in 360 on: the second block's are taken.
    AwbAdjTable first = file;
    first.w[360] = 999;
    const std::vector<uint8_t> a = Block(first), b = Block(file);
    std::vector<uint8_t> second(4096);
    std::memcpy(second.data() + 1230, b.data() + 720, 615 * 2);
    ASSERT_TRUE(adj().LoadTablePacked(a.data(), second.data()));
    const AwbAdjTable& t = *adj().GetTable(0);
    EXPECT_EQ(t.w[0], 0);
    EXPECT_EQ(t.w[360], -350);

    // Segment k from point k to k + 1 (identity transform): slope dy * 1024 / dx and the
    // intercept of the line through both.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const int base = 120 + 8 * k;
        const int dx = px[k + 1] - px[k], dy = py[k + 1] - py[k];
        EXPECT_EQ(t.w[size_t(base)], k < 3 ? k + 1 : -1);
        EXPECT_EQ(t.w[size_t(base + 1)], k - 1);
        EXPECT_EQ(t.w[size_t(base + 2)], dy * 1024 / dx);
        EXPECT_EQ(t.w[size_t(base + 3)], (px[k + 1] * py[k] - py[k + 1] * px[k]) / dx);
        EXPECT_EQ(t.w[size_t(base + 4)], px[k + 1]);
        EXPECT_EQ(t.w[size_t(base + 5)], px[k]);
        EXPECT_EQ(t.w[size_t(base + 6)], py[k + 1]);
        EXPECT_EQ(t.w[size_t(base + 7)], py[k]);
    }
    // Twelve zone groups between the locus ends and the eleven boundaries.
    for (int g = 0; g < 12; ++g) {
        SCOPED_TRACE(g);
        const int base = 152 + 5 * g;
        EXPECT_EQ(t.w[size_t(base)], g < 11 ? g + 1 : -1);
        EXPECT_EQ(t.w[size_t(base + 1)], g - 1);
        EXPECT_EQ(t.w[size_t(base + 3)], g <= 10 ? -350 + 70 * g : 400);
        EXPECT_EQ(t.w[size_t(base + 4)], g >= 1 ? -350 + 70 * (g - 1) : -400);
    }
    // Limits: reference x moved onto this camera's plane (here the same plane).
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t.w[size_t(304 + i)], -300 + i);
    // Auto A sits on the locus at its x.
    AwbGains autoA;
    for (int c = 0; c < 4; ++c)
        autoA.g[size_t(c)] = uint16_t(t.w[size_t(48 + c)]);
    int16_t x = 0, y = 0;
    ASSERT_EQ(adj().GainsToCoords(autoA, &x, &y), 0);
    EXPECT_NEAR(x, -100, 3);
    EXPECT_NEAR(y, library.ctrl.LocusY(-100), 3);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(t.w[size_t(88 + c)], t.w[size_t(13 + c)]);
}

TEST_F(AwbFixture, TablesAreReachedBySelectorAndBuiltInTablesAreWhole)
{
    EXPECT_EQ(adj().GetTable(0), nullptr);
    ASSERT_TRUE(adj().InitTables());
    ASSERT_NE(adj().GetTable(0), nullptr);
    EXPECT_EQ(adj().GetTable(0)->w[0], 0);
    for (int selector = 1; selector <= 4; ++selector)
        EXPECT_EQ(adj().GetTable(selector), adj().GetTable(1));
    EXPECT_EQ(adj().GetTable(1)->w[0], 2);
    EXPECT_EQ(adj().GetTable(5), nullptr);
    EXPECT_EQ(adj().GetTable(-1), nullptr);
    // The built-in gain sets' points are derived and the transform holds them.
    const AwbAdjTable& t = *adj().GetTable(0);
    EXPECT_NE(t.w[21], 0);
    EXPECT_EQ(t.w[44], 4096);  // reference points 0: the identity
    adj().FreeTables();
    EXPECT_EQ(adj().GetTable(0), nullptr);
    EXPECT_EQ(adj().GetTable(1), nullptr);
}

TEST_F(AwbFixture, EventsAreConsumedAndTheIntegrationResultIsCopiedOnce)
{
    ASSERT_TRUE(adj().CreateDriverBuffers());
    adj().RaiseEvent(1);
    adj().RaiseEvent(2);
    adj().SetIntegTable(&table, &status);  // clears event 1
    EXPECT_EQ(adj().PollEvent(1), 0);
    EXPECT_EQ(adj().PollEvent(9), 0);
    adj().RaiseEvent(3);
    EXPECT_EQ(adj().PollEvent(3), 1);  // not started: still pending
    AwbLists lists;
    EXPECT_EQ(adj().BuildLists(lists), 1);

    library.integ.SetBlackLevel({128, 130, 132, 134});
    adj().StartIntegration();
    EXPECT_EQ(adj().IntegrationState(), 1);
    EXPECT_EQ(adj().PollEvent(3), 0);
    EXPECT_EQ(adj().IntegrationState(), 2);
    uint16_t black[5];
    adj().GetBlackLevel(black);
    EXPECT_EQ(black[0], 128);
    EXPECT_EQ(black[3], 134);
    EXPECT_EQ(black[4], (128 + 130 + 132 + 134) >> 2);
    EXPECT_EQ(adj().BuildLists(lists), 0);
    for (int step = 0; step <= 4; ++step)
        adj().ProcessBlockStep(step, lists);
    EXPECT_EQ(adj().IntegrationState(), 0);
    adj().FreeDriverBuffers();
    EXPECT_EQ(adj().BuildLists(lists), 1);
}

TEST(AwbLibraryInstances, TwoLibrariesKeepTheirOwnTables)
{
    AwbLibrary a{kTestAwbGeneration}, b{kTestAwbGeneration};
    AwbAdjTable words{};
    words.w[5] = 1234;
    const std::vector<uint8_t> block = Block(words);
    ASSERT_TRUE(a.adj.LoadTable(block.data()));
    EXPECT_EQ(a.adj.GetTable(0)->w[5], 1234);
    EXPECT_EQ(b.adj.GetTable(0), nullptr);
    EXPECT_FALSE(b.adj.LoadTable(nullptr));
    // A unit used before a table is bound reads zeros.
    EXPECT_EQ(b.ctrl.LocusY(100), 0);
}

// A generation whose file keeps the words from 120 on four words lower and has no words
// 116-119: each library word is read from where that file keeps it.
TEST(AwbLibraryInstances, AGenerationsWordMapPlacesTheFilesWordsAtTheLibrarysPositions)
{
    constexpr AwbWordRange kMap[] = {{0, 116, 0}, {120, 855, 116}};
    const AwbGeneration shifted = {kAwbTableWords, kMap, {}, {}};
    AwbLibrary library{shifted};
    AwbAdjTable file{};
    for (int i = 0; i < 971; ++i)
        file.w[size_t(i)] = int16_t(i + 1);
    const std::vector<uint8_t> block = Block(file);
    ASSERT_TRUE(library.adj.LoadTable(block.data()));
    const AwbAdjTable& t = *library.adj.GetTable(0);
    EXPECT_EQ(t.w[115], 116);
    for (int w = 116; w < 120; ++w)
        EXPECT_EQ(t.w[size_t(w)], 0) << w;
    EXPECT_EQ(t.w[120], 117) << "file word 116";
    EXPECT_EQ(t.w[974], 971) << "file word 970";
    EXPECT_EQ(t.w[975], 0) << "past the words a load fills";
}

// A generation that keeps locus positions: P0 = (100, 50), P1 = (400, -250), P2 = (-500, 350).
// Each expected value is worked by hand from the positions' definition, truncating toward zero.
TEST(AwbLocusPositions, PositionsAndCoordinatesConvertOnEachSideOfTheMiddlePoint)
{
    AwbGeneration locus = kTestAwbGeneration;
    locus.switches.locusPositions = true;
    AwbLibrary library{locus};
    AwbAdjTable t{};
    t.w[21] = 400, t.w[22] = -250, t.w[23] = 100, t.w[24] = 50, t.w[25] = -500, t.w[26] = 350;
    library.adj.SetLocusTable(&t, nullptr);
    const AWBadj& adj = library.adj;

    const struct {
        int16_t position, x, yOffset;
    } toCoords[] = {
        {0, 100, 0},         {1024, 400, -300}, {-1024, -500, 300}, {512, 250, -150},
        {-512, -200, 150},   {3, 100, 0},       {-3, 99, 0},        {5, 101, -1},
        {-32768, -19100, 9600},  // the negative side, whole
    };
    for (const auto& c : toCoords) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(adj.LocusPosToX(c.position), c.x);
        EXPECT_EQ(adj.LocusPosToYOffset(c.position), c.yOffset);
        // The table's x points and y distances are read through the same conversions.
        EXPECT_EQ(adj.RefToSensorX(c.position), c.x);
        EXPECT_EQ(adj.ScaleY(c.position), c.yOffset);
    }
    const struct {
        int16_t x, y, xPos, yPos;
    } toPositions[] = {
        {100, 50, 0, 0},      {400, -250, 1024, 1024}, {-500, 350, -1024, 1024}, {250, 50, 512, 0},
        {-200, 51, -512, 3},  {101, 51, 3, -3},        {99, 49, -1, -3},
    };
    for (const auto& c : toPositions) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(adj.XToLocusPos(c.x), c.xPos);
        EXPECT_EQ(adj.YToLocusPos(c.x, c.y), c.yPos);
    }

    // A locus collapsed on one side: every x is position 0 and every non-negative position P0.
    t.w[21] = 100;
    t.w[22] = 50;
    for (int16_t x : {-900, 100, 777})
        EXPECT_EQ(adj.XToLocusPos(x), 0) << x;
    EXPECT_EQ(adj.YToLocusPos(0, 900), 0);
    for (int16_t p : {0, 1, 1024, 32767})
        EXPECT_EQ(adj.LocusPosToX(p), 100) << p;

    // The reference generation still sees its x points through its transform.
    AwbLibrary reference{kTestAwbGeneration};
    t.w[21] = 400;
    reference.adj.SetLocusTable(&t, nullptr);
    EXPECT_EQ(reference.adj.ScaleY(512), 0) << "word 47 is 0 here, so the transform scales to 0";
}

}  // namespace
