/*
 * Splits a brightness of 32 steps per doubling into a part up to 2 and the rest, so 48 gives 2 and
 * 2^0.5, and finds a stage's input by kind.
 */
#include "colour/qlColourStage.h"

#include <cmath>

#include "qlRawModStatus.h"

double qlBrightnessUpToTwo(int32_t p)
{
    return p >= 32 ? 2.0 : std::pow(2.0, p * 0.03125);
}

int32_t qlWhiteBalanceBrightness(const qlcDevelopParams& block, double* f)
{
    // A refused block leaves *f unwritten.
    if (block.wbGiven == 0 || !qlBrightnessInRange(block.exposure))
        return QL_RAW_BAD_SETTING;
    const int32_t p = block.exposure;
    *f = p > 32 ? std::pow(2.0, (p - 32) * 0.03125) : 1.0;
    return 0;
}

qlcImgProc* qlLastInputOfKind(const qlcImgProc& stage, int32_t kind)
{
    // Stays null when no slot matches.
    qlcImgProc* found = nullptr;
    for (int slot = 0; slot < qlcImgProc::kSlots; ++slot)
        if (qlcImgProc* in = stage.Input(slot); in && in->Kind() == kind)
            found = in;
    return found;
}
