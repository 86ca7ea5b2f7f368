// A growing memory stream whose progress reports go to another stream, its owner: the work
// buffer of a develop pass reports into the caller's output.
#pragma once

#include <cstdint>

#include "qllStream.h"

namespace devlibb {

qllStream* qlCreateOwnerMemStream(qllStream* owner, uint32_t capacity, uint16_t progressMode, uint32_t ignored,
                                  const char* name);
// The memory stream behind it, for its buffer and length.
qllStream* qlOwnerMemStreamMemory(qllStream* stream);
int32_t qlDisposeOwnerMemStream(qllStream* stream);

}  // namespace devlibb
