/*
 * Moves a whole buffer through a stream's read or write hook. Both entry points check the stream
 * and its hook, then share one template that runs the hook once per round of a loop.
 */
#include "qlExactTransfer.h"

#include "streams/qlTransferLoop.h"

namespace {

template <class Byte, class Hook>
qllStatus TransferAll(qllStream* stream, Byte* bytes, uint32_t length, Hook hook, qllStatus stallStatus)
{
    qllStatus status = 0;
    // Each round hands the hook the buffer advanced by at; a nonzero status stops the loop and
    // goes back to the caller.
    const qlTransferEnd end = qlTransferLoop(length, [&](uint32_t at, uint32_t* asked) {
        hook(stream->context, bytes + at, asked, &status);
        return status == 0;
    });
    return end == qlTransferEnd::kStalled ? stallStatus : status;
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
