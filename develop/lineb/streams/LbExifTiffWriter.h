// Exif-TIFF output through the codec's writer: rows read from a pixel stream, one by one.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlibb {

struct ExifTiffRequest {
    qllStream* pixels;  // the extended form writes one zero row when null
    uint8_t bitsMode;
    qlBaseFullViewProperties* description;
    qlBasePictureProperties* picture;
    qlBaseShootingProperties* shooting;
    qlRuntimeTypeProperty** properties;
    qllStream* output;
    uint16_t option;
    bool extended;
    uint32_t writerOption;
    uint8_t sourceKind;
    uint16_t sourceWidth, sourceHeight;
};

int32_t qlExifTiffWrite(const ExifTiffRequest& request);

}  // namespace devlibb
