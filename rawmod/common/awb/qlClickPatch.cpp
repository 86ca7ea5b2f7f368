/*
 * Clamps the patch's corner to 0 ... side - 20, a range the size test keeps valid: in 100 columns,
 * 95 becomes 80.
 */
#include "awb/qlClickPatch.h"

#include <algorithm>

bool qlPlaceClickPatch(int64_t left, int64_t top, int64_t planeWidth, int64_t planeHeight, qlClickPatch* patch)
{
    if (planeWidth < kClickPatchSize || planeHeight < kClickPatchSize)
        return false;
    patch->left = int32_t(std::clamp<int64_t>(left, 0, planeWidth - kClickPatchSize));
    patch->top = int32_t(std::clamp<int64_t>(top, 0, planeHeight - kClickPatchSize));
    return true;
}
