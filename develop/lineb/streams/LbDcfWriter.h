// DCF files (Exif JPEG): a start of image, an APP1 segment with the Exif block the parse library
// builds (its thumbnail included), optional APP2, APP13 and second APP1 segments, then the JPEG
// the codec encodes from pixel rows or a JPEG copied as it is.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlibb {

struct DcfRequest {
    qllStream* pixels;
    qllStream* thumbnail;  // may be null
    uint8_t thumbnailKind;
    qlBaseFullViewProperties* description;
    qlBasePictureProperties* picture;
    qlBaseShootingProperties* shooting;
    qlRuntimeTypeProperty** properties;  // null-terminated, may be null
    qllStream* output;
    int16_t recordsComplete;
    int16_t sourceFinal;
    int32_t app1Mode, app2Mode, app13Mode;
    qllStream* sourceFile;
};

int32_t qlDcfWrite(const DcfRequest& request);

// The 16-bit APP1 length, big-endian, into the 6-byte header; false when it does not fit.
bool qlSetApp1Length(uint8_t header[6], uint32_t length);

// The JPEG quality of a property-331 code and the quality factor of a property-9 code.
int32_t DcfQualityOfCode331(uint32_t code);
float DcfFactorOfCode9(uint16_t code, float otherwise);

}  // namespace devlibb
