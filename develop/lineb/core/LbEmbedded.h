// The finished images a camera file carries beside its sensor data (the embedded JPEG, the LCD
// image of TIFF-based files, the DCF thumbnail), written as pixel rows (format 4), BMP (13
// bottom-up, 14 top-down) or JPEG bytes (any other format), whole or scaled to a target size.
#pragma once

#include <cstdint>

#include "LbRawObject.h"
#include "qllStream.h"

namespace devlibb {

int32_t qlWriteEmbeddedImageScaled(qllStream* source, qllStream* output, uint8_t format, int32_t tw, int32_t th);
int32_t qlWriteEmbeddedImageScaled(qlDevT_RAWObject* object, qllStream* output, uint8_t format, int32_t tw,
                                   int32_t th);
int32_t qlWriteEmbeddedJpeg(qlDevT_RAWObject* object, uint8_t format, qllStream* output);
int32_t qlWriteDcfThumbnail(qllStream* source, uint8_t format, qllStream* output);
int32_t qlWriteLcdJpeg(qllStream* source, uint8_t format, qllStream* output);
int32_t qlWriteLcdRgb(qllStream* source, uint8_t format, qllStream* output);
int32_t qlWriteEmbeddedAsDcf(qlDevT_RAWObject* object, uint8_t format, qllStream* output);

int32_t GetAtCaptureThumbnail(qllStream* file, uint8_t format, int32_t size[2], qlRect* area, qllStream* output);
int32_t GetThinImageSize(qllStream* file, int32_t* width, int32_t* height);
int32_t GetExtractJpegSize(qllStream* file, int32_t* width, int32_t* height);

// The power-of-two reduction, fitted size and border of a scaled embedded image.
struct ScalePlan {
    int32_t factor;           // K
    int32_t reducedWidth;     // L
    int32_t reducedHeight;    // M
    int32_t fittedWidth;
    int32_t fittedHeight;
    bool resize;              // an area resize from L x M to the fitted size
    bool border;              // the fitted size centred on the target
};
// False when the image is smaller than the target in either direction.
bool PlanScale(int32_t g, int32_t h, int32_t tw, int32_t th, ScalePlan* plan);

}  // namespace devlibb
