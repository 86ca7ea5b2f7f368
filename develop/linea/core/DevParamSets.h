// Values at capture, the defaults of parameter-only objects and the comparison of two sets.
#pragma once

#include <cstdint>

#include "DevRawObject.h"

namespace devlib {

// Kinds of set a comparison or a value read names.
enum SetKind : uint32_t { kAtCapture = 0, kEditSet = 1, kMinimum = 2, kMaximum = 3, kDefault = 4, kReflectedSet = 5 };

int32_t qlDevAtCaptureF0(qlDevT_RAWObject& object, qlDevT_ParamSet& set);
int32_t qlDevAtCaptureF1(qlDevT_RAWObject& object, qlDevT_ParamSet& set);
void qlDevPluralDefaultsF0(const qlDevT_RAWObject& object, qlDevT_ParamSet& set);
void qlDevPluralDefaultsF1(qlDevT_ParamSet& set);
// The values at capture of the object's family (the defaults for a parameter-only object);
// kNotSupported for another family.
int32_t AtCaptureValues(qlDevT_RAWObject& object, qlDevT_ParamSet& set);
// 1 equal, 0 different; a bad kind or a failed computation counts as different.
int qlDevCompareSets(qlDevT_RAWObject& object, uint32_t kindA, uint32_t kindB, bool strict);

int32_t qlDevReflectParamValues(qlDevT_RAWObject* object, uint32_t direction);
int32_t qlDevSetAllParamValueToAtCapture(qlDevT_RAWObject* object);
int32_t qlDevCompareParamValues(qlDevT_RAWObject* object, uint32_t kindA, uint32_t kindB);
int32_t qlDevCopyClickWBCoefs(const qlDevT_RAWObject* from, qlDevT_RAWObject* to);

}  // namespace devlib
