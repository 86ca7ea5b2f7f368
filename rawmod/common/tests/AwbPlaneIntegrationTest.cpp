// The integration of the sensor plane cell by cell: the block and zone tests of one cell
// against settings given directly, the approximate ratio, the geometry and the black level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb/qlAwbIntegration.h"
#include "support/AwbFixtures.h"

namespace {

constexpr int kWidth = 64, kHeight = 20;

// One mode's settings: the library's fixed matrix (half-sums of channels 1+2, 0+3, 1+3, 0+2),
// a flat locus, four bands over -800 ... 800 and twelve zones.
AwbIntegRecord Settings()
{
    AwbIntegRecord r;
    const uint16_t rows[4] = {0x0220, 0x2002, 0x2020, 0x0202};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.matrixCode[size_t(4 * i + j)] = int16_t((rows[i] >> (4 * j)) & 7);
    r.blockWidthCode = 7;   // blocks of 8 columns
    r.blockHeightCode = 1;  // and 4 rows (two row codes of two)
    r.bandBound = {-800, -400, 0, 400, 800};
    r.levelUpper = 768;
    r.levelLower = 16;
    r.fullUpper = 1023;
    r.fullLower = 0;
    r.integX0 = 0;
    r.integX1 = kWidth;
    r.integY0 = 0;
    r.integY1 = kHeight;
    r.innerX0 = 16;
    r.innerX1 = 48;
    r.innerY0 = 5;
    r.innerY1 = 15;
    for (int z = 0; z <= 12; ++z)
        r.zoneBound[size_t(z)] = int16_t(-800 + z * 1600 / 12);
    r.locusUpper = 150;
    r.locusLower = -150;
    r.levelMax = 1023;
    r.channelFactor = {256, 256, 256, 256};
    r.rowMask = 31;
    r.rowSelect = 3;
    return r;
}

struct PlaneIntegration : ::testing::Test {
    AwbTestPlane plane{kWidth, kHeight};
    AwbIntegRecord records[kAwbModes];
    std::unique_ptr<AwbWorkArea> work = std::make_unique<AwbWorkArea>();

    void SetUp() override
    {
        for (int k = 0; k < kAwbModes; ++k) {
            records[k] = Settings();
            for (int z = 0; z < kAwbZonesPerMode; ++z) {
                AwbZoneAccum& zone = work->outer[size_t(k)][size_t(z)];
                zone.modeCode = int16_t(kAwbModeCodes[k]);
                zone.lower = records[k].zoneBound[size_t(z)];
                zone.upper = records[k].zoneBound[size_t(z + 1)];
            }
        }
    }
    // Fills the two read rows (0 and 1 of each group of five) of one cell with quarter levels.
    void Cell(int row, int col, int green, int red, int blue)
    {
        for (int r = row; r < row + 2; ++r)
            for (int x = col; x < col + 4; ++x) {
                const bool top = r % 2 == 0, left = x % 2 == 0;
                const int v = top && left ? red : !top && !left ? blue : green;
                plane.At(r, x) = uint16_t(4 * v);
            }
    }
    int32_t Run() { return qlAwbIntegratePlane(work.get(), records, &plane.stream, 4, kWidth, kHeight, 2); }
    int32_t ZoneCount(int k, bool inner) const
    {
        int32_t n = 0;
        for (const AwbZoneAccum& z : inner ? work->inner[size_t(k)] : work->outer[size_t(k)])
            n += z.count;
        return n;
    }
};

// A driver that counts a row for every three plane rows: window rows 0 ... 6 are plane rows
// 0 ... 18, the inner rows 1 and 5 plane rows 4 and 16 (3y, 3y + 1 for odd y), and a block is
// 3 x ((2 x 2) rounded down to 4) = 12 plane rows high.
TEST_F(PlaneIntegration, WindowRowsAndBlockHeightsInThreesOfPlaneRows)
{
    for (AwbIntegRecord& r : records) {
        r.integY1 = 6;
        r.innerY0 = 1;
        r.innerY1 = 5;
    }
    Cell(5, 20, 300, 300, 300);   // block row 5 / 12 = 0
    Cell(15, 36, 300, 300, 300);  // block row 1, past window row 5's plane row 15 but before 16
    ASSERT_EQ(qlAwbIntegratePlane(work.get(), records, &plane.stream, 4, kWidth, kHeight, 2, 3), 0);
    EXPECT_EQ(work->blocks[0][2].sums[1], 300);
    EXPECT_EQ(work->blocks[0][4 + 8].sums[1], 300);
    for (int k = 0; k < kAwbModes; ++k)
        EXPECT_EQ(ZoneCount(k, true), 2) << "both cells inside the inner rows 4 ... 16, mode " << k;
}

// Modes integrated apart: each by its own window (rows from multiples of 4) into its own block
// table, blocks counted by the level of the balanced values as the zones are; the reference way
// counts every mode by mode 0's window into table 0, blocks by the unbalanced level.
TEST_F(PlaneIntegration, ModesApartKeepTheirOwnWindowsAndBlockTables)
{
    // The counting of the generation that integrates its modes apart.
    const AwbPlaneCounting modesApart{.blockByScaledLevel = true, .windowRowsInFours = true, .modesApart = true};
    for (AwbIntegRecord& r : records) {
        r.rowMask = 15;  // rows 0 and 1 of every four
        r.rowSelect = 3;
        r.channelFactor = {512, 512, 512, 512};  // balanced = twice the averages
        r.integY0 = 2;                           // rounded up: rows 4 ... 19
        r.integY1 = 18;
        r.innerX1 = 0;  // no inner window
    }
    AwbIntegRecord& second = records[1];
    second.integX0 = 32, second.integY0 = 0, second.integY1 = 16;
    Cell(2, 0, 300, 300, 300);    // above mode 0's rounded top
    Cell(4, 8, 300, 300, 300);    // mode 0 only
    Cell(8, 40, 300, 300, 300);   // both
    Cell(12, 48, 600, 600, 600);  // balanced level 1200: in no block apart
    // Blocks of 8 columns (two groups) and 4 rows (one group): block (column / 8, (row - top) / 4).
    struct Want {
        int mode, block, count, sum;
    };
    const Want apart[] = {
        {0, 0, 2, 0}, {0, 1, 2, 300}, {0, 8 + 5, 2, 300}, {0, 16 + 6, 1, 0},  // top 4
        {1, 8 * 2 + 1, 2, 300}, {1, 8 * 3 + 2, 1, 0}, {1, 0, 2, 0},            // top 0, left 32
    };
    ASSERT_EQ(qlAwbIntegratePlane(work.get(), records, &plane.stream, 4, kWidth, kHeight, 2, 1, modesApart), 0);
    for (const Want& w : apart) {
        const AwbBlockAccum& b = work->blocks[size_t(w.mode)][size_t(w.block)];
        EXPECT_EQ(b.count, w.count) << "mode " << w.mode << " block " << w.block;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(b.sums[size_t(c)], w.sum) << "mode " << w.mode << " block " << w.block;
    }
    // Mode 0's window holds four row groups by eight column groups, mode 1's four by four.
    auto groups = [&](int mode) {
        int32_t n = 0;
        for (const AwbBlockAccum& b : work->blocks[size_t(mode)])
            n += b.count;
        return n;
    };
    EXPECT_EQ(groups(0), 4 * 16 - 1);
    EXPECT_EQ(groups(1), 4 * 8 - 1);
    EXPECT_EQ(ZoneCount(0, false), 2) << "the cells at rows 4 and 8";
    EXPECT_EQ(ZoneCount(1, false), 1) << "the cell at column 40";
    // A mode whose grid ends before its window: apart, the group past it is refused.
    records[2].integX1 = 36;
    records[2].blockWidthCode = 3;  // blocks of 4 columns: the group at 32 is the ninth
    EXPECT_EQ(qlAwbIntegratePlane(work.get(), records, &plane.stream, 4, kWidth, kHeight, 2, 1, modesApart), 96);

    // The reference way: mode 0's window as it is (rows 2 ... 17, read at 2, 6, 10 and 14) for
    // every mode, into table 0 alone.
    *work = AwbWorkArea{};
    SetUp();
    for (AwbIntegRecord& r : records) {
        r.rowMask = 15, r.rowSelect = 3, r.channelFactor = {512, 512, 512, 512};
        r.integY0 = 2, r.integY1 = 18, r.innerX1 = 0;
    }
    records[1].integX0 = 32;
    std::fill(plane.samples.begin(), plane.samples.end(), uint16_t(0));
    Cell(2, 0, 300, 300, 300);
    Cell(6, 40, 300, 300, 300);
    Cell(10, 48, 600, 600, 600);
    ASSERT_EQ(qlAwbIntegratePlane(work.get(), records, &plane.stream, 4, kWidth, kHeight, 2, 1), 0);
    EXPECT_EQ(work->blocks[0][0].sums[1], 300) << "the cell at row 2";
    EXPECT_EQ(work->blocks[0][8 + 5].sums[1], 300);
    EXPECT_EQ(work->blocks[0][16 + 6].sums[1], 600) << "counted by its unbalanced level 600";
    EXPECT_EQ(groups(0), 4 * 16);
    EXPECT_EQ(groups(1), 0);
    EXPECT_EQ(ZoneCount(1, false), 2) << "mode 1 by mode 0's window";
}

// Modes apart that share their window, grid, matrix and level limits, and differ in their bands,
// locus limits and zones, are each counted as they are counted alone, also beside a mode that
// shares nothing, and from a work area that already holds counts.
TEST_F(PlaneIntegration, ModesApartAlikeInTheirCellsCountAsEachAlone)
{
    const AwbPlaneCounting modesApart{.blockByScaledLevel = true, .windowRowsInFours = true, .modesApart = true};
    for (size_t i = 0; i < plane.samples.size(); ++i)
        plane.samples[i] = uint16_t(4 * (150 + (i * 37 + (i / kWidth) * 91 + (i % 7) * 13) % 450));
    for (AwbIntegRecord& r : records)
        r.rowMask = 15, r.rowSelect = 3;
    records[1].locusUpper = 60;
    records[1].bandBound = {-700, -300, 100, 300, 700};
    records[2].bandSlope = {100, -200, 300, 0};
    records[3].integX0 = 16;  // its own cells, between modes alike
    records[5].locusLower = -40;
    records[6].innerX0 = 4;
    for (int k = 0; k < kAwbModes; ++k) {
        for (size_t b = 0; b < work->blocks[size_t(k)].size(); ++b)
            work->blocks[size_t(k)][b] = {int32_t(10 * k + b), {k, 1, 2, int32_t(b)}};
        for (AwbZoneAccum& z : work->outer[size_t(k)])
            z.count = k + 3;
    }
    for (int z = 0; z < kAwbZonesPerMode; ++z)
        work->outer[4][size_t(z)].upper = work->outer[4][size_t(z)].lower + 40;
    const AwbWorkArea start = *work;
    const auto alone = std::make_unique<AwbWorkArea[]>(size_t(kAwbModes));
    for (int k = 0; k < kAwbModes; ++k) {
        AwbIntegRecord only[kAwbModes];
        std::copy(records, records + kAwbModes, only);
        for (int m = 0; m < kAwbModes; ++m)
            if (m != k)
                only[m].integX0 = only[m].integX1 = 0;  // no window: nothing of the plane is theirs
        alone[size_t(k)] = start;
        ASSERT_EQ(qlAwbIntegratePlane(&alone[size_t(k)], only, &plane.stream, 4, kWidth, kHeight, 2, 1, modesApart), 0)
            << k;
    }
    ASSERT_EQ(qlAwbIntegratePlane(work.get(), records, &plane.stream, 4, kWidth, kHeight, 2, 1, modesApart), 0);
    std::vector<int32_t> zoned;
    for (int k = 0; k < kAwbModes; ++k) {
        SCOPED_TRACE("mode " + std::to_string(k));
        const AwbWorkArea& a = alone[size_t(k)];
        for (size_t b = 0; b < a.blocks[size_t(k)].size(); ++b) {
            EXPECT_EQ(work->blocks[size_t(k)][b].count, a.blocks[size_t(k)][b].count) << "block " << b;
            EXPECT_EQ(work->blocks[size_t(k)][b].sums, a.blocks[size_t(k)][b].sums) << "block " << b;
        }
        for (bool inner : {false, true})
            for (size_t z = 0; z < size_t(kAwbZonesPerMode); ++z) {
                const AwbZoneAccum& got = (inner ? work->inner : work->outer)[size_t(k)][z];
                const AwbZoneAccum& want = (inner ? a.inner : a.outer)[size_t(k)][z];
                EXPECT_EQ(got.count, want.count) << (inner ? "inner" : "outer") << " zone " << z;
                EXPECT_EQ(got.sums, want.sums) << (inner ? "inner" : "outer") << " zone " << z;
            }
        zoned.push_back(ZoneCount(k, false) - kAwbZonesPerMode * (k + 3) + ZoneCount(k, true));
    }
    EXPECT_GT(zoned[0], 0) << "the plane should reach the zones";
    EXPECT_NE(zoned[0], zoned[1]) << "and modes 0 and 1 should not count alike";
}

TEST(AwbApproxRatio, ApproachesTheQuotientWithoutDividing)
{
    EXPECT_EQ(qlAwbApproxRatio(300, 100, 256), 800);
    EXPECT_EQ(qlAwbApproxRatio(300, 100, 4), 51000);
    // Within an octave the error stays below an eighth of the quotient.
    for (const int c : {20, 100, 200, 300, 700})
        EXPECT_NEAR(qlAwbApproxRatio(400, 100, c), 300.0 * 1024 / c, 300.0 * 1024 / c / 8) << c;
}

TEST_F(PlaneIntegration, ACellCountsInItsBlockAndInTheZoneOfItsPointAlone)
{
    // Grey cell at level 300 in group row 5 (inside the inner window), columns 20-23.
    Cell(5 + 0, 20, 300, 300, 300);
    // A saturated cell (a channel at 1023) counts nowhere.
    Cell(10, 32, 300, 1023, 300);
    // A dark cell (level 15): in its block, in no zone.
    Cell(0, 0, 15, 15, 15);
    ASSERT_EQ(Run(), 0);
    // Cell (5, 20): block column 20 / 8 = 2, row 5 / 4 = 1, with the black cell beside it
    // (blocks take every level from 0).
    EXPECT_EQ(work->blocks[0][2 + 8 * 1].count, 2);
    EXPECT_EQ(work->blocks[0][2 + 8 * 1].sums[1], 300);
    EXPECT_EQ(work->blocks[0][0].sums[2], 15);
    EXPECT_EQ(work->blocks[0][4 + 8 * 2].count, 1) << "only the black cell beside the saturated one";
    EXPECT_EQ(work->blocks[0][4 + 8 * 2].sums[0], 0);
    // The grey point (0, 0) is zone 6 (0 ... 133) of every mode; the row 5 equals the inner
    // top, so the cell counts outside the inner window.
    for (int k = 0; k < kAwbModes; ++k) {
        EXPECT_EQ(work->outer[size_t(k)][6].count, 1) << k;
        EXPECT_EQ(ZoneCount(k, false), 1);
        EXPECT_EQ(ZoneCount(k, true), 0);
    }
}

TEST_F(PlaneIntegration, InnerWindowBandsAndLocusLimitsAreStrictWhereTheyShouldBe)
{
    Cell(10, 20, 300, 300, 300);  // strictly inside the inner window
    // A mode whose band 3 starts above 0 and whose locus band excludes everything.
    records[3].bandBound = {-800, -400, 10, 400, 800};
    records[5].locusUpper = 0;
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(ZoneCount(0, true), 1);
    EXPECT_EQ(ZoneCount(3, true) + ZoneCount(3, false), 1) << "x = 0 falls in band 2, below 10";
    EXPECT_EQ(ZoneCount(5, true) + ZoneCount(5, false), 0) << "dy 0 is not below an upper limit of 0";
}

// A cell inside the inner window counts in its inner zone alone, or, for a generation that
// counts it in the plain zones too, in both; a cell outside it only in its plain zone.
TEST_F(PlaneIntegration, AnInnerCellCountsInThePlainZoneTooWhereTheGenerationSaysSo)
{
    Cell(10, 20, 300, 300, 300);  // inside the inner window
    Cell(0, 4, 300, 300, 300);    // outside it
    for (const bool alsoPlain : {false, true}) {
        *work = AwbWorkArea{};
        SetUp();
        ASSERT_EQ(qlAwbIntegratePlane(work.get(), records, &plane.stream, 4, kWidth, kHeight, 2, 1, {alsoPlain, false}), 0);
        for (int k = 0; k < kAwbModes; ++k) {
            EXPECT_EQ(ZoneCount(k, true), 1) << "mode " << k << (alsoPlain ? " also plain" : "");
            EXPECT_EQ(ZoneCount(k, false), alsoPlain ? 2 : 1) << "mode " << k << (alsoPlain ? " also plain" : "");
        }
    }
}

// The block test on the level before the channel factors, or, where the generation says so,
// after them: a grey cell at 600 under factors of 2 stands at 1200, above the block limit of 1023.
TEST_F(PlaneIntegration, TheBlockTestTakesTheFactoredLevelWhereTheGenerationSaysSo)
{
    Cell(0, 0, 600, 600, 600);
    for (AwbIntegRecord& r : records)
        r.channelFactor = {512, 512, 512, 512};
    for (const bool scaled : {false, true}) {
        *work = AwbWorkArea{};
        SetUp();
        for (AwbIntegRecord& r : records)
            r.channelFactor = {512, 512, 512, 512};
        ASSERT_EQ(qlAwbIntegratePlane(work.get(), records, &plane.stream, 4, kWidth, kHeight, 2, 1, {false, scaled}), 0);
        EXPECT_EQ(work->blocks[0][0].sums[1], scaled ? 0 : 600) << (scaled ? "factored" : "plain");
    }
}

// A window from row 1: its first group starts there, or, where the generation raises the
// window's rows to multiples of 4, at row 4, past the cell of rows 1 and 2.
TEST_F(PlaneIntegration, TheWindowsRowsAreRaisedToFoursWhereTheGenerationSaysSo)
{
    Cell(1, 0, 300, 300, 300);
    for (const bool fours : {false, true}) {
        *work = AwbWorkArea{};
        SetUp();
        for (AwbIntegRecord& r : records)
            r.integY0 = 1;
        AwbPlaneCounting counting;
        counting.windowRowsInFours = fours;
        ASSERT_EQ(qlAwbIntegratePlane(work.get(), records, &plane.stream, 4, kWidth, kHeight, 2, 1, counting), 0);
        EXPECT_EQ(work->blocks[0][0].sums[1], fours ? 0 : 300) << (fours ? "in fours" : "as given");
    }
}

TEST_F(PlaneIntegration, RowPatternsAndBlockSizesThatCannotWorkAreRefused)
{
    records[0].rowSelect = 1;  // one row of each group
    EXPECT_EQ(Run(), 96);
    records[0].rowSelect = 3;
    records[0].blockWidthCode = 2;  // (2 + 1) rounded down to 4 is 0
    EXPECT_EQ(Run(), 96);
    records[0].blockWidthCode = 1;
    EXPECT_EQ(Run(), 96) << "a window of 64 columns in blocks of 0";
    records[0] = Settings();
    records[0].blockWidthCode = 3;  // blocks of 4 columns: 16 across
    EXPECT_EQ(Run(), 96);
    records[0] = Settings();
    plane.failRead = 2;
    EXPECT_EQ(Run(), 5) << "the stream's code";
}

TEST(AwbGeometry, TheStripAndTheBlackLevelOfEachChannel)
{
    std::unique_ptr<qlDevelopInfo> info = std::make_unique<qlDevelopInfo>();
    std::memset(info.get(), 0, sizeof *info);
    qlcImgLayout& s = info->sensor;
    s.width = 48;
    s.height = 2400;
    s.left = 8;
    s.right = 47;
    s.bottom = 2399;
    s.left2 = 36;
    s.right2 = 39;
    s.top2 = 24;
    s.bottom2 = 2327;
    qlAwbGeometry g;
    ASSERT_EQ(qlAwbSetupGeometry(*info, &g), 0);
    EXPECT_EQ(info->sensor.bottom2, 2326);
    EXPECT_EQ(g.obWidth, 3);
    EXPECT_EQ(g.obHeight, 2302);
    AwbTestPlane plane(48, 2400, 0);
    for (int r = 0; r < 2400; ++r)
        for (int x = 36; x < 40; ++x)
            plane.At(r, x) = uint16_t(r % 2 == 0 ? (x % 2 == 0 ? 60 : 64) : (x % 2 == 0 ? 66 : 70));
    plane.At(2327, 37) = 9999;  // below the evened bottom: not summed
    plane.At(24, 39) = 9999;    // the strip's right-hand column: not summed
    int32_t sums[4], counts[4];
    ASSERT_EQ(qlAwbMeasureBlackLevel(g, &plane.stream, sums, counts), 0);
    // Rows 24 ... 2326 (2303 rows: 1152 even, 1151 odd), columns 36, 37, 38.
    EXPECT_EQ(counts[1], 1152 * 2);
    EXPECT_EQ(counts[0], 1152);
    EXPECT_EQ(counts[3], 1151 * 2);
    EXPECT_EQ(counts[2], 1151);
    EXPECT_EQ(sums[1] / counts[1], 60);
    EXPECT_EQ(sums[0] / counts[0], 64);
    EXPECT_EQ(sums[3] / counts[3], 66);
    EXPECT_EQ(sums[2] / counts[2], 70);
    // Every seek and every read is checked, not only the last.
    plane.reads = 0;
    plane.failRead = 7;
    EXPECT_EQ(qlAwbMeasureBlackLevel(g, &plane.stream, sums, counts), 5);
    plane.failRead = 0;
    plane.seeks = 0;
    plane.failSeek = 7;
    EXPECT_EQ(qlAwbMeasureBlackLevel(g, &plane.stream, sums, counts), 4);
    // A strip reaching past the sensor is refused.
    info->sensor.right2 = 49;
    EXPECT_EQ(qlAwbSetupGeometry(*info, &g), 96);
}

TEST(AwbBlackLevel, SubtractionClampsAtZero)
{
    qlAwbGeometry g;
    g.width = 4;
    g.height = 2;
    AwbTestPlane plane(4, 2, 0);
    const uint16_t in[8] = {64, 65, 63, 200, 64, 65, 0, 4095};
    std::memcpy(plane.samples.data(), in, sizeof in);
    const int32_t sums[4] = {64, 64, 64, 64}, counts[4] = {1, 1, 1, 1};
    ASSERT_EQ(qlAwbSubtractBlackLevel(g, &plane.stream, sums, counts), 0);
    const std::vector<uint16_t> want = {0, 1, 0, 136, 0, 1, 0, 4031};
    EXPECT_EQ(plane.samples, want);
    // A channel without a count has no black level: the plane stays.
    const int32_t empty[4] = {1, 0, 1, 1};
    EXPECT_EQ(qlAwbSubtractBlackLevel(g, &plane.stream, sums, empty), 96);
    EXPECT_EQ(plane.samples, want);
}

}  // namespace
