/*
 * Turns the stream's callbacks, which report through a status argument, into functions that return
 * it. Open tests the four callbacks that reading needs, so the calls after it use them untested;
 * write has its own test in Write, and a stream without it can still be read.
 */
#include "awb/qlAwbPlaneAccess.h"

namespace awbplane {

int32_t Open(qllStream* plane, uint16_t mode)
{
    if (!plane || !plane->open || !plane->close || !plane->seek || !plane->read)
        return kMissingOperation;
    qllStatus s = 0;
    plane->open(plane->context, mode, &s);
    return s;
}

int32_t Close(qllStream* plane)
{
    qllStatus s = 0;
    plane->close(plane->context, &s);
    return s;
}

int32_t SeekRow(qllStream* plane, uint32_t row, uint32_t width)
{
    // Formed in 64 bits, as row 40000 of width 30000 gives 2400000000, beyond the signed offset.
    const uint64_t offset = uint64_t(row) * width * 2;
    if (offset > kMostSeekableBytes)
        return kShortTransfer;
    qllStatus s = 0;
    plane->seek(plane->context, QLL_SEEK_START, int32_t(offset), &s);
    return s;
}

int32_t Read(qllStream* plane, void* buffer, uint32_t bytes)
{
    uint32_t n = bytes;
    qllStatus s = 0;
    plane->read(plane->context, buffer, &n, &s);
    if (s != 0)
        return s;
    return n == bytes ? 0 : kShortTransfer;
}

int32_t Write(qllStream* plane, const void* buffer, uint32_t bytes)
{
    if (!plane->write)
        return kMissingOperation;
    uint32_t n = bytes;
    qllStatus s = 0;
    plane->write(plane->context, buffer, &n, &s);
    if (s != 0)
        return s;
    return n == bytes ? 0 : kShortTransfer;
}

}  // namespace awbplane
