/*
 * Bounds a JPEG's size from below using its header alone, by summing the 8 x 8 blocks of each
 * component.
 */
#include <algorithm>

#include "image/JpegLibParts.h"

namespace platform {

uint64_t LeastCodedBytes(const jpeg_decompress_struct& info)
{
    if (info.num_components <= 0)
        return 0;
    int maxH = 1, maxV = 1;
    for (int i = 0; i < info.num_components; ++i) {
        maxH = std::max(maxH, info.comp_info[i].h_samp_factor);
        maxV = std::max(maxV, info.comp_info[i].v_samp_factor);
    }
    uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& c = info.comp_info[i];
        // Both divisions round up: width 17 at half sampling gives 9 samples, hence 2 blocks.
        uint64_t wide = (uint64_t(info.image_width) * c.h_samp_factor + maxH - 1) / maxH;
        uint64_t high = (uint64_t(info.image_height) * c.v_samp_factor + maxV - 1) / maxV;
        blocks += (wide + 7) / 8 * ((high + 7) / 8);
    }
    // Rounds down to whole bytes: 100 blocks give 12, or 1 with arithmetic coding.
    return info.arith_code ? blocks / 64 : blocks / 8;
}

}  // namespace platform
