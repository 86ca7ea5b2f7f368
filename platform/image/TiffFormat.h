// TIFF through libtiff.
#pragma once

#include <string>

#include "image/ImageFile.h"

namespace platform {

ImageStatus ReadTiff(const std::string& path, ImageFile& out, const ReadOptions& options);
ImageStatus WriteTiff(const std::string& path, const RgbImage& image, const WriteOptions& options);

}  // namespace platform
