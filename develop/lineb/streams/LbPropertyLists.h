// Lists of runtime property records: null-terminated arrays of record addresses that point into
// packed runs of {16-bit id, 32-bit length, data}.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"

namespace devlibb {

// The last record of the list with that id; null for a null list or none.
qlRuntimeTypeProperty* qlFindLastRuntimeProperty(qlRuntimeTypeProperty* const* list, uint16_t id);
// Fills list with the records of a packed run of total bytes, at most capacity of them; a
// record whose length runs past the run ends the split (it is not listed). Returns the count;
// no terminating null is written.
uint32_t qlSplitRuntimeProperties(uint32_t total, const qlRuntimeTypeProperty* first,
                                  qlRuntimeTypeProperty** list, uint32_t capacity);

}  // namespace devlibb
