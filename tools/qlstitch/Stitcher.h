// One stitch through the engine, in the order the desktop application makes its
// calls: per-photo BMP files and reduced DIBs, the preview merge, an optional change
// of projection, and the full-size render into a BMP file.
#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "Photo.h"
#include "TempFolder.h"

namespace qlstitch {

// The projection the application picks for a shooting mode and arrangement.
int ProjectionFor(int shootingMode, int mergeDir);

// Stitches the photos (whose pixels it releases as it goes) and returns the path of
// the full-size panorama, a BMP file in `temp`. Throws Failure.
std::string Stitch(std::vector<Photo>& photos, const Options& options, double focal35mm,
                   const TempFolder& temp);

}  // namespace qlstitch
