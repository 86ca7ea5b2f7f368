// The checks the desktop application makes before it lets photographs be stitched.
#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "Photo.h"

namespace qlstitch {

// Throws Failure when a photo of that size cannot be stitched (too small or too narrow).
void CheckPhotoSize(const std::string& path, int width, int height);

// Throws Failure for the first check that fails; returns the 35 mm focal length to
// stitch with (0 for a scan, which needs none).
double CheckPhotos(const std::vector<Photo>& photos, const Options& options);

}  // namespace qlstitch
