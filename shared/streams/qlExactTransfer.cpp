#include "qlExactTransfer.h"

namespace {

template <class Byte, class Hook>
qllStatus TransferAll(qllStream* stream, Byte* bytes, uint32_t length, Hook hook, qllStatus stallStatus)
{
    uint32_t done = 0;
    while (done < length) {
        uint32_t moved = length - done;
        qllStatus status = 0;
        hook(stream->context, bytes + done, &moved, &status);
        if (status != 0)
            return status;
        if (moved == 0 || moved > length - done)
            return stallStatus;
        done += moved;
    }
    return 0;
}

}  // namespace

extern "C" qllStatus qlReadAll(qllStream* stream, void* buffer, uint32_t length, qllStatus missingStatus,
                               qllStatus stallStatus)
{
    if (stream == nullptr || stream->read == nullptr)
        return missingStatus;
    return TransferAll(stream, static_cast<uint8_t*>(buffer), length, stream->read, stallStatus);
}

extern "C" qllStatus qlWriteAll(qllStream* stream, const void* buffer, uint32_t length, qllStatus missingStatus,
                                qllStatus stallStatus)
{
    if (stream == nullptr || stream->write == nullptr)
        return missingStatus;
    return TransferAll(stream, static_cast<const uint8_t*>(buffer), length, stream->write, stallStatus);
}
