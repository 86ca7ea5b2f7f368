/*
 * Walks a packed run of property records, each a 2-byte id, a 4-byte length and its data, and
 * collects pointers into the run without copying. The pointers hold only as long as the buffer
 * does. Records may start at odd addresses, so the fields are fetched with memcpy.
 */
#include "stream/RuntimeProperties.h"

#include <cstring>

#include "stream/GrowBufferStream.h"

uint16_t qlRuntimePropertyId(const qlRuntimeTypeProperty* record)
{
    uint16_t id;
    std::memcpy(&id, record, 2);
    return id;
}

uint32_t qlRuntimePropertyLength(const qlRuntimeTypeProperty* record)
{
    uint32_t length;
    std::memcpy(&length, reinterpret_cast<const uint8_t*>(record) + 2, 4);
    return length;
}

int32_t qlSplitRuntimeProperties(int32_t totalSize, const uint8_t* buffer, const qlRuntimeTypeProperty** list,
                                 size_t capacity)
{
    if (!buffer || totalSize <= 0)
        return 0;
    int32_t count = 0;
    uint64_t offset = 0;
    const auto total = static_cast<uint64_t>(totalSize);
    while (offset + QL_PROPERTY_HEADER_SIZE <= total) {
        const auto* record = reinterpret_cast<const qlRuntimeTypeProperty*>(buffer + offset);
        // An id of 0 ends the run even when bytes remain.
        if (qlRuntimePropertyId(record) == 0)
            break;
        // The sum is 64-bit, so a stored length near 4 GiB cannot wrap and pass the check below.
        const uint64_t end = offset + QL_PROPERTY_HEADER_SIZE + qlRuntimePropertyLength(record);
        if (end > total)
            break;
        // Counting goes on beyond capacity, so the result tells how large a list is needed.
        if (list && static_cast<size_t>(count) < capacity)
            list[count] = record;
        ++count;
        offset = end;
    }
    return count;
}

int32_t qlSplitBufferStreamProperties(qllStream* stream, const qlRuntimeTypeProperty** list, size_t capacity)
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (qlGetGrowBufferData(stream, &data, &size) != 0 || size > 0x7FFFFFFF)
        return 0;
    return qlSplitRuntimeProperties(static_cast<int32_t>(size), data, list, capacity);
}

const qlRuntimeTypeProperty* qlFindRuntimeProperty(const qlRuntimeTypeProperty* const* list, uint16_t id)
{
    if (!list)
        return nullptr;
    // The list must end with a null pointer; qlSplitRuntimeProperties does not store one.
    for (; *list; ++list)
        if (qlRuntimePropertyId(*list) == id)
            return *list;
    return nullptr;
}
