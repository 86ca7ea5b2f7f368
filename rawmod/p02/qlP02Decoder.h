// The module's decoding of the sensor data: the framework's coding, 10-bit samples without a
// low-bit area, no progress.
#pragma once

#include <stdint.h>

#include "info/qlDevelopInfo.h"
#include "qllStream.h"

namespace p02 {

// 0, 98 (a stream without the operations needed), 32 (the plane refuses to open), 3, 2 (coded
// data that is corrupt, cut short, or a sensor record the blocks cannot fill), or a stream's
// status.
int32_t qlVkfDecode(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress);

}  // namespace p02
