// A photograph as qlstitch reads it: upright pixels and what Exif says of the lens.
#pragma once

#include <string>

#include "image/RgbImage.h"

namespace qlstitch {

using Image = platform::RgbImage;  // rows from the top, blue-green-red bytes

struct Photo {
    std::string path;
    Image image;
    double focal35mm = -1;  // 35 mm equivalent from Exif; not above 0 when unknown
};

// Reads a JPEG (turned upright by its Exif orientation), TIFF or BMP file, told apart
// by their first bytes. Throws Failure with kExitUnreadablePhoto or
// kExitUnsupportedFormat.
Photo ReadPhoto(const std::string& path);

}  // namespace qlstitch
