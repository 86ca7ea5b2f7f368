// Lists of runtime property records: null-terminated arrays of record addresses that point into
// packed runs of {16-bit id, 32-bit length, data}.
#pragma once

#include <cstdint>
#include <cstring>

#include "qlPropertyRecords.h"

namespace devlibb {

// Records of a packed run lie at any byte offset, so their fields are read byte-wise.
inline uint16_t RecordId(const qlRuntimeTypeProperty* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline uint32_t RecordLength(const qlRuntimeTypeProperty* p)
{
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(p) + 2, 4);
    return v;
}

inline uint8_t* RecordData(qlRuntimeTypeProperty* p)
{
    return reinterpret_cast<uint8_t*>(p) + QL_PROPERTY_HEADER_SIZE;
}

inline const uint8_t* RecordData(const qlRuntimeTypeProperty* p)
{
    return reinterpret_cast<const uint8_t*>(p) + QL_PROPERTY_HEADER_SIZE;
}

// The last record of the list with that id; null for a null list or none.
qlRuntimeTypeProperty* qlFindLastRuntimeProperty(qlRuntimeTypeProperty* const* list, uint16_t id);
// Fills list with the records of a packed run of total bytes, at most capacity of them; a
// record whose length runs past the run ends the split (it is not listed). Returns the count;
// no terminating null is written.
uint32_t qlSplitRuntimeProperties(uint32_t total, const qlRuntimeTypeProperty* first,
                                  qlRuntimeTypeProperty** list, uint32_t capacity);

}  // namespace devlibb
