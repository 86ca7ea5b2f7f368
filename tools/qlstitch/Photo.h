// A photograph as qlstitch reads it: upright pixels and what Exif says of the lens.
#pragma once

#include <string>

#include "image/RgbImage.h"

class CDib;

namespace qlstitch {

using Image = platform::RgbImage;  // rows from the top, blue-green-red bytes

struct Photo {
    std::string path;
    Image image;  // without pixels once they were handed to a DIB; the size stays
    double focal35mm = -1;  // 35 mm equivalent from Exif; not above 0 when unknown
};

// Reads a JPEG (turned upright by its Exif orientation), TIFF or BMP file, told apart
// by their first bytes. Throws Failure with kExitUnreadablePhoto or
// kExitUnsupportedFormat. With `dib`, the pixels go into it as a 24-bit DIB instead of
// into the photo's image, upright JPEGs straight from the decoder.
Photo ReadPhoto(const std::string& path, CDib* dib = nullptr);

}  // namespace qlstitch
