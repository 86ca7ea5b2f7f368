/*
 * Drives the buffer streams, growing ones and those over a client's memory, through creation,
 * writing, seeking, reading back and disposal. The fixture compares the number of live memory
 * blocks before and after each test, so a test must dispose of every stream it creates, and
 * constructors that fail must leave nothing behind. Allocation failures are injected by count. The
 * expected contents come from a byte pattern that rises by one from a starting value, so a
 * misplaced byte shows.
 */
#include "ihlStreams.h"
#include "memory/qlHandleMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "StreamCalls.h"

namespace {

namespace st = streamtest;

// The capacity of a buffer stream shows when the content length is set as high as it goes.
uint32_t capacityOf(qllStream* s)
{
    const uint32_t length = ihl_GetBufferLength(s);
    // The setter cuts the length to the capacity, so the largest request reveals it. The true
    // length is saved before and put back after, or later reads and writes would see the inflated
    // one.
    ihl_SetBufferLength(s, INT32_MAX);
    const uint32_t capacity = ihl_GetBufferLength(s);
    ihl_SetBufferLength(s, static_cast<int32_t>(length));
    return capacity;
}

class ClientBufferStream : public ::testing::Test {
protected:
    void SetUp() override { m_live = qlMemTestLiveBlocks(); }
    void TearDown() override
    {
        // A failure still armed would otherwise hit the allocations of the next test.
        qlMemTestClearFailure();
        EXPECT_EQ(qlMemTestLiveBlocks(), m_live);
    }

    static qllStream* growing(uint32_t size, uint32_t step)
    {
        qllStream* s = nullptr;
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(IHL_CreateQllBuffStream(size, step, nullptr, &s), 0);
        return s;
    }

private:
    uint32_t m_live = 0;
};

TEST_F(ClientBufferStream, GrowsInWholeStepsOfTheChosenSize)
{
    struct Case {
        uint32_t size;
        uint32_t step;
        uint32_t written;
        uint32_t capacity;
    };
    // A start of 8 with step 4 needs one step for 10 bytes, giving 12; 250 bytes in steps of 100
    // give 300. With step 0 the expected growth is by the initial size, 8 to 16 for 9 bytes, or by
    // 0x40000 when that is 0 too. An exact fit of 16 in 16 must not grow.
    const Case cases[] = {
        {0, 0, 1, 0x40000},  {8, 4, 10, 12},  {8, 0, 9, 16},  {0, 100, 250, 300},
        {16, 0, 16, 16},     {0, 0, 0x40001, 0x80000},
    };
    for (const Case& c : cases) {
        qllStream* s = growing(c.size, c.step);
        const st::Transfer w = st::write(s, st::pattern(c.written));
        EXPECT_EQ(w.count, c.written);
        EXPECT_EQ(w.status, 0);
        EXPECT_EQ(ihl_GetBufferLength(s), c.written);
        EXPECT_EQ(capacityOf(s), c.capacity) << c.size << "/" << c.step << "/" << c.written;
        st::open(s, QLL_OPEN_READ);
        // Asking for 5 bytes more than were written shows that reading stops at the content length
        // and not at the capacity.
        EXPECT_EQ(st::readAll(s, c.written + 5), st::pattern(c.written)) << "content survives close and open";
        IHL_DisposeQllStream(s);
    }
}

// A develop of 12.6 megapixels into a growing stream of the default step arrives a row at a
// time: its buffer is moved a number of times that grows with the logarithm of the size (about
// 2.4 log2 of the steps it spans), not once a step, and every byte survives the moves.
TEST_F(ClientBufferStream, ALargeWriteInRowsMovesTheBufferALogarithmicNumberOfTimes)
{
    qllStream* s = growing(0, 0);
    const uint32_t width = 4352, rows = 2896, rowBytes = width * 3;
    std::vector<uint8_t> row(rowBytes);
    uint32_t moves = 0;
    const void* last = nullptr;
    for (uint32_t y = 0; y < rows; ++y) {
        std::memset(row.data(), int(y & 0xFF), rowBytes);
        ASSERT_EQ(st::write(s, row).status, 0);
        // A move shows as a changed address. The first allocation counts as one as well, since the
        // last address starts out null.
        if (ihl_GetBufferData(s) != last) {
            last = ihl_GetBufferData(s);
            ++moves;
        }
    }
    const uint32_t steps = uint32_t(uint64_t{rowBytes} * rows / 0x40000);  // 144 at a fixed step
    EXPECT_LE(moves, 16u) << "of " << steps << " steps";
    const auto* data = static_cast<const uint8_t*>(ihl_GetBufferData(s));
    ASSERT_EQ(ihl_GetBufferLength(s), rowBytes * rows);
    // Samples every 97th row, one column further right for each row number: row 97 is checked at
    // column 97 and must hold 97. Rows are far wider than 2896 bytes, so the column never wraps.
    for (uint32_t y = 0; y < rows; y += 97)
        ASSERT_EQ(data[size_t{y} * rowBytes + y % rowBytes], uint8_t(y & 0xFF)) << y;
    IHL_DisposeQllStream(s);
}

// A writer that knows its size (a full-size develop) gives a growing stream that room at once:
// what it held stays, and the whole write then lands without moving the buffer again.
TEST_F(ClientBufferStream, AReservedStreamTakesTheWholeWriteWithoutMoving)
{
    // The step of 4 is deliberately tiny: without the reservation, the rows below would have to
    // grow the buffer again and again.
    qllStream* s = growing(0, 4);
    ASSERT_EQ(st::write(s, st::pattern(10)).status, 0);
    ihl_ReserveBufferStream(s, 1000);
    EXPECT_EQ(capacityOf(s), 1000u);
    const void* reserved = ihl_GetBufferData(s);
    // 33 rows of 30 bytes after the first 10 make exactly 1000, so the reserved room is filled to
    // its last byte.
    for (int row = 0; row < 33; ++row)
        ASSERT_EQ(st::write(s, st::pattern(30, uint8_t(row))).status, 0);
    EXPECT_EQ(ihl_GetBufferData(s), reserved);
    EXPECT_EQ(capacityOf(s), 1000u);
    ihl_ReserveBufferStream(s, 100);
    EXPECT_EQ(capacityOf(s), 1000u) << "a smaller size leaves the room there is";
    st::open(s, QLL_OPEN_READ);
    const std::vector<uint8_t> content = st::readAll(s, 2000);
    ASSERT_EQ(content.size(), 1000u);
    EXPECT_EQ(std::vector<uint8_t>(content.begin(), content.begin() + 10), st::pattern(10));
    // The last row starts at 10 + 32 * 30 = 970, and its pattern starts at its row number, 32.
    EXPECT_EQ(std::vector<uint8_t>(content.begin() + 970, content.end()), st::pattern(30, 32));
    IHL_DisposeQllStream(s);

    // A client's own memory is never replaced.
    std::vector<uint8_t> memory(16);
    qllStream* client = nullptr;
    ASSERT_EQ(IHL_CreateQllBuffStreamFromPtr(memory.data(), 16, nullptr, &client), 0);
    ihl_ReserveBufferStream(client, 1000);
    EXPECT_EQ(ihl_GetBufferData(client), memory.data());
    EXPECT_EQ(capacityOf(client), 16u);
    IHL_DisposeQllStream(client);
}

TEST_F(ClientBufferStream, SeeksFromTheEndGoBackWhateverTheSignAndBeyondOnlyMove)
{
    qllStream* s = growing(8, 4);
    st::write(s, st::pattern(10));
    // The content is 10 bytes long, so both signs must land on 10 - 5 = 5.
    for (int32_t offset : {5, -5}) {
        EXPECT_EQ(st::seek(s, QLL_SEEK_END, offset), 0);
        EXPECT_EQ(st::tell(s), 5u) << offset;
    }
    // From 5, a step of -50 stops at 0 and still succeeds.
    EXPECT_EQ(st::seek(s, QLL_SEEK_CURRENT, -50), 0);
    EXPECT_EQ(st::tell(s), 0u);

    EXPECT_EQ(st::seek(s, QLL_SEEK_START, 40), 0);
    EXPECT_EQ(capacityOf(s), 12u) << "memory is taken only when bytes are written";
    uint8_t byte = 0;
    EXPECT_EQ(st::read(s, &byte, 1).count, 0u);
    EXPECT_EQ(st::write(s, &byte, 0).status, 0);
    EXPECT_EQ(capacityOf(s), 12u) << "writing nothing takes nothing";
    // One byte written at position 40 makes the length 41. The gap from 10 to 39 was never written
    // and must read as zeros, not as whatever the memory held before.
    EXPECT_EQ(st::write(s, st::pattern(1, 0x77)).status, 0);
    EXPECT_EQ(ihl_GetBufferLength(s), 41u);
    const auto* data = static_cast<const uint8_t*>(ihl_GetBufferData(s));
    for (int i = 10; i < 40; ++i)
        ASSERT_EQ(data[i], 0) << i;
    EXPECT_EQ(data[40], 0x77);
    IHL_DisposeQllStream(s);
}

TEST_F(ClientBufferStream, ClientBufferNeverGrowsAndSurvivesTheStream)
{
    std::vector<uint8_t> memory = st::pattern(100);
    qllStream* s = nullptr;
    ASSERT_EQ(IHL_CreateQllBuffStreamFromPtr(memory.data(), 100, nullptr, &s), 0);
    void* data = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(IHL_GetBufferStreamPtr(s, &data, &length), 0);
    EXPECT_EQ(data, memory.data());
    EXPECT_EQ(length, 100u);

    // Position 100, just behind the last byte, is still valid in a buffer of 100; 101 is not.
    EXPECT_EQ(st::seek(s, QLL_SEEK_START, 100), 0);
    const st::Transfer w = st::write(s, st::pattern(1));
    EXPECT_EQ(w.status, IHL_STRM_CLIENT_BUFFER_FULL);
    EXPECT_EQ(w.count, 0u);
    EXPECT_EQ(st::seek(s, QLL_SEEK_START, 101), IHL_STRM_BEYOND_CLIENT_BUFFER);
    EXPECT_EQ(st::tell(s), 100u) << "a refused seek keeps the position";
    // From 98 only two bytes fit, so a write of three is refused as a whole and byte 98 keeps its
    // pattern value 99.
    st::seek(s, QLL_SEEK_START, 98);
    EXPECT_EQ(st::write(s, st::pattern(3)).status, IHL_STRM_CLIENT_BUFFER_FULL) << "nothing partial is written";
    EXPECT_EQ(memory[98], 99);
    EXPECT_EQ(IHL_DisposeQllStream(s), 0);
    EXPECT_EQ(memory[0], 1) << "the caller's memory is untouched by the disposal";

    EXPECT_EQ(IHL_CreateQllBuffStreamFromPtr(nullptr, 10, nullptr, &s), IHL_STRM_NULL_POINTER);
    // Lets one allocation succeed and fails the second, so the constructor has something to give
    // back; the fixture's block count shows whether it did.
    qlMemTestFailAfter(1);
    EXPECT_EQ(IHL_CreateQllBuffStreamFromPtr(memory.data(), 10, nullptr, &s), IHL_STRM_OUT_OF_MEMORY);
}

TEST_F(ClientBufferStream, BufferPointerAnswersByKind)
{
    qllStream* empty = growing(0, 0);
    // Starts as a non-null pointer, so the check below proves that the call clears it.
    void* data = this;
    uint32_t length = 99;
    EXPECT_EQ(IHL_GetBufferStreamPtr(empty, &data, &length), IHL_STRM_NO_BUFFER);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(IHL_GetBufferStreamPtr(empty, nullptr, &length), IHL_STRM_NULL_POINTER);
    EXPECT_EQ(IHL_GetBufferStreamPtr(nullptr, &data, &length), IHL_STRM_NULL_POINTER);
    st::write(empty, st::pattern(3));
    // The length pointer may be null, while the data pointer may not, as the calls above show.
    EXPECT_EQ(IHL_GetBufferStreamPtr(empty, &data, nullptr), 0);
    EXPECT_EQ(static_cast<uint8_t*>(data)[2], 3);
    IHL_DisposeQllStream(empty);

    FSRef self{};
    // Any existing file would do here; the running program is one that is sure to exist on Linux.
    ASSERT_EQ(ihl_MakeFileRef("/proc/self/exe", &self), 0);
    qllStream* file = nullptr;
    ASSERT_EQ(IHL_CreateQllFileStream(&self, nullptr, &file), 0);
    EXPECT_EQ(IHL_GetBufferStreamPtr(file, &data, &length), IHL_STRM_IS_FILE_STREAM);
    IHL_DisposeQllStream(file);
}

TEST_F(ClientBufferStream, FailedGrowthChangesNothingAndConstructorsCleanUp)
{
    qllStream* s = growing(4, 4);
    // The 4 bytes fill the buffer, so the next write must allocate, and that allocation is made to
    // fail.
    st::write(s, st::pattern(4));
    qlMemTestFailAfter(0);
    const st::Transfer w = st::write(s, st::pattern(8));
    EXPECT_EQ(w.status, IHL_STRM_CANNOT_GROW);
    EXPECT_EQ(w.count, 0u);
    EXPECT_EQ(ihl_GetBufferLength(s), 4u);
    EXPECT_EQ(st::tell(s), 4u);
    EXPECT_EQ(capacityOf(s), 4u);
    IHL_DisposeQllStream(s);

    // Fails the first, second and third allocation in turn, so each partial construction has to be
    // undone.
    for (uint32_t step = 0; step < 3; ++step) {
        qlMemTestFailAfter(step);
        qllStream* out = nullptr;
        EXPECT_EQ(IHL_CreateQllBuffStream(64, 0, nullptr, &out), IHL_STRM_NO_MEMORY) << step;
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(IHL_CreateQllBuffStream(64, 0, nullptr, nullptr), IHL_STRM_NULL_POINTER);
}

TEST_F(ClientBufferStream, SetBufferLengthStaysWithinTheCapacity)
{
    qllStream* s = growing(32, 0);
    // Writing straight into the memory leaves the stream unaware of the content until the length
    // is set.
    std::memset(ihl_GetBufferData(s), 0x11, 20);
    ihl_SetBufferLength(s, 20);
    EXPECT_EQ(ihl_GetBufferLength(s), 20u);
    EXPECT_EQ(st::readAll(s, 64).size(), 20u);
    ihl_SetBufferLength(s, 1000);
    EXPECT_EQ(ihl_GetBufferLength(s), 32u);
    // Taken as unsigned, -5 would be a huge number and be cut to the capacity, giving 32 instead
    // of 0.
    ihl_SetBufferLength(s, -5);
    EXPECT_EQ(ihl_GetBufferLength(s), 0u) << "a negative length is no length, not a huge one";
    st::open(s, QLL_OPEN_WRITE);
    EXPECT_EQ(ihl_GetBufferLength(s), 0u);
    IHL_DisposeQllStream(s);
}

}  // namespace
