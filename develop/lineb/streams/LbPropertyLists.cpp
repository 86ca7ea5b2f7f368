/*
 * Handles runtime property records in two forms: a null-terminated pointer array searched by id,
 * and a packed byte run split into such pointers without copying.
 */
#include "LbPropertyLists.h"

#include <cstring>

namespace devlibb {

qlRuntimeTypeProperty* qlFindLastRuntimeProperty(qlRuntimeTypeProperty* const* list, uint16_t id)
{
    if (list == nullptr)
        return nullptr;
    qlRuntimeTypeProperty* found = nullptr;
    for (size_t i = 0; list[i] != nullptr; ++i) {
        if (RecordId(list[i]) == id)
            found = list[i];
    }
    return found;
}

uint32_t qlSplitRuntimeProperties(uint32_t total, const qlRuntimeTypeProperty* first,
                                  qlRuntimeTypeProperty** list, uint32_t capacity)
{
    if (first == nullptr || list == nullptr)
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(first);
    // Offsets are 64-bit so that a length near 2^32 cannot wrap and pass the check against total.
    // With the 6-byte header, 10 data bytes at offset 0 put the next record at 16.
    uint64_t at = 0;
    uint32_t count = 0;
    while (at + QL_PROPERTY_HEADER_SIZE <= total && count < capacity) {
        uint16_t id;
        uint32_t length;
        std::memcpy(&id, bytes + at, 2);
        std::memcpy(&length, bytes + at + 2, 4);
        // An id of 0 ends the run early.
        if (id == 0)
            break;
        const uint64_t next = at + QL_PROPERTY_HEADER_SIZE + length;
        if (next > total)
            break;
        list[count++] = reinterpret_cast<qlRuntimeTypeProperty*>(const_cast<uint8_t*>(bytes + at));
        at = next;
    }
    return count;
}

}  // namespace devlibb
