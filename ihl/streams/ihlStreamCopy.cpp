#include "ihlStreams.h"
#include "memory/qlHandleMemory.h"

namespace {

constexpr int32_t kDefaultChunk = 0x80000;

bool opensWith(qllStream* stream, uint16_t mode)
{
    qllStatus status = 0;
    stream->open(stream->context, mode, &status);
    qllStatus ignored = 0;
    stream->close(stream->context, &ignored);
    return status == 0;
}

}  // namespace

extern "C" int32_t ihl_CopyStream(qllStream* destination, qllStream* source, int32_t chunk)
{
    if (chunk <= 0)
        chunk = kDefaultChunk;
    if (source == nullptr || !source->open || !source->read || !source->close)
        return IHL_STRM_NULL_POINTER;
    if (!opensWith(source, QLL_OPEN_READ))
        return IHL_STRM_COPY_CANNOT_OPEN;
    if (destination == nullptr || !destination->open || !destination->write || !destination->close)
        return IHL_STRM_NULL_POINTER;
    if (!opensWith(destination, QLL_OPEN_WRITE))
        return IHL_STRM_COPY_CANNOT_OPEN;
    void* buffer = qlAllocBlock(static_cast<uint32_t>(chunk));
    if (buffer == nullptr)
        return IHL_STRM_NO_MEMORY;

    qllStatus ignored = 0;
    source->open(source->context, QLL_OPEN_READ, &ignored);
    destination->open(destination->context, QLL_OPEN_WRITE, &ignored);
    qllStatus result = 0;
    for (;;) {
        uint32_t delivered = static_cast<uint32_t>(chunk);
        source->read(source->context, buffer, &delivered, &result);
        if (result != 0)
            break;
        uint32_t taken = delivered;
        destination->write(destination->context, buffer, &taken, &result);
        if (result != 0)
            break;
        if (taken != delivered) {
            result = IHL_STRM_SHORT_TAKE;
            break;
        }
        if (delivered < static_cast<uint32_t>(chunk))
            break;
    }
    source->close(source->context, &ignored);
    destination->close(destination->context, &ignored);
    qlFreeMem(buffer);
    return result;
}
