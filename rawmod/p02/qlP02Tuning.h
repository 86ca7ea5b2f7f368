// The tuning of the file that this module's stages read: the image-processing bytes copied from
// the develop record before every develop, one 16-byte group per sharpness setting.
#pragma once

#include <stdint.h>

#include "stages/qlcImgProc.h"

namespace p02 {

// Byte offsets in the tuning of the sharpness-0 group's words; the group of setting s lies
// 16 x s bytes further on.
enum : int32_t {
    kTuningHorizontalKernel = 48,  // the A-filter's horizontal kernel code
    kTuningVerticalKernel = 50,    // the vertical low-pass setting
    kTuningGroupBytes = 16
};

// The develop's sharpness setting (-1, 0 or 1) and the tuning bytes of the stage's RAW object:
// 0, or 96 for another setting or a stage without a develop of this module.
int32_t qlDevelopTuning(const qlcImgProc& stage, int32_t* sharpness, const uint8_t** tuning);

// The signed 16-bit tuning word at base + 16 x s for the develop's sharpness setting s: 0, or
// 96 for a setting other than -1, 0 and 1 or a stage without a develop of this module.
int32_t qlTuningWord(const qlcImgProc& stage, int32_t base, int16_t* value);

}  // namespace p02
