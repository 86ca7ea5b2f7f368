// Whether the panorama fits its output format at the chosen scale, decided before the
// render: a render of minutes must not end in a file its format cannot hold.
#pragma once

#include <functional>
#include <string>

#include "image/ImageFormat.h"
#include "WinTypes.h"

namespace qlstitch {

// The output's size in pixels at a scale in percent.
using SizeAtScale = std::function<tagSIZE(double scalePercent)>;

// The largest whole percentage, at most `scalePercent`, at which the output fits the
// format's limits; 0 when none from 1 up does.
int FittingScale(platform::ImageFormat format, double scalePercent, const SizeAtScale& sizeAt);

// Throws Failure (the output cannot be written) when the output at `scalePercent` is
// beyond its format's limits, with the limit, the size and a scale that fits.
void CheckOutputFits(const std::string& target, double scalePercent, const SizeAtScale& sizeAt);

}  // namespace qlstitch
