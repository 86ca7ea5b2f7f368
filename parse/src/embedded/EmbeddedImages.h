// The ready-made images inside RAW files (the JPEG records of VKF heap files, the thumbnail and
// preview strips of TIFF-based RAW files), the maker note of Exif files, and the byte-range copy
// between streams that these and the Exif extraction use.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"
#include "stream/ParserStream.h"

int32_t qlCopyStreamRange(qllStream* source, uint32_t offset, uint32_t length, qllStream* destination);
qlInternalStatus qlCopyVkfRootRecord(qlParserStream* file, uint16_t type, qlParserStream* out);
qlInternalStatus qlRewriteVkfImageProps(qlParserStream* file, const qlPropHeapObject* heap);

extern "C" {
int32_t qlParseGetJpegDataFromQlRAW(qllStream* file, uint8_t which, qllStream* out);
int32_t qlParseGetTWAINThumbnailDataFromTiffRAW(qllStream* file, int16_t* width, int16_t* height, qllStream* out);
int32_t qlParseGetLCDDataFromTiffRAW(qllStream* file, int16_t* width, int16_t* height, qllStream* out);
int32_t qlParseGetDCFMakerNote(qllStream* file, qlMakerNoteInfo* info, qllStream* out);
}
