// Writing pixels back as image files with their camera properties, rotating images, and
// encoding or decoding plain JPEG views.
#pragma once

#include <stdint.h>

#include "ihlImageObject.h"
#include "ihlParse.h"

namespace ihl {

int32_t Convert(ImageObject* object, qllStream* mainPixels, qllStream* thumbnailPixels, int32_t thumbnailWidth,
                int32_t thumbnailHeight, uint8_t outputKind, const uint8_t* properties, const uint16_t* leaveOut,
                qllStream* output);
int32_t RotateImage(qllStream* source, uint8_t kind, int16_t code, qllStream* destination);
int32_t EncodeView(qllStream* pixels, uint8_t outputKind, const int32_t* size, qllStream* output);
int32_t DecodeView(qllStream* jpeg, uint8_t kind, qlDevT_Dimension* dimension, qllStream* pixels);
int32_t EncodePlainJpeg(qllStream* pixels, int32_t width, int32_t height, int32_t quality, qllStream* jpeg);

// The records a conversion starts from: the shooting record without values, the rest empty.
void ResetConversionRecords(ParseRecords& records);
// The picture's date becomes now when it has none; the pixels handed over are 24-bit.
void PrepareConversionRecords(ParseRecords& records);

}  // namespace ihl
