// How the EC223 module reads the file's records and holds its blocks and streams: 32-bit
// little-endian words by index or byte offset, the straight line the tuning tables are
// interpolated on, the owners of a block of qlAllocMem and of a memory stream, and a close
// that gives its status.
#pragma once

#include <stdint.h>

#include <cstring>
#include <memory>

#include "memory/qlHandleMemory.h"
#include "qlWrap32.h"
#include "qllStream.h"
#include "streams/qlStreams.h"

namespace ec223 {

inline int32_t qlInt32At(const uint8_t* record, uint32_t byteOffset)
{
    int32_t v;
    std::memcpy(&v, record + byteOffset, 4);
    return v;
}

inline int32_t qlWordOf(const uint8_t* record, uint32_t index)
{
    return qlInt32At(record, 4 * index);
}

// The value at x on the line from (x0, y0) to (x1, y1), truncating; y0 where x0 = x1.
inline int32_t qlLineAt(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t x)
{
    using namespace w32;
    return x1 == x0 ? y0 : add(y0, div(mul(sub(y1, y0), sub(x, x0)), sub(x1, x0)));
}

struct qlMemFree {
    void operator()(void* p) const { qlFreeMem(p); }
};
template <typename T>
using qlMemBlock = std::unique_ptr<T, qlMemFree>;

// A memory stream disposed of with its buffer.
struct qlMemStreamDispose {
    void operator()(qllStream* s) const { qlDisposeMemStream(s, 1); }
};
using qlMemStreamOwner = std::unique_ptr<qllStream, qlMemStreamDispose>;

inline int32_t qlCloseStream(qllStream* s)
{
    qllStatus st = 0;
    s->close(s->context, &st);
    return st;
}

}  // namespace ec223
