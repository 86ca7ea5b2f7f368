// The framework's stages as the compact generation runs them, for both of its modules.
#pragma once

#include "qlRawModProfile.h"

namespace compact {

// Integer white balance without an upper clip (on both paths), the signed minimum where no
// green estimate wins the colour differences, the 8-bit output by the 16-bit output's
// coefficients, truncated; the brightness gain curve in level and slope pairs and its
// strong-detail bound the same in every column; the sharpening sum whole between the edges; the
// decimation inside the area.
constexpr qlCodecSwitches kCodecSwitches = {
    .coringBoundFlat = true,
    .brightnessCurveInPairs = true,
    .whiteBalanceInteger = true,
    .colourDiffSignedMinimum = true,
    .output8FromWideCoefficients = true,
    .sharpeningSumWholeInside = true,
    .decimationClampedToArea = true,
};

}  // namespace compact
