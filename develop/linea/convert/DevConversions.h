// The conversions of rows or JPEG files into the files this library writes: Exif-TIFF, DCF
// JPEG, the lossless JPEG turn, and the conversion of non-RAW photographs into a requested
// output kind. Statuses are as each export returns them.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

// Plain 98 for a null description; 0x05000050 an empty size, 0x05000060 a bad kind or mode,
// 0x05000062 a missing stream, 0x05000003 no memory; the codec's and streams' statuses as
// they are.
int32_t qlDevConvertToExifTiff(qllStream* pixels, uint8_t mode, uintptr_t writerWord, uint8_t pixelKind,
                               uint16_t width, uint16_t height, qlBaseFullViewProperties* description,
                               uintptr_t codecWord1, uintptr_t codecWord2, qlRuntimeTypeProperty** list,
                               qllStream* output, uint16_t listCount);

// Angle codes of the turns: 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn
// counter-clockwise.
int32_t qlDevRotateJpeg(qllStream* source, int32_t angle, qllStream* destination);

// Turns the properties that depend on orientation, in the records and in the full-view record;
// a missing added-rotation record (id 131) is written into the scratch stream and appended, so
// the list needs room for one more entry and its null entry.
int32_t qlDevRotateProperties(qlBaseFullViewProperties* fullView, uint32_t* count, qlRuntimeTypeProperty** list,
                              int32_t angle, qllStream* scratch);

// A small JPEG turned by its pixels: decoded, turned and encoded again.
int32_t qlDevRotateSmallJpeg(qllStream* source, int16_t angle, qllStream* destination);

// A JPEG, TIFF or embedded JPEG that the parse library described, in the output kind asked
// for: 2 and 5 JPEG, 3 Exif-TIFF, 4 RGB rows, 13 and 14 BMP. A JPEG that stays a JPEG is copied
// byte for byte unless the options (bits 8 to 11) ask for it to be coded again.
int32_t qlDevConvertImage(qllStream* source, uint8_t outputKind, qllStream* output, uint32_t options,
                          qlBaseFullViewProperties sourceDescription);
// The stage that decoded rows are written into, or the output stream itself when none is needed.
qllStream* qlDevMakeOutputStage(qllStream* source, qllStream* output, qlBaseFullViewProperties sourceDescription,
                                qlBaseFullViewProperties outputDescription, int32_t* status);
int32_t qlDevPassThroughCopy(qllStream* source, qllStream* destination);
// The stream's size in bytes, its position kept; 0 when it cannot be told.
uint32_t qlDevStreamSize(qllStream* stream, int32_t* status);

}  // namespace devlib
