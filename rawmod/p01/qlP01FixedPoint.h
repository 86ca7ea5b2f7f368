// The fixed-point steps the line routines share: signed 32-bit values divided by a power of two
// toward zero (add 2^k - 1 to a negative value, then shift arithmetically) and clamped to a
// signed 16-bit sample.
#pragma once

#include <stdint.h>

#include <algorithm>

namespace p01 {

inline int32_t VkfPlay_TowardZero(int32_t v, int k)
{
    return (v < 0 ? v + ((1 << k) - 1) : v) >> k;
}

inline int16_t VkfPlay_Clamp16(int32_t v)
{
    return int16_t(std::clamp<int32_t>(v, -32768, 32767));
}

}  // namespace p01
