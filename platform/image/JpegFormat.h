// JPEG through libjpeg-turbo.
#pragma once

#include <string>
#include <vector>

#include "image/ImageFile.h"

namespace platform {

ImageStatus ReadJpeg(const std::string& path, ImageFile& out, const ReadOptions& options);
ImageStatus WriteJpeg(const std::string& path, const RgbImage& image, const WriteOptions& options);
// The same stream into memory: the panorama movie's Photo-JPEG tiles.
ImageStatus EncodeJpeg(const RgbImage& image, const WriteOptions& options, std::vector<uint8_t>& out);

}  // namespace platform
