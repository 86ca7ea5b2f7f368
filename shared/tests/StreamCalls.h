// Calling a stream's operations the way its consumers do, for the stream tests.
#pragma once

#include <cstdint>
#include <vector>

#include "qllStream.h"

namespace streamtest {

// The count goes in as the bytes asked for and comes back as the bytes moved. Every status in
// these helpers starts at -1, so an operation that never sets it does not look like a success.
struct Transfer {
    uint32_t count;
    qllStatus status;
};

inline qllStatus open(qllStream* s, uint16_t mode)
{
    qllStatus status = -1;
    s->open(s->context, mode, &status);
    return status;
}

inline qllStatus close(qllStream* s)
{
    qllStatus status = -1;
    s->close(s->context, &status);
    return status;
}

inline Transfer read(qllStream* s, void* buffer, uint32_t count)
{
    Transfer t{count, -1};
    s->read(s->context, buffer, &t.count, &t.status);
    return t;
}

// The result shrinks to the bytes delivered and the status is dropped, so a failed read shows only
// as a shorter vector.
inline std::vector<uint8_t> readAll(qllStream* s, uint32_t count)
{
    std::vector<uint8_t> bytes(count);
    const Transfer t = read(s, bytes.data(), count);
    bytes.resize(t.count);
    return bytes;
}

inline Transfer write(qllStream* s, const void* buffer, uint32_t count)
{
    Transfer t{count, -1};
    s->write(s->context, buffer, &t.count, &t.status);
    return t;
}

inline Transfer write(qllStream* s, const std::vector<uint8_t>& bytes)
{
    return write(s, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

inline qllStatus seek(qllStream* s, uint16_t origin, int32_t offset)
{
    qllStatus status = -1;
    s->seek(s->context, origin, offset, &status);
    return status;
}

inline uint32_t tell(qllStream* s)
{
    qllStatus status = -1;
    return s->tell(s->context, &status);
}

// Values count up from first and wrap after 255: with the default, index 254 holds 255 and index
// 255 holds 0.
inline std::vector<uint8_t> pattern(uint32_t count, uint8_t first = 1)
{
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

}  // namespace streamtest
