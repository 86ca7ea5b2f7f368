// The system unit's light-source prior: the weight trapezoid of a light-source type over the
// normalised x of a block or gain set, and the x limits it sets.
#pragma once

#include <stdint.h>

#include "AwbEstimate.h"

namespace p01 {

struct AwbTrapezoid {
    int16_t w[4];
};

// The trapezoid of a condition: preset 5's under flash, a preset's for types 1 ... 5, else the
// automatic one at the scene level.
AwbTrapezoid AwbTrapezoidOf(const AwbAdjustTable& table, uint8_t type, uint8_t flash, int16_t sceneLevel);
// 0 ... 100.
int32_t AWBsys_Weight(const AwbAdjustTable& table, const AwbEstimate& estimate, int32_t normalisedX);
// Corners w1 and w2 of the type's trapezoid (the flash lower limit preset 5's w1).
void AWBsys_XLimits(const AwbAdjustTable& table, int16_t sceneLevel, uint8_t type, uint8_t flash, int32_t* lower,
                    int32_t* upper);

// The lower locus tolerance of a type at a scene level.
int16_t AWBsys_LowerTolerance(const AwbAdjustTable& table, uint8_t type, int16_t sceneLevel);

// Accepts the blocks near the white locus (class 1, with their normalised x and weight) and
// rejects the others (class 3); the estimate receives the tolerances and the gains of the
// weighted means of the accepted blocks. 0, or 1 when no block (or no weight) is accepted or a
// mean is 0. first: the first node of the list.
int32_t AWBsys_ClassifyBlocks(const AwbAdjustTable& table, AwbBlockNode* first, AwbEstimate* estimate);

}  // namespace p01
