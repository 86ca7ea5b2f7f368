/*
 * Looks up a fixed kernel by its tap count; the pointer refers to static storage.
 */
#include "stages/qlFilterKernels.h"

namespace {

// Each normaliser is the sum of its taps, such as 1+2+2+2+1 = 8.
constexpr qlFilterKernel kKernels[] = {
    {3, {1, 2, 1}, 4},
    {5, {1, 2, 2, 2, 1}, 8},
    {7, {1, 2, 3, 4, 3, 2, 1}, 16},
    {9, {1, 2, 3, 4, 5, 4, 3, 2, 1}, 25},
};

}  // namespace

const qlFilterKernel* qlBuiltInKernel(int32_t taps)
{
    for (const qlFilterKernel& k : kKernels)
        if (k.taps == taps)
            return &k;
    return nullptr;
}
