// Plane caches: spilling to the private temporary folder and reloading, the 1/8 and box caches
// against plain sums of the sensor, the idle object's spill-or-release rule, and the source
// reader's slabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "develop/qlDevelopWorkers.h"
#include "memory/qlHandleMemory.h"
#include "stages/qlcSrcStrmReader.h"
#include "streams/qlStreams.h"
#include "support/CaptureStream.h"
#include "support/RawFixtures.h"
#include "support/TestStages.h"
#include "temp/qlTempFiles.h"

using namespace rawtest;

namespace {

size_t filesInTempFolder()
{
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(ql::privateTempFolder()))
        n += e.is_regular_file();
    return n;
}

TEST(PlaneCash, SpillsToAPrivateFileAndComesBackOnItsNextUse)
{
    qlcPlaneCash plane(4096, layoutOf(30, 20, 3, 22, 2, 15));
    ASSERT_TRUE(plane.IsValid());
    EXPECT_EQ(plane.Width(), 20);
    EXPECT_EQ(plane.LineCount(), 14 + 20);
    uint16_t* top = plane.GetBuffer();
    for (int i = 0; i < 20 * 14; ++i)
        top[i] = uint16_t(i * 7);
    const size_t before = filesInTempFolder();
    ASSERT_EQ(plane.Spill(), 0);
    EXPECT_FALSE(plane.InMemory());
    EXPECT_EQ(filesInTempFolder(), before + 1);
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(ql::privateTempFolder()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    for (const auto& e : fs::directory_iterator(ql::privateTempFolder()))
        if (e.is_regular_file()) {
            EXPECT_EQ(fs::status(e).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
        }
    EXPECT_EQ(plane.Spill(), 0) << "spilling twice changes nothing";
    plane.SetLine(2);
    const uint16_t* line = plane.GetLine(1);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(plane.InMemory());
    EXPECT_EQ(filesInTempFolder(), before) << "the reload deletes the file";
    EXPECT_EQ(line[3], uint16_t(20 * 7)) << "indexed by layout columns from the area's left";
    EXPECT_EQ(plane.GetLine(-13), nullptr) << "outside the margins";
}

// A plane whose memory is not cleared when it is had (the decoded sensor plane) is, once its
// stream is written, what a cleared one would be: the samples written, then zeros to its end,
// whatever the memory held before.
TEST(PlaneCash, AnUnclearedPlaneHoldsZerosPastWhatItsStreamWrote)
{
    qlcPlaneCash plane(4096, layoutOf(20, 14, 0, 19), qlcPlaneCash::kMarginLines, false);
    ASSERT_TRUE(plane.IsValid());
    qllStream* stream = plane.GetStream();
    auto* bytes = static_cast<uint8_t*>(qlGetMemStreamBuffer(stream));
    const uint32_t capacity = qlGetMemStreamCapacity(stream);
    ASSERT_EQ(capacity, plane.ByteSize());
    std::memset(bytes, 0xA5, capacity);  // what a block the heap hands out again may hold
    std::vector<uint16_t> samples(20 * 14 + 3);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t(1000 + i);
    qllStatus status = 0;
    stream->open(stream->context, QLL_OPEN_WRITE, &status);
    uint32_t length = uint32_t(samples.size() * 2);
    stream->write(stream->context, samples.data(), &length, &status);
    stream->close(stream->context, &status);
    ASSERT_EQ(status, 0);
    plane.ClearUnwritten();
    EXPECT_EQ(std::memcmp(bytes, samples.data(), samples.size() * 2), 0) << "the written samples are kept";
    const uint8_t* tail = bytes + samples.size() * 2;
    const uint8_t* end = bytes + capacity;
    EXPECT_EQ(std::count(tail, end, uint8_t(0)), end - tail) << "zeros to the end";
}

std::set<std::string> namesInTempFolder()
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(ql::privateTempFolder()))
        names.insert(e.path().filename().string());
    return names;
}

// The clock alone would name two spills made at once n.tmp and n+1.tmp; somebody who can watch
// the folder's time could then place a file of their own under the next name.
TEST(PlaneCash, SpillFilesOfTheSameMomentHaveUnrelatedNames)
{
    qlcPlaneCash a(4096, layoutOf(30, 20, 3, 22, 2, 15)), b(4096, layoutOf(30, 20, 3, 22, 2, 15));
    const std::set<std::string> before = namesInTempFolder();
    ASSERT_EQ(a.Spill(), 0);
    ASSERT_EQ(b.Spill(), 0);
    std::vector<long long> numbers;
    for (const std::string& n : namesInTempFolder())
        if (!before.count(n))
            numbers.push_back(std::stoll(n.substr(0, n.size() - 4)));
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_GT(std::llabs(numbers[0] - numbers[1]), 1);
}

TEST(PlaneCash, TheEighthCacheSumsEachEightByEightBlockBySite)
{
    const TestProfile& p = *smallProfile();
    const RawFile& f = rawFileOf(p);
    CreatedRawObject c(p, f.bytes);
    ASSERT_EQ(c.status, 0);
    qlcCash& cash = *c.raw->cash;
    const qlcImgLayout eighth = cash.EighthLayout();
    EXPECT_EQ(eighth.left, 2);
    EXPECT_EQ(eighth.top, 1);
    EXPECT_EQ(eighth.right, 9);
    EXPECT_EQ(eighth.bottom, 4);
    ASSERT_EQ(cash.MakeCash(512, eighth, nullptr, 0), 0);
    qlcRG1G2B_DataCash* e = cash.Eighth();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->complete, 1);
    for (int i = eighth.top; i <= eighth.bottom; ++i)
        for (int j = eighth.left; j <= eighth.right; ++j) {
            const int row = std::clamp(4 + 8 * (i - 1), 4, 35 - 7), col = 16 + 8 * (j - 2);
            int r = 0, g = 0, b = 0;
            for (int y = row; y < row + 8; ++y)
                for (int x = col; x < col + 8; ++x) {
                    const int v = f.plane.at(x, y);
                    (y % 2 == 0 && x % 2 == 0 ? r : y % 2 == 1 && x % 2 == 1 ? b : g) += v;
                }
            const size_t at = size_t(i - eighth.top) * 8 + size_t(j - eighth.left);
            EXPECT_EQ(e->R().GetBuffer()[at], r >> 2);
            EXPECT_EQ(e->G().GetBuffer()[at], g >> 3);
            EXPECT_EQ(e->B().GetBuffer()[at], b >> 2);
        }
    // A second request inside the cache's area is answered at once, without the decoded plane.
    qlReplaceStreamOfRaw(c.raw, nullptr);
    cash.Release();
    EXPECT_NE(cash.MakeCash(512, eighth, nullptr, 0), 0) << "released: it must decode again";
}

// Sensors whose 1/8 plane is a few lines (one run), and one of 154 lines, which the develop's
// threads share out in runs and which passes three progress reports; a cancel at the first ends the
// build there, with the cache incomplete.
TEST(PlaneCash, TheEighthCacheOnEveryThreadCountHoldsThePlainSumsAndMakesTheSameReports)
{
    struct Sensor {
        std::shared_ptr<TestProfile> profile;
        size_t reports;
    };
    const Sensor sensors[] = {
        {smallProfile(), 0},
        {profileOfSensor("Sensor96x1240", {34, 96, 1240, 1, 1, 16, 4, 79, 1235, 4, 4, 7, 1235, 0, 0, 0, 0}), 3},
    };
    for (const Sensor& sensor : sensors) {
        const RawFile& f = rawFileOf(*sensor.profile);
        for (const int32_t workers : {1, 2, 8}) {
            const qlDevelopWorkersScope scope(workers);
            CreatedRawObject c(*sensor.profile, f.bytes);
            ASSERT_EQ(c.status, 0);
            const qlcImgLayout s = c.raw->info.sensor;
            qlcCash& cash = *c.raw->cash;
            const qlcImgLayout eighth = cash.EighthLayout();
            CaptureStream progress;
            ASSERT_EQ(cash.MakeCash(512, eighth, progress.stream(), 0), 0);
            EXPECT_EQ(progress.reports.size(), sensor.reports) << workers << " workers";
            qlcRG1G2B_DataCash* e = cash.Eighth();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->complete, 1);
            int wrong = 0;
            for (int i = eighth.top; i <= eighth.bottom; ++i)
                for (int j = eighth.left; j <= eighth.right; ++j) {
                    const int row = std::clamp(s.top + 8 * (i - eighth.top), int(s.top), s.bottom - 7);
                    const int col = std::min(s.left + 8 * (j - eighth.left), s.right - 7);
                    int r = 0, g = 0, b = 0;
                    for (int y = row; y < row + 8; ++y)
                        for (int x = col; x < col + 8; ++x)
                            (y % 2 == 0 && x % 2 == 0 ? r : y % 2 == 1 && x % 2 == 1 ? b : g) += f.plane.at(x, y);
                    const size_t at = size_t(i - eighth.top) * size_t(e->R().Width()) + size_t(j - eighth.left);
                    wrong += e->R().GetBuffer()[at] != r >> 2 || e->G().GetBuffer()[at] != g >> 3 ||
                             e->B().GetBuffer()[at] != b >> 2;
                }
            EXPECT_EQ(wrong, 0) << workers << " workers, " << eighth.bottom - eighth.top + 1 << " lines";
            if (sensor.reports == 0)
                continue;
            CreatedRawObject cancelled(*sensor.profile, f.bytes);
            CaptureStream cancelling;
            cancelling.cancelAt = 5;
            cancelling.cancelStatus = 1002;
            ASSERT_EQ(cancelled.raw->cash->MakeCash(512, eighth, cancelling.stream(), 0), 1002);
            EXPECT_EQ(cancelling.reports.size(), 1u) << "the build ends at the report that cancels";
            EXPECT_TRUE(!cancelled.raw->cash->Eighth() || cancelled.raw->cash->Eighth()->complete == 0);
        }
    }
}

TEST(PlaneCash, TheBoxCacheTakesEachSiteByTheSensorsOwnParity)
{
    const TestProfile& p = *smallProfile();
    const RawFile& f = rawFileOf(p);
    CreatedRawObject c(p, f.bytes);
    ASSERT_EQ(c.status, 0);
    // In image coordinates (crop 1) at scale 300 column 1 starts at sensor column 13, an odd one.
    const qlcImgLayout area = layoutOf(8, 4, 1, 4, 1, 2);
    const int scale = 300;
    ASSERT_EQ(c.raw->cash->MakeCash(scale, area, nullptr, 1), 0);
    qlcRG1G2B_DataCash* box = c.raw->cash->RG1G2B();
    ASSERT_NE(box, nullptr);
    const qlcImgLayout& s = c.raw->info.sensor;
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 4; ++j) {
            const int row = std::clamp(1 * 4096 / scale + (i - 1) * 4096 / scale, int(s.top), s.bottom - 7);
            const int col = std::clamp(1 * 4096 / scale + (j - 1) * 4096 / scale, int(s.left), s.right - 7);
            int r = 0, g = 0, b = 0;
            for (int y = row; y < row + 8; ++y)
                for (int x = col; x < col + 8; ++x)
                    (y % 2 == 0 && x % 2 == 0 ? r : y % 2 == 1 && x % 2 == 1 ? b : g) += f.plane.at(x, y);
            const size_t at = size_t(i - 1) * 4 + size_t(j - 1);
            EXPECT_EQ(box->R().GetBuffer()[at], r >> 2) << i << " " << j;
            EXPECT_EQ(box->G().GetBuffer()[at], g / 8) << i << " " << j;
            EXPECT_EQ(box->B().GetBuffer()[at], b >> 2) << i << " " << j;
        }
    EXPECT_EQ(box->complete, 1);
}

// A file of the small profile whose sensor holds the samples of a function of the position.
qltest::Bytes fileOf(const TestProfile& p, int32_t (*f)(int x, int y))
{
    qltest::SensorPlane plane;
    plane.width = p.mosaic.width;
    plane.height = p.mosaic.height;
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
            plane.samples.push_back(uint16_t(f(x, y)));
    return qltest::buildVkfRawFile(p.desc, plane);
}

// The scaled area of the small sensor's active area at 1024: columns 4 ... 19, lines 1 ... 8,
// read from sensor columns 16 ... 77 and lines 4 ... 33.
const qlcImgLayout kQuarterArea = layoutOf(24, 10, 4, 19, 1, 8);

TEST(PlaneCash, TheFilteredCacheKeepsAFlatFieldFlatInEveryColour)
{
    const TestProfile& p = *smallProfile();
    const qltest::Bytes file = fileOf(p, [](int, int) { return 1000; });
    CreatedRawObject c(p, file);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(c.raw->cash->MakeCash(1024, kQuarterArea, nullptr, 0), 0);
    qlcRG1G2B_DataCash* cache = c.raw->cash->RG1G2B();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->complete, 1);
    // The last line's blocks reach two lines past the filtered region; the pipeline's layouts
    // keep two margin lines below the output, so only lines above it are compared.
    for (qlcPlaneCash* plane : {&cache->R(), &cache->G(), &cache->B()})
        for (int i = kQuarterArea.top; i < kQuarterArea.bottom; ++i) {
            plane->SetLine(i);
            for (int j = kQuarterArea.left; j <= kQuarterArea.right; ++j)
                ASSERT_EQ(plane->GetLine(0)[j], 4000) << "line " << i << " column " << j;
        }
    EXPECT_EQ(c.raw->cash->MakeCash(1000, kQuarterArea, nullptr, 0), 0);
    EXPECT_EQ(c.raw->cash->RG1G2B()->R().Scale(), 1000) << "another scale is built anew";
}

TEST(PlaneCash, TheFilteredCacheInterpolatesEachColourBetweenItsSites)
{
    // Samples rising by 8 a column: every colour, interpolated or smoothed, stays on that ramp,
    // so a 4 x 4 block sum of the quarter-value planes starting at column c is 4 x 8 x (c + 1.5).
    const TestProfile& p = *smallProfile();
    const qltest::Bytes file = fileOf(p, [](int x, int) { return 8 * x; });
    CreatedRawObject c(p, file);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(c.raw->cash->MakeCash(1024, kQuarterArea, nullptr, 0), 0);
    qlcRG1G2B_DataCash* cache = c.raw->cash->RG1G2B();
    for (qlcPlaneCash* plane : {&cache->R(), &cache->G(), &cache->B()})
        for (int i = kQuarterArea.top; i < kQuarterArea.bottom; ++i) {
            plane->SetLine(i);
            // Columns 5 ... 18 read sensor columns 20 ... 75, clear of the mirrored ends.
            for (int j = 5; j <= 18; ++j) {
                const int column = 16 + (j - 4) * 4;
                ASSERT_EQ(plane->GetLine(0)[j], 32 * column + 48) << "line " << i << " column " << j;
            }
        }
}

TEST(PlaneCash, ACancelDuringTheFilteredBuildFreesItsWorkAndLeavesTheCacheIncomplete)
{
    const TestProfile& p = *smallProfile();
    CreatedRawObject c(p, rawFileOf(p).bytes);
    ASSERT_EQ(c.status, 0);
    int32_t status = -1;
    decodedPlane(*c.raw, &status);
    const uint32_t live = qlMemTestLiveBlocks();
    CaptureStream progress;
    progress.cancelAt = 5;
    const qlcImgLayout fromTheTop = layoutOf(24, 10, 4, 19, 0, 8);
    EXPECT_EQ(c.raw->cash->MakeCash(1024, fromTheTop, progress.stream(), 0), 1002);
    ASSERT_NE(c.raw->cash->RG1G2B(), nullptr);
    EXPECT_EQ(c.raw->cash->RG1G2B()->complete, 0);
    c.raw->cash->DropRG1G2B();
    EXPECT_EQ(qlMemTestLiveBlocks(), live);
    EXPECT_EQ(c.raw->cash->MakeCash(1024, layoutOf(400, 10, 4, 390, 1, 8), nullptr, 0), 96)
        << "an area beyond the sensor";
}

TEST(RawObjectIdle, SpillsAboveOneHundredAndFiftyMegabytesFreeAndReleasesAtOrBelow)
{
    const TestProfile& p = *smallProfile();
    CreatedRawObject c(p, rawFileOf(p).bytes);
    ASSERT_EQ(c.status, 0);
    int32_t status = -1;
    decodedPlane(*c.raw, &status);
    ASSERT_EQ(status, 0);
    c.raw->prepared = 1;
    c.raw->UnFocusWithFreeSpace(int64_t(151) << 20);
    ASSERT_NE(c.raw->cash->DecodedPlane(), nullptr);
    EXPECT_FALSE(c.raw->cash->DecodedPlane()->InMemory());
    EXPECT_EQ(c.raw->prepared, 1);
    c.raw->UnFocusWithFreeSpace(int64_t(150) << 20);
    EXPECT_EQ(c.raw->cash->DecodedPlane(), nullptr);
    EXPECT_EQ(c.raw->prepared, 0);
    c.raw->UnFocus();
    EXPECT_EQ(c.raw->prepared, 0);
}

TEST(RawObjectIdle, AfterANewStreamAndAReleaseTheNextDecodeReadsTheNewStream)
{
    const TestProfile& p = *smallProfile();
    CreatedRawObject c(p, rawFileOf(p, 0).bytes);
    ASSERT_EQ(c.status, 0);
    BytesStream other(rawFileOf(p, 2).bytes);  // another mosaic under another table set
    int32_t status = -1;
    EXPECT_EQ(decodedPlane(*c.raw, &status), rawFileOf(p, 0).plane.samples);
    qlReplaceStreamOfRaw(c.raw, other.stream);
    c.raw->info.decoder[0] = 2;
    c.raw->UnFocusWithFreeSpace(0);
    EXPECT_EQ(decodedPlane(*c.raw, &status), rawFileOf(p, 2).plane.samples);
}

// A plane stream over known samples that counts its seeks.
struct CountingPlane {
    CountingPlane(int width, int height) : samples(size_t(width) * size_t(height))
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                samples[size_t(y) * size_t(width) + size_t(x)] = uint16_t(y * 64 + x);
        inner = qlCreateMemStreamOnBuffer(uint32_t(samples.size() * 2), samples.data(), QLL_PROGRESS_NONE, nullptr);
        stream = *inner;
        stream.context = this;
        stream.open = [](void* c, uint16_t m, qllStatus* s) { self(c).inner->open(self(c).inner->context, m, s); };
        stream.close = [](void* c, qllStatus* s) { self(c).inner->close(self(c).inner->context, s); };
        stream.seek = [](void* c, uint16_t o, int32_t off, qllStatus* s) {
            ++self(c).seeks;
            self(c).inner->seek(self(c).inner->context, o, off, s);
        };
        stream.read = [](void* c, void* b, uint32_t* n, qllStatus* s) { self(c).inner->read(self(c).inner->context, b, n, s); };
    }
    ~CountingPlane() { qlDisposeMemStream(inner, 0); }
    static CountingPlane& self(void* c) { return *static_cast<CountingPlane*>(c); }
    std::vector<uint16_t> samples;
    qllStream* inner;
    qllStream stream;
    int seeks = 0;
};

TEST(SrcStrmReader, ServesClampedLinesFromSlabsOfTwoHundred)
{
    const int width = 8, height = 260;
    CountingPlane plane(width, height);
    const qlcImgLayout l = layoutOf(width, height, 0, 3);
    qlcSrcStrmReader reader(&plane.stream, l, 2, 0, height - 1);
    EXPECT_EQ(reader.GetLine(3), 8);
    VerticalSumStage sum(l, 5);
    sum.AddInput(&reader);
    const auto lines = pullLines(sum, 0, height - 1);
    ASSERT_EQ(lines.size(), size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int32_t want = 0;
            for (int k = -2; k <= 2; ++k)
                want += std::clamp(y + k, 0, height - 1) * 64 + x;
            ASSERT_EQ(lines[size_t(y)][size_t(x)], want) << x << " " << y;
        }
    EXPECT_EQ(plane.seeks, 2) << "one read a slab: lines -2 ... 197, then 196 ... 395";
}

// A stream that ends before the last source line: the lines it could not give are zero, in a
// slab read after others filled the reader's buffers, and so are the lines repeating them.
TEST(SrcStrmReader, LinesPastTheStreamsEndAreZeroWhateverWasReadBefore)
{
    const int width = 8, height = 260, streamed = 230;
    CountingPlane plane(width, streamed);
    const qlcImgLayout l = layoutOf(width, height, 0, 0);
    qlcSrcStrmReader reader(&plane.stream, l, 2, 0, height - 1);
    VerticalSumStage sum(l, 5);
    sum.AddInput(&reader);
    const auto lines = pullLines(sum, 0, height - 1);
    ASSERT_EQ(lines.size(), size_t(height));
    auto sample = [&](int y, int x) { return y < streamed ? y * 64 + x : 0; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int32_t want = 0;
            for (int k = -2; k <= 2; ++k)
                want += sample(std::clamp(y + k, 0, height - 1), x);
            ASSERT_EQ(lines[size_t(y)][size_t(x)], want) << x << " " << y;
        }
}

}  // namespace
