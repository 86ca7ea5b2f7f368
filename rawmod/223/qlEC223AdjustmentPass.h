// The adjustment pass of an EC223 develop's parameters, after the base pass: the luminance-mix
// record, the colour-parameter block, the effect levels, the sensitivity refinements, the
// brightness tables and the sharpening levels below full scale, in that order.
#pragma once

#include <stdint.h>

#include "qlEC223DevelopInfo.h"
#include "qlEC223DevelopParams.h"
#include "qlEC223UserParams.h"

namespace ec223 {

// 0, or the first step's nonzero status (the blocks then stay as far as they were filled).
// scale: the develop region's, in 1/4096.
int32_t qlComputeDevelopParams(const uint8_t* wbData, const qlEC223UserParams& user, const qlParamSource& source,
                               const qlVK2developInfo& info, int32_t developKind, int32_t scale,
                               int32_t* developParams, int32_t* colourParams);

}  // namespace ec223
