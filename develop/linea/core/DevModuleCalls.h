// What the RAW modules answer to: the develop request and the five functions every module
// exports. Module objects are pointer-wide handles made by the module.
#pragma once

#include <cstdint>

#include "qllStream.h"

namespace devlib {

#pragma pack(push, 2)
// Passed by value: the request kind (2 from this library), the inclusive rectangle in full-image
// pixels and the scale in 1/4096.
struct qlcDevelopRequest {
    int16_t kind;
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    int32_t scale;
};
#pragma pack(pop)
static_assert(sizeof(qlcDevelopRequest) == 22, "the develop request is 22 bytes packed");

using ModuleCreateFn = int32_t (*)(qllStream* file, uintptr_t* moduleObject);
using ModuleDevelopFn = int32_t (*)(uintptr_t moduleObject, uint32_t mode, qlcDevelopRequest request,
                                    uint8_t lineKind, void* params, qllStream* output);
using ModuleObjectFn = int32_t (*)(uintptr_t moduleObject);
using ModuleReplaceStreamFn = int32_t (*)(uintptr_t moduleObject, qllStream* source);

}  // namespace devlib
