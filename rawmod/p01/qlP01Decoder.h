// The sensor data of the two oldest cameras: 10-bit samples coded whole (no low-bit area), the
// coded data as far into the heap's first record as the decoder record's two offsets say, no
// progress of its own. The coding itself is the one every VKF decoder of the framework reads.
// The record bounds the data, so that a record cut short is refused rather than the records
// behind it read as coded data; what it holds behind the last block is ignored.
#pragma once

#include <stdint.h>

#include "qlP01DevelopInfo.h"
#include "qlP01Geometry.h"
#include "qllStream.h"

namespace p01 {

// Decodes the source's sensor data into the plane stream, geometry.sensorWidth x sensorHeight
// unsigned 16-bit samples in raster order. 0, or: 98 for a stream without the operations needed,
// 32 when the plane refuses to open, 3 without memory, 2 for corrupt data (including coded data
// that ends inside its record before every sample was produced), else a stream's status.
int32_t VkfPlay_DecodeSensorData(qllStream* source, qlAwbGeometry geometry, const qlP01DevelopInfo& info,
                                 qllStream* plane);

}  // namespace p01
