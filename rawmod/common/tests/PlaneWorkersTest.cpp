// The passes over the whole decoded plane on the develop's threads: the runs cover every item
// once, and the white balance's integration and black-level subtraction of a plane in memory
// give on several threads exactly what the one pass over the plane's stream gives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <random>
#include <vector>

#include "awb/qlAwbIntegration.h"
#include "develop/qlDevelopWorkers.h"
#include "streams/qlStreams.h"
#include "support/AwbFixtures.h"

namespace {

TEST(DevelopWorkers, RunsCoverEveryItemOnceInPartsOfTheLeastSize)
{
    EXPECT_EQ(qlDevelopWorkers(), 1) << "outside a develop";
    struct Case {
        int32_t workers, count, least, parts;
    };
    const Case cases[] = {{1, 1000, 10, 1}, {7, 1000, 10, 7}, {7, 35, 10, 3}, {7, 9, 10, 1},
                          {4, 0, 10, 1},    {64, 64, 1, 64}, {3, 7, 0, 3}};
    for (const Case& c : cases) {
        const qlDevelopWorkersScope scope(c.workers);
        EXPECT_EQ(qlWorkerParts(c.count, c.least), c.parts) << c.workers << " workers, " << c.count << " items";
        std::vector<std::atomic<int>> seen(size_t(c.count));
        std::atomic<int> runs{0};
        qlSpreadOverWorkers(c.count, c.least, [&](int32_t part, int32_t first, int32_t end) {
            EXPECT_LT(part, c.parts);
            EXPECT_TRUE(first < end || c.count == 0);
            for (int32_t i = first; i < end; ++i)
                ++seen[size_t(i)];
            ++runs;
        });
        EXPECT_EQ(runs, c.count ? c.parts : 0);
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(seen[size_t(i)], 1) << "item " << i << " of " << c.count;
    }
    {
        const qlDevelopWorkersScope outer(5);
        {
            const qlDevelopWorkersScope inner(1000);
            EXPECT_EQ(qlDevelopWorkers(), 64) << "no more than a develop's most threads";
        }
        EXPECT_EQ(qlDevelopWorkers(), 5) << "the count found is put back";
    }
    EXPECT_EQ(qlDevelopWorkers(), 1);
}

// Each item once, on no more threads than the workers; and the items are taken one at a time:
// the first item waits for every other to be done, which only another thread taking them after
// it can do (a cut into runs beforehand would leave the next ones behind it on its thread).
TEST(DevelopWorkers, SharedOutItemsRunOnceEachTakenByWhicheverThreadIsFree)
{
    struct Case {
        int32_t workers, count;
    };
    for (const Case& c : {Case{1, 5}, Case{3, 40}, Case{8, 3}, Case{8, 0}, Case{64, 200}}) {
        const qlDevelopWorkersScope scope(c.workers);
        std::vector<std::atomic<int>> seen(size_t(c.count));
        std::mutex lock;
        std::set<std::thread::id> threads;
        qlShareOutOverWorkers(c.count, [&](int32_t item) {
            ++seen[size_t(item)];
            const std::lock_guard<std::mutex> held(lock);
            threads.insert(std::this_thread::get_id());
        });
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(seen[size_t(i)], 1) << "item " << i << " of " << c.count << " on " << c.workers;
        EXPECT_LE(int32_t(threads.size()), std::min(c.workers, std::max(c.count, int32_t(1))));
    }
    const qlDevelopWorkersScope scope(2);
    constexpr int32_t kItems = 12;
    std::mutex lock;
    std::condition_variable changed;
    int32_t done = 0;
    bool waited = false;
    qlShareOutOverWorkers(kItems, [&](int32_t item) {
        std::unique_lock<std::mutex> held(lock);
        if (item == 0) {
            waited = changed.wait_for(held, std::chrono::seconds(20), [&] { return done == kItems - 1; });
        } else {
            ++done;
            changed.notify_all();
        }
    });
    EXPECT_TRUE(waited) << "the items after the first were left behind it";
}

// A plane of random samples in a growing memory stream, as the decoder leaves it.
struct MemoryPlane {
    MemoryPlane(int width, int height, uint32_t seed) : width(width), height(height)
    {
        stream = qlCreateGrowMemStream(uint32_t(width) * uint32_t(height) * 2, QLL_PROGRESS_NONE, nullptr, "Test");
        qlSetMemStreamLength(stream, 0);
        samples = static_cast<uint16_t*>(qlGetMemStreamBuffer(stream));
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> level(0, 4600);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            samples[i] = uint16_t(level(random));
        qlSetMemStreamLength(stream, uint32_t(width) * uint32_t(height) * 2);
    }
    ~MemoryPlane() { qlDisposeMemStream(stream, 1); }
    MemoryPlane(const MemoryPlane&) = delete;
    MemoryPlane& operator=(const MemoryPlane&) = delete;

    int width, height;
    qllStream* stream = nullptr;
    uint16_t* samples = nullptr;
};

// Every mode with the library's fixed matrix over the whole plane, blocks of a quarter of its
// width and an eighth of its height (two plane rows a block row code), and a locus and zones
// wide enough for most random cells to land in one; each mode's limits a little apart.
void WholePlaneRecords(AwbIntegRecord records[kAwbModes], int width, int height, int blockWidthCode)
{
    for (int k = 0; k < kAwbModes; ++k) {
        AwbIntegRecord& r = records[k];
        r = AwbIntegRecord{};
        const uint16_t rows[4] = {0x0220, 0x2002, 0x2020, 0x0202};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.matrixCode[size_t(4 * i + j)] = int16_t((rows[i] >> (4 * j)) & 7);
        r.blockWidthCode = int16_t(blockWidthCode);
        r.blockHeightCode = int16_t(height / 16 - 1);
        r.bandBound = {-1800, -600, 0, 600, 1800};
        r.bandSlope = {int16_t(40 * k), -100, 200, int16_t(-50 * k)};
        r.bandOffset = {0, 10, -10, int16_t(k)};
        r.levelUpper = 900;
        r.levelLower = 8;
        r.fullUpper = 1000;
        r.fullLower = 4;
        r.integX0 = 4;
        r.integX1 = int16_t(width - 4);
        r.integY0 = 2;
        r.integY1 = int16_t(height);
        r.innerX0 = int16_t(width / 4);
        r.innerX1 = int16_t(3 * width / 4);
        r.innerY0 = int16_t(height / 5);
        r.innerY1 = int16_t(height / 2 + 7 * k);
        for (int z = 0; z <= 12; ++z)
            r.zoneBound[size_t(z)] = int16_t(-1800 + z * 300);
        r.locusUpper = int16_t(900 - 30 * k);
        r.locusLower = -900;
        r.levelMax = 1100;
        r.channelFactor = {256, int16_t(300 + k), 220, 256};
        r.levelOffset = {16, 15, 17, 16};
        r.rowMask = 31;
        r.rowSelect = 0x6;
    }
}

std::unique_ptr<AwbWorkArea> ZonedWorkArea(const AwbIntegRecord records[kAwbModes])
{
    auto work = std::make_unique<AwbWorkArea>();
    for (int k = 0; k < kAwbModes; ++k)
        for (int z = 0; z < kAwbZonesPerMode; ++z) {
            AwbZoneAccum& zone = work->outer[size_t(k)][size_t(z)];
            zone.modeCode = int16_t(kAwbModeCodes[k]);
            zone.lower = records[k].zoneBound[size_t(z)];
            zone.upper = records[k].zoneBound[size_t(z + 1)];
        }
    return work;
}

void ExpectSameCounts(const AwbWorkArea& a, const AwbWorkArea& b, const char* what)
{
    for (size_t t = 0; t < a.blocks.size(); ++t)
        for (size_t i = 0; i < a.blocks[t].size(); ++i) {
            EXPECT_EQ(a.blocks[t][i].count, b.blocks[t][i].count) << what << ", table " << t << " block " << i;
            EXPECT_EQ(a.blocks[t][i].sums, b.blocks[t][i].sums) << what << ", table " << t << " block " << i;
        }
    for (size_t k = 0; k < size_t(kAwbModes); ++k)
        for (size_t z = 0; z < size_t(kAwbZonesPerMode); ++z)
            for (bool inner : {false, true}) {
                const AwbZoneAccum& x = (inner ? a.inner : a.outer)[k][z];
                const AwbZoneAccum& y = (inner ? b.inner : b.outer)[k][z];
                EXPECT_EQ(x.count, y.count) << what << ", mode " << k << " zone " << z;
                EXPECT_EQ(x.sums, y.sums) << what << ", mode " << k << " zone " << z;
                EXPECT_EQ(x.lower, y.lower);
                EXPECT_EQ(x.upper, y.upper);
                EXPECT_EQ(x.modeCode, y.modeCode);
            }
}

// The one pass reads the plane's rows through its stream (a stream that is not a memory
// stream); the threads read the memory stream's buffer.
TEST(PlaneWorkers, IntegrationOnSeveralThreadsCountsWhatOnePassCounts)
{
    constexpr int kWidth = 320, kHeight = 1283;  // the last group of five rows cut to three
    MemoryPlane memory(kWidth, kHeight, 45);
    AwbTestPlane streamed(kWidth, kHeight);
    std::copy(memory.samples, memory.samples + size_t(kWidth) * kHeight, streamed.samples.begin());
    // Blocks of 80 columns fit the grid; blocks of 8 do not, and are refused on every count from
    // the first group on. Block rows of 140 plane rows fit all but the last groups, refused after
    // the others have been counted. The modes are integrated in one pass, or apart, a pass each,
    // under every way of counting a cell.
    struct Blocks {
        int widthCode, heightCode;
        int32_t status;
    };
    for (int ways = 0; ways < 16; ++ways) {
        const AwbPlaneCounting counting{(ways & 1) != 0, (ways & 2) != 0, (ways & 4) != 0, (ways & 8) != 0};
        const bool apart = counting.modesApart;
        for (const Blocks& grid : {Blocks{79, kHeight / 16 - 1, 0}, Blocks{7, kHeight / 16 - 1, 96}, Blocks{79, 69, 96}}) {
            AwbIntegRecord records[kAwbModes];
            WholePlaneRecords(records, kWidth, kHeight, grid.widthCode);
            for (AwbIntegRecord& r : records)
                r.blockHeightCode = int16_t(grid.heightCode);
            std::unique_ptr<AwbWorkArea> onePass = ZonedWorkArea(records);
            const int32_t want =
                qlAwbIntegratePlane(onePass.get(), records, &streamed.stream, 4, kWidth, kHeight, 2, 1, counting);
            EXPECT_EQ(want, grid.status);
            if (grid.heightCode == 69) {
                int32_t counted = 0;  // the first pass's table, the only one filled when apart
                for (const AwbBlockAccum& block : onePass->blocks[0])
                    counted += block.count;
                ASSERT_GT(counted, 5000) << "the groups above the refused ones were counted";
            }
            if (want == 0) {
                int32_t counted = 0;
                for (const AwbBlockAccum& b : onePass->blocks[apart ? 5 : 0])
                    counted += b.count;
                int32_t zoned = 0;
                for (const auto& mode : onePass->inner)
                    for (const AwbZoneAccum& z : mode)
                        zoned += z.count;
                ASSERT_GT(counted, 5000) << "most cells count in their block";
                ASSERT_GT(zoned, 1000) << "many land in an inner zone";
            }
            for (int32_t workers : {1, 2, 3, 7, 64}) {
                const qlDevelopWorkersScope scope(workers);
                std::unique_ptr<AwbWorkArea> spread = ZonedWorkArea(records);
                EXPECT_EQ(qlAwbIntegratePlane(spread.get(), records, memory.stream, 4, kWidth, kHeight, 2, 1, counting),
                          want)
                    << workers << " workers, counting " << ways;
                ExpectSameCounts(*onePass, *spread, "integration");
            }
        }
    }
}

// The strip starts on an odd row and an odd column and is an odd number of columns wide, so that
// every channel has a count of its own; it is summed straight from the plane's memory on every
// thread count, and through the rows a stream reads when the memory stream stops short of it.
TEST(PlaneWorkers, BlackStripOfAPlaneInMemoryIsSummedByChannelOnEveryThread)
{
    constexpr int kWidth = 101, kHeight = 1700;
    qlAwbGeometry g;
    g.width = kWidth;
    g.height = kHeight;
    g.obLeft = 37;
    g.obWidth = 9;
    g.obTop = 3;
    g.obHeight = 1500;  // rows 3 ... 1503
    MemoryPlane memory(kWidth, kHeight, 77);
    // The channel of a site by the parities of its row and column.
    const int kChannelAt[2][2] = {{1, 0}, {3, 2}};
    int64_t wantSums[4] = {}, wantCounts[4] = {};
    for (int r = g.obTop; r <= g.obTop + g.obHeight; ++r)
        for (int x = g.obLeft; x < g.obLeft + g.obWidth; ++x) {
            const int c = kChannelAt[r & 1][x & 1];
            wantSums[c] += memory.samples[size_t(r) * kWidth + size_t(x)];
            ++wantCounts[c];
        }
    auto expectWanted = [&](const int32_t sums[4], const int32_t counts[4], const char* how) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(sums[c], wantSums[c]) << how << ", channel " << c;
            EXPECT_EQ(counts[c], wantCounts[c]) << how << ", channel " << c;
        }
    };
    for (int32_t workers : {1, 2, 8}) {
        const qlDevelopWorkersScope scope(workers);
        int32_t sums[4], counts[4];
        ASSERT_EQ(qlAwbMeasureBlackLevel(g, memory.stream, sums, counts), 0);
        expectWanted(sums, counts, workers == 1 ? "one thread" : "several threads");
    }
    AwbTestPlane streamed(kWidth, kHeight);
    std::copy(memory.samples, memory.samples + size_t(kWidth) * kHeight, streamed.samples.begin());
    int32_t sums[4], counts[4];
    ASSERT_EQ(qlAwbMeasureBlackLevel(g, &streamed.stream, sums, counts), 0);
    expectWanted(sums, counts, "through the stream");
    // Rows past the memory stream's length are not read from its buffer: the stream refuses them.
    const qlDevelopWorkersScope scope(8);
    qlSetMemStreamLength(memory.stream, uint32_t(kWidth) * 1503 * 2);
    EXPECT_NE(qlAwbMeasureBlackLevel(g, memory.stream, sums, counts), 0);
}

TEST(PlaneWorkers, BlackLevelOfAPlaneInMemoryIsTakenOffInPlaceOnEveryThread)
{
    constexpr int kWidth = 96, kHeight = 701;
    qlAwbGeometry g;
    g.width = kWidth;
    g.height = kHeight;
    const int32_t sums[4] = {128 * 10 + 4, 250 * 3, 4000 * 2 + 1, 64}, counts[4] = {10, 3, 2, 1};
    const uint16_t black[4] = {128, 250, 4001, 64};  // each sum over its count, rounded
    // Widths that are and are not a multiple of eight samples, on one thread and on several.
    for (const int width : {kWidth, 101, 7})
        for (int32_t workers : {1, 2, 4, 7}) {
            const qlDevelopWorkersScope scope(workers);
            qlAwbGeometry sized = g;
            sized.width = uint16_t(width);
            MemoryPlane memory(width, kHeight, uint32_t(workers + width));
            // Samples above 32767 must stay unsigned through the subtraction.
            for (size_t i = 0; i < size_t(width) * kHeight; i += 13)
                memory.samples[i] = uint16_t(32768 + (i * 7) % 32768);
            std::vector<uint16_t> want(memory.samples, memory.samples + size_t(width) * kHeight);
            for (int r = 0; r < kHeight; ++r)
                for (int x = 0; x < width; ++x) {
                    uint16_t& v = want[size_t(r) * width + size_t(x)];
                    const uint16_t b = black[qlAwbChannel(r, x)];
                    v = v > b ? uint16_t(v - b) : 0;
                }
            AwbTestPlane streamed(width, kHeight);
            std::copy(memory.samples, memory.samples + size_t(width) * kHeight, streamed.samples.begin());
            ASSERT_EQ(qlAwbSubtractBlackLevel(sized, memory.stream, sums, counts), 0);
            ASSERT_EQ(qlAwbSubtractBlackLevel(sized, &streamed.stream, sums, counts), 0);
            EXPECT_TRUE(std::equal(want.begin(), want.end(), memory.samples)) << workers << " workers, width " << width;
            EXPECT_EQ(streamed.samples, want) << "through the stream, width " << width;
            EXPECT_EQ(qlGetMemStreamLength(memory.stream), uint32_t(width) * kHeight * 2);
        }
    // A memory stream shorter than the plane goes through the stream's reads, which refuse it
    // and leave the samples as they were.
    const qlDevelopWorkersScope scope(4);
    MemoryPlane shorter(kWidth, kHeight, 9);
    qlSetMemStreamLength(shorter.stream, uint32_t(kWidth) * (kHeight - 1) * 2);
    const std::vector<uint16_t> before(shorter.samples, shorter.samples + size_t(kWidth) * kHeight);
    EXPECT_NE(qlAwbSubtractBlackLevel(g, shorter.stream, sums, counts), 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), shorter.samples));
}

}  // namespace
