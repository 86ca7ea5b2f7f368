// Property heap objects: the heap of a camera file as a descriptor that owns its image, new heaps
// built from a photograph's records, the heap of a developed image, and the maker note and Exif
// segment that writers take as bytes.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"

extern "C" {
int32_t qlParseGetPropHeapObject(qllStream* file, uint8_t* kind, qlPropHeapObject* heap, qlSofInfo* sof,
                                 qlJfifInfo* jfif, qlTiffRawInfo* tiffRaw);
int32_t qlParseCreateHeapObject(qllStream* file, qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                qlPropHeapObject* out);
int32_t qlParseCreateHeapObjectEx(qllStream* file, qlBaseFullViewProperties* fullView,
                                  qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                  qlRuntimeTypeProperty** list, qlPropHeapObject* out);
int32_t qlParseCreateHeapObjectEx2(qllStream* file, qlBaseFullViewProperties* fullView,
                                   qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                   qlRuntimeTypeProperty** list, qlPropHeapObject* out,
                                   const qlThumbnailInfo* thumbnail);
int32_t qlParseGetHeapObjectDeveloped(qllStream* file, qlBaseFullViewProperties* developed, void*, void*,
                                      qlPropHeapObject* out);
int32_t qlParseCreateMakerNote(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                               qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                               qlMakerNoteBuffer* out);
int32_t qlParseFreeMakerNoteBuffer(qlMakerNoteBuffer* buffer);
int32_t qlParseCreatePropertyBlock(qllStream* file, uint32_t, uint32_t, uint32_t, uint32_t,
                                   qlRuntimeTypeProperty** overrides, uint16_t propertyId, uint32_t* size,
                                   uint8_t* buffer);
}
