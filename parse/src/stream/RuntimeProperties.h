// Cutting packed runtime property records out of a run and finding one by id.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qlParseRecords.h"

// Stores a pointer to each whole record of the run (up to `capacity`; a null list only counts)
// and returns the number of records. A record whose header or data would pass totalSize ends
// the run, so no pointer leads outside the buffer.
int32_t qlSplitRuntimeProperties(int32_t totalSize, const uint8_t* buffer, const qlRuntimeTypeProperty** list,
                                 size_t capacity);
int32_t qlSplitBufferStreamProperties(qllStream* stream, const qlRuntimeTypeProperty** list, size_t capacity);
const qlRuntimeTypeProperty* qlFindRuntimeProperty(const qlRuntimeTypeProperty* const* list, uint16_t id);

// Field access on a record that may lie at any address.
uint16_t qlRuntimePropertyId(const qlRuntimeTypeProperty* record);
uint32_t qlRuntimePropertyLength(const qlRuntimeTypeProperty* record);
