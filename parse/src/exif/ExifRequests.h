// Reading Exif and TIFF properties by request lists, over an Exif block in memory or a TIFF file
// through a stream, and the free functions of the records the library hands out.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"
#include "stream/ParserStream.h"

// Layout of qlExifPropBuffer put to another use by the locating stream walk.
struct qlExifStreamContext {
    qlParserStream* stream;
    struct qlBufReader* reader;
    void* unused;
    uint32_t tiffPosition;
    uint8_t byteOrder;
    uint8_t pad;
    uint32_t ifdOffset;
};

int32_t qlReadExifProperties(qlExifPropBuffer* buffer, qlExifPropRequest* list, uint32_t makerNoteOffset,
                             uint32_t makerNoteLength);
int32_t qlReadIfdPropertiesFromStream(qlParserStream* stream, uint32_t ifdPosition, uint8_t byteOrder,
                                      qlExifPropRequest* list);
int32_t qlReadExifPropertiesInStream(qlParserStream* stream, uint32_t ifdPosition, uint32_t makerNoteLength,
                                     uint8_t byteOrder, qlExifPropRequest* list);
int32_t qlIsMakerName(const uint8_t* bytes, uint32_t length);
// Make is the maker's name in capitals or capitalised, its terminator included.
bool qlIsMakerNameExactly(const uint8_t* bytes, uint32_t length);

int32_t qlLocateExifProperty(qlExifPropBuffer* buffer, qlExifPropRequest* list);
int32_t qlLocateExifProperties(qlExifPropBuffer* buffer, qlExifPropRequest* list, uint32_t makerNoteOffset,
                               uint32_t makerNoteLength);
int32_t qlLocateExifPropertyInStream(qlExifStreamContext* context, qlExifPropRequest* list);
int32_t qlLocateExifPropertiesInStream(qlExifStreamContext* context, qlExifPropRequest* list,
                                       uint32_t makerNoteLength);

extern "C" {
int32_t qlParseExifProperty(qlExifPropBuffer* buffer, qlExifPropRequest* list);
int32_t qlParseFreeExifBuffer(qlExifPropBuffer* buffer);
int32_t qlParseFreeOutPutInfo(qlOutputInfo* info);
int32_t qlParseFreeApp1Info(qlApp1Info* info);
int32_t qlParseFreeExtensionInfo(qlExtensionInfo* info);
}

// An Exif buffer freed when the scope ends.
struct qlExifBufferScope {
    qlExifPropBuffer buffer{};
    qlExifBufferScope() = default;
    qlExifBufferScope(const qlExifBufferScope&) = delete;
    qlExifBufferScope& operator=(const qlExifBufferScope&) = delete;
    ~qlExifBufferScope() { qlParseFreeExifBuffer(&buffer); }
};

// Request-list building for the tables of the readers.
qlExifPropRequest qlExifRead(uint16_t tag, uint16_t type, uint32_t capacity);
qlExifPropRequest qlExifKind(uint16_t kind, uint16_t tag = 0);
