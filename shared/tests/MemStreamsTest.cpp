/*
 * Drives the memory streams through the function pointers of their records and through the
 * qlGetMemStream and qlSetMemStream calls: a fixed buffer, a caller's buffer, and buffers that
 * grow exactly or in whole steps. The fixture counts live memory blocks around each test, so a
 * test has to dispose its streams and free any buffer it keeps. Allocation failures are armed with
 * qlMemTestFailAfter and cleared again before a later allocation is expected to work.
 */
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

#include <gtest/gtest.h>

#include <string>

#include "StreamCalls.h"

namespace {

namespace st = streamtest;

// The capacity of a growing stream shows through qlSetMemStreamLength(0), which makes the whole
// buffer valid data.
uint32_t capacityOf(qllStream* s)
{
    // The length is saved first because setting it to 0 overwrites it.
    const uint32_t length = qlGetMemStreamLength(s);
    qlSetMemStreamLength(s, 0);
    const uint32_t capacity = qlGetMemStreamLength(s);
    // An empty stream cannot be put back to empty this way, since 0 means the whole buffer; it
    // leaves here with its full capacity as valid data. Call this on a stream that holds bytes, or
    // last.
    qlSetMemStreamLength(s, length == 0 ? capacity : length);
    return capacity;
}

class MemStreams : public ::testing::Test {
protected:
    // The count is compared with this starting value, so blocks that were already live before the
    // test do not matter.
    void SetUp() override { m_liveBefore = qlMemTestLiveBlocks(); }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT may leave a failure armed; clearing it here keeps
        // it out of the next test.
        qlMemTestClearFailure();
        EXPECT_EQ(qlMemTestLiveBlocks(), m_liveBefore) << "every block goes back";
    }

private:
    uint32_t m_liveBefore = 0;
};

TEST_F(MemStreams, RecordCarriesTheFixedBytesModeAndCallersProgress)
{
    // A lambda without captures converts to a plain function pointer, which is what the record
    // stores and what the check below compares.
    auto progress = [](void*, uint16_t, qllStatus*) {};
    qllStream* s = qlCreateGrowMemStream(16, 3, progress, "name");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->reserved0, 0);
    EXPECT_EQ(s->reserved2, 2);
    EXPECT_EQ(s->progressMode, 3);
    EXPECT_EQ(s->progress, static_cast<qllProgressProc>(progress));
    EXPECT_TRUE(s->open && s->close && s->read && s->write && s->seek && s->tell);
    qlDisposeMemStream(s, 1);
}

TEST_F(MemStreams, FixedStreamStaysInsideItsBuffer)
{
    qllStream* s = qlCreateMemStream(20, 1, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(st::open(s, QLL_OPEN_READ_WRITE), 0);
    // 30 bytes are offered to a 20-byte buffer. The status stays 0, so the returned count is the
    // only sign that 10 bytes were left out.
    const st::Transfer w = st::write(s, st::pattern(30));
    EXPECT_EQ(w.count, 20u) << "writes stop at the end of the buffer";
    EXPECT_EQ(w.status, 0);

    struct SeekCase {
        uint16_t origin;
        int32_t offset;
        uint32_t position;
    };
    // Each row starts where the row before it ended. Offsets are held inside 0..20: 25 from the
    // start gives 20, 2 or -2 from the end gives 18, and -30 from 18 gives 0. The unknown origin 9
    // is tried from position 0 and lands on its offset, 7.
    const SeekCase seeks[] = {
        {QLL_SEEK_START, -5, 0}, {QLL_SEEK_START, 25, 20}, {QLL_SEEK_END, 2, 18},
        {QLL_SEEK_END, -2, 18},  {QLL_SEEK_CURRENT, -30, 0}, {9, 7, 7},
    };
    for (const SeekCase& c : seeks) {
        EXPECT_EQ(st::seek(s, c.origin, c.offset), 0);
        EXPECT_EQ(st::tell(s), c.position) << c.origin << " " << c.offset;
    }

    // From 16 only 4 of the 20 bytes remain, and the pattern starts at 1, so the byte at index 16
    // is 17.
    st::seek(s, QLL_SEEK_START, 16);
    uint8_t bytes[10] = {};
    st::Transfer r = st::read(s, bytes, 10);
    EXPECT_EQ(r.count, 4u);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(bytes[0], 17);
    r = st::read(s, bytes, 10);
    EXPECT_EQ(r.count, 0u) << "a read at the end delivers nothing, without an error";
    EXPECT_EQ(r.status, 0);
    qlDisposeMemStream(s, 1);
}

TEST_F(MemStreams, TransfersWithoutALengthOrWithoutABufferAreRefused)
{
    for (qllStream* s : {qlCreateMemStream(16, 1, nullptr), qlCreateGrowMemStream(16, 1, nullptr, "grow")}) {
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(st::open(s, QLL_OPEN_READ_WRITE), 0);
        ASSERT_EQ(st::write(s, st::pattern(8)).count, 8u);
        ASSERT_EQ(st::seek(s, QLL_SEEK_START, 0), 0);

        const st::Transfer noBufferWrite = st::write(s, nullptr, 4);
        EXPECT_EQ(noBufferWrite.status, QL_STREAM_BAD_ARGUMENT);
        EXPECT_EQ(noBufferWrite.count, 0u);
        const st::Transfer noBufferRead = st::read(s, nullptr, 4);
        EXPECT_EQ(noBufferRead.status, QL_STREAM_BAD_ARGUMENT);
        EXPECT_EQ(noBufferRead.count, 0u);
        // Starting from -1 shows that the stream itself writes the status even when it has no
        // count to write to.
        qllStatus status = -1;
        s->read(s->context, nullptr, nullptr, &status);
        EXPECT_EQ(status, QL_STREAM_BAD_ARGUMENT);
        status = -1;
        s->write(s->context, nullptr, nullptr, &status);
        EXPECT_EQ(status, QL_STREAM_BAD_ARGUMENT);

        // Nothing asked is no error, and the refusals moved nothing.
        EXPECT_EQ(st::write(s, nullptr, 0).status, 0);
        EXPECT_EQ(st::read(s, nullptr, 0).status, 0);
        // Getting all 8 bytes back from the start shows that the refused calls changed neither the
        // position nor the content.
        EXPECT_EQ(st::readAll(s, 8), st::pattern(8));
        qlDisposeMemStream(s, 1);
    }
}

TEST_F(MemStreams, StreamOnCallersBufferNeverFreesIt)
{
    auto* buffer = static_cast<uint8_t*>(qlAllocBlock(100));
    buffer[0] = 42;
    // The stream is readable at once, without an open call, and the caller's 100 bytes already
    // count as data.
    qllStream* s = qlCreateMemStreamOnBuffer(100, buffer, 1, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(qlGetMemStreamBuffer(s), buffer);
    uint8_t first = 0;
    EXPECT_EQ(st::read(s, &first, 1).count, 1u);
    EXPECT_EQ(first, 42);
    // Even with the flag that frees a stream's own buffer, a buffer that came from the caller
    // stays allocated.
    qlDisposeMemStream(s, 1);
    EXPECT_EQ(qlMemSize(buffer), 100u) << "the caller's buffer survives the stream";
    qlFreeMem(buffer);
}

TEST_F(MemStreams, GrowingStreamsGrowExactlyOrInWholeSteps)
{
    struct Case {
        bool stepped;
        uint32_t initial;
        uint32_t position;
        uint32_t count;
        uint32_t capacity;
    };
    // A plain growing stream takes exactly the end of the write: 0 + 100 gives 100, while 10 + 20
    // still fits in 64. A stepped stream grows in multiples of its initial size, or of 1024 when
    // that is 0: an end of 50 + 100 = 150 with step 100 gives 200, and 301 gives 400.
    const Case cases[] = {
        {false, 0, 0, 100, 100},   {false, 8, 0, 10, 10},      {false, 64, 10, 20, 64},
        {true, 0, 0, 1, 1024},     {true, 4096, 0, 5000, 8192}, {true, 100, 50, 100, 200},
        {true, 100, 0, 301, 400},
    };
    for (const Case& c : cases) {
        qllStream* s = c.stepped ? qlCreateStepMemStream(c.initial, 1, nullptr, nullptr)
                                 : qlCreateGrowMemStream(c.initial, 1, nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        st::seek(s, QLL_SEEK_START, static_cast<int32_t>(c.position));
        const st::Transfer w = st::write(s, st::pattern(c.count));
        EXPECT_EQ(w.count, c.count);
        EXPECT_EQ(w.status, 0);
        EXPECT_EQ(qlGetMemStreamLength(s), c.position + c.count);
        // The data ends at position + count, which is above 0 in each row, so capacityOf can
        // restore the length before the content is read back.
        EXPECT_EQ(capacityOf(s), c.capacity) << c.stepped << " " << c.initial << " " << c.count;
        st::seek(s, QLL_SEEK_START, static_cast<int32_t>(c.position));
        EXPECT_EQ(st::readAll(s, c.count), st::pattern(c.count));
        qlDisposeMemStream(s, 1);
    }
}

TEST_F(MemStreams, SeekBeyondTheDataOnlyMovesAndLaterWritesLeaveZerosBetween)
{
    qllStream* s = qlCreateGrowMemStream(0, 1, nullptr, nullptr);
    st::write(s, st::pattern(100));
    ASSERT_EQ(st::seek(s, QLL_SEEK_START, 250), 0);
    EXPECT_EQ(st::tell(s), 250u);
    EXPECT_EQ(qlGetMemStreamLength(s), 100u);
    // Had the seek to 250 reserved memory, this exactly growing stream would show a capacity of
    // 250.
    EXPECT_EQ(capacityOf(s), 100u) << "memory is taken only when bytes are written";
    uint8_t probe[4];
    EXPECT_EQ(st::read(s, probe, 4).count, 0u);
    EXPECT_EQ(st::write(s, probe, 0).status, 0);
    EXPECT_EQ(qlGetMemStreamLength(s), 100u) << "writing nothing moves no end";

    // The two bytes go to 250 and 251, so the data now ends at 252 and the 150 bytes from 100 to
    // 249 become a gap that must read as zero.
    EXPECT_EQ(st::write(s, st::pattern(2, 0xF0)).status, 0);
    EXPECT_EQ(qlGetMemStreamLength(s), 252u);
    const auto* data = static_cast<const uint8_t*>(qlGetMemStreamBuffer(s));
    EXPECT_EQ(data[99], 100);
    for (uint32_t i = 100; i < 250; ++i)
        ASSERT_EQ(data[i], 0) << i;
    EXPECT_EQ(data[250], 0xF0);

    // Origin 3 goes back from the end of the data whatever the offset's sign.
    st::seek(s, QLL_SEEK_END, 5);
    // The end is 252, and 252 - 5 = 247 for both signs.
    EXPECT_EQ(st::tell(s), 247u);
    st::seek(s, QLL_SEEK_END, -5);
    EXPECT_EQ(st::tell(s), 247u);
    // Going back further than the data is long stops at 0 instead of wrapping below it.
    st::seek(s, QLL_SEEK_END, -1000);
    EXPECT_EQ(st::tell(s), 0u);
    qlDisposeMemStream(s, 1);
}

TEST_F(MemStreams, WritingAnewEmptiesTheStreamWithoutStaleBytes)
{
    qllStream* s = qlCreateGrowMemStream(0, 1, nullptr, nullptr);
    // Values 0x80 to 0xB1 contain no zero, so a leftover byte in the gap checked below would be
    // noticed.
    st::write(s, st::pattern(50, 0x80));
    EXPECT_EQ(st::open(s, QLL_OPEN_READ), 0);
    EXPECT_EQ(qlGetMemStreamLength(s), 50u) << "reading keeps the content";
    EXPECT_EQ(st::open(s, QLL_OPEN_WRITE), 0);
    EXPECT_EQ(qlGetMemStreamLength(s), 0u);
    // Skipping 10 bytes of the emptied stream and writing one gives 11 bytes, the first 10 of them
    // over memory that held the old pattern.
    st::seek(s, QLL_SEEK_START, 10);
    st::write(s, st::pattern(1));
    st::open(s, QLL_OPEN_READ);
    const std::vector<uint8_t> back = st::readAll(s, 64);
    ASSERT_EQ(back.size(), 11u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(back[i], 0) << "old content must not show through at " << i;
    qlDisposeMemStream(s, 1);
}

TEST_F(MemStreams, FailedGrowthChangesNothing)
{
    qllStream* s = qlCreateGrowMemStream(4, 1, nullptr, nullptr);
    st::write(s, st::pattern(4));
    // The four bytes fill the buffer, so the next write has to allocate, and that allocation is
    // the one that fails.
    qlMemTestFailAfter(0);
    const st::Transfer w = st::write(s, st::pattern(10));
    EXPECT_EQ(w.status, QL_STREAM_CANNOT_GROW);
    // The write is all or nothing: no part of the 10 bytes is taken and the position stays at 4.
    EXPECT_EQ(w.count, 0u);
    EXPECT_EQ(qlGetMemStreamLength(s), 4u);
    EXPECT_EQ(st::tell(s), 4u);

    // A write whose end lies beyond 32 bits cannot grow either.
    st::seek(s, QLL_SEEK_START, INT32_MAX);
    // Offsets are signed 32-bit values, so two steps of 2147483647 are needed to come near the top
    // of the unsigned position, 4294967294.
    st::seek(s, QLL_SEEK_CURRENT, INT32_MAX);
    EXPECT_EQ(st::tell(s), 0xFFFFFFFEu);
    EXPECT_EQ(st::write(s, st::pattern(10)).status, QL_STREAM_CANNOT_GROW);
    // Adding 10 to 0xFFFFFFFE would pass 32 bits, so the seek is refused too instead of wrapping
    // to a small position.
    EXPECT_EQ(st::seek(s, QLL_SEEK_CURRENT, 10), QL_STREAM_CANNOT_GROW);
    qlDisposeMemStream(s, 1);
}

TEST_F(MemStreams, ConstructorsLeaveNothingAllocatedWhenAnyStepFails)
{
    // Both constructors still fail at step 2, so each makes at least three allocations, and the
    // fixture's block count proves that the earlier ones are given back.
    for (uint32_t step = 0; step < 3; ++step) {
        qlMemTestFailAfter(step);
        EXPECT_EQ(qlCreateGrowMemStream(64, 1, nullptr, "n"), nullptr) << step;
        // The failure is armed again because the constructor above has used up the count.
        qlMemTestFailAfter(step);
        EXPECT_EQ(qlCreateMemStream(64, 1, nullptr), nullptr) << step;
    }
    qlMemTestFailAfter(1);
    EXPECT_EQ(qlCreateMemStreamOnBuffer(4, this, 1, nullptr), nullptr);
    qlMemTestClearFailure();
    // With its terminator a name may take 32 bytes, so 32 characters are refused and 31 accepted.
    // No failure is armed here, so the name alone causes the refusal.
    EXPECT_EQ(qlCreateStepMemStream(8, 1, nullptr, std::string(32, 'n').c_str()), nullptr);
    qllStream* named = qlCreateStepMemStream(8, 1, nullptr, std::string(31, 'n').c_str());
    EXPECT_NE(named, nullptr);
    qlDisposeMemStream(named, 1);
}

TEST_F(MemStreams, SetLengthAndDisposeFollowOwnership)
{
    qllStream* s = qlCreateGrowMemStream(64, 1, nullptr, nullptr);
    EXPECT_EQ(qlGetMemStreamLength(s), 0u);
    qlSetMemStreamLength(s, 0);
    EXPECT_EQ(qlGetMemStreamLength(s), 64u) << "0 makes the whole zero-filled buffer valid";
    qlSetMemStreamLength(s, 10);
    EXPECT_EQ(qlGetMemStreamLength(s), 10u);
    // A length past the capacity is cut to the 64 bytes that exist.
    qlSetMemStreamLength(s, 65);
    EXPECT_EQ(qlGetMemStreamLength(s), 64u);

    // Disposing without freeing hands the buffer over to the caller.
    void* buffer = qlGetMemStreamBuffer(s);
    // The buffer pointer has to be fetched before this call, because the stream cannot be asked
    // for it afterwards.
    qlDisposeMemStream(s, 0);
    EXPECT_EQ(qlMemSize(buffer), 64u);
    qlFreeMem(buffer);
    EXPECT_EQ(qlDisposeMemStream(nullptr, 1), 0);
}

}  // namespace
