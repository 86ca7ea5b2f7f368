// Which family and sub-generation a camera model belongs to, and which outside module serves a
// RAW object of it.
#pragma once

#include <cstdint>

#include "LbBinding.h"

namespace devlibb {

struct qlDevT_RAWObject;

// The module row of a family, sub-generation and model: kNoModule where the family's calls are
// skipped (family 7, sub-generations 0 and 1, unlisted models), kUnroutable where the family or
// sub-generation has none.
ModuleRow ModuleRowOf(int32_t family, int32_t subGeneration, uint32_t modelId);
ModuleRow ModuleRowOf(const qlDevT_RAWObject& object);

}  // namespace devlibb
