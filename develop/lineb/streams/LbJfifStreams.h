// Streams between the codec and an output: the JFIF header streams replace the codec's JFIF
// segment by one of their own (the property form also inserts a RAW file's developed-property
// block as a second APP0 segment), the codec write stream hands rows to the codec, and the JFIF
// codec stream stacks the two so a develop writes rows and gets a JPEG.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlibb {

// The plain header stream, version 1.01, densities in dots per inch.
qllStream* qlCreateJfifHeaderStream(qllStream* target, uint16_t xDensity, uint16_t yDensity);
int32_t qlDisposeJfifHeaderStream(qllStream* stream);

qllStream* qlCreateJfifPropStream(qllStream* rawFile, qllStream* target, const qlBaseFullViewProperties* description,
                                  int32_t* err);
int32_t qlDisposeJfifPropStream(qllStream* stream);

qllStream* qlCreateCodecWriteStream(qllStream* source, qllStream* target, const qlBaseFullViewProperties* description,
                                    int32_t* err);
int32_t qlDisposeCodecWriteStream(qllStream* stream);

qllStream* qlCreateJfifCodecStream(qllStream* rawFile, qllStream* target, const qlBaseFullViewProperties* description,
                                   int32_t* err);
int32_t qlDisposeJfifCodecStream(qllStream* stream);

// The quality factor a quality code stands for: 3 -> 3.9, 5 -> 5.9, 2 -> 1.9, else 0.9.
float JfifQualityFactor(uint16_t code);

}  // namespace devlibb
