// The call of a RAW module's develop function: the parameter block of the object's family,
// filled from a parameter set, and the develop request. A white-balance call (type 7) works on
// the edit set and copies the module's results back into it.
#pragma once

#include <cstdint>

#include "DevRawObject.h"

namespace devlib {

constexpr uint32_t kDevelopWhiteBalance = 7;
constexpr uint8_t kLineKind8Bit = 4;
constexpr uint8_t kLineKind16Bit = 7;
constexpr uint32_t kFamily0BlockSize = 348;
constexpr uint32_t kFamily1BlockSize = 484;
constexpr uint32_t kFamily1Index2BlockSize = 486;

// The process-wide develop behaviour word (default 2).
uint32_t& DevelopBehaviour();

// Returns the registry id of the Tintset table it put in (0 for none); the caller releases it.
uint32_t FillFamily0Block(const qlDevT_RAWObject& object, const qlDevT_ParamSet& set, uint32_t type,
                          uint8_t format, int32_t scale, uint8_t* block);
void FillFamily1Block(const qlDevT_RAWObject& object, const qlDevT_ParamSet& set, uint32_t type, uint8_t format,
                      uint8_t* block);

// Both families; the status is the module's, kMissing for a missing develop function and
// kNotSupported for a family other than 0 and 1.
int32_t qlDevCallModuleDevelop(qlDevT_RAWObject& object, uint32_t type, uint8_t lineKind,
                               const qlDevT_Dimension* region, qllStream* output);

}  // namespace devlib
