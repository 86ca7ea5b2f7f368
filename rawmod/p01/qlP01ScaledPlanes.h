// The four colour planes of a develop request in mode 2: the mosaic interpolated into four
// full-size planes (channels 3, 2, 0, 1), sampled at the request's scale, and copied into the
// reduced cache one plane after the other. Progress goes out as the develop's running count.
#pragma once

#include <stdint.h>

#include "qlDevelopRecords.h"
#include "qlP01Geometry.h"
#include "qllStream.h"

namespace p01 {

// The develop's intermediate reports: a running count (0, 1, 2, ...) to a stream that asks for
// every step; a non-zero status asks the develop to stop.
struct VkfPlay_Progress {
    const qllStream* out;
    uint16_t count;
};
int32_t VkfPlay_ReportProgress(VkfPlay_Progress* progress);

// 0x20110000 without memory, the stream's status, a progress status; 96 for a request larger than
// the sensor (a scale above 4096), which the planes cannot hold.
int32_t VkfPlay_MakeScaledPlanes(qllStream* plane, qlAwbGeometry full, qlAwbGeometry request, uint16_t* cache,
                                 qlcDevelopRequest developRequest, VkfPlay_Progress* progress);
// Planes of W x H samples: 0 the channel-3 colour, 1 channel 2, 2 channel 0, 3 channel 1, each
// site's own sample where the mosaic has it and the mean of its neighbours of that colour
// elsewhere; one-sample borders stay 0.
int32_t VkfPlay_DemosaicPlanes(qllStream* plane, qlAwbGeometry full, uint16_t* planes[4], VkfPlay_Progress* progress);
// Nearest-neighbour sampling at scale / 4096 (below 1), in place.
int32_t VkfPlay_ResamplePlanes(qlAwbGeometry full, qlAwbGeometry request, int32_t scale, uint16_t* planes[4],
                               VkfPlay_Progress* progress);

}  // namespace p01
