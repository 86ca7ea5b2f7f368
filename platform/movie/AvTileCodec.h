// The movie tile compressors that Debian's libavcodec writes: Cinepak, Animation, Video,
// Graphics and PNG, and the decoding of a compressed tile for the compression settings' test
// image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/ImageStatus.h"
#include "image/RgbImage.h"

namespace platform {

// type: the QuickTime codec type ("cvid", "rle ", "rpza", "smc ", "png "); grey: store shades
// of grey only, where the codec can.
ImageStatus AvEncodeTile(const std::string& type, const RgbImage& tile, bool grey, std::vector<uint8_t>& out);
ImageStatus AvDecodeTile(const std::string& type, const std::vector<uint8_t>& data, int width, int height,
                         RgbImage& out);

}  // namespace platform
