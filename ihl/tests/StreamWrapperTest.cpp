/*
 * Tests the reference-counted stream interface that is laid over a client's qllStream: its
 * references, positions, resizing, copying and the mapping of statuses to results. CountedStream
 * plays the client, passing each call on to a real buffer stream and counting opens and closes.
 * ihl_WrapQllStream opens the client stream and hands out one reference, and the Release that
 * brings the count to zero closes it. The client must therefore outlive its wrapper, and the tests
 * release the wrapper before the CountedStream goes out of scope.
 */
#include "CipIfacePtr.h"
#include "CipQllStreamWrapper.h"
#include "CipStatusMapping.h"
#include "ihlStreams.h"
#include "memory/qlHandleMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "StreamCalls.h"

namespace {

namespace st = streamtest;

// A growing buffer stream whose opens and closes are counted, and whose open can be refused.
struct CountedStream {
    qllStream record{};
    qllStream* inner = nullptr;
    int opens = 0;
    int closes = 0;
    qllStatus refuseOpen = 0;

    CountedStream()
    {
        EXPECT_EQ(IHL_CreateQllBuffStream(0, 16, nullptr, &inner), 0);
        // The copy fills in the fields that are not set below. Once the context is this object,
        // the inner stream's own functions can't be called through the record, so each operation
        // the tests use is redirected. The object must stay where it is while a wrapper uses the
        // record.
        record = *inner;
        record.context = this;
        record.open = [](void* c, uint16_t mode, qllStatus* status) {
            auto* self = static_cast<CountedStream*>(c);
            // Counted before the refusal is looked at, so a refused open counts as an attempt as
            // well.
            ++self->opens;
            if (self->refuseOpen != 0) {
                *status = self->refuseOpen;
                return;
            }
            self->inner->open(self->inner->context, mode, status);
        };
        record.close = [](void* c, qllStatus* status) {
            auto* self = static_cast<CountedStream*>(c);
            ++self->closes;
            self->inner->close(self->inner->context, status);
        };
        record.read = [](void* c, void* b, uint32_t* n, qllStatus* s) {
            auto* self = static_cast<CountedStream*>(c);
            self->inner->read(self->inner->context, b, n, s);
        };
        record.write = [](void* c, const void* b, uint32_t* n, qllStatus* s) {
            auto* self = static_cast<CountedStream*>(c);
            self->inner->write(self->inner->context, b, n, s);
        };
        record.seek = [](void* c, uint16_t o, int32_t x, qllStatus* s) {
            auto* self = static_cast<CountedStream*>(c);
            self->inner->seek(self->inner->context, o, x, s);
        };
        record.tell = [](void* c, qllStatus* s) {
            auto* self = static_cast<CountedStream*>(c);
            return self->inner->tell(self->inner->context, s);
        };
    }
    // Only the inner stream was allocated; the record is a plain member.
    ~CountedStream() { IHL_DisposeQllStream(inner); }
};

TEST(StreamWrapper, AnswersOnlyItsTwoInterfaces)
{
    CipUnknown_i* unknown = nullptr;
    ASSERT_EQ(ihl_CreateStreamWrapper(&unknown), 0);
    // Starts out non-null, so that the check below can tell a cleared pointer from an untouched
    // one.
    void* out = this;
    const CipGUID other{{0x01050920, 0, 0, 0x01000001}};
    EXPECT_EQ(unknown->QueryInterface(other, &out), kCipNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(unknown->QueryInterface(kIID_CipStream_i, nullptr), kCipNullArgument);
    ASSERT_EQ(unknown->QueryInterface(kIID_CipStream_i, &out), 0);
    // One reference comes from the creation, one from the query and one from this call.
    EXPECT_EQ(unknown->AddRef(), 3) << "the query added a reference";
    EXPECT_EQ(unknown->Release(), 2);
    // Both interface pointers share one count. After this release the reference held through
    // unknown still keeps the object alive, so the calls through out remain valid.
    EXPECT_EQ(static_cast<CipStream_i*>(out)->Release(), 1);
    EXPECT_EQ(static_cast<CipStream_i*>(out)->UnsupportedOperation(), kCipNotImplemented);
    EXPECT_EQ(static_cast<CipStream_i*>(out)->Read(nullptr, 0, nullptr), kCipStreamLacksOperation)
        << "a wrapper without a stream has no operations, and does not crash";
    EXPECT_EQ(unknown->Release(), 0);
    EXPECT_EQ(ihl_CreateStreamWrapper(nullptr), kCipNullArgument);
}

TEST(StreamWrapper, OpensTheClientStreamOnceAndTheLastReleaseClosesIt)
{
    CountedStream client;
    CipStream_i* stream = nullptr;
    ASSERT_EQ(ihl_WrapQllStream(&stream, &client.record, QLL_OPEN_READ_WRITE), 0);
    EXPECT_EQ(client.opens, 1);
    // The cast gives access to the wrapper's own Open, to call it again after ihl_WrapQllStream
    // has already opened the stream.
    auto* wrapper = static_cast<ihl3Util::CipQllStreamWrapper*>(stream);
    EXPECT_EQ(wrapper->Open(QLL_OPEN_READ), 0);
    EXPECT_EQ(client.opens, 1) << "a second Open does nothing";
    EXPECT_EQ(stream->AddRef(), 2) << "the caller held exactly one reference";
    stream->Release();
    EXPECT_EQ(client.closes, 0);
    EXPECT_EQ(stream->Release(), 0);
    EXPECT_EQ(client.closes, 1);

    client.refuseOpen = 35;
    // Any non-null value will do here; it shows that a failed wrap clears the pointer, and nothing
    // is called through it.
    stream = reinterpret_cast<CipStream_i*>(&client);
    // Status 35 is 0x23, and adding 0x40 gives the low byte 0x63, just as 32 becomes 0x60 and 46
    // becomes 0x6E in the mapping test below.
    EXPECT_EQ(ihl_WrapQllStream(&stream, &client.record, QLL_OPEN_READ), CipResultOf(0x80000063));
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(client.opens, 2);
    EXPECT_EQ(client.closes, 1) << "a wrapper whose open failed is destroyed without a close";
    EXPECT_EQ(ihl_WrapQllStream(nullptr, &client.record, 1), kCipNullArgument);
    EXPECT_EQ(ihl_WrapQllStream(&stream, nullptr, 1), kCipNullArgument);
}

TEST(StreamWrapper, ReferencesCountCorrectlyAcrossThreads)
{
    CountedStream client;
    CipStream_i* stream = nullptr;
    ASSERT_EQ(ihl_WrapQllStream(&stream, &client.record, QLL_OPEN_READ), 0);
    std::vector<std::thread> threads;
    // The main thread keeps its own reference throughout, so with balanced pairs the count stays
    // at one or more. An update lost between threads would close the stream early or leave the
    // last Release above zero.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([stream] {
            for (int i = 0; i < 20000; ++i) {
                stream->AddRef();
                stream->Release();
            }
        });
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([stream] {
            CipIfacePtr<CipStream_i> held;
            for (int i = 0; i < 5000; ++i) {
                // Assigning to the smart pointer must take a reference of its own, which Release
                // then gives back; otherwise the count would not end at one.
                held = stream;
                held.Release();
            }
        });
    // The threads use the stream without a reference of their own to start from, so all of them
    // must finish before the last one is released.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(client.closes, 0) << "no count ever reached zero on the way";
    EXPECT_EQ(stream->Release(), 0);
    EXPECT_EQ(client.closes, 1);
}

TEST(StreamWrapper, PositionsAndSizesGoThroughTheClientStream)
{
    CountedStream client;
    st::write(client.inner, st::pattern(40));
    CipStream_i* stream = nullptr;
    ASSERT_EQ(ihl_WrapQllStream(&stream, &client.record, QLL_OPEN_READ_WRITE), 0);

    // Origin 2 counts from the end, so offset 0 lands on the size, 40.
    ASSERT_EQ(stream->Seek(0, 2), 0);
    int64_t position = -1;
    EXPECT_EQ(stream->GetPosition(&position), 0);
    EXPECT_EQ(position, 40);
    EXPECT_EQ(stream->GetPosition(nullptr), 0);

    ASSERT_EQ(stream->SetPosition(12), 0);
    int64_t size = 0;
    EXPECT_EQ(stream->GetSize(&size), 0);
    EXPECT_EQ(size, 40);
    stream->GetPosition(&position);
    EXPECT_EQ(position, 12) << "measuring the size keeps the position";
    EXPECT_EQ(stream->GetSize(nullptr), kCipNullArgument);

    // Growing from 40 to 64 keeps the old bytes, fills the new ones with zeros and leaves the
    // position alone.
    EXPECT_EQ(stream->SetSize(64), 0);
    stream->GetSize(&size);
    EXPECT_EQ(size, 64);
    stream->GetPosition(&position);
    EXPECT_EQ(position, 12);
    const auto* data = static_cast<const uint8_t*>(ihl_GetBufferData(client.inner));
    EXPECT_EQ(data[39], 40);
    for (int i = 40; i < 64; ++i)
        ASSERT_EQ(data[i], 0) << i;

    // From position 12, four back is 8.
    ASSERT_EQ(stream->Seek(-4, 1), 0);
    stream->GetPosition(&position);
    EXPECT_EQ(position, 8) << "origin 1 counts from the current position";
    stream->Release();
}

// A packet written again shorter than before must not leave the old tail behind.
TEST(StreamWrapper, ShrinkingTruncatesAndKeepsTheFront)
{
    CountedStream client;
    st::write(client.inner, st::pattern(40));
    CipStream_i* stream = nullptr;
    ASSERT_EQ(ihl_WrapQllStream(&stream, &client.record, QLL_OPEN_READ_WRITE), 0);
    ASSERT_EQ(stream->SetPosition(12), 0);

    // Position 12 lies before the new end at 20, so it stays.
    EXPECT_EQ(stream->SetSize(20), 0);
    int64_t size = 0, position = 0;
    stream->GetSize(&size);
    stream->GetPosition(&position);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(position, 12);
    EXPECT_EQ(ihl_GetBufferLength(client.inner), 20u);
    const auto* data = static_cast<const uint8_t*>(ihl_GetBufferData(client.inner));
    const std::vector<uint8_t> expected = st::pattern(20);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data));

    // Now the position, still 12, lies beyond the new end at 8.
    EXPECT_EQ(stream->SetSize(8), 0);
    stream->GetPosition(&position);
    EXPECT_EQ(position, 8) << "a position past the new end moves to it";
    EXPECT_EQ(stream->SetSize(0), 0);
    stream->GetSize(&size);
    EXPECT_EQ(size, 0);
    stream->Release();
}

TEST(StreamWrapper, CopyToHandsOnOnlyTheBytesRead)
{
    CountedStream from, to;
    st::write(from.inner, st::pattern(10));
    CipStream_i* source = nullptr;
    CipStream_i* destination = nullptr;
    ASSERT_EQ(ihl_WrapQllStream(&source, &from.record, QLL_OPEN_READ), 0);
    ASSERT_EQ(ihl_WrapQllStream(&destination, &to.record, QLL_OPEN_WRITE), 0);
    uint32_t read = 0, written = 0;
    // Only 10 of the 64 requested bytes exist. Both counts and the destination's length must say
    // 10, or leftover buffer contents would have been written too.
    EXPECT_EQ(source->CopyTo(destination, 64, &read, &written), 0);
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(ihl_GetBufferLength(to.inner), 10u);
    // Copying nothing is a success, not an argument error.
    EXPECT_EQ(source->CopyTo(destination, 0, &read, &written), 0);
    EXPECT_EQ(source->CopyTo(nullptr, 4, &read, &written), kCipNullArgument);

    uint8_t bytes[4];
    // The wrapper looks at the client's record on each call instead of keeping a copy, so an
    // operation removed after wrapping is missed at once.
    from.record.read = nullptr;
    EXPECT_EQ(source->Read(bytes, 4, &read), kCipStreamLacksOperation);
    EXPECT_EQ(source->CopyTo(destination, 4, &read, &written), kCipStreamLacksOperation);
    source->Release();
    destination->Release();
}

TEST(StreamWrapper, ClientStatusesMapToComponentResults)
{
    // Statuses without a result of their own, such as 2, give the general 0x80000001. The top byte
    // matters: 0x04000050 maps as plain 80 does and 0x06000060 as 96, but 0x06000005 gives the
    // general result while plain 5 gives 0x80000003. The whole of 0x05000000 counts as success,
    // like 0.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0},
        {0x05000000, 0},
        {1, 0x80000002},
        {3, 0x80000040},
        {4, 0x80000041},
        {5, 0x80000003},
        {11, 0x80000009},
        {32, 0x80000060},
        {46, 0x8000006E},
        {47, 0x80000001},
        {80, 0x80000081},
        {0x04000050, 0x80000081},
        {81, 0x80000080},
        {96, 0x80000010},
        {102, 0x80000010},
        {97, 0x80000011},
        {98, 0x80000012},
        {101, 0x80000012},
        {99, 0x80000013},
        {100, 0x80000013},
        {0x06000005, 0x80000001},
        {0x06000002, 0x80000001},
        {0x06000060, 0x80000010},
        {0x2FFD5, 0x80000001},
        {2, 0x80000001},
    };
    for (auto [status, result] : cases)
        EXPECT_EQ(static_cast<uint32_t>(CipResultFromStreamStatus(static_cast<qllStatus>(status))), result)
            << std::hex << status;
}

}  // namespace
