// The compressors a panorama movie's tiles can be stored with, as a table: each row
// names its QuickTime codec type and either encodes a tile or is not available here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/ImageStatus.h"
#include "image/RgbImage.h"

namespace platform {

// QuickTime's spatial quality scale.
constexpr uint32_t kCodecLowQuality = 0x100;
constexpr uint32_t kCodecNormalQuality = 0x200;
constexpr uint32_t kCodecHighQuality = 0x300;
constexpr uint32_t kCodecMaxQuality = 0x3FF;
constexpr uint32_t kCodecLosslessQuality = 0x400;

// QuickTime's depth of 256 shades of grey.
constexpr int kGreyDepth = 40;

struct TileCodec {
    const char* type;  // four characters, such as "jpeg"
    const char* name;  // as the image description stores it
    int depth;         // bits a pixel the compressed colour tiles hold
    bool greyToo;      // can store shades of grey only (depth 40)
    // Null when no library of this system can write the codec.
    ImageStatus (*encode)(const RgbImage& tile, uint32_t quality, bool grey, std::vector<uint8_t>& out);
    // Back to pixels, for the compression settings' test image.
    ImageStatus (*decode)(const std::vector<uint8_t>& data, int width, int height, RgbImage& out);

    bool available() const { return encode != nullptr; }
    // The depth the tiles are stored with for a depth the settings ask for.
    int DepthFor(int requested) const { return requested == kGreyDepth && greyToo ? kGreyDepth : depth; }
    bool StoresGrey(int requested) const { return DepthFor(requested) == kGreyDepth; }
};

// Every codec the compression settings may name.
const std::vector<TileCodec>& TileCodecs();
// Null for a type that is not in the table.
const TileCodec* FindTileCodec(const std::string& type);
// The codec a movie is written with unless the user chose another.
const char* DefaultTileCodec();

// libjpeg's quality (1-100) for a spatial quality.
int JpegQualityFor(uint32_t spatialQuality);

// The video sample description of tiles compressed with `codec`.
std::vector<uint8_t> ImageDescription(const TileCodec& codec, int width, int height, uint32_t quality,
                                      int depth);

}  // namespace platform
