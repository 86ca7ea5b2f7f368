// The extended conversion: pixels and properties into a JPEG with the full camera information
// of a source image, a plain JPEG or a TIFF.
#pragma once

#include <stdint.h>

#include "ihlImageObject.h"

namespace ihl {

int32_t ConvertEx(ImageObject* object, qllStream* mainPixels, const int32_t* mainSize, qllStream* thumbnailPixels,
                  const int32_t* thumbnailSize, uint8_t outputKind, qlRuntimeTypeProperty* const* properties,
                  const uint16_t* leaveOut, qllStream* output);

}  // namespace ihl
