// Constant tables of the AWB library's fixed-point exponential and logarithm.
#pragma once

#include <stdint.h>

namespace awbtables {

extern const uint16_t kExpUp[32];    // 2^(k/32) in thousandths
extern const uint16_t kExpDown[32];  // 2^(-k/32) in thousandths
extern const int16_t kLog2x32[512];  // 32 log2 n, in 1/32 steps

}  // namespace awbtables
