// The sharpening rules of the EC131_129 module: the compact generation's choice of set and
// amounts (colour effect 100 as the custom effect), and the EC131's gain offset by the camera's
// sharpness step.
#pragma once

#include "qlRawModProfile.h"

namespace p04 {

// For the EC131 the develop-table word the shot's sharpness step (0 ... 6, else 96) chooses;
// 0 for the EC129.
int32_t qlSharpnessGainOffset(const qlcRawInfo* raw, int32_t* offset);

extern const qlSharpeningRules kSharpening;

}  // namespace p04
