// The library's own writer of JPEG files with Exif data: SOI, the Exif APP1 and the APP
// segments the parse library builds from the properties, then the tables, frame and scan of a
// plain JPEG of the pixels.
#pragma once

#include <stdint.h>

#include <vector>

#include "ihlParse.h"
#include "ihlRecordList.h"

namespace ihl {

int32_t ihl_WriteExifJpeg(qllStream* mainPixels, ParseRecords& records, RecordList& list, qllStream* output);

// The JPEG quality of a quality level 1 to 10; 0 for any other level.
int32_t JpegQualityOfLevel(uint16_t level);

// An APP13 segment padded to a segment length that is a multiple of 4 (plus 4); empty when the
// padded segment no longer fits the 16-bit length.
std::vector<uint8_t> PaddedApp13(const uint8_t* segment, uint32_t length);

// The JPEG without its APP0 segments: SOI, the other segments up to the scan, the scan to the
// end. 2 for a stream that is not such a JPEG.
int32_t JpegWithoutApp0(const uint8_t* jpeg, uint32_t length, std::vector<uint8_t>& out);

}  // namespace ihl
