// A photograph's colour profile, IIM block and XMP packet, held as runtime properties, turned into
// the bytes a writer needs: a whole JPEG APP segment or the value of a TIFF tag.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"

// Stores a 16-bit value; order 1 puts the high byte first.
void qlPutUInt16(uint8_t order, uint16_t value, uint8_t* destination);

extern "C" {
int32_t QLParseCreateAppMarkerData(qllStream* file, uint32_t, uint32_t, uint32_t, qlRuntimeTypeProperty** list,
                                   qlAppMarkerData* marker);
int32_t QLParseFreeAppMarkerData(qlAppMarkerData* marker);
int32_t QLParseCreateTiffTagData(qllStream* file, uint32_t, uint32_t, uint32_t, qlRuntimeTypeProperty** list,
                                 qlTiffTagData* tag);
int32_t QLParseFreeTiffTagData(qlTiffTagData* tag);
}
