// The second line's forms of the codec's Exif-TIFF calls (its codecB build), as function types:
// info objects carry the writer's width, height and sample depth in 16-bit fields at bytes 2, 4
// and 6, the camera model id at byte 2070 and the descriptive tags at byte 2082.
#pragma once

#include <stdint.h>

#include "qlPropertyRecords.h"
#include "qllStream.h"

enum {
    QLCODEB_INFO_WIDTH = 2,
    QLCODEB_INFO_HEIGHT = 4,
    QLCODEB_INFO_BITS = 6,
    QLCODEB_INFO_MODEL_ID = 2070,
    QLCODEB_INFO_TAGS = 2082
};

typedef int32_t (*QLCodeB_CreateExifTiffInfoObjectFromFcmPropsFn)(uint8_t bitsMode,
                                                                  const qlBaseFullViewProperties* description,
                                                                  const qlBasePictureProperties* picture,
                                                                  const qlBaseShootingProperties* shooting,
                                                                  qlRuntimeTypeProperty* const* properties,
                                                                  uint16_t option, uintptr_t* info);
typedef int32_t (*QLCodeB_CreateExifTiffInfoObjectFromFcmPropsExFn)(
    uint8_t bitsMode, const qlBaseFullViewProperties* description, const qlBasePictureProperties* picture,
    const qlBaseShootingProperties* shooting, qlRuntimeTypeProperty* const* properties, uint16_t option,
    uintptr_t* info, const void* sourceDescription);
// options: {1, width, height, 8} of the rows that will come, or null for the info object's size.
typedef int32_t (*QLCodeB_ExifTiffWriterOpenFn)(qllStream* output, uint32_t option, uintptr_t info, const void* block,
                                                const uint16_t* options, uintptr_t* writer);
