/*
 * Runs the strict memory stream, the sub-stream, the stream copy and the buffer streams through
 * their edge cases. A stream is a record of function pointers, each called with the record's
 * context as its first argument, and the st helpers wrap those calls. The fixture compares the
 * number of live memory blocks before and after each test, so a test must dispose of what it
 * creates, and allocation failures are armed on purpose to see that nothing is left behind.
 */
#include "ihlStreams.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "StreamCalls.h"

namespace {

namespace st = streamtest;

class InnerStreams : public ::testing::Test {
protected:
    void SetUp() override { m_live = qlMemTestLiveBlocks(); }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, perhaps with an allocation failure still
        // armed; clearing it here keeps it out of the next test.
        qlMemTestClearFailure();
        EXPECT_EQ(qlMemTestLiveBlocks(), m_live);
    }

private:
    uint32_t m_live = 0;
};

TEST_F(InnerStreams, StrictMemoryStreamChecksEveryPointer)
{
    qllStream* s = ihl_CreateMemStream(0x80000, 0x80000, 3, nullptr, 0, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->progressMode, QLL_PROGRESS_NONE) << "without a function the mode is 1";

    // A null status word is allowed.
    uint32_t length = 4;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    s->write(s->context, bytes, &length, nullptr);
    EXPECT_EQ(length, 4u);
    s->seek(s->context, QLL_SEEK_START, 0, nullptr);

    qllStatus status = 0;
    // Both the context and the buffer are null here, and the missing context is reported first.
    s->read(nullptr, nullptr, &length, &status);
    EXPECT_EQ(status, IHL_STRM_NULL_OBJECT);
    s->read(s->context, nullptr, &length, &status);
    EXPECT_EQ(status, IHL_STRM_NULL_POINTER);
    s->write(s->context, bytes, nullptr, &status);
    EXPECT_EQ(status, IHL_STRM_NULL_POINTER);
    EXPECT_EQ(st::seek(s, 4, 0), IHL_STRM_BAD_ARGUMENT);
    // The stream holds four bytes and both offsets lead to 3: from the end, the strict stream
    // counts backwards whatever the sign.
    for (int32_t offset : {1, -1}) {
        EXPECT_EQ(st::seek(s, QLL_SEEK_END, offset), 0);
        EXPECT_EQ(st::tell(s), 3u) << offset;
    }
    // A write at offset 0x80000 needs memory the stream does not have yet, so the armed failure
    // shows up as the status of the write.
    qlMemTestFailAfter(0);
    st::seek(s, QLL_SEEK_START, 0x80000);
    EXPECT_EQ(st::write(s, bytes, 4).status, IHL_STRM_NO_MEMORY);
    qlMemTestClearFailure();
    EXPECT_EQ(ihl_DisposeMemStream(s, 1), 0);
    EXPECT_EQ(ihl_DisposeMemStream(nullptr, 1), IHL_STRM_NULL_POINTER);

    // Step 0 fails the first allocation, step 1 the second and step 2 the third. Each must give a
    // null stream, and the block count in TearDown shows whether the blocks already obtained were
    // given back.
    for (uint32_t step = 0; step < 3; ++step) {
        qlMemTestFailAfter(step);
        EXPECT_EQ(ihl_CreateMemStream(16, 0, 1, nullptr, 0, "strict"), nullptr) << step;
    }
}

TEST_F(InnerStreams, StrictMemoryStreamHandsProgressToTheClient)
{
    // The client must convert to a plain function pointer, so the lambda can't capture; a static
    // vector is reachable without a capture. It is cleared because it outlives the test when tests
    // are repeated in one process.
    static std::vector<std::pair<uintptr_t, uint16_t>> calls;
    calls.clear();
    // Only the completion code 100 is answered with 9, which shows that the client's status comes
    // back through the reporting call.
    auto client = [](uintptr_t user, uint16_t code, qllStatus* status) {
        calls.emplace_back(user, code);
        *status = code == 100 ? 9 : 0;
    };
    qllStream* s = ihl_CreateMemStream(0, 0, 3, client, 42, "strict");
    EXPECT_EQ(s->progressMode, 3);
    EXPECT_EQ(qllReportProgress(s, 30), 0);
    EXPECT_EQ(qllReportCompletion(s), 9);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(uintptr_t{42}, uint16_t{30}));
    ihl_DisposeMemStream(s, 1);
}

TEST_F(InnerStreams, SubStreamShowsOnlyItsWindow)
{
    qllStream* whole = nullptr;
    ASSERT_EQ(IHL_CreateQllBuffStream(0, 0, nullptr, &whole), 0);
    // The pattern counts up from 1, so the byte at offset n has the value n + 1 and a wrong offset
    // shows at once.
    st::write(whole, st::pattern(200));
    // The window covers offsets 100 to 149 of the whole stream, the values 101 to 150.
    qllStream* window = ihl_CreateSubStream(whole, 100, 50, 1);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(st::open(window, QLL_OPEN_READ), 0);
    EXPECT_EQ(st::seek(window, QLL_SEEK_START, 0), 0);
    // Eighty bytes are asked for, but the window ends after fifty.
    std::vector<uint8_t> bytes = st::readAll(window, 80);
    ASSERT_EQ(bytes.size(), 50u);
    EXPECT_EQ(bytes.front(), 101);
    EXPECT_EQ(bytes.back(), 150);
    EXPECT_EQ(st::tell(whole), 150u) << "the underlying stream is never read past the window";
    EXPECT_EQ(st::read(window, bytes.data(), 10).count, 0u);

    EXPECT_EQ(st::seek(window, QLL_SEEK_START, 10), 0);
    EXPECT_EQ(st::tell(window), 10u) << "a told position can be sought back from the start";
    // Position 10 + 5 = 15 in the window is offset 115 of the whole stream, which holds 116.
    EXPECT_EQ(st::seek(window, QLL_SEEK_CURRENT, 5), 0);
    EXPECT_EQ(st::readAll(window, 1), std::vector<uint8_t>{116});
    // Here the sign counts: 50 - 4 = 46 in the window is offset 146, which holds 147.
    EXPECT_EQ(st::seek(window, QLL_SEEK_END, -4), 0);
    EXPECT_EQ(st::readAll(window, 10), (std::vector<uint8_t>{147, 148, 149, 150}));
    EXPECT_EQ(st::seek(window, 9, 3), 0) << "an unknown origin does nothing";
    EXPECT_EQ(st::close(window), 0);

    // The window goes first, while the stream beneath it still exists; the owner then disposes of
    // that one separately.
    EXPECT_EQ(ihl_DisposeSubStream(window), 0);
    EXPECT_EQ(ihl_GetBufferLength(whole), 200u) << "the underlying stream stays its owner's";
    IHL_DisposeQllStream(whole);
    EXPECT_EQ(ihl_CreateSubStream(nullptr, 0, 1, 1), nullptr);
    EXPECT_EQ(ihl_CreateSubStream(window, 0xFFFFFFF0u, 0x20, 1), nullptr);
    EXPECT_EQ(ihl_DisposeSubStream(nullptr), IHL_STRM_NULL_POINTER);
}

// Counts the reads that reach a stream.
struct ReadCounter {
    qllStream record;
    qllStream* inner;
    int reads = 0;

    // The copied record keeps the inner stream's other operations, but they would now get a
    // ReadCounter as their context. Only open, close and read are redirected, so the record serves
    // as the source of a copy and not as its destination. The context points at this object, which
    // must therefore stay where it is while the record is in use.
    explicit ReadCounter(qllStream* s) : record(*s), inner(s)
    {
        record.context = this;
        record.open = [](void* c, uint16_t m, qllStatus* st) { auto* r = static_cast<ReadCounter*>(c); r->inner->open(r->inner->context, m, st); };
        record.close = [](void* c, qllStatus* st) { auto* r = static_cast<ReadCounter*>(c); r->inner->close(r->inner->context, st); };
        record.read = [](void* c, void* b, uint32_t* n, qllStatus* st) {
            auto* r = static_cast<ReadCounter*>(c);
            ++r->reads;
            r->inner->read(r->inner->context, b, n, st);
        };
    }
};

TEST_F(InnerStreams, CopyMovesWholeChunksAndReportsEveryFailure)
{
    qllStream* source = nullptr;
    qllStream* destination = nullptr;
    ASSERT_EQ(IHL_CreateQllBuffStream(0, 0, nullptr, &source), 0);
    ASSERT_EQ(IHL_CreateQllBuffStream(0, 0, nullptr, &destination), 0);
    // The size is exactly 2 * 524288, so the end shows only when a third read returns nothing.
    st::write(source, st::pattern(1048576));
    ReadCounter counted(source);
    EXPECT_EQ(ihl_CopyStream(destination, &counted.record, 524288), 0);
    EXPECT_EQ(counted.reads, 3) << "two full chunks, then a read of nothing";
    EXPECT_EQ(ihl_GetBufferLength(destination), 1048576u);
    EXPECT_EQ(std::memcmp(ihl_GetBufferData(destination), ihl_GetBufferData(source), 1048576), 0);

    std::vector<uint8_t> small(10);
    qllStream* full = nullptr;
    ASSERT_EQ(IHL_CreateQllBuffStreamFromPtr(small.data(), 10, nullptr, &full), 0);
    // A chunk size of 0 is accepted and the copy still gets as far as the write, which has only
    // ten bytes of room.
    EXPECT_EQ(ihl_CopyStream(full, source, 0), IHL_STRM_CLIENT_BUFFER_FULL) << "the write's failure is the result";

    qlMemTestFailAfter(0);
    EXPECT_EQ(ihl_CopyStream(destination, source, 64), IHL_STRM_NO_MEMORY);
    qlMemTestClearFailure();

    // Creating a file stream for a missing path succeeds, because the file is first needed at
    // open. That makes it a stream that can't be opened, either as source or as destination.
    FSRef missing{};
    std::snprintf(missing.path, sizeof missing.path, "/nonexistent/panoquilt-copy-test");
    qllStream* nowhere = nullptr;
    ASSERT_EQ(IHL_CreateQllFileStream(&missing, nullptr, &nowhere), 0);
    EXPECT_EQ(ihl_CopyStream(destination, nowhere, 64), IHL_STRM_COPY_CANNOT_OPEN);
    EXPECT_EQ(ihl_CopyStream(nowhere, source, 64), IHL_STRM_COPY_CANNOT_OPEN);
    EXPECT_EQ(ihl_CopyStream(destination, nullptr, 64), IHL_STRM_NULL_POINTER);
    // Only the copied record loses its read operation; source itself keeps its own and can still
    // be disposed of below.
    counted.record.read = nullptr;
    EXPECT_EQ(ihl_CopyStream(destination, &counted.record, 64), IHL_STRM_NULL_POINTER);

    for (qllStream* s : {source, destination, full, nowhere})
        IHL_DisposeQllStream(s);
}

// The memory stream kinds of this library and of the shared helpers run the same operations
// under different rules; each kind's accessors must still take only streams of their own kind.
TEST_F(InnerStreams, EveryMemoryStreamKindKnowsOnlyItsOwnStreams)
{
    // The client stream and the shared fixed stream both work on these eight bytes, so the array
    // must outlive both, and a write through one is visible through the other.
    uint8_t memory[8] = {};
    qllStream* growing = nullptr;
    qllStream* client = nullptr;
    ASSERT_EQ(IHL_CreateQllBuffStream(16, 0, nullptr, &growing), 0);
    ASSERT_EQ(IHL_CreateQllBuffStreamFromPtr(memory, sizeof memory, nullptr, &client), 0);
    qllStream* strict = ihl_CreateMemStream(16, 0, QLL_PROGRESS_NONE, nullptr, 0, nullptr);
    qllStream* sharedGrowing = qlCreateGrowMemStream(16, QLL_PROGRESS_NONE, nullptr, nullptr);
    qllStream* sharedStepped = qlCreateStepMemStream(16, QLL_PROGRESS_NONE, nullptr, nullptr);
    qllStream* sharedFixed = qlCreateMemStreamOnBuffer(sizeof memory, memory, QLL_PROGRESS_NONE, nullptr);
    ASSERT_TRUE(strict != nullptr && sharedGrowing != nullptr && sharedStepped != nullptr && sharedFixed != nullptr);

    for (qllStream* s : {growing, client}) {
        EXPECT_TRUE(ihl_IsBufferStream(s));
        EXPECT_EQ(qlGetMemStreamBuffer(s), nullptr);
    }
    // The strict stream belongs to this library but is still no buffer stream, so it is refused
    // together with the shared kinds. A refused dispose must leave the stream intact, as all of
    // them are used again below.
    for (qllStream* s : {strict, sharedGrowing, sharedStepped, sharedFixed}) {
        EXPECT_FALSE(ihl_IsBufferStream(s));
        EXPECT_EQ(ihl_DisposeStream(s, 1), IHL_STRM_NULL_POINTER) << "not a client stream";
    }
    for (qllStream* s : {growing, client, sharedGrowing, sharedStepped, sharedFixed})
        EXPECT_EQ(ihl_DisposeMemStream(s, 1), IHL_STRM_NULL_POINTER) << "not a strict memory stream";
    EXPECT_EQ(qlGetMemStreamBuffer(strict), nullptr);
    EXPECT_NE(qlGetMemStreamBuffer(sharedGrowing), nullptr);
    EXPECT_EQ(qlGetMemStreamBuffer(sharedFixed), memory);

    // The same write past the end of eight bytes of memory: a client buffer refuses it, the
    // shared fixed stream takes what fits, the growing kinds grow.
    const std::vector<uint8_t> bytes = st::pattern(12);
    EXPECT_EQ(st::write(client, bytes).status, IHL_STRM_CLIENT_BUFFER_FULL);
    EXPECT_EQ(st::write(sharedFixed, bytes).count, 8u);
    // The stream was created with 16 bytes, so 20 bytes force it to grow.
    EXPECT_EQ(st::write(sharedStepped, st::pattern(20)).status, 0);
    EXPECT_EQ(qlGetMemStreamLength(sharedStepped), 20u);

    IHL_DisposeQllStream(growing);
    IHL_DisposeQllStream(client);
    ihl_DisposeMemStream(strict, 1);
    // Each kind goes back through the dispose function of its own family, since the others refuse
    // it.
    for (qllStream* s : {sharedGrowing, sharedStepped, sharedFixed})
        qlDisposeMemStream(s, 1);
}

}  // namespace
