// The develop engine's work memory of the EC404_301 module: registered buffers released in one
// call with the streams the develop opened, and line queues read back by number and as windows,
// checked against the lines pushed into them; the plane streams, zeroed on the develop's workers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "develop/qlDevelopWorkers.h"
#include "memory/qlHandleMemory.h"
#include "qlP01PlaneStream.h"
#include "qlP01LineQueue.h"
#include "qlP01Status.h"
#include "qlP01WorkBuffers.h"
#include "streams/qlStreams.h"

namespace p01_work_memory_test {

using namespace p01;

// A stream that counts its closes and answers them with a chosen status.
struct CloseCounter {
    // The status is written on every call, so a chosen 0 overwrites whatever the caller held in s
    // just as a failure does.
    static void close(void* c, qllStatus* s)
    {
        auto* self = static_cast<CloseCounter*>(c);
        ++self->closes;
        *s = self->status;
    }
    // The returned stream points back at this counter, so the counter must stay at its address for
    // as long as the stream can be closed. The fields not set here stay zero.
    qllStream stream()
    {
        qllStream s{};
        s.context = this;
        s.close = &CloseCounter::close;
        return s;
    }
    int closes = 0;
    qllStatus status = 0;
};

// A develop's registry and guard, its source stream opened and its output stream not.
struct Develop {
    // The source is marked open only after VkfPlay_InitStreamGuard has been handed open, which has
    // no initialiser of its own. Both streams are attached but only one flag is raised, which lets
    // the tests tell a stream that is attached from one that was opened.
    Develop()
    {
        VkfPlay_InitRegistry(&registry);
        VkfPlay_InitStreamGuard(&guard, &open);
        open.source = &s;
        open.output = &o;
        open.sourceOpen = 1;
    }
    // Taken before the test allocates anything, so block counts are compared relative to it and
    // blocks living elsewhere do not matter.
    const uint32_t live = qlMemTestLiveBlocks();
    VkfPlay_BufferRegistry registry;
    VkfPlay_OpenStreams open;
    VkfPlay_StreamGuard guard;
    CloseCounter source, output;
    // Members are initialised in declaration order, so the counters must stay above the streams
    // built from them. The streams and open hold addresses inside this object, so a copied Develop
    // would still point into the first one.
    qllStream s = source.stream(), o = output.stream();
};

TEST(P01WorkBuffers, OneReleaseFreesEveryBlockAndClosesWhatTheDevelopOpened)
{
    Develop d;
    // The names bind by position to the members of Develop; adding or reordering a member there
    // means changing this list too.
    auto& [live, registry, open, guard, source, output, s, o] = d;
    for (int i = 0; i < 20; ++i) {
        void* block = nullptr;
        // Each block gets its own size, 100 to 119, so a pointer to the wrong block would show in
        // qlMemSize.
        ASSERT_EQ(VkfPlay_AllocRegistered(100 + i, &block, &guard, &registry), 0);
        EXPECT_EQ(qlMemSize(block), uint32_t(100 + i));
    }
    EXPECT_EQ(registry.count, 20);
    EXPECT_EQ(qlMemTestLiveBlocks(), live + 20);
    int32_t status = 0;
    VkfPlay_ReleaseAll(&guard, &registry, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(qlMemTestLiveBlocks(), live);
    EXPECT_EQ(registry.count, 0);
    EXPECT_EQ(source.closes, 1);
    EXPECT_EQ(output.closes, 0);
    EXPECT_EQ(open.sourceOpen, 0);

    // A close that fails replaces the develop's status, even a success.
    output.status = 0x1234;
    open.outputOpen = 1;
    // The registry is empty and the source flag cleared by the first release, so this one has only
    // the output to close.
    VkfPlay_ReleaseAll(&guard, &registry, &status);
    EXPECT_EQ(status, 0x1234);
    EXPECT_EQ(source.closes, 1) << "a stream is closed once";
}

TEST(P01WorkBuffers, AFailedAllocationReleasesEverythingAcquiredBefore)
{
    Develop d;
    auto& [live, registry, open, guard, source, output, s, o] = d;
    void* block = nullptr;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(VkfPlay_AllocRegistered(64, &block, &guard, &registry), 0);
    qlMemTestFailAfter(0);
    // block still holds the third allocation here, so the null expected below shows that the
    // failing call overwrites it.
    EXPECT_EQ(VkfPlay_AllocRegistered(64, &block, &guard, &registry), P01_BUFFER_MEMORY);
    qlMemTestClearFailure();
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(qlMemTestLiveBlocks(), live);
    EXPECT_EQ(source.closes, 1);
}

TEST(P01WorkBuffers, AFullRegistryLeavesFurtherBlocksUnrecorded)
{
    VkfPlay_BufferRegistry registry;
    VkfPlay_InitRegistry(&registry);
    std::vector<int> marks(kRegistrySlots + 2);
    // Two more marks than slots are offered; the count must stop at kRegistrySlots and the last
    // slot must keep its own mark.
    for (int& m : marks)
        VkfPlay_RegisterBuffer(&registry, &m);
    EXPECT_EQ(registry.count, kRegistrySlots);
    EXPECT_EQ(registry.blocks[kRegistrySlots - 1], &marks[kRegistrySlots - 1]);
    registry.count = 0;  // the marks are no blocks of the allocator
}

// A queue of N lines after pushing lines 0 ... count - 1, line k holding samples k * 100 + x.
struct FilledQueue {
    // The status starts at -1, so the 0 expected proves that the create call writes it. Widths
    // must stay at or below 100 to keep sample values of neighbouring lines apart.
    FilledQueue(uint16_t n, int count, uint16_t width = 6)
    {
        int32_t status = -1;
        VkfPlay_CreateLineQueue(&queue, width, &block, n, &status);
        EXPECT_EQ(status, 0);
        for (int k = 0; k < count; ++k) {
            std::vector<int16_t> line(width);
            for (uint16_t x = 0; x < width; ++x)
                line[x] = int16_t(k * 100 + x);
            // The line vector dies at the end of each pass, so the later reads work only because
            // the push copies the samples.
            VkfPlay_PushLine(&queue, line.data());
        }
    }
    // One block backs all the lines, and its owner is the caller of the create call, not the
    // queue.
    ~FilledQueue() { qlFreeMem(block); }
    // The line number a line holds.
    static int numberOf(const int16_t* line) { return line[0] / 100; }
    VkfPlay_LineQueue queue{};
    void* block = nullptr;
};

TEST(P01LineQueue, WindowsListTheLastNLinesOldestFirst)
{
    struct Case {
        uint16_t n;
        int pushes;
    };
    for (const Case c : {Case{3, 3}, Case{3, 8}, Case{5, 7}, Case{6, 8}, Case{7, 20}, Case{9, 9}, Case{10, 23}}) {
        FilledQueue f(c.n, c.pushes);
        int16_t* window[kMostQueueLines] = {};
        VkfPlay_GetWindow(&f.queue, window);
        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ(FilledQueue::numberOf(window[i]), c.pushes - c.n + i) << "N " << c.n << " entry " << i;
        EXPECT_EQ(VkfPlay_CentreLine(&f.queue), c.pushes - c.n / 2 - 1);
        EXPECT_EQ(f.queue.writeSlot, c.pushes % c.n);
        for (int line = c.pushes - c.n; line < c.pushes; ++line) {
            int16_t* p = nullptr;
            VkfPlay_LineOf(&f.queue, uint16_t(line), &p);
            EXPECT_EQ(FilledQueue::numberOf(p), line);
            EXPECT_EQ(p, f.queue.slot[line % c.n]);
        }
        if (c.n % 2 == 1) {
            EXPECT_EQ(FilledQueue::numberOf(window[c.n / 2]), VkfPlay_CentreLine(&f.queue));
        }
    }
}

TEST(P01LineQueue, TheCentreIsNegativeUntilHalfTheWindowIsThere)
{
    // 2 - 5 / 2 - 1 = -1 after two pushes, and 3 - 2 - 1 = 0 after the third.
    FilledQueue f(5, 2);
    EXPECT_EQ(VkfPlay_CentreLine(&f.queue), -1);
    FilledQueue g(5, 3);
    EXPECT_EQ(VkfPlay_CentreLine(&g.queue), 0);
}

TEST(P01LineQueue, AnOddWidthLeavesTheLastSampleAndInPlaceFillsCommit)
{
    FilledQueue f(3, 0, 5);
    // A marker in the last sample: a push into a line of width 5 copies four samples and must
    // leave it standing.
    f.queue.slot[0][4] = 777;
    const int16_t line[5] = {1, 2, 3, 4, 5};
    VkfPlay_PushLine(&f.queue, line);
    EXPECT_EQ(f.queue.slot[0][3], 4);
    EXPECT_EQ(f.queue.slot[0][4], 777);

    // Asking for the slot does not advance the queue; the line counts as pushed only after the
    // commit.
    int16_t* next = VkfPlay_NextSlot(&f.queue);
    EXPECT_EQ(next, f.queue.slot[1]);
    next[0] = 42;
    VkfPlay_CommitSlot(&f.queue);
    EXPECT_EQ(f.queue.pushed, 2);
    int16_t* p = nullptr;
    VkfPlay_LineOf(&f.queue, 1, &p);
    EXPECT_EQ(p[0], 42);
}

TEST(P01LineQueue, ACreateThatCannotAllocateTouchesNothing)
{
    VkfPlay_LineQueue q{};
    // A value no create would leave, so finding it afterwards shows that the record was not
    // written.
    q.pushed = 9;
    void* block = reinterpret_cast<void*>(1);
    int32_t status = 0;
    qlMemTestFailAfter(0);
    VkfPlay_CreateLineQueue(&q, 16, &block, 5, &status);
    qlMemTestClearFailure();
    EXPECT_EQ(status, P01_BUFFER_MEMORY);
    EXPECT_EQ(q.pushed, 9);
    VkfPlay_CreateLineQueue(&q, 16, &block, 11, &status);
    EXPECT_EQ(status, P01_BAD_ARGUMENT) << "the record holds ten lines";
}

// Every byte of a plane stream is 0 whatever its memory held before, on one thread and on
// several, for sizes that end inside a part, on a part's end, and below one part.
TEST(P01PlaneStream, EveryByteIsZeroAndNothingIsWrittenYet)
{
    for (const int32_t workers : {1, 3, 8}) {
        for (const uint32_t bytes : {0u, 1u, 65535u, 65536u * 17, 65536u * 40 + 3}) {
            SCOPED_TRACE(testing::Message() << workers << " workers, " << bytes << " bytes");
            // Memory left dirty just before, which an allocation of the same size may be given.
            if (void* dirty = qlAllocMemUncleared(bytes)) {
                std::memset(dirty, 0xA5, bytes);
                qlFreeMem(dirty);
            }
            const qlDevelopWorkersScope scope(workers);
            qllStream* plane = VkfPlay_NewPlaneStream(bytes, "plane");
            ASSERT_NE(plane, nullptr);
            EXPECT_EQ(qlGetMemStreamLength(plane), 0u);
            EXPECT_EQ(qlGetMemStreamCapacity(plane), bytes);
            const auto* at = static_cast<const uint8_t*>(qlGetMemStreamBuffer(plane));
            uint32_t nonzero = 0;
            for (uint32_t i = 0; i < bytes; ++i)
                nonzero += at[i] != 0;
            EXPECT_EQ(nonzero, 0u);
            qlDisposeMemStream(plane, 1);
        }
    }
}

// A plane filled on the workers: the copied bytes are the source's, every one after them 0,
// wherever the copy ends (inside a part, on a part's end, at either end of the plane).
TEST(P01PlaneStream, AFillCopiesTheFirstBytesAndZeroesTheRest)
{
    constexpr uint32_t kBytes = 65536u * 40 + 3;
    std::vector<uint8_t> source(kBytes);
    for (uint32_t i = 0; i < kBytes; ++i)
        source[i] = uint8_t(1 + i % 251);
    for (const int32_t workers : {1, 8}) {
        for (const uint32_t copied : {0u, 1u, 65536u * 3, 65536u * 3 + 7, kBytes - 1, kBytes, kBytes + 9}) {
            SCOPED_TRACE(testing::Message() << workers << " workers, " << copied << " copied");
            std::vector<uint8_t> plane(kBytes, 0xA5);
            const qlDevelopWorkersScope scope(workers);
            VkfPlay_FillPlane(plane.data(), source.data(), copied, kBytes);
            uint32_t wrong = 0;
            for (uint32_t i = 0; i < kBytes; ++i)
                wrong += plane[i] != (i < copied ? source[i] : 0);
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST(P01PlaneStream, NoMemoryGivesNoStream)
{
    qlMemTestFailAfter(0);
    qllStream* plane = VkfPlay_NewPlaneStream(1 << 20, "plane");
    qlMemTestClearFailure();
    EXPECT_EQ(plane, nullptr);
    qlDisposeMemStream(plane, 1);
}

}  // namespace p01_work_memory_test
