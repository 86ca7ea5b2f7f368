/*
 * Moves bytes between client stream callbacks and memory. The whole-file functions open the
 * stream, loop over its callback and close it on every path after a successful open; an error from
 * the loop takes precedence over one from the close. Callbacks report through a status that starts
 * at 0 and a count that holds the request on entry and the bytes moved on return.
 */
#include "CodecStreams.h"

#include <algorithm>
#include <new>

#include "qlCodec.h"

namespace qlcodec {

// A stream without an open callback counts as already open.
int32_t OpenStream(qllStream* stream, uint16_t mode)
{
    if (stream == nullptr)
        return QLCODE_NULL_POINTER;
    if (stream->open == nullptr)
        return 0;
    qllStatus status = 0;
    stream->open(stream->context, mode, &status);
    return status;
}

int32_t CloseStream(qllStream* stream)
{
    if (stream == nullptr || stream->close == nullptr)
        return 0;
    qllStatus status = 0;
    stream->close(stream->context, &status);
    return status;
}

int32_t ReadExactly(qllStream* stream, uint8_t* buffer, uint32_t length)
{
    if (stream == nullptr || stream->read == nullptr)
        return QLCODE_NULL_POINTER;
    uint32_t done = 0;
    while (done < length) {
        uint32_t count = length - done;
        qllStatus status = 0;
        stream->read(stream->context, buffer + done, &count, &status);
        if (status != 0)
            return status;
        // A count of zero would keep the loop going forever, and one above the request would carry
        // done past the buffer's end.
        if (count == 0 || count > length - done)
            return QLCODE_DAMAGED;
        done += count;
    }
    return 0;
}

int32_t ReadWholeStream(qllStream* stream, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (stream == nullptr || stream->read == nullptr)
        return QLCODE_NULL_POINTER;
    if (int32_t status = OpenStream(stream, QLL_OPEN_READ); status != 0)
        return status;
    constexpr uint32_t kChunk = 1u << 20;
    int32_t result = 0;
    try {
        for (;;) {
            // Asked before the buffer grows, so memory use stays within the limit.
            if (bytes.size() + kChunk > kLongestFile) {
                result = QLCODE_TOO_LARGE;
                break;
            }
            const size_t start = bytes.size();
            bytes.resize(start + kChunk);
            uint32_t count = kChunk;
            qllStatus status = 0;
            stream->read(stream->context, bytes.data() + start, &count, &status);
            // Keeps a callback that reports more than it was offered from stretching the file
            // beyond the bytes read.
            count = std::min(count, kChunk);
            bytes.resize(start + count);
            // Streams report the end either by a short read or by an end-of-file status after
            // some bytes came; both end the file here.
            if (status != 0 && count == 0 && start == 0)
                result = status;
            // A short read ends the file, so a stream must fill every request except its last.
            if (status != 0 || count < kChunk)
                break;
        }
    } catch (const std::bad_alloc&) {
        result = QLCODE_NO_MEMORY;
    }
    const int32_t closed = CloseStream(stream);
    return result != 0 ? result : closed;
}

int32_t WriteWholeStream(qllStream* stream, const std::vector<uint8_t>& bytes, uint32_t chunk)
{
    if (chunk == 0)
        chunk = 1u << 20;
    if (stream == nullptr || stream->write == nullptr)
        return QLCODE_NULL_POINTER;
    if (int32_t status = OpenStream(stream, QLL_OPEN_WRITE); status != 0)
        return status;
    int32_t result = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        const uint32_t offered = static_cast<uint32_t>(std::min<size_t>(bytes.size() - done, chunk));
        uint32_t taken = offered;
        qllStatus status = 0;
        stream->write(stream->context, bytes.data() + done, &taken, &status);
        if (status != 0) {
            result = status;
            break;
        }
        // A partial write is a failure and is not resumed. Since taken starts as the offered
        // length, a callback that leaves it alone counts as having written everything.
        if (taken != offered) {
            result = QLCODE_WRITE_FAILED;
            break;
        }
        done += taken;
    }
    const int32_t closed = CloseStream(stream);
    return result != 0 ? result : closed;
}

}  // namespace qlcodec
