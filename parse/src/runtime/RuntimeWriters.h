// Writers of packed runtime property records into a property stream, and the fixed bundle of
// maker-note properties that Exif files and heap files share.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"
#include "runtime/ShortArray.h"

int32_t qlWriteRuntimeProperty(qllStream* stream, uint16_t id, uint32_t n, const void* data);
int32_t qlWriteRequestedProperty(qllStream* stream, uint16_t id, const qlHeapRequest* heapRequest,
                                 const qlExifPropRequest* readEntry, int indirect);

// Every argument after secondLine may be null ("not given"); the arrays may be empty.
struct qlMakerNoteValues {
    const char* modelName = nullptr;
    bool secondLine = false;
    const int16_t* pairA = nullptr;      // two values
    const uint8_t* stitchData = nullptr; // 12 bytes
    const uint8_t* tag2Data = nullptr;   // 8 bytes
    const qlFocalPlaneInfo* focalPlane = nullptr;
    qlShortArray tag4;
    const qlOrientationInfo* orientation = nullptr;
    const int16_t* value9 = nullptr;
    const int16_t* value15 = nullptr;
    qlShortArray tag1;
    const uint8_t* tag15Data = nullptr;  // 32 bytes
    const uint32_t* value14 = nullptr;
    const uint16_t* value12 = nullptr;
};

int32_t qlWriteMakerNoteProperties(qllStream* stream, bool openClose, const qlMakerNoteValues& values);

extern "C" int32_t QLParseGetRttIDLatest(int16_t* id);

// Runtime property ids this library writes.
namespace qlrtt {
constexpr uint16_t kUserComment = 11;
constexpr uint16_t kLatest = 359;
}  // namespace qlrtt
