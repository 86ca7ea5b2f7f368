// The stream layer: status mapping, the parser-stream adapter over client hooks, the buffered
// reader, exact-length transfers, the growable buffer stream and runtime-property runs.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "memory/qlHandleMemory.h"
#include "stream/BufReader.h"
#include "stream/ClientStream.h"
#include "stream/CopyHelpers.h"
#include "stream/GrowBufferStream.h"
#include "stream/RuntimeProperties.h"
#include "support/ClientStreams.h"

using namespace qltest;

namespace {

// Seven and 256 share no factor, so the values repeat only after 256 bytes; a read that is off by
// less than that gives other bytes. Element 2005, for example, is 14038 modulo 256, which is 214.
Bytes counting(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

TEST(StatusMapTest, InternalCodesMapToExportedOnes)
{
    // Codes from 0x6011 down all give 0x04000002, and the made-up 0x1234 shows that a code without
    // a mapping of its own falls back to that value too.
    const struct {
        qlInternalStatus internal;
        int32_t exported;
    } cases[] = {
        {0, 0},
        {0x6015, 0x04000003},
        {0x6020, 0x04000060},
        {0x6022, 0x04000065},
        {0x6044, 0x0400002C},
        {0x6045, 0x0400002D},
        {0x605A, 0x0400002A},
        {0x6011, 0x04000002},
        {0x6012, 0x04000002},
        {0x6900, 0x04000002},
        {0x0022, 0x04000002},
        {0x0040, 0x04000002},
        {0x1234, 0x04000002},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qlMapStatus(c.internal), c.exported) << std::hex << c.internal;
}

// The parser's mode constants must reach the client's open hook as 2 for read-write and 1 for
// read. A failing hook shows up twice: as one general code in err, and as the client's own number
// in the adapter.
TEST(ParserAdapterTest, MapsModesAndOriginsAndKeepsClientFailures)
{
    MemoryFile file(counting(100));
    qlClientAdapter a;
    qlParserStreamOnClient(file.stream(), &a);
    EXPECT_EQ(qlParserStreamOpen(&a.stream, qlparser::kOpenReadWrite), 0);
    EXPECT_EQ(file.lastOpenMode, 2);
    EXPECT_EQ(qlParserStreamOpen(&a.stream, qlparser::kOpenRead), 0);
    EXPECT_EQ(file.lastOpenMode, 1);

    uint16_t err = 0;
    // 100 bytes less 10 gives position 90, so the offset from the end keeps its sign on the way to
    // the hook.
    qlParserStreamSeek(&a.stream, qlparser::kFromEnd, -10, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(file.position(), 90u);
    EXPECT_EQ(qlParserStreamLength(&a.stream, &err), 100u);
    EXPECT_EQ(file.position(), 90u) << "measuring leaves the position where it was";

    // The failure stays set for each later seek, so this step has to come last.
    file.failSeek = 1234;
    qlParserStreamSeek(&a.stream, qlparser::kFromStart, 0, &err);
    EXPECT_EQ(err, qlstatus::kClientFailed);
    EXPECT_EQ(a.clientStatus, 1234);
}

// A read that passes the end must fail whole and leave the position alone, so that the caller can
// retry with a smaller length.
TEST(BufReaderTest, ReadsUpToTheEndAndNotOneBytePast)
{
    const Bytes data = counting(3000);
    MemoryFile file(data);
    qlClientAdapter a;
    qlParserStreamOnClient(file.stream(), &a);
    qlBufReader r;
    ASSERT_EQ(qlBufReaderOpen(&a.stream, 1024, &r), 0);
    qlBufReaderScope scope(r);

    // Ten bytes are left from 2990 to 3000: asking for 11 fails, and asking for 10 from the same
    // place succeeds.
    ASSERT_EQ(qlBufReaderSeek(&r, 2990, 0), 0);
    uint8_t tail[11];
    EXPECT_EQ(qlBufReaderRead(&r, 11, tail), qlstatus::kReaderPastEnd);
    EXPECT_EQ(qlBufReaderTell(&r), 2990u);
    ASSERT_EQ(qlBufReaderRead(&r, 10, tail), 0);
    EXPECT_EQ(0, std::memcmp(tail, data.data() + 2990, 10));

    // Larger than the buffer: straight from the stream, and the next small read refills.
    ASSERT_EQ(qlBufReaderSeek(&r, 5, 0), 0);
    Bytes big(2000);
    ASSERT_EQ(qlBufReaderRead(&r, 2000, big.data()), 0);
    EXPECT_EQ(0, std::memcmp(big.data(), data.data() + 5, 2000));
    // The large read went around the buffer, so nothing in it may count as valid; otherwise the
    // next small read would return bytes from an older position.
    EXPECT_EQ(r.valid, 0u);
    uint8_t one;
    ASSERT_EQ(qlBufReaderRead(&r, 1, &one), 0);
    // The large read began at 5 and took 2000 bytes, so the next byte is number 2005.
    EXPECT_EQ(one, data[2005]);

    // A relative seek to before the start stops at 0 and reports success, whereas an unknown
    // origin is an error.
    ASSERT_EQ(qlBufReaderSeek(&r, -100000, 1), 0);
    EXPECT_EQ(qlBufReaderTell(&r), 0u);
    EXPECT_EQ(qlBufReaderSeek(&r, 0, 7), qlstatus::kReaderBadOrigin);
}

TEST(BufReaderTest, StreamsThatDeliverLittleAtATimeOrStallNeverHandOnStaleBytes)
{
    const Bytes data = counting(2048);
    {
        MemoryFile file(data);
        // At 7 bytes a call, the 1500 bytes need at least 215 hook reads, so the reader has to go
        // on after a short read instead of taking it for the end.
        file.readChunk = 7;
        qlClientAdapter a;
        qlParserStreamOnClient(file.stream(), &a);
        qlBufReader r;
        ASSERT_EQ(qlBufReaderOpen(&a.stream, 1024, &r), 0);
        qlBufReaderScope scope(r);
        // The piece that starts at 1000 crosses the 1024-byte buffer size, so the comparison also
        // covers the join between two fills.
        Bytes got(1500);
        for (size_t i = 0; i < got.size(); i += 100)
            ASSERT_EQ(qlBufReaderRead(&r, 100, got.data() + i), 0);
        EXPECT_EQ(0, std::memcmp(got.data(), data.data(), got.size()));
    }
    {
        MemoryFile file(data);
        // Only the first hook read delivers, and at most 10 bytes. Later ones return length 0 with
        // status 0, so the reader must treat an empty read as the end and not report 64 bytes.
        file.readsBeforeStall = 1;
        file.readChunk = 10;
        qlClientAdapter a;
        qlParserStreamOnClient(file.stream(), &a);
        qlBufReader r;
        ASSERT_EQ(qlBufReaderOpen(&a.stream, 1024, &r), 0);
        qlBufReaderScope scope(r);
        uint8_t buf[64];
        EXPECT_EQ(qlBufReaderRead(&r, 64, buf), qlstatus::kReaderPastEnd);
    }
}

// A stall has no status from the client, so the transfer supplies 0x040000A7 itself; a hook's own
// failure, here 77, comes back unchanged.
TEST(ClientStreamTest, FullTransfersReportStallsAndHookFailures)
{
    MemoryFile file(counting(10));
    uint8_t buf[20];
    uint32_t err = 0;
    QllStream_ReadFull(file.stream(), buf, 20, 0x04000000, &err);
    EXPECT_EQ(err, 0x040000A7u) << "a read of 0 bytes stalls the transfer";
    // Ten bytes now take four reads of 3, 3, 3 and 1, and the transfer still succeeds.
    file.readChunk = 3;
    QllStream_Seek(file.stream(), 1, 0, &err);
    QllStream_ReadFull(file.stream(), buf, 10, 0x04000000, &err);
    EXPECT_EQ(err, 0u);
    EXPECT_EQ(buf[9], counting(10)[9]);
    file.failRead = 77;
    QllStream_ReadFull(file.stream(), buf, 1, 0x04000000, &err);
    EXPECT_EQ(err, 77u);
    // The read failure is still set, so a length of 10 shows that measuring does not depend on
    // reading.
    EXPECT_EQ(QllStream_Length(file.stream(), &err), 10u);
}

// The first buffer holds 100 bytes and the step is 10240. A changed data pointer is the sign of
// growth, so the pointer has to be fetched again after each write.
TEST(GrowBufferStreamTest, GrowsByWholeStepsOrRefusesWithoutAStep)
{
    qllStream* s = nullptr;
    ASSERT_EQ(qlCreateGrowBufferStream(100, 10240, &s), 0);
    qllStatus st = 0;
    s->open(s->context, 3, &st);
    ASSERT_EQ(st, 0);
    const Bytes block = counting(10240);
    // The length is passed in and out, so it is set anew before each write.
    uint32_t n = 100;
    s->write(s->context, block.data(), &n, &st);
    uint8_t* before = nullptr;
    uint32_t size = 0;
    qlGetGrowBufferData(s, &before, &size);
    n = 1;
    s->write(s->context, block.data(), &n, &st);
    uint8_t* grown = nullptr;
    qlGetGrowBufferData(s, &grown, &size);
    EXPECT_NE(grown, before);
    // 101 bytes are stored by now, and 10239 more make exactly 10340. The block must stay where it
    // is until one further byte is written.
    n = 10239;
    s->write(s->context, block.data(), &n, &st);
    uint8_t* same = nullptr;
    qlGetGrowBufferData(s, &same, &size);
    EXPECT_EQ(same, grown) << "capacity is 100 + 10240 exactly";
    EXPECT_EQ(size, 10340u);
    n = 1;
    s->write(s->context, block.data(), &n, &st);
    qlGetGrowBufferData(s, &same, &size);
    EXPECT_NE(same, grown);

    s->seek(s->context, 3, 5, &st);
    EXPECT_EQ(st, 0x04000002) << "origin 3 takes only offsets at or before the end";
    // The stream holds 10341 bytes here, so one before the end is 10340.
    s->seek(s->context, 3, -1, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(s->tell(s->context, &st), 10340u);
    EXPECT_EQ(qlDisposeGrowBufferStream(s), 0);

    // With a step of 0 the buffer cannot grow: of 12 bytes the first 8 are taken, and the write
    // reports both the error and the count of 8.
    ASSERT_EQ(qlCreateGrowBufferStream(8, 0, &s), 0);
    s->open(s->context, 3, &st);
    n = 12;
    s->write(s->context, block.data(), &n, &st);
    EXPECT_EQ(st, 0x04000002);
    EXPECT_EQ(n, 8u);
    qlDisposeGrowBufferStream(s);

    // Creation accepts a size of 0, and the refusal comes only from open, even though the step is
    // 16.
    ASSERT_EQ(qlCreateGrowBufferStream(0, 16, &s), 0);
    s->open(s->context, 3, &st);
    EXPECT_EQ(st, 0x04000002) << "no first buffer of size 0";
    qlDisposeGrowBufferStream(s);
}

TEST(RuntimePropertyRunTest, SplitStopsAtIdZeroAndAtRecordsThatPassTheEnd)
{
    Bytes run;
    // Appends one packed record: a 2-byte id, a 4-byte length in the host's byte order, then the
    // data without padding.
    auto add = [&](uint16_t id, Bytes data) {
        const uint32_t n = static_cast<uint32_t>(data.size());
        run.insert(run.end(), reinterpret_cast<uint8_t*>(&id), reinterpret_cast<uint8_t*>(&id) + 2);
        run.insert(run.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
        run.insert(run.end(), data.begin(), data.end());
    };
    add(7, {1, 2, 3, 4, 5, 6});
    add(58, {9, 9, 9, 9});
    // The id of 0 ends the run, so record 12 behind it is not counted and the result is 2.
    add(0, {});
    add(12, {1, 2});
    const qlRuntimeTypeProperty* list[8] = {};
    EXPECT_EQ(qlSplitRuntimeProperties(static_cast<int32_t>(run.size()), run.data(), list, 8), 2);
    EXPECT_EQ(qlRuntimePropertyId(list[1]), 58);

    Bytes truncated;
    run.clear();
    add(7, {1, 2, 3, 4, 5, 6});
    add(9, {1, 2, 3, 4});
    // The records take 12 and 10 bytes. With 21 of the 22 left, the second one passes the end and
    // only the first counts.
    truncated.assign(run.begin(), run.end() - 1);
    EXPECT_EQ(qlSplitRuntimeProperties(static_cast<int32_t>(truncated.size()), truncated.data(), list, 8), 1);
    // A null list with room for 0 is a way to ask for the count before providing a list.
    EXPECT_EQ(qlSplitRuntimeProperties(static_cast<int32_t>(run.size()), run.data(), nullptr, 0), 2);
    EXPECT_EQ(qlSplitRuntimeProperties(static_cast<int32_t>(run.size()), run.data(), list, 1), 2)
        << "counts all, stores what the list holds";

    // The search takes no length and relies on the closing null pointer. The entry used here was
    // set by the last split, over the whole run.
    const qlRuntimeTypeProperty* terminated[] = {list[0], nullptr};
    EXPECT_EQ(qlFindRuntimeProperty(terminated, 7), list[0]);
    EXPECT_EQ(qlFindRuntimeProperty(terminated, 9), nullptr);
    EXPECT_EQ(qlFindRuntimeProperty(nullptr, 7), nullptr);
}

TEST(CopyHelpersTest, NeverWriteMoreThanTheDestinationHolds)
{
    char d[8];
    // The fill makes each byte that a copy touches visible, including zeros written beyond the
    // text.
    std::memset(d, 'x', sizeof d);
    // Three characters with n of 5 give two zeros of padding, and bytes 5 to 7 stay as they were.
    qlCopyStringN(d, 8, "abc", 5);
    EXPECT_EQ(0, std::memcmp(d, "abc\0\0xxx", 8));
    std::memset(d, 'x', sizeof d);
    qlCopyStringN(d, 8, "abcdefgh", 4);
    EXPECT_EQ(0, std::memcmp(d, "abcdxxxx", 8)) << "no terminator when the text fills n";
    std::memset(d, 'x', sizeof d);
    // Unlike the counted copy, this one keeps room for the terminator: a size of 4 gives three
    // characters and a zero.
    qlCopyString(d, 4, "abcdefgh");
    EXPECT_STREQ(d, "abc");
    EXPECT_EQ(d[4], 'x');
    char field[32];
    // The source has 40 characters and the field 32 bytes, which leaves 31 for text.
    qlCopyTextField(field, sizeof field, "0123456789012345678901234567890123456789", 40);
    EXPECT_EQ(std::strlen(field), 31u);
}

}  // namespace
