// Turning an image into image data: its stored thumbnail, a reduced image, or a full-size
// development, by the develop library of its line, the second line's preview, or the outside
// RAW editor.
#pragma once

#include <stdint.h>

#include "ihlImageObject.h"

namespace ihl {

int32_t Develop(ImageObject& object, uint32_t type, uint8_t outputKind, qlDevT_Dimension* dimension,
                qllStream* output);

// Whether the first line's develop library develops the model at full size itself.
bool IsFullModel(int32_t modelId);

// The RAW editor's road for a full-size development.
int32_t DevelopWithRawEditor(ImageObject& object, uint8_t outputKind, qllStream* output);

}  // namespace ihl
