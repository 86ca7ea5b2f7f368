/*
 * Turns the function pointers of a client stream into calls that return a status. The basic
 * wrappers check the stream and the operation, pass on the stream's context and report the status
 * the operation left. Whole-stream helpers such as StreamEnd, StreamEmpty and StreamContent are
 * built from them, with a shortcut in StreamContent for the library's own buffer streams.
 * PrivateStream owns one such buffer stream and disposes of it on destruction or before creating
 * another.
 */
#include "ihlStreamAccess.h"

#include <new>

#include "ihlStreams.h"
#include "streams/qlStreams.h"

namespace ihl {

namespace {

constexpr qllStatus kNullPointer = IHL_STRM_NULL_POINTER;
// The most a property stream read through its operations may hold.
constexpr uint32_t kLongestContent = 64u << 20;

}  // namespace

qllStatus StreamOpen(qllStream* stream, uint16_t mode)
{
    if (stream == nullptr || stream->open == nullptr)
        return kNullPointer;
    qllStatus status = 0;
    stream->open(stream->context, mode, &status);
    return status;
}

qllStatus StreamClose(qllStream* stream)
{
    if (stream == nullptr || stream->close == nullptr)
        return kNullPointer;
    qllStatus status = 0;
    stream->close(stream->context, &status);
    return status;
}

qllStatus StreamRead(qllStream* stream, void* buffer, uint32_t length, uint32_t* delivered)
{
    *delivered = 0;
    if (stream == nullptr || stream->read == nullptr)
        return kNullPointer;
    qllStatus status = 0;
    // The count goes in as the room in the buffer and comes back as the bytes delivered. The clamp
    // after the call keeps a stream that reports more than it was asked for from leading callers
    // past their buffer.
    uint32_t count = length;
    stream->read(stream->context, buffer, &count, &status);
    *delivered = count <= length ? count : length;
    return status;
}

qllStatus StreamReadExact(qllStream* stream, void* buffer, uint32_t length)
{
    uint32_t delivered = 0;
    if (qllStatus status = StreamRead(stream, buffer, length, &delivered); status != 0)
        return status;
    // A stream may deliver less with status 0, so the count decides: 3 of 4 bytes is a failure
    // here.
    return delivered == length ? 0 : QL_STREAM_END_OF_FILE;
}

qllStatus StreamWrite(qllStream* stream, const void* buffer, uint32_t length)
{
    if (stream == nullptr || stream->write == nullptr)
        return kNullPointer;
    qllStatus status = 0;
    uint32_t count = length;
    stream->write(stream->context, buffer, &count, &status);
    // A partial write with status 0 becomes a failure; a status the stream set itself is kept.
    if (status == 0 && count != length)
        status = IHL_STRM_SHORT_TAKE;
    return status;
}

qllStatus StreamSeek(qllStream* stream, uint16_t origin, int32_t offset)
{
    if (stream == nullptr || stream->seek == nullptr)
        return kNullPointer;
    qllStatus status = 0;
    stream->seek(stream->context, origin, offset, &status);
    return status;
}

qllStatus StreamTell(qllStream* stream, uint32_t* position)
{
    *position = 0;
    if (stream == nullptr || stream->tell == nullptr)
        return kNullPointer;
    qllStatus status = 0;
    *position = stream->tell(stream->context, &status);
    return status;
}

qllStatus StreamEnd(qllStream* stream, uint32_t* end)
{
    *end = 0;
    if (qllStatus status = StreamSeek(stream, QLL_SEEK_END, 0); status != 0)
        return status;
    return StreamTell(stream, end);
}

qllStatus StreamEmpty(qllStream* stream)
{
    // Unlike in the other calls, a missing stream is a success here: there is nothing to empty.
    if (stream == nullptr)
        return 0;
    if (qllStatus status = StreamOpen(stream, QLL_OPEN_WRITE); status != 0)
        return status;
    return StreamClose(stream);
}

qllStatus StreamContent(qllStream* stream, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (stream == nullptr)
        return kNullPointer;
    try {
        if (ihl_IsBufferStream(stream)) {
            const auto* data = static_cast<const uint8_t*>(ihl_GetBufferData(stream));
            const uint32_t length = ihl_GetBufferLength(stream);
            // A buffer without data leaves the vector empty and still answers 0.
            if (data != nullptr)
                bytes.assign(data, data + length);
            return 0;
        }
        if (qllStatus status = StreamOpen(stream, QLL_OPEN_READ); status != 0)
            return status;
        uint32_t end = 0;
        qllStatus status = StreamEnd(stream, &end);
        // Tested before the resize, so an oversized end costs no allocation; an end of exactly
        // 67108864 bytes still passes.
        if (status == 0 && end > kLongestContent)
            status = IHL_STRM_NO_MEMORY;
        // StreamEnd left the position at the end, so the read needs this seek back.
        if (status == 0)
            status = StreamSeek(stream, QLL_SEEK_START, 0);
        if (status == 0) {
            bytes.resize(end);
            uint32_t delivered = 0;
            status = StreamRead(stream, bytes.data(), end, &delivered);
            // A short read with status 0 counts as success and just yields fewer bytes.
            bytes.resize(delivered);
        }
        // The close also follows a failed seek or read, and the earlier failure outranks the one
        // from closing.
        const qllStatus closed = StreamClose(stream);
        return status != 0 ? status : closed;
    } catch (const std::bad_alloc&) {
        return IHL_STRM_NO_MEMORY;
    }
}

PrivateStream::~PrivateStream()
{
    if (m_stream != nullptr)
        ihl_DisposeStream(m_stream, 1);
}

int32_t PrivateStream::Create(uint32_t initialSize, uint32_t growthStep)
{
    if (m_stream != nullptr) {
        ihl_DisposeStream(m_stream, 1);
        // Cleared so that the destructor does not dispose of the old stream again if the creation
        // stores no new one.
        m_stream = nullptr;
    }
    return ihl_CreateBufferStream(initialSize, growthStep, nullptr, &m_stream);
}

}  // namespace ihl
