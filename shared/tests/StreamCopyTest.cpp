/*
 * Checks qlCopyStream from both ends: which chunks it reads, what it writes and which status it
 * returns. One test copies from a spy stream into a real growing memory stream; the other joins
 * two spies and switches on one fault at a time, undoing it before the next. The spies keep their
 * data and read log between copies, so those steps depend on their order.
 */
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "StreamCalls.h"

namespace {

namespace st = streamtest;

// A stream over a byte vector that counts its reads and can be told to fail or to take less.
struct SpyStream {
    // The braces zero the record, so operations the constructor does not set stay null.
    qllStream record{};
    std::vector<uint8_t> data;
    uint32_t position = 0;
    std::vector<uint32_t> reads;
    int failReadAt = -1;          // index of the read that reports a failure
    uint32_t takeAtMost = UINT32_MAX;
    qllStatus openStatus = 0;

    // The record's context points back at this object, so a SpyStream must not be copied or moved:
    // the copy's record would still work on the original.
    SpyStream()
    {
        record.context = this;
        record.open = [](void* c, uint16_t, qllStatus* s) {
            auto* spy = static_cast<SpyStream*>(c);
            // Rewinding on each open lets one source serve several copies. The data stays, so a
            // destination keeps collecting across copies.
            spy->position = 0;
            *s = spy->openStatus;
        };
        record.close = [](void*, qllStatus* s) { *s = 0; };
        record.read = [](void* c, void* buffer, uint32_t* n, qllStatus* s) {
            auto* spy = static_cast<SpyStream*>(c);
            *s = 0;
            // The log length is the index of the current read. It is never reset by open, so the
            // index counts over all copies made from this spy.
            if (static_cast<int>(spy->reads.size()) == spy->failReadAt) {
                spy->reads.push_back(*n);
                *n = 0;
                *s = 77;
                return;
            }
            // The size asked for is logged before it is cut to what is left.
            spy->reads.push_back(*n);
            const uint32_t left = static_cast<uint32_t>(spy->data.size()) - spy->position;
            *n = std::min(*n, left);
            // An empty vector may return a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (*n != 0)
                std::memcpy(buffer, spy->data.data() + spy->position, *n);
            spy->position += *n;
        };
        record.write = [](void* c, const void* buffer, uint32_t* n, qllStatus* s) {
            auto* spy = static_cast<SpyStream*>(c);
            *s = 0;
            *n = std::min(*n, spy->takeAtMost);
            const auto* bytes = static_cast<const uint8_t*>(buffer);
            // A short take still reports status 0, so the copier has to compare counts to notice
            // it.
            spy->data.insert(spy->data.end(), bytes, bytes + *n);
        };
    }
};

TEST(StreamCopy, CopiesChunkByChunkUntilAReadComesUpShort)
{
    struct Case {
        uint32_t size;
        uint32_t chunk;
        size_t reads;
    };
    // A copy ends at the first read that returns less than a chunk. 1000 bytes by 300 take 300,
    // 300, 300 and 100, so 4 reads; 1000 by 1000 needs a second, empty read to find the end. A
    // chunk of 0 still copies the 10 bytes in one read.
    const Case cases[] = {{1000, 1000, 2}, {1000, 300, 4}, {0, 64, 1}, {1048576, 524288, 3}, {10, 0, 1}};
    for (const Case& c : cases) {
        SpyStream source;
        source.data = st::pattern(c.size);
        qllStream* destination = qlCreateGrowMemStream(0, 1, nullptr, nullptr);
        EXPECT_EQ(qlCopyStream(destination, &source.record, c.chunk), 0);
        EXPECT_EQ(source.reads.size(), c.reads) << c.size << "/" << c.chunk;
        EXPECT_EQ(qlGetMemStreamLength(destination), c.size);
        const auto* copied = static_cast<const uint8_t*>(qlGetMemStreamBuffer(destination));
        EXPECT_TRUE(c.size == 0 || std::equal(source.data.begin(), source.data.end(), copied));
        qlDisposeMemStream(destination, 1);
    }
}

TEST(StreamCopy, FailuresAreReportedNeverACopyCutShort)
{
    SpyStream source;
    source.data = st::pattern(5000);
    SpyStream destination;

    // The first chunk passes and the second read fails. The source's own status, 77, comes back
    // unchanged.
    source.failReadAt = 1;
    EXPECT_EQ(qlCopyStream(&destination.record, &source.record, 1024), 77) << "a failing read ends the copy";
    source.failReadAt = -1;

    // The destination takes 100 of 1024 bytes without reporting an error, and the copy must turn
    // that into a failure.
    destination.takeAtMost = 100;
    EXPECT_EQ(qlCopyStream(&destination.record, &source.record, 1024), QL_STREAM_SHORT_TAKE);
    destination.takeAtMost = UINT32_MAX;

    // Unlike a read failure, the stream's own status 5 is replaced by one code for either side
    // that fails to open.
    source.openStatus = 5;
    EXPECT_EQ(qlCopyStream(&destination.record, &source.record, 1024), QL_STREAM_CANNOT_OPEN);
    source.openStatus = 0;
    destination.openStatus = 5;
    EXPECT_EQ(qlCopyStream(&destination.record, &source.record, 1024), QL_STREAM_CANNOT_OPEN);
    destination.openStatus = 0;

    // The copy allocates through the counted allocator, so failing the first allocation stops it.
    qlMemTestFailAfter(0);
    EXPECT_EQ(qlCopyStream(&destination.record, &source.record, 1024), QL_STREAM_NO_MEMORY);
    qlMemTestClearFailure();

    EXPECT_EQ(qlCopyStream(nullptr, &source.record, 1024), QL_STREAM_BAD_ARGUMENT);
    EXPECT_EQ(qlCopyStream(&destination.record, nullptr, 1024), QL_STREAM_BAD_ARGUMENT);
    // The callbacks are removed last, since nothing below puts them back.
    destination.record.write = nullptr;
    EXPECT_EQ(qlCopyStream(&destination.record, &source.record, 1024), QL_STREAM_BAD_ARGUMENT);
    source.record.read = nullptr;
    EXPECT_EQ(qlCopyStream(&destination.record, &source.record, 1024), QL_STREAM_BAD_ARGUMENT);
}

}  // namespace
