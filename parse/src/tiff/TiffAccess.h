// TIFF structures in memory and through a stream: header checks, IFD and entry lookup, and the
// entry decoder. Offsets count from the first byte of the TIFF header; byte order 0 is "II",
// 1 is "MM", and every field is converted on access (blocks are never converted in place).
#pragma once

#include <cstdint>

#include "qlParseRecords.h"
#include "stream/BufReader.h"

namespace qltiff {
constexpr uint16_t kByte = 1;
constexpr uint16_t kAscii = 2;
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;
constexpr uint16_t kUndefined = 7;
constexpr uint16_t kSLong = 9;
constexpr uint16_t kSRational = 10;
constexpr uint32_t kEntrySize = 12;

constexpr uint16_t kTagExifIfd = 34665;
constexpr uint16_t kTagPropertyHeap = 37401;

// Element size of the types this library reads; 0 for the others.
uint32_t elementSize(uint16_t type);
}  // namespace qltiff

struct qlTiffEntryInfo {
    uint16_t tag;
    uint16_t type;
    uint32_t byteLength;
    uint32_t offset;
    uint32_t inlineValue;
    uint32_t rawValue;
};

uint16_t qlTiffGet16(const uint8_t* p, uint8_t order);
uint32_t qlTiffGet32(const uint8_t* p, uint8_t order);

// The header must be followed by at least 2 readable bytes after offset 8.
qlInternalStatus qlTiffHeaderAt8(const uint8_t* header, const uint8_t** entries, uint16_t* count, uint8_t* order);
qlInternalStatus qlTiffHeaderIfd0(const uint8_t* header, uint32_t* ifd0Offset, uint8_t* order);
qlInternalStatus qlCheckTiffHeader(const uint8_t* header, uint8_t* order);
const uint8_t* qlLocateIfd(const uint8_t* block, uint32_t blockLength, uint8_t order, uint32_t ifdOffset,
                           uint16_t* count);
const uint8_t* qlFindIfdEntry(uint16_t tag, const uint8_t* entries, uint16_t count, uint8_t order);
uint32_t qlIfdEntryValue(const uint8_t* entry, uint8_t order);
uint16_t qlIfdEntryCount(const uint8_t* entry, uint8_t order);
qlInternalStatus qlDecodeTiffEntry(const uint8_t* entry, uint8_t order, qlTiffEntryInfo* info);
qlInternalStatus qlFindTiffEntry(uint16_t tag, uint16_t count, uint8_t order, const uint8_t* entries,
                                 qlTiffEntryInfo* info);
const uint8_t* qlExifIfd0(qlExifPropBuffer* buffer, uint16_t* count);

qlInternalStatus qlReadTiffHeader(qlBufReader* reader, uint8_t* order, uint32_t* ifd0Offset);
uint32_t qlFindIfdEntryInStream(uint16_t tag, qlBufReader* reader, uint32_t entriesPosition, uint16_t count,
                                uint8_t order, uint8_t scratch[12]);
qlInternalStatus qlReadNextIfdOffset(const qlParserStream* stream, uint32_t ifdPosition, uint8_t order,
                                     uint32_t* offset);

// Whole-file tests and rewrites; each opens and closes its own reader on the stream.
qlInternalStatus qlCheckExifTiff(qlParserStream* stream, qlExifPropBuffer* exif);
qlInternalStatus qlCheckTiffRaw(qlParserStream* stream, qlPropHeapObject* heap, qlTiffRawInfo* raw,
                                qlOutputInfo* payloads);
qlInternalStatus qlRewriteTiffRawHeap(qlParserStream* stream, const qlPropHeapObject* heap);
// Copies Model and Make, each cut to its buffer's capacity and always terminated.
qlInternalStatus qlReadTiffMakeModel(qlParserStream* stream, char* model, uint32_t modelCapacity, char* maker,
                                     uint32_t makerCapacity);
