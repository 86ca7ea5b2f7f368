// Stages that turn the codec's output, or rows on their way to the codec, into the files this
// library writes: the JPEG header stages that put the caller's pixel density (and, for a
// developed image, the camera file's property heap) into the codec's JFIF start, the codec
// writer stage that hands rows to a JPEG encoder or Exif-TIFF writer, and the JPEG writer chain
// of the two. Each is disposed by its own disposer, which answers 98 for a null stage.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

// The largest payload one JPEG segment carries (its 16-bit length counts itself).
constexpr uint32_t kLargestSegmentPayload = 65533;

// Replaces the codec's APP0 by a JFIF 1.01 APP0 with these densities (dots per inch).
qllStream* qlDevCreateJfifHeaderStage(qllStream* wrapped, uint16_t xDensity, uint16_t yDensity, int32_t* status);
int32_t qlDevDisposeJfifHeaderStage(qllStream* stage);

// As the JFIF header stage (version 1.02, densities from the description's second resolution
// pair), followed by an APP0 segment holding the source file's developed property heap. A heap
// too large for one segment is refused (0x05000060), never cut short.
qllStream* qlDevCreateDevelopedHeaderStage(qllStream* source, qllStream* wrapped,
                                           const qlBaseFullViewProperties* description, int32_t* status);
int32_t qlDevDisposeDevelopedHeaderStage(qllStream* stage);

// Rows written here go to the codec: description kinds 3 and 9 make an Exif-TIFF writer whose
// descriptive tags come from the source file, any other kind a JPEG encoder. Each write carries
// whole rows of the second width x bits per pixel / 8 bytes.
qllStream* qlDevCreateCodecWriterStage(qllStream* source, qllStream* wrapped,
                                       const qlBaseFullViewProperties* description, int32_t* status);
int32_t qlDevDisposeCodecWriterStage(qllStream* stage);

// A JPEG encoder of 8-bit RGB rows writing through a developed header stage into wrapped.
qllStream* qlDevCreateJpegWriterChain(qllStream* source, qllStream* wrapped,
                                      const qlBaseFullViewProperties* description, int32_t* status);
int32_t qlDevDisposeJpegWriterChain(qllStream* stage);

}  // namespace devlib
