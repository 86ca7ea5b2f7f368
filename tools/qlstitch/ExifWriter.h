// A minimal Exif block for the sample photos: focal length and focal-plane resolution,
// an orientation when it is not the plain 1, and a camera name when one is given.
#pragma once

#include <string>
#include <vector>

namespace qlstitch {

// An APP1 payload whose focal data give `focal35mm` through the engine's rule for a
// photo of width x height pixels shot with a lens of `focalMm`; `make` and `model` name the
// camera unless empty; a `recorded35mm` above 0 is stored as the camera's own 35 mm
// equivalent.
std::vector<unsigned char> MakeFocalExif(double focalMm, double focal35mm, unsigned width,
                                         unsigned height, int orientation = 1,
                                         const std::string& make = {},
                                         const std::string& model = {},
                                         unsigned recorded35mm = 0);

}  // namespace qlstitch
