// The develops of the two modules with engines of their own, EC404_301 and EC223, on several
// threads: whatever the thread count, a develop through the module's export makes the same calls
// on its stream as on one thread (the same rows, byte for byte, the same progress reports, the
// same status when it is cancelled or a write fails). The thread counts are chosen so that the
// bands' seams fall at even and at odd rows, every 64 to 256 rows, at full size and at reduced
// scales, 8-bit and 16-bit; and held to two cores, a develop runs on two threads at most.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Ec223Objects.h"
#include "Ec223SceneFile.h"
#include "P01CameraFile.h"
#include "RawMosaic.h"
#include "develop/qlBandBoard.h"
#include "qlEC223Develop.h"
#include "qlEC223UserParams.h"
#include "qlP01Module.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/DevelopScene.h"
#include "support/RawFixtures.h"
#include "support/StreamCalls.h"

using namespace rawtest;

namespace {

using Calls = StreamCalls;

struct Case {
    const char* name;
    uint32_t mode;
    qlcDevelopRequest request;
    uint8_t kind;
    uint16_t cancelAt = 0;
    int failWrite = -1;
};

Calls callsOf(int32_t status, CaptureStream& out)
{
    Calls c;
    c.status = status;
    c.Take(out);
    return c;
}

// The rows of a develop of rows lines on threads threads fall into bands of this many lines.
int32_t bandLines(int32_t rows, int32_t threads)
{
    return qlBandLinesFor(rows, threads);
}

// --- EC404_301 ---

constexpr uint32_t kEC404 = 0x04040000;
constexpr uint32_t kEC301 = 0x03010000;

const qltest::Bytes& p01File(uint32_t model)
{
    static qltest::Bytes files[2];
    qltest::Bytes& f = files[model == kEC404 ? 0 : 1];
    if (f.empty()) {
        const P01FileLayout layout = p01FileLayout(model);
        qltest::MosaicOptions m;
        m.width = layout.sensor[1];
        m.height = layout.sensor[2];
        m.opticalBlackFirst = layout.sensor[9];
        m.opticalBlackLast = layout.sensor[11] + 1;
        m.exposure = 0.35;
        m.crosstalk = 0.2;
        f = p01CameraFile(layout, qltest::makeRggbMosaic10(m));
    }
    return f;
}

// A RAW object of the module, kept for all the develops of a case: the sensor plane is decoded
// once, by its first develop.
struct P01Object {
    explicit P01Object(uint32_t model) : in(p01File(model))
    {
        status = p01::qlP01CreateRawObject(in.stream, &raw, &readInfoWithLinkedParse);
    }
    ~P01Object() { p01::qlP01DisposeRawObject(raw); }
    BytesStream in;
    p01::qlcRawInfo* raw = nullptr;
    int32_t status = -1;
};

// A recorded develop is held to the bytes recorded for it: the one the others are compared with.
Calls developP01(P01Object& object, const Case& c, int32_t threads, qllStream* (*wrap)(CaptureStream&) = nullptr,
                 bool recorded = false)
{
    Calls failed;
    if ((failed.status = object.status) != 0)
        return failed;
    object.raw->developThreads = threads;
    CaptureStream out;
    // The develop's own reports count from 0, which the capture would answer as a cancel.
    out.cancelAt = c.cancelAt ? c.cancelAt : 999;
    out.failWrite = c.failWrite;
    const auto call = [&](qllStream* stream) {
        return p01::qlP01Develop(object.raw, c.mode, c.request, c.kind, nullptr, stream, &readInfoWithLinkedParse);
    };
    qllStream* stream = wrap ? wrap(out) : out.stream();
    const int32_t status = recorded ? developRecorded(call, stream, nullptr, 0) : call(stream);
    return callsOf(status, out);
}

// EC404's 1536 rows: 96-row bands on 8 threads, 77-row ones (seams at odd rows) on 10; EC301's
// 1392 rows: 232-row bands on 3 threads, 87-row ones on 8.
TEST(ModuleBands, EC404_301DevelopsOnAnyThreadCountAsOnOne)
{
    ASSERT_EQ(bandLines(1536, 10), 77);
    ASSERT_EQ(bandLines(1392, 8), 87);
    struct P01Case {
        uint32_t model;
        Case c;
        std::vector<int32_t> threads;
    };
    const P01Case cases[] = {
        {kEC404, {"EC404 full size, 8-bit", 0, {2, 0, 0, 0, 0, 4096}, 4}, {8, 10}},
        {kEC404, {"EC404 full size, 16-bit", 0, {2, 0, 0, 0, 0, 4096}, 0x87}, {10}},
        {kEC301, {"EC301 full size, 8-bit", 0, {2, 0, 0, 0, 0, 4096}, 4}, {3, 8}},
        {kEC301, {"EC301 full size, 16-bit of the 8-bit tone", 0, {2, 0, 0, 0, 0, 4096}, 7}, {8}},
        {kEC301, {"EC301 at one sixth", 0x100, {2, 0, 0, 0, 0, 4096}, 4}, {8}},
        {kEC404, {"EC404 a region at half scale", 2, {2, 40, 839, 30, 629, 2048}, 4}, {8}},
        {kEC301, {"EC301 cancelled at 48 %", 0, {2, 0, 0, 0, 0, 4096}, 4, 48}, {8}},
        {kEC404, {"EC404 write 700 fails", 0, {2, 0, 0, 0, 0, 4096}, 4, 0, 700}, {8}},
    };
    for (const P01Case& p : cases) {
        P01Object object(p.model);
        std::optional<ExpectRefusals> refused;
        if (p.c.cancelAt || p.c.failWrite >= 0)
            refused.emplace();
        const Calls one = developP01(object, p.c, 1, nullptr, true);
        if (p.c.cancelAt == 0 && p.c.failWrite < 0) {
            ASSERT_EQ(one.status, 0) << p.c.name;
            ASSERT_FALSE(one.writeSizes.empty()) << p.c.name;
        } else {
            ASSERT_NE(one.status, 0) << p.c.name;
        }
        for (const int32_t threads : p.threads)
            expectSameCalls(one, developP01(object, p.c, threads),
                            std::string(p.c.name) + ", " + std::to_string(threads) + " threads");
    }
}

// --- EC223 ---

const qltest::Bytes& ec223File()
{
    static const qltest::Bytes file = [] {
        qltest::MosaicOptions m = ec223Mosaic();
        m.exposure = 0.35;
        m.crosstalk = 0.2;
        return ec223SceneFile(m);
    }();
    return file;
}

// The object is kept for all the develops of a case, as for EC404_301.
Calls developEc223(Ec223Object& object, const Case& c, int32_t threads, qllStream* (*wrap)(CaptureStream&) = nullptr,
                   bool recorded = false)
{
    Calls failed;
    if ((failed.status = object.status) != 0)
        return failed;
    object.raw->developThreads = threads;
    CaptureStream out;
    out.cancelAt = c.cancelAt;
    out.failWrite = c.failWrite;
    std::vector<uint8_t> block(ec223::QL_EC223_PARAMS_BYTES, 0);  // the settings at capture
    const auto call = [&](qllStream* stream) {
        return ec223::qlDevelopEC223(object.raw, c.mode, c.request, c.kind,
                                     reinterpret_cast<qlcDevelopParams*>(block.data()), stream);
    };
    qllStream* stream = wrap ? wrap(out) : out.stream();
    const int32_t status = recorded ? developRecorded(call, stream, nullptr, 0) : call(stream);
    return callsOf(status, out);
}

// A full-size region of 650 rows: 109-row bands on 3 threads, 64-row ones on 8; the task count
// of the mode changes nothing.
TEST(ModuleBands, EC223DevelopsOnAnyThreadCountAsOnOne)
{
    ASSERT_EQ(bandLines(650, 3), 109);
    const Case cases[] = {
        {"full-size region, 8-bit", 2, {2, 101, 900, 200, 849, 4096}, 4},
        {"full-size region, 16-bit", 2, {2, 0, 639, 1000, 1649, 4096}, 7},
        {"full-size region, 8-bit, two tasks asked", 0x20000002, {2, 101, 900, 200, 849, 4096}, 4},
        {"region at half scale", 2, {2, 50, 649, 100, 449, 2048}, 4},
        {"full-size region cancelled at 50 %", 2, {2, 101, 900, 200, 849, 4096}, 4, 50},
        {"full-size region, write 300 fails", 2, {2, 101, 900, 200, 849, 4096}, 4, 0, 300},
    };
    for (const Case& c : cases) {
        Ec223Object object(ec223File());
        std::optional<ExpectRefusals> refused;
        if (c.cancelAt || c.failWrite >= 0)
            refused.emplace();
        const Calls one = developEc223(object, c, 1, nullptr, true);
        if (c.cancelAt == 0 && c.failWrite < 0) {
            ASSERT_EQ(one.status, 0) << c.name;
            ASSERT_FALSE(one.writeSizes.empty()) << c.name;
        } else {
            ASSERT_NE(one.status, 0) << c.name;
        }
        for (const int32_t threads : {3, 8})
            expectSameCalls(one, developEc223(object, c, threads),
                            std::string(c.name) + ", " + std::to_string(threads) + " threads");
    }
}

// --- Held to two cores ---

// The most threads of the process seen at any progress report of the develop.
int gMostThreads = 0;
qllStream gWatched{};
void (*gForward)(void*, uint16_t, qllStatus*) = nullptr;

int threadsOfProcess()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(tasks))
            count += e->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

void watchingProgress(void* context, uint16_t value, qllStatus* status)
{
    gMostThreads = std::max(gMostThreads, threadsOfProcess());
    gForward(context, value, status);
}

qllStream* watched(CaptureStream& out)
{
    gWatched = *out.stream();
    gForward = gWatched.progress;
    gWatched.progress = &watchingProgress;
    return &gWatched;
}

// Every core means every core the process may use: held to two, as taskset would hold it, each
// module's develop runs on two threads, the calling one and one more, and no more.
TEST(ModuleBands, HeldToTwoCoresADevelopRunsOnTwoThreads)
{
    const qltest::ChildOutcome outcome = qltest::RunInChild([] {
        unsetenv("PANOQUILT_DEVELOP_THREADS");
        if (qltest::HoldToCores(2) != 2 || threadsOfProcess() != 1)
            return 10;
        gMostThreads = 0;
        const Case p01{"EC404 full size", 0, {2, 0, 0, 0, 0, 4096}, 4};
        P01Object p01Object(kEC404);
        if (developP01(p01Object, p01, 0, &watched).status != 0)
            return 11;
        const int p01Threads = gMostThreads;
        gMostThreads = 0;
        const Case ec223{"EC223 full-size region", 2, {2, 101, 900, 200, 849, 4096}, 4};
        Ec223Object ec223Object(ec223File());
        if (developEc223(ec223Object, ec223, 0, &watched).status != 0)
            return 12;
        return p01Threads == 2 && gMostThreads == 2 ? 0 : 100 + p01Threads * 10 + gMostThreads;
    });
    EXPECT_EQ(outcome.exitStatus, 0) << "10: not held; 11, 12: a develop failed; 1xy: x and y threads seen";
}

}  // namespace
