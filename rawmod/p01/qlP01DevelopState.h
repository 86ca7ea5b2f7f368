// What one develop holds from its entry to its return: the progress count of its intermediate
// reports, the work plane, the reduced cache, the thumbnail source and the thumbnail. One develop
// runs at a time in the process, so the state is the develop's own and emptied on every return.
#pragma once

#include <stdint.h>

#include "qlP01ScaledPlanes.h"
#include "qllStream.h"

namespace p01 {

struct VkfPlay_DevelopState {
    VkfPlay_Progress progress{};
    qllStream* workPlane = nullptr;
    qllStream* reducedCache = nullptr;
    qllStream* thumbnailSource = nullptr;
    uint8_t* thumbnail = nullptr;
};

// Disposes of the three streams with their buffers and frees the thumbnail, each when present,
// and clears the progress count.
void VkfPlay_ReleaseDevelopState(VkfPlay_DevelopState* state);

}  // namespace p01
