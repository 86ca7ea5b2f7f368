// The built-in low-pass kernels of the horizontal and vertical filter stages.
#pragma once

#include <stdint.h>

struct qlFilterKernel {
    int32_t taps;
    int32_t values[9];
    int32_t normaliser;
};

// The kernel of 3, 5, 7 or 9 taps; null for any other count.
const qlFilterKernel* qlBuiltInKernel(int32_t taps);
