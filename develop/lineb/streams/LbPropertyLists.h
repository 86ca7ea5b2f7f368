// Lists of runtime property records: null-terminated arrays of record addresses that point into
// packed runs of {16-bit id, 32-bit length, data}.
#pragma once

#include <cstdint>
#include <cstring>

#include "DevRecordAccess.h"
#include "qlPropertyRecords.h"

namespace devlibb {

// Records of a packed run lie at any byte offset, so their fields are read byte-wise.
using devlib::RecordData;
using devlib::RecordId;
using devlib::RecordLength;

// A 16-bit field of a record's data; the caller has checked the record holds it.
inline uint16_t Get16(const qlRuntimeTypeProperty* p, uint32_t at)
{
    uint16_t v;
    std::memcpy(&v, RecordData(p) + at, 2);
    return v;
}

inline void Set16(qlRuntimeTypeProperty* p, uint32_t at, uint16_t v)
{
    std::memcpy(RecordData(p) + at, &v, 2);
}

// The last record of the list with that id; null for a null list or none.
qlRuntimeTypeProperty* qlFindLastRuntimeProperty(qlRuntimeTypeProperty* const* list, uint16_t id);
// Fills list with the records of a packed run of total bytes, at most capacity of them; a
// record whose length runs past the run ends the split (it is not listed). Returns the count;
// no terminating null is written.
uint32_t qlSplitRuntimeProperties(uint32_t total, const qlRuntimeTypeProperty* first,
                                  qlRuntimeTypeProperty** list, uint32_t capacity);

}  // namespace devlibb
