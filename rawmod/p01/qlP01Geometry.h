// The geometry record the develop steps pass one another by value: the sensor, its active area,
// its optical-black strip, the line count and the output area; at full size, at one sixth and
// at a develop request's scale.
#pragma once

#include <stdint.h>

#include "qlDevelopRecords.h"
#include "qlcImgLayout.h"

namespace p01 {

struct qlAwbGeometry {
    char tag[2];  // 'I', 'I'
    uint16_t sensorWidth, sensorHeight;
    uint16_t activeLeft, activeTop, activeWidth, activeHeight;
    uint16_t blackLeft, blackTop, blackWidth, blackHeight;
    uint16_t lineCount;
    uint16_t outputLeft, outputTop, outputWidth, outputHeight;
};

// The full geometry of a sensor record (inclusive bounds become widths and heights).
qlAwbGeometry VkfPlay_FullGeometry(const qlcImgLayout& sensor);

// One sixth: the sensor's size in whole 2 x 2 cells of twelve samples, every other field a sixth,
// no strip lines.
void VkfPlay_ReduceGeometry(const qlAwbGeometry* full, qlAwbGeometry* reduced);

// The geometry of a develop request at its scale (1/4096), its rectangle taken in pixels of the
// scaled active area. A rectangle that runs past the scaled active area is clipped to it; 96 for
// a scale outside 1 ... 4096 or a rectangle that starts outside the area (out is then unwritten).
int32_t VkfPlay_ScaleGeometry(const qlAwbGeometry* full, qlAwbGeometry* out, qlcDevelopRequest request);

}  // namespace p01
