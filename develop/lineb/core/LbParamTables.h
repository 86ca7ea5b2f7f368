// The parameter tables of the seven families: the items each supports (in enumeration order),
// the value lists of list items, the ranges of range items and the defaults. Style 134 (the
// monochrome preset) is judged by the edit set's style code word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "LbRawObject.h"

namespace devlibb {

std::span<const uint32_t> SupportedItems(int32_t family, int32_t subGeneration);
bool FamilySupportsItem(int32_t family, int32_t subGeneration, uint32_t item);
// The list of a class-1 item; empty when the family has none.
std::span<const int32_t> ValueList(int32_t family, int32_t subGeneration, uint32_t item);

bool UnderStyle134(const qlDevT_ParamSet& set);

// Minimum (kind 2) or maximum (kind 3) of a range or boolean item: 0, or 96 (family 3: 7
// where the table says so).
int32_t RangeLimit(const qlDevT_RAWObject& object, uint32_t item, bool maximum, int32_t* value);
// Default (kind 4) of a word item: 0, or 96 (family 3: 7). Block items fill block.
int32_t DefaultValue(const qlDevT_RAWObject& object, uint32_t item, int32_t* value);
int32_t DefaultBlock(const qlDevT_RAWObject& object, uint32_t item, void* block);

}  // namespace devlibb
