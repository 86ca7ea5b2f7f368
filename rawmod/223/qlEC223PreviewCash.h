// The scale-512 cache of an EC223 RAW object, filled from the 16-bit RGB image the VK2 file
// stores beside the sensor data (its third directory) instead of from the decoded plane.
#pragma once

#include <stdint.h>

#include "module/qlcRawInfo.h"
#include "qlcImgLayout.h"

namespace ec223 {

// The stored image's status when it cannot be read whole.
constexpr int32_t kStoredImageShort = 39;

// Fills the scale-512 cache over the layout's area with the stored image's pixels in storage
// order, area width a line; a cache that exists is kept as it is. 0; the source's open or seek
// status; 39 for a read that fails or comes up short, or an image smaller than the area; 3
// without memory.
int32_t qlMakePreviewCash(qlcRawInfo& raw, const qlcImgLayout& layout);

}  // namespace ec223
