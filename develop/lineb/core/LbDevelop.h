// The develop entries: a RAW object into pixel rows, a BMP or a JPEG, through its family or
// from the camera's embedded images.
#pragma once

#include <cstdint>

#include "LbRawObject.h"
#include "qlImageRecords.h"
#include "qllStream.h"

namespace devlibb {

int32_t DevelopEx(qlDevT_RAWObject* object, int32_t type, uint8_t format, qlDevT_Dimension* region,
                  qllStream* output);

// Output size of a region on a w x h image; clips right and bottom into the region.
void qlOutputSizeOfRegion(qlDevT_Dimension* region, int32_t w, int32_t h, int32_t* width, int32_t* height);
// The target size when the embedded preview can stand in for a develop.
bool qlEmbeddedImageSuffices(qlDevT_RAWObject* object, int32_t type, const qlDevT_Dimension& region,
                             int32_t previewWidth, int32_t previewHeight, int32_t* width, int32_t* height);
// QLDevelop: a camera file or a plain JPEG through the codec.
int32_t DevelopFile(qllStream* source, uint8_t format, int16_t flag, qllStream* output, uint32_t options);
int32_t qlDevelopThroughFamily(qlDevT_RAWObject* object, int32_t type, uint8_t format, qlDevT_Dimension* region,
                               qllStream* output);

}  // namespace devlibb
