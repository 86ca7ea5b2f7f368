// Develop parameter items one by one: support, the item and value enumerations, checks, reads
// and writes into the edit set. Results are plain codes; the exports add the prefix.
#pragma once

#include <cstdint>

#include "DevRawObject.h"

namespace devlib {

int32_t IsSupportParamItem(const qlDevT_RAWObject& object, uint32_t id, uint32_t& answer);
int32_t ItemHead(qlDevT_RAWObject& object, uint32_t& id);
int32_t ItemNext(qlDevT_RAWObject& object, uint32_t& id);
int32_t ValueHead(qlDevT_RAWObject& object, uint32_t id, int32_t& value);
int32_t ValueNext(qlDevT_RAWObject& object, uint32_t id, int32_t& value);
// value: the item's value, or for the curves and Tintset data a pointer.
int32_t IsSupportParamValue(const qlDevT_RAWObject& object, uint32_t id, intptr_t value, uint32_t& answer);
// For the curves the out pointer receives 200 bytes.
int32_t GetParamValue(qlDevT_RAWObject& object, uint32_t kind, uint32_t id, int32_t* value);
int32_t SetParamValue(qlDevT_RAWObject& object, uint32_t id, intptr_t value);

// Rebuilds four curves from 200 given bytes: points at x 0 or 255 are dropped and whatever
// follows the kept points becomes 0.
void StoreCurves(uint8_t* curves, const uint8_t* given);

}  // namespace devlib
