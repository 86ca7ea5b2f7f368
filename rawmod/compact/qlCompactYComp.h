// What the luminance compensation of the later compact generation shares between its modules.
#pragma once

#include <stdint.h>

// The colour-difference threshold of a compensation record's threshold code: 32 per step, code
// 3 counting as 4.
constexpr int32_t qlCompactYCompThreshold(int32_t code)
{
    return 32 * (code == 3 ? 4 : code);
}
