// A minimal Exif block for the sample photos: focal length and focal-plane resolution,
// and an orientation when it is not the plain 1.
#pragma once

#include <vector>

namespace qlstitch {

// An APP1 payload whose focal data give `focal35mm` through the engine's rule for a
// photo of width x height pixels shot with a lens of `focalMm`.
std::vector<unsigned char> MakeFocalExif(double focalMm, double focal35mm, unsigned width,
                                         unsigned height, int orientation = 1);

}  // namespace qlstitch
