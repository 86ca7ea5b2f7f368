// The exports that both camera lines' develop libraries define and the image handling library
// calls by name through one table slot. Each has one function type here: both libraries declare
// the export with it and the caller calls through a pointer to it, so that no call goes through
// a pointer of another function type, whichever line's library answers the slot.
#pragma once

#include <stdint.h>

#include "qlImageRecords.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

// A RAW object of either develop library; opaque to everybody but the library that made it.
typedef struct qlDevRAWObjectRecord* qlDevRAWObjectHandle;

typedef int32_t qlDevCreateRAWObjectFn(qllStream* file, qlDevRAWObjectHandle* object);
typedef int32_t qlDevDisposeRAWObjectFn(qlDevRAWObjectHandle object);
typedef int32_t qlDevReflectParamValuesFn(qlDevRAWObjectHandle object, uint32_t direction);
typedef int32_t qlDevSetAllParamValueToAtCaptureFn(qlDevRAWObjectHandle object);
typedef int32_t qlDevCompareParamValuesFn(qlDevRAWObjectHandle object, uint32_t kindA, uint32_t kindB);
typedef int32_t qlDevUnFocusRAWObjectFn(qlDevRAWObjectHandle object);

typedef int32_t qlDevIsSupportParamItemFn(qlDevRAWObjectHandle object, uint32_t item, uint32_t* answer);
// The head and the next item of the supported items.
typedef int32_t qlDevParamItemWalkFn(qlDevRAWObjectHandle object, uint32_t* item);
// The head and the next value of an item's supported values.
typedef int32_t qlDevParamValueWalkFn(qlDevRAWObjectHandle object, uint32_t item, int32_t* value);
// value: the item's value, or the address of the data of a data or reference item.
typedef int32_t qlDevIsSupportParamValueFn(qlDevRAWObjectHandle object, uint32_t item, intptr_t value,
                                           uint32_t* answer);
// value: receives the value, or the data of a data or reference item.
typedef int32_t qlDevGetParamValueFn(qlDevRAWObjectHandle object, uint32_t kind, uint32_t item, void* value);
typedef int32_t qlDevSetParamValueFn(qlDevRAWObjectHandle object, uint32_t item, intptr_t value);
typedef int32_t qlDevCopyStrmPrmToRawObjFn(qllStream* stream, qlDevRAWObjectHandle object);
typedef int32_t qlDevCopyRawObjPrmToStrmFn(qlDevRAWObjectHandle object, qllStream* stream);
typedef int32_t qlDevReadParamValueFileFn(qllStream* file, uint32_t kind, qlDevRAWObjectHandle object);
typedef int32_t qlDevWriteParamValueFileFn(qlDevRAWObjectHandle object, uint32_t kind, qllStream* file);

// region: the area to develop and its scale in, the output size out.
typedef int32_t qlDevDevelopExFn(qlDevRAWObjectHandle object, uint32_t type, uint8_t format,
                                 qlDevT_Dimension* region, qllStream* output);
// size: {width, height} out or null; area: the thumbnail's rectangle out or null.
typedef int32_t qlDevGetAtCaptureThumbnailFn(qllStream* file, uint8_t format, int32_t* size, qlRect* area,
                                             qllStream* output);
// An image that is no RAW file; the unnamed words are not consulted.
typedef int32_t qlDevDevelopFn(qllStream* source, uint32_t, uint8_t format, uint32_t, int16_t restrictFlag,
                               uint32_t, uint32_t, qllStream* output, uint32_t, uint32_t options);

// raw: the caller's RAW object or 0 (rows need none); writerWord: the caller's thumbnail stream
// as a word, which each library reads in its own way.
typedef int32_t qlDevConvertToExifTiffeX2Fn(uintptr_t raw, qllStream* pixels, uint8_t mode, uintptr_t writerWord,
                                            uint8_t pixelKind, uint16_t width, uint16_t height,
                                            qlBaseFullViewProperties* description,
                                            qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                            qlRuntimeTypeProperty** list, qllStream* output, uint16_t option);
// Only the low 16 bits of width and height are used; the unnamed word is not consulted.
typedef int32_t qlDevEncodeJFIFFn(qllStream* pixels, int32_t width, int32_t height, uint32_t, uint16_t xDensity,
                                  uint16_t yDensity, int16_t quality, qllStream* output);
typedef int32_t qlDevRotateJPEGFn(qllStream* source, int16_t angle, qllStream* destination);

// The exports themselves, declared once for both libraries.
qlDevCreateRAWObjectFn QLDevelopCreateRAWObject;
qlDevDisposeRAWObjectFn QLDevelopDisposeRAWObject;
qlDevUnFocusRAWObjectFn QLDevelopUnFocusRAWObject;
qlDevReflectParamValuesFn QLDevelopReflectParamValues;
qlDevSetAllParamValueToAtCaptureFn QLDevelopSetAllParamValueToAtCapture;
qlDevCompareParamValuesFn QLDevelopCompareParamValues;
qlDevIsSupportParamItemFn QLDevelopIsSupportParamItem;
qlDevParamItemWalkFn QLDevelopGetSupportParamItemHead;
qlDevParamItemWalkFn QLDevelopGetSupportParamItemNext;
qlDevParamValueWalkFn QLDevelopGetSupportParamValueHead;
qlDevParamValueWalkFn QLDevelopGetSupportParamValueNext;
qlDevIsSupportParamValueFn QLDevelopIsSupportParamValue;
qlDevGetParamValueFn QLDevelopGetParamValue;
qlDevSetParamValueFn QLDevelopSetParamValue;
qlDevReadParamValueFileFn QLDevelopReadParamValueFile;
qlDevWriteParamValueFileFn QLDevelopWriteParamValueFile;
qlDevCopyStrmPrmToRawObjFn QLDevelopCopyStrmPrmToRawObj;
qlDevCopyRawObjPrmToStrmFn QLDevelopCopyRawObjPrmToStrm;
qlDevDevelopExFn QLDevelopEx;
qlDevGetAtCaptureThumbnailFn QLDevelopGetAtCaptureThumbnail;
qlDevDevelopFn QLDevelop;
qlDevEncodeJFIFFn QLDevelopEncodeJFIF;
qlDevConvertToExifTiffeX2Fn QLDevelopConvertToExifTiffeX2;
qlDevRotateJPEGFn QLDevelopRotateJPEG;

#ifdef __cplusplus
}
#endif
