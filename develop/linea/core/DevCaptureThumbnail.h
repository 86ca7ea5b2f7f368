// The thumbnail of a camera file as shot, without a client-made RAW object: a RAW file's
// 160 x 120 thumbnail through a temporary RAW object, a JPEG-type file's DCF thumbnail copied or
// decoded into the requested output.
#pragma once

#include <cstdint>

#include "qlImageRecords.h"
#include "qllStream.h"

namespace devlib {

// size: width and height out, area: left, right, top, bottom out; both may be null and are
// written only when a thumbnail was produced. Statuses carry the library's top byte.
int32_t qlDevGetAtCaptureThumbnail(qllStream* file, uint8_t format, int32_t* size, qlRect* area, qllStream* output);

}  // namespace devlib
