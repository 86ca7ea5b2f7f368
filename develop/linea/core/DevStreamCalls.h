// Calls of a client stream's hooks that report a missing hook as a bad argument.
#pragma once

#include <cstdint>

#include "DevStatus.h"
#include "qllStream.h"

namespace devlib {

inline int32_t StreamOpen(qllStream* s, uint16_t mode)
{
    if (s->open == nullptr)
        return kBadArgument;
    qllStatus status = 0;
    s->open(s->context, mode, &status);
    return status;
}

inline int32_t StreamClose(qllStream* s)
{
    if (s->close == nullptr)
        return kBadArgument;
    qllStatus status = 0;
    s->close(s->context, &status);
    return status;
}

// length: wanted on entry, delivered on return.
inline int32_t StreamRead(qllStream* s, void* buffer, uint32_t& length)
{
    if (s->read == nullptr)
        return kBadArgument;
    qllStatus status = 0;
    s->read(s->context, buffer, &length, &status);
    return status;
}

inline int32_t StreamWrite(qllStream* s, const void* buffer, uint32_t length)
{
    if (s->write == nullptr)
        return kBadArgument;
    qllStatus status = 0;
    s->write(s->context, buffer, &length, &status);
    return status;
}

inline int32_t StreamSeek(qllStream* s, uint16_t origin, int32_t offset)
{
    if (s->seek == nullptr)
        return kBadArgument;
    qllStatus status = 0;
    s->seek(s->context, origin, offset, &status);
    return status;
}

inline uint32_t StreamTell(qllStream* s, int32_t& status)
{
    status = 0;
    if (s->tell == nullptr)
        return 0;
    qllStatus reported = 0;
    const uint32_t at = s->tell(s->context, &reported);
    status = reported;
    return at;
}

// The stall codes of whole transfers: a hook that takes or gives nothing, or more than asked.
constexpr int32_t kErrReadStalled = kPrefix | 0xA7;
constexpr int32_t kErrWriteStalled = kPrefix | 0xA8;

// Asks again for what is left until every byte has gone; a hook's status passes unchanged.
inline int32_t StreamWriteFull(qllStream* s, const void* buffer, uint32_t length)
{
    if (s == nullptr || s->write == nullptr)
        return kErrBadValue;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < length) {
        uint32_t taken = length - done;
        qllStatus status = 0;
        s->write(s->context, bytes + done, &taken, &status);
        if (status != 0)
            return status;
        if (taken == 0 || taken > length - done)
            return kErrWriteStalled;
        done += taken;
    }
    return 0;
}

inline int32_t StreamReadFull(qllStream* s, void* buffer, uint32_t length)
{
    if (s == nullptr || s->read == nullptr)
        return kErrBadValue;
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < length) {
        uint32_t got = length - done;
        qllStatus status = 0;
        s->read(s->context, bytes + done, &got, &status);
        if (status != 0)
            return status;
        if (got == 0 || got > length - done)
            return kErrReadStalled;
        done += got;
    }
    return 0;
}

// Opens, reads up to length bytes and closes; the first failure wins, a failing close only when
// the read succeeded.
inline int32_t ReadWhole(qllStream* s, void* buffer, uint32_t& length)
{
    const uint32_t wanted = length;
    length = 0;
    if (int32_t status = StreamOpen(s, QLL_OPEN_READ); status != 0)
        return status;
    uint32_t got = wanted;
    const int32_t read = StreamRead(s, buffer, got);
    length = got > wanted ? wanted : got;
    const int32_t closed = StreamClose(s);
    return read != 0 ? read : closed;
}

}  // namespace devlib
