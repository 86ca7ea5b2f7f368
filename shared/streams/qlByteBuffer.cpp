#include "streams/qlByteBuffer.h"

#include <algorithm>
#include <cstring>

#include "memory/qlHandleMemory.h"
#include "qllStream.h"

namespace ql {

bool growBuffer(ByteBuffer& bytes, uint64_t needed, uint32_t step, uint32_t keep)
{
    if (needed <= bytes.capacity)
        return true;
    uint64_t newCapacity = needed;
    if (step != 0) {
        // Whole steps, and at least half the memory there is already: a stream written in many
        // small pieces is then copied a logarithmic number of times rather than once a step.
        const uint64_t missing = std::max<uint64_t>(needed - bytes.capacity, bytes.capacity / 2);
        newCapacity = bytes.capacity + (missing + step - 1) / step * step;
        // The last step may be cut short at the 32-bit limit as long as the bytes fit.
        newCapacity = std::min<uint64_t>(newCapacity, UINT32_MAX);
    }
    if (newCapacity > UINT32_MAX)
        return false;
    uint8_t* grown = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(newCapacity)));
    if (grown == nullptr)
        return false;
    const uint32_t kept = std::min(keep, bytes.capacity);
    if (kept != 0)
        std::memcpy(grown, bytes.data, kept);
    qlFreeMem(bytes.data);
    bytes.data = grown;
    bytes.capacity = static_cast<uint32_t>(newCapacity);
    return true;
}

uint32_t readBuffer(ByteBuffer& bytes, void* destination, uint32_t count)
{
    const uint32_t end = std::min(bytes.length, bytes.capacity);
    if (bytes.position >= end)
        return 0;
    const uint32_t n = std::min(count, end - bytes.position);
    if (n != 0)
        std::memcpy(destination, bytes.data + bytes.position, n);
    bytes.position += n;
    return n;
}

void writeBuffer(ByteBuffer& bytes, const void* source, uint32_t count)
{
    if (bytes.position > bytes.length)
        std::memset(bytes.data + bytes.length, 0, bytes.position - bytes.length);
    if (count != 0)
        std::memcpy(bytes.data + bytes.position, source, count);
    bytes.position += count;
    bytes.length = std::max(bytes.length, bytes.position);
}

int64_t seekTarget(const ByteBuffer& bytes, uint16_t origin, int32_t offset, uint32_t end)
{
    int64_t target = offset;
    if (origin == QLL_SEEK_CURRENT)
        target = int64_t{bytes.position} + offset;
    else if (origin == QLL_SEEK_END)
        target = int64_t{end} - (offset < 0 ? -int64_t{offset} : int64_t{offset});
    return target < 0 ? 0 : target;
}

bool takeBuffer(ByteBuffer& bytes, uint32_t size, bool cleared)
{
    bytes.data = size == 0 ? nullptr : static_cast<uint8_t*>(cleared ? qlAllocBlock(size) : qlAllocMemUncleared(size));
    return size == 0 || bytes.data != nullptr;
}

void releaseBuffer(ByteBuffer& bytes)
{
    if (bytes.callerOwned == 0)
        qlFreeMem(bytes.data);
    bytes.data = nullptr;
    bytes.capacity = 0;
}

}  // namespace ql
