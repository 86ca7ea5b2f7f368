// The full-size BMP files the engine renders the panorama from: one per photograph, in
// the private temporary folder, as 24-bit bottom-up files.
#pragma once

#include <string>

#include "image/RgbImage.h"

namespace stitchkit {

// Writes the image as the engine's BMP file at path, through a file beside it that
// replaces it only once complete; false, with no file left behind, when it cannot.
bool WriteEngineBmp(const platform::RgbImage& image, const std::string& path);

}  // namespace stitchkit
