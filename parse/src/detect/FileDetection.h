// Deciding what kind of camera file a stream holds. Four tests run in a fixed order; a test that
// says "not this format" hands over to the next, any other failure ends the detection. The
// winning test's records (heap, Exif buffer, frame and JFIF headers, TIFF-RAW record, payloads)
// come back filled, so the caller never reads the file twice.
#pragma once

#include <cstdint>

#include "jpeg/JpegScanner.h"
#include "qlParseRecords.h"
#include "stream/ParserStream.h"

// heapSegment: see qlScanJpegSegments.
qlInternalStatus qlDetectFile(qlParserStream* stream, uint16_t* kind, qlPropHeapObject* heap, qlExifPropBuffer* exif,
                              qlSofInfo* sof, qlJfifInfo* jfif, qlTiffRawInfo* tiffRaw, qlOutputInfo* payloads,
                              qlJfifInfo* heapSegment = nullptr);
qlInternalStatus qlDetectJpegForProperties(qlParserStream* stream, uint16_t* kind, qlExifPropBuffer* exif,
                                           qlExtensionInfo* extensions, qlPropHeapObject* heap, qlSofInfo* sof,
                                           qlJfifInfo* jfif);
qlInternalStatus qlCheckVkfHeapFile(qlParserStream* stream, qlPropHeapObject* heap);

// Public image kinds as the exports report them.
namespace qlimagekind {
constexpr uint8_t kUnknown = 0;
constexpr uint8_t kVkfRaw = 1;
constexpr uint8_t kHeapJpeg = 2;
constexpr uint8_t kTiffRaw = 3;
constexpr uint8_t kExifJpeg = 5;
constexpr uint8_t kThumbnailJpeg = 6;
constexpr uint8_t kExifTiff = 8;
constexpr uint8_t kTiffRaw16 = 9;
constexpr uint8_t kMovie = 10;
constexpr uint8_t kTiffRawMode = 11;
constexpr uint8_t kVk2Raw = 15;
constexpr uint8_t kMovie9 = 16;
}  // namespace qlimagekind

// The public kind of a detected internal kind.
uint8_t qlPublicKindOf(uint16_t internalKind);

// Frees whatever a detection left filled, whatever kind it found.
void qlFreeDetection(qlPropHeapObject* heap, qlExifPropBuffer* exif, qlOutputInfo* payloads);
