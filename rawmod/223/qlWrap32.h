// The 32-bit integer arithmetic the EC223 computations are stated in, over values that come from
// the file: sums and products wrap as 32-bit registers do (never undefined behaviour), and a
// division truncates toward zero.
#pragma once

#include <stdint.h>

namespace ec223::w32 {

inline int32_t add(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

inline int32_t sub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

inline int32_t mul(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}

// The caller makes sure b is not 0; the one quotient that does not fit wraps.
inline int32_t div(int32_t a, int32_t b)
{
    return b == -1 ? int32_t(0u - uint32_t(a)) : a / b;
}

}  // namespace ec223::w32
