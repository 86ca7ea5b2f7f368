// JPEG segment walks: the detection walk that finds the frame header, the JFIF header, the APP0
// or APP1 segment that holds a file's properties and the ICC, IIM and XMP payloads; the extended
// walk of the property writer; and the smaller walks for frame headers and JPEG information.
// Every walk reads from offset 0 through its own buffered reader.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"
#include "stream/BufReader.h"

namespace qljpeg {
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp2 = 0xE2;
constexpr uint8_t kApp13 = 0xED;
constexpr uint8_t kSof0 = 0xC0;

bool isFrameHeader(uint8_t marker);
}  // namespace qljpeg

// The internal kinds the walks report.
namespace qlkind {
constexpr uint16_t kTiffRaw = 0;
constexpr uint16_t kHeapJpeg = 1;
constexpr uint16_t kHeapFile = 2;
constexpr uint16_t kExifJpeg = 3;
constexpr uint16_t kExifTiff = 4;
constexpr uint16_t kNone = 0xFFFF;
}  // namespace qlkind

uint8_t qlNextJpegMarker(qlBufReader* reader);
uint8_t qlNextJpegMarkerOnClient(qllStream* stream);
// The next segment that has a length, past standalone markers: its marker, the position of its
// length field and its length, the reader left after that field. marker kEoi (and no length) at
// the end; kBadFormat with marker 0 when no marker follows; the reader's status with the marker
// set when the length cannot be read.
qlInternalStatus qlNextJpegSegment(qlBufReader* reader, uint8_t* marker, uint32_t* position, uint16_t* length);
qlInternalStatus qlReadSofSegment(qlBufReader* reader, uint32_t available, qlSofInfo* sof);
qlInternalStatus qlReadJfifSegment(qlBufReader* reader, uint32_t available, qlJfifInfo* jfif);

// heapSegment, when given, receives the heap APP0's own segment (the position of its length field
// and its length), so that the property writer rewrites that segment and no other.
qlInternalStatus qlScanJpegSegments(qlParserStream* stream, qlPropHeapObject* heap, qlExifPropBuffer* exif,
                                    qlSofInfo* sof, qlJfifInfo* jfif, qlOutputInfo* payloads, int16_t* kind,
                                    qlJfifInfo* heapSegment = nullptr);
qlInternalStatus qlScanJpegSegmentsEx(qlParserStream* stream, int16_t* kind, qlExifPropBuffer* exif,
                                      qlExtensionInfo* extensions, qlPropHeapObject* heap, qlSofInfo* sof,
                                      qlJfifInfo* jfif);
qlInternalStatus qlCheckExifApp1(qlExifPropBuffer* exif);

qlInternalStatus qlFindJpegFrameHeader(qlParserStream* stream, qlSofInfo* sof);
qlInternalStatus qlGetJpegInfo(qlParserStream* stream, qlJpegInfo* info);
qlInternalStatus qlGetJpegInfoEx(qlParserStream* stream, qlJpegInfoEx* info);
qlInternalStatus qlCopyJpegFrameHeader(qlParserStream* input, qlParserStream* output);
// Writes the heap image over the heap APP0 segment described by `segment` (the position of its
// length field and its length), marker and length included. A heap image of another size than the
// segment holds is refused with kNoRoom: the file keeps its layout.
qlInternalStatus qlWriteHeapApp0Segment(qlParserStream* output, const qlJfifInfo* segment, const void* ignored,
                                        const qlPropHeapObject* heap);

// A read-only client stream over a byte range (an embedded thumbnail).
struct qlMemoryRange {
    const uint8_t* data;
    uint32_t position;
    uint32_t size;
};
struct qlMemoryJpegStream {
    qllStream record;
    qlMemoryRange range;
};
void qlMakeMemoryJpegStream(qlMemoryJpegStream* stream, const uint8_t* data, uint32_t size);
