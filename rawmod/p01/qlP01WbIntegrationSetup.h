// The set-up of the white-balance integration for one mode: the locus, zone bounds and
// tolerances taken from the engine's adjustment table, the codec's fixed windows and block sizes,
// the result records cleared, and the pass run over the work plane.
#pragma once

#include <stdint.h>

#include "AWBadj.h"
#include "qlP01WbIntegration.h"

namespace p01 {

struct VkfPlay_IntegParams {
    int16_t upperTolerance;
    int16_t lowerLimit;      // never above 0, never below -128
    int16_t slopes[5];       // entries 1 ... 4: the four locus segments
    int16_t intercepts[5];
    int16_t segmentBounds[5];
    int16_t zoneBounds[9];   // V[0 ... 8]
};

int32_t VkfPlay_InitZones(WbIntegZone zones[8], const int16_t bounds[9]);
int32_t VkfPlay_ClearBlocks(WbIntegBlock blocks[64]);
VkfPlay_IntegParams AWBdrv_GetIntegParams(const AwbAdjustTable& table, int16_t modeByte, int16_t sceneLevel);
// The integration of the plane for the white-balance mode (stored as the engine's mode), with the
// table loaded; the pass's status.
int32_t VkfPlay_IntegrateForMode(int16_t mode, qllStream* plane, WbIntegZone zones[8], WbIntegBlock blocks[64],
                                 int32_t width, int32_t height);

}  // namespace p01
