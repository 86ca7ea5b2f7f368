// Source readers of one plane stream on two threads: with the region they share, each one's
// seek and read stay together, so every line is the plane's own even when the stream yields
// between a seek and the read after it.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "stages/qlcSrcStrmReader.h"
#include "streams/qlStreams.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace {

// A plane of sample y x 8 + x whose seek gives the other thread time to run before the read.
struct YieldingPlane {
    static constexpr int kWidth = 8, kHeight = 1000;
    YieldingPlane() : samples(size_t(kWidth) * kHeight)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = uint16_t(i);
        inner = qlCreateMemStreamOnBuffer(uint32_t(samples.size() * 2), samples.data(), QLL_PROGRESS_NONE, nullptr);
        stream = *inner;
        stream.context = this;
        stream.open = [](void* c, uint16_t m, qllStatus* s) { self(c).inner->open(self(c).inner->context, m, s); };
        stream.close = [](void* c, qllStatus* s) { self(c).inner->close(self(c).inner->context, s); };
        stream.seek = [](void* c, uint16_t o, int32_t off, qllStatus* s) {
            self(c).inner->seek(self(c).inner->context, o, off, s);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        };
        stream.read = [](void* c, void* b, uint32_t* n, qllStatus* s) { self(c).inner->read(self(c).inner->context, b, n, s); };
    }
    ~YieldingPlane() { qlDisposeMemStream(inner, 0); }
    static YieldingPlane& self(void* c) { return *static_cast<YieldingPlane*>(c); }
    std::vector<uint16_t> samples;
    qllStream* inner;
    qllStream stream;
};

// Lines first ... last through a reader of its own; the lines that differ from the plane's.
size_t wrongLines(YieldingPlane& plane, std::mutex* region, int first, int last)
{
    const qlcImgLayout l = layoutOf(YieldingPlane::kWidth, YieldingPlane::kHeight, 0, 0);
    qlcSrcStrmReader reader(&plane.stream, l, 2, 0, YieldingPlane::kHeight - 1);
    reader.ShareStream(region);
    int32_t status = 0;
    const auto lines = pullLines(reader, first, last, 0, &status);
    size_t wrong = status ? 1000 : 0;
    for (size_t i = 0; i < lines.size(); ++i)
        for (int x = 0; x < YieldingPlane::kWidth; ++x)
            wrong += lines[i][size_t(x)] != int32_t((first + int(i)) * YieldingPlane::kWidth + x) ? 1 : 0;
    return wrong;
}

TEST(SharedPlaneReaders, TwoThreadsReadTheirOwnLinesThroughOneStream)
{
    YieldingPlane plane;
    std::mutex region;
    size_t upper = 0, lower = 0;
    // Their slabs start at different lines, so a seek of one between the other's seek and read
    // would hand it the wrong lines.
    std::thread second([&] { lower = wrongLines(plane, &region, 500, 999); });
    upper = wrongLines(plane, &region, 0, 599);
    second.join();
    EXPECT_EQ(upper, 0u);
    EXPECT_EQ(lower, 0u);
}

}  // namespace
