#include <cstring>

#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

namespace {

constexpr uint32_t kDefaultChunk = 0x80000;

// Opens and closes a stream once, to learn whether it can be opened at all.
bool opensWith(qllStream* stream, uint16_t mode)
{
    qllStatus status = 0;
    stream->open(stream->context, mode, &status);
    qllStatus ignored = 0;
    stream->close(stream->context, &ignored);
    return status == 0;
}

}  // namespace

extern "C" qllStatus qlCopyStream(qllStream* destination, qllStream* source, uint32_t chunk)
{
    if (source == nullptr || !source->open || !source->read || !source->close)
        return QL_STREAM_BAD_ARGUMENT;
    if (!opensWith(source, QLL_OPEN_READ))
        return QL_STREAM_CANNOT_OPEN;
    if (destination == nullptr || !destination->open || !destination->write || !destination->close)
        return QL_STREAM_BAD_ARGUMENT;
    if (!opensWith(destination, QLL_OPEN_WRITE))
        return QL_STREAM_CANNOT_OPEN;
    // A chunk of 0 would never deliver less than a whole chunk, and so never end.
    if (chunk == 0)
        chunk = kDefaultChunk;
    void* buffer = qlAllocBlock(chunk);
    if (buffer == nullptr)
        return QL_STREAM_NO_MEMORY;

    qllStatus ignored = 0;
    source->open(source->context, QLL_OPEN_READ, &ignored);
    destination->open(destination->context, QLL_OPEN_WRITE, &ignored);
    // A failing read or write, or a destination that takes less than it is offered, ends the
    // copy with a status; a copy cut short is never reported as done.
    qllStatus result = 0;
    for (;;) {
        uint32_t delivered = chunk;
        source->read(source->context, buffer, &delivered, &result);
        if (result != 0)
            break;
        uint32_t taken = delivered;
        destination->write(destination->context, buffer, &taken, &result);
        if (result != 0)
            break;
        if (taken != delivered) {
            result = QL_STREAM_SHORT_TAKE;
            break;
        }
        if (delivered != chunk)
            break;
    }
    source->close(source->context, &ignored);
    qllStatus closed = 0;
    destination->close(destination->context, &closed);
    qlFreeMem(buffer);
    return result != 0 ? result : closed;
}

extern "C" qllStatus qlStreamReadExact(const qllStream* stream, void* buffer, uint32_t length)
{
    if (stream == nullptr || stream->read == nullptr || (buffer == nullptr && length != 0))
        return QL_STREAM_BAD_ARGUMENT;
    uint32_t delivered = length;
    qllStatus status = 0;
    stream->read(stream->context, buffer, &delivered, &status);
    if (delivered > length)
        delivered = 0;  // a stream that claims more than was asked delivered nothing usable
    if (status == 0 && delivered < length)
        status = QL_STREAM_END_OF_FILE;
    if (delivered < length)
        std::memset(static_cast<uint8_t*>(buffer) + delivered, 0, length - delivered);
    return status;
}
