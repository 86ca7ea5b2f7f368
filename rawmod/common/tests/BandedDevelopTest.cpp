// The develop on several threads: whatever the thread count, a develop makes the same calls on
// its stream as on one thread (the same lines, byte for byte, the same progress reports, the same
// status when it is cancelled or a write fails), with every stage of the module's own pipeline,
// sharpening and noise reduction included, and with band counts that do not divide the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include <sched.h>

#include "ChildProcess.h"
#include "develop/qlBandBoard.h"
#include "develop/qlDevelopThreads.h"
#include "memory/qlHandleMemory.h"
#include "module/qlRawModule.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/RawFixtures.h"
#include "support/DevelopScene.h"
#include "support/StreamCalls.h"

using namespace rawtest;

namespace {

// A 384 x 496 active area: on three threads or more, 496 lines are seven bands of 64 lines and
// one of 48; on two, five of 83 and one of 81.
const std::vector<uint16_t> kSensor = {34, 424, 520, 1, 1, 16, 4, 399, 499, 4, 4, 7, 499, 0, 0, 0, 0};
constexpr int16_t kPlainShootingCode = 15;

struct Case {
    const char* name;
    uint32_t mode;
    qlcDevelopRequest request;
    uint8_t kind;
    int16_t detail;
    int32_t noiseReduction;
    uint16_t cancelAt = 0;
    int failWrite = -1;
    int stallWrite = -1;
};

struct Calls : StreamCalls {
    uint32_t liveBlocksAfter = 0;
    uint32_t liveBlocksBefore = 0;
};

const qltest::Bytes& sceneFile()
{
    static const qltest::Bytes file = [] {
        auto profile = profileOfSensor("Banded424x520", kSensor);
        profile->desc.shootingCode = kPlainShootingCode;
        qltest::MosaicOptions m = profile->mosaic;
        m.noise = 6;  // grain for the noise reduction's draws to work on
        return qltest::buildVkfRawFile(profile->desc, qltest::makeRggbMosaic(m));
    }();
    return file;
}

Calls develop(const Case& c, int32_t threads)
{
    auto profile = profileOfSensor("Banded424x520", kSensor);
    profile->desc.shootingCode = kPlainShootingCode;
    BytesStream in(sceneFile());
    Calls d;
    d.liveBlocksBefore = qlMemTestLiveBlocks();
    qlcRawInfo* raw = nullptr;
    if ((d.status = qlCreateRawObject(profile->profile, &readInfoWithLinkedParse, in.stream, &raw)) != 0)
        return d;
    raw->developThreads = threads;
    CaptureStream out;
    out.cancelAt = c.cancelAt;
    out.failWrite = c.failWrite;
    out.stallWrite = c.stallWrite;
    qlcDevelopParams params{};
    params.valuesGiven = 1;
    params.detail = c.detail;
    params.noiseReduction = c.noiseReduction;
    params.sharpness = 5;
    params.chromaMedian = 1;
    // A whole frame that runs to its end must show the scene; regions and thumbnails are held to
    // their bytes alone.
    std::optional<ExpectScene> scene;
    if (c.mode != 1 && c.mode != 3 && c.request.right == 0 && c.cancelAt == 0 && c.failWrite < 0) {
        const double step = 4096.0 / c.request.scale;
        scene.emplace(qltest::SceneFrame{424, 520, 16, 4, int(384 / step), int(496 / step), step}, c.kind == 7 ? 2 : 1);
    }
    d.status = rawtest::develop(raw, c.mode, c.request, c.kind, &params, out.stream());
    qlDisposeRawObject(raw);
    d.liveBlocksAfter = qlMemTestLiveBlocks();
    d.Take(out);
    return d;
}

void expectSameCalls(const Calls& one, const Calls& many, const std::string& what)
{
    rawtest::expectSameCalls(one, many, what);
    EXPECT_EQ(many.liveBlocksAfter, many.liveBlocksBefore) << what << ": the develop left blocks behind";
}

const Case kDevelops[] = {
    {"full size, 16-bit, sharpened, noise reduction", 0, {2, 0, 0, 0, 0, 4096}, 7, 1, 6},
    {"full size, 8-bit, processing bypass", 2, {2, 0, 0, 0, 0, 4096}, 4, 0, 0},
    {"full-size region, 8-bit BGR order, noise reduction", 2, {2, 30, 229, 70, 400, 4096}, 0x87, 1, 3},
    {"half scale with a region, 8-bit", 2, {2, 10, 149, 20, 219, 2048}, 4, 1, 0},
    {"1/8 preview, 16-bit", 2, {2, 0, 0, 0, 0, 512}, 7, 1, 0},
    {"thumbnail", 1, {2, 0, 0, 0, 0, 4096}, 4, 1, 0},
    {"thumbnail with the reduced-size noise reduction", 3, {2, 0, 0, 0, 0, 4096}, 4, 1, 4},
};

TEST(BandedDevelop, EveryThreadCountWritesWhatOneThreadWrites)
{
    for (const Case& c : kDevelops) {
        const Calls one = develop(c, 1);
        ASSERT_EQ(one.status, 0) << c.name;
        ASSERT_FALSE(one.writeSizes.empty()) << c.name;
        for (const int32_t threads : {2, 3, 8})
            expectSameCalls(one, develop(c, threads), std::string(c.name) + ", " + std::to_string(threads) + " threads");
    }
}

// About two bands a thread, none shorter than 64 lines nor longer than 256, and the bands of a
// plan cover the lines once, in order, the last one cut short.
TEST(BandedDevelop, BandsAreAboutTwoAThreadWithinTheirBounds)
{
    struct Lines {
        int32_t lines, threads, bandLines, bands;
    };
    const Lines table[] = {{496, 2, 124, 4},   {496, 8, 64, 8},    {65, 64, 64, 2},     {3072, 7, 220, 14},
                           {3072, 8, 192, 16}, {3072, 1, 256, 12}, {3072, 2, 256, 12}, {9000, 4, 256, 36}};
    for (const Lines& t : table) {
        const int32_t bandLines = qlBandLinesFor(t.lines, t.threads);
        EXPECT_EQ(bandLines, t.bandLines) << t.lines << " lines, " << t.threads << " threads";
        const qlBandPlan plan(10, 10 + t.lines - 1, bandLines);
        ASSERT_EQ(plan.Count(), t.bands) << t.lines << " lines, " << t.threads << " threads";
        int32_t next = 10;
        for (int32_t k = 0; k < plan.Count(); ++k) {
            const qlBand band = plan.At(k);
            EXPECT_EQ(band.first, next);
            EXPECT_EQ(band.last - band.first + 1, k + 1 < plan.Count() ? bandLines : t.lines - k * bandLines);
            EXPECT_GT(band.last - band.first + 1, 0);
            next = band.last + 1;
        }
        EXPECT_EQ(next, 10 + t.lines);
    }
}

// A thread that has made a band goes straight on into the next one while that is open, its lines
// already there; a band that is taken, made, or behind the writer sends it to the first open band
// at or after the writer's, and with none open it gets none.
TEST(BandedDevelop, AThreadGoesOnIntoTheBandAfterItsOwnWhileThatIsOpen)
{
    using S = qlBandState;
    struct Take {
        std::vector<S> states;
        int32_t writerAt, wanted, taken;
    };
    const Take table[] = {
        {{S::Reserved, S::Open, S::Open, S::Open}, 0, 2, 2},
        {{S::Reserved, S::Open, S::Taken, S::Open}, 0, 2, 1},
        {{S::Written, S::Written, S::Ready, S::Open, S::Open}, 2, 1, 3},
        {{S::Written, S::Open, S::Open}, 1, 3, 1},
        {{S::Written, S::Taken, S::Ready}, 1, 2, -1},
    };
    for (const Take& t : table) {
        qlBandBoard board(int32_t(t.states.size()));
        board.states = t.states;
        board.next = t.writerAt;
        EXPECT_EQ(board.TakeFrom(t.wanted), t.taken) << "wanted " << t.wanted << ", writer at " << t.writerAt;
        if (t.taken >= 0)
            EXPECT_EQ(board.states[size_t(t.taken)], S::Taken);
    }
}

// A cancel or a failing write ends the develop where it ends it on one thread, though other
// threads have developed lines further down by then.
TEST(BandedDevelop, ACancelOrAFailedWriteEndsTheDevelopAtTheSameLine)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const Case cases[] = {
        {"cancelled at 40 %", 0, {2, 0, 0, 0, 0, 4096}, 7, 1, 6, 40},
        {"cancelled at the first line's report", 2, {2, 0, 0, 0, 0, 4096}, 4, 0, 0, 8},
        {"write 200 fails", 2, {2, 0, 0, 0, 0, 4096}, 4, 1, 2, 0, 200},
    };
    for (const Case& c : cases) {
        const Calls one = develop(c, 1);
        ASSERT_NE(one.status, 0) << c.name;
        for (const int32_t threads : {3, 8})
            expectSameCalls(one, develop(c, threads), std::string(c.name) + ", " + std::to_string(threads) + " threads");
    }
}

// While the writer is held up at its second line, the helpers finish their bands and develop
// more of them into their second sinks, then wait: every band is still written once, in order.
TEST(BandedDevelop, HelpersRunningAheadOfAStalledWriterStillWriteWhatOneThreadWrites)
{
    Case c = kDevelops[1];
    c.stallWrite = 1;
    const Calls one = develop(c, 1);
    ASSERT_EQ(one.status, 0);
    for (const int32_t threads : {2, 3, 8})
        expectSameCalls(one, develop(c, threads), "stalled writer, " + std::to_string(threads) + " threads");
}

// Under a memory ceiling that only the one-thread develop fits, the other threads' pipelines
// cannot be had or are given up: the develop still completes, with the same calls.
TEST(BandedDevelop, UnderACeilingThatFitsOneThreadTheDevelopStillCompletesAlike)
{
    const Case& c = kDevelops[0];
    qlMemTestResetPeak();
    const Calls one = develop(c, 1);
    const uint64_t ceiling = qlMemTestPeakLiveBytes();
    ASSERT_EQ(one.status, 0);
    for (int run = 0; run < 3; ++run) {
        qlMemTestLimitLiveBytes(ceiling);
        const Calls many = develop(c, 8);
        qlMemTestLimitLiveBytes(0);
        expectSameCalls(one, many, "8 threads under the one-thread peak, run " + std::to_string(run));
    }
}

// On two threads the writer develops a band ahead of the helper into a sink of its own once its
// first band is out; just under the memory that develop takes, that sink (the last block it
// needs) cannot be had, the band goes back to the board for the helper, and the writer only
// writes from then on: the same calls as one thread. Whether the writer gets to develop ahead
// depends on which thread is first, so the develop is run a few times.
TEST(BandedDevelop, ABandTheWriterCannotKeepGoesBackToTheHelper)
{
    const Case& c = kDevelops[1];
    const Calls one = develop(c, 1);
    ASSERT_EQ(one.status, 0);
    for (int run = 0; run < 5; ++run) {
        qlMemTestResetPeak();
        const Calls two = develop(c, 2);
        const uint64_t ceiling = qlMemTestPeakLiveBytes() - 1;
        expectSameCalls(one, two, "2 threads, run " + std::to_string(run));
        qlMemTestLimitLiveBytes(ceiling);
        const Calls held = develop(c, 2);
        qlMemTestLimitLiveBytes(0);
        expectSameCalls(one, held, "2 threads just under their own peak, run " + std::to_string(run));
    }
}

// The object's own setting first, then the environment's (a whole count 1 ... 64, anything else
// passed over), then every core.
TEST(BandedDevelop, TheThreadCountComesFromTheObjectTheEnvironmentOrTheCores)
{
    cpu_set_t mask;
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    const int32_t cores = std::clamp(int32_t(CPU_COUNT(&mask)), 1, 64);
    struct Count {
        int32_t setting;
        const char* environment;  // null: unset
        int32_t threads;
    };
    const Count counts[] = {
        {3, "5", 3}, {200, nullptr, 64}, {0, "5", 5}, {0, "1", 1}, {0, "64", 64},
        {0, "65", cores}, {0, "0", cores}, {0, "4x", cores}, {0, "", cores}, {0, nullptr, cores},
    };
    const char* before = std::getenv("PANOQUILT_DEVELOP_THREADS");
    const std::string saved = before ? before : "";
    for (const Count& c : counts) {
        if (c.environment)
            setenv("PANOQUILT_DEVELOP_THREADS", c.environment, 1);
        else
            unsetenv("PANOQUILT_DEVELOP_THREADS");
        EXPECT_EQ(qlDevelopThreadCount(c.setting), c.threads)
            << c.setting << ", " << (c.environment ? c.environment : "unset");
    }
    if (before)
        setenv("PANOQUILT_DEVELOP_THREADS", saved.c_str(), 1);
    else
        unsetenv("PANOQUILT_DEVELOP_THREADS");
}

// Every core means every core the process may use: held to two (as taskset, a container or a
// CI runner holds it), a develop asks for two workers, not the machine's count.
TEST(BandedDevelop, TheCoresAreThoseTheProcessMayUse)
{
    const qltest::ChildOutcome outcome = qltest::RunInChild([] {
        unsetenv("PANOQUILT_DEVELOP_THREADS");
        const int held = qltest::HoldToCores(2);
        return held > 0 && qlDevelopThreadCount(0) == held ? 0 : 1;
    });
    EXPECT_EQ(outcome.exitStatus, 0);
}

}  // namespace
