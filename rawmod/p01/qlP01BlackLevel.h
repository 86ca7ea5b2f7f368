// The black-level step of a develop on the work plane: the mean of each mosaic channel in the
// sensor's optical-black strip, the white-balance engine fed and the plane integrated for light
// modes 0 and 4, then every sample lowered by its channel's black level, in place.
#pragma once

#include <stdint.h>

#include "qlP01DevelopInfo.h"
#include "qlP01Geometry.h"
#include "qlP01WbIntegration.h"
#include "qllStream.h"

namespace p01 {

int32_t VkfPlay_BlackLevelStep(const qlAwbGeometry* geometry, const qlP01DevelopInfo* info, qllStream* plane);

// Sums and counts by channel over the strip; 0x20120000 when a channel has no sample there.
int32_t VkfPlay_MeasureBlack(const qlAwbGeometry* geometry, qllStream* plane, int32_t sums[4], int32_t counts[4]);
// One line of the strip, columns x0 ... x1 - 1, into fresh line sums and accumulating counts;
// 0x20140011 when x1 lies left of x0.
void VkfPlay_SumChannels(const uint16_t* line, uint16_t row, uint16_t x0, uint16_t x1, int32_t lineSums[4],
                         int32_t counts[4], int32_t* status);
int32_t VkfPlay_IntegrateWb(const qlAwbGeometry* geometry, const qlP01DevelopInfo* info, qllStream* plane,
                            const int32_t sums[4], const int32_t counts[4]);
// The black levels (rounded means) replace the sums; the plane is lowered by them.
int32_t VkfPlay_SubtractBlack(const qlAwbGeometry* geometry, qllStream* plane, int32_t sums[4], const int32_t counts[4]);
void VkfPlay_SubtractBlackLine(uint16_t* line, uint16_t length, uint16_t row, const uint32_t black[4]);

// The integration results of the last step: 0, or 0x20190000 for a null destination.
int32_t VkfPlay_GetWbZones0(WbIntegZone* destination);
int32_t VkfPlay_GetWbZones4(WbIntegZone* destination);
int32_t VkfPlay_GetWbBlocks(WbIntegBlock* destination);

}  // namespace p01
