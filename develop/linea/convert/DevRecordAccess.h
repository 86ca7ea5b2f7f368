// Runtime property records follow each other without padding, so a record may start at any
// address: its header is read and written byte-wise.
#pragma once

#include <cstdint>
#include <cstring>

#include "qlPropertyRecords.h"

namespace devlib {

inline uint16_t RecordId(const qlRuntimeTypeProperty* r)
{
    uint16_t id;
    std::memcpy(&id, reinterpret_cast<const uint8_t*>(r), 2);
    return id;
}

inline uint32_t RecordLength(const qlRuntimeTypeProperty* r)
{
    uint32_t length;
    std::memcpy(&length, reinterpret_cast<const uint8_t*>(r) + 2, 4);
    return length;
}

inline uint8_t* RecordData(qlRuntimeTypeProperty* r)
{
    return reinterpret_cast<uint8_t*>(r) + QL_PROPERTY_HEADER_SIZE;
}

inline void SetRecordHeader(qlRuntimeTypeProperty* r, uint16_t id, uint32_t length)
{
    std::memcpy(reinterpret_cast<uint8_t*>(r), &id, 2);
    std::memcpy(reinterpret_cast<uint8_t*>(r) + 2, &length, 4);
}

// The first record with the id among the first count entries, stopping at a null entry.
inline qlRuntimeTypeProperty* FindRecord(qlRuntimeTypeProperty* const* list, uint32_t count, uint16_t id)
{
    for (uint32_t i = 0; list != nullptr && i < count && list[i] != nullptr; ++i) {
        if (RecordId(list[i]) == id)
            return list[i];
    }
    return nullptr;
}

template <class T>
bool ReadData(const qlRuntimeTypeProperty* r, uint32_t offset, T& value)
{
    if (r == nullptr || RecordLength(r) < offset + sizeof(T))
        return false;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(r) + QL_PROPERTY_HEADER_SIZE + offset, sizeof(T));
    return true;
}

template <class T>
void WriteData(qlRuntimeTypeProperty* r, uint32_t offset, T value)
{
    if (r != nullptr && RecordLength(r) >= offset + sizeof(T))
        std::memcpy(RecordData(r) + offset, &value, sizeof(T));
}

}  // namespace devlib
