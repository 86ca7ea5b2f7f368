// A growable memory stream the library makes for its own temporary property output.
#pragma once

#include <cstdint>

#include "qllStream.h"

int32_t qlCreateGrowBufferStream(uint32_t initialSize, uint32_t growStep, qllStream** out);
int32_t qlGetGrowBufferData(qllStream* stream, uint8_t** data, uint32_t* size);
int32_t qlDisposeGrowBufferStream(qllStream* stream);
