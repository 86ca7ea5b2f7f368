// The develop dispatch: a RAW object developed into a client's output kind, the full picture, a
// region or a scaled picture, a 160 x 120 thumbnail, or the camera's embedded preview or
// thumbnail. Full-size and changed-parameter develops go to the RAW module; small develops with
// the capture's parameters are served from the embedded preview when it is large enough.
#pragma once

#include <cstdint>

#include "DevRawObject.h"

namespace devlib {

enum DevelopType : uint32_t {
    kDevelopFull = 0,
    kDevelopThumbnail = 1,
    kDevelopScaled = 2,
    kDevelopPreview = 4,
    kDevelopPreviewToo = 5,
    kDevelopCameraThumbnail = 7,
};

enum EmbeddedImage : uint8_t { kEmbeddedPreview = 1, kEmbeddedThumbnail = 2 };

constexpr int32_t kThumbnailWidth = 160;
constexpr int32_t kThumbnailHeight = 120;

// QLDevelopEx: statuses with the library's prefix.
int32_t qlDevDevelopEx(qlDevT_RAWObject* object, uint32_t type, uint8_t format, qlDevT_Dimension* region,
                       qllStream* output);

int32_t qlDevDevelopCore(qlDevT_RAWObject& object, uint32_t type, uint8_t format, qlDevT_Dimension* region,
                         qllStream* output);

// The embedded JPEG (preview or thumbnail) into the output: decoded into 8-bit lines (format
// 4), a BMP (13, 14), or a TIFF or 16-bit lines (3, 7) through an output chain; any other format
// gets the JPEG bytes unchanged.
int32_t qlDevDevelopEmbedded(qlDevT_RAWObject& object, uint8_t which, uint8_t format, qllStream* output);

// The preview size of the object: 640 x 480 for family 1, property 134's for family 0.
void DevelopPreviewSize(const qlDevT_RAWObject& object, int32_t& width, int32_t& height);

}  // namespace devlib
