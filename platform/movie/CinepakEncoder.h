// Cinepak tiles coded here rather than by libavcodec: its encoder searches many codebook sizes
// with a full vector quantiser for each, ten times the time of every other tile codec. This one
// trains one pair of 256-entry codebooks a strip by k-means on a sample of the strip's vectors,
// with an exact nearest-entry search pruned by each entry's luminance sum, and picks one or
// four vectors a block by the error saved per byte spent.
#pragma once

#include <cstdint>
#include <vector>

#include "image/ImageStatus.h"
#include "image/RgbImage.h"

namespace platform {

// A key frame in colour (12 bits a pixel), every strip with its own codebooks. The tile's
// sides need not be multiples of four: the last column and row are repeated.
ImageStatus EncodeCinepakTile(const RgbImage& tile, uint32_t spatialQuality, std::vector<uint8_t>& out);

}  // namespace platform
