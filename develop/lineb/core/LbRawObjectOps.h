// The RAW object operations behind the exports; results as the exports return them.
#pragma once

#include <cstdint>

#include "LbRawObject.h"

namespace devlibb {

int32_t CreateRawObject(qllStream* file, qlDevT_RAWObject** out);
int32_t CreatePluralRawObject(uint32_t modelId, qlDevT_RAWObject** out);
int32_t DisposeRawObject(qlDevT_RAWObject* object);
int32_t UnFocusRawObject(qlDevT_RAWObject* object);
int32_t ReplaceStreamOfRaw(qlDevT_RAWObject* object, qllStream* source);

}  // namespace devlibb
