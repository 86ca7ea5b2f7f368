// Lossless quarter and half turns of camera JPEG files: the codec turns the main image and the
// thumbnail, the orientation-dependent properties are rewritten, and the DCF writer puts the
// file back together.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlibb {

// Rewrites the properties and description of a turn; the list grows by property 131 when it
// has none (the caller leaves room for one more entry and its terminating null).
int32_t qlRotateProperties(qlBaseFullViewProperties* description, uint32_t* count, qlRuntimeTypeProperty** list,
                           int16_t rotation, qllStream* spare);
int32_t RotateJpeg(qllStream* source, int16_t rotation, qllStream* output);

}  // namespace devlibb
