// The two per-line function tables through which every part of the library reaches the camera
// libraries: one for the first camera line, one for the second, each slot a function bound by
// name at the first start or null. An empty slot is status 10 at the call site.
#pragma once

#include <stdint.h>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace ihl {

enum class Line { First = 0, Second = 1 };

enum Slot : int {
    kSlotDevelopGetDllsVersion = 0,
    kSlotDevelopCreateRAWObject = 1,
    kSlotDevelopDisposeRAWObject = 2,
    kSlotDevelopCreatePluralRAWObject = 3,
    kSlotDevelopIsSupportParamItem = 4,
    kSlotDevelopIsSupportParamValue = 5,
    kSlotDevelopIsRelatedParamItem = 6,  // never bound
    kSlotDevelopGetSupportParamItemHead = 7,
    kSlotDevelopGetSupportParamItemNext = 8,
    kSlotDevelopGetSupportParamValueHead = 9,
    kSlotDevelopGetSupportParamValueNext = 10,
    kSlotDevelopGetParamValue = 11,
    kSlotDevelopSetParamValue = 12,
    kSlotDevelopReflectParamValues = 13,
    kSlotDevelopSetAllParamValueToAtCapture = 14,
    kSlotDevelopCopyClickWBCoefs = 15,
    kSlotDevelopEx = 16,
    kSlotDevelopWriteDevParamToRawEx = 17,
    kSlotDevelopCopyStrmPrmToRawObj = 18,
    kSlotDevelopCopyRawObjPrmToStrm = 19,
    kSlotDevelopUnFocusRAWObject = 20,
    kSlotDevelop = 21,
    kSlotDevelopConvertToExifTiffeX2 = 22,
    kSlotDevelopConvertToDCFeX2 = 23,
    kSlotDevelopEncodeJFIF = 24,
    kSlotDevelopRotateJPEG = 25,
    kSlotDevelopRotateBMP = 26,
    kSlotDevelopRotateImage = 27,
    kSlotDevelopNomalPosToLogPos = 28,
    kSlotDevelopLogPosToNormalPos = 29,
    kSlotDevelopNormalTblToLogTbl = 30,
    kSlotDevelopGetSplineArray = 31,
    kSlotDevelopGetSplineArrayEx = 32,
    kSlotDevelopReadParamValueFile = 33,
    kSlotDevelopWriteParamValueFile = 34,
    kSlotDevelopGetAtCaptureThumbnail = 35,
    kSlotDevelopGetThumbnailFromExifTiff = 36,
    kSlotDevelopCompareParamValues = 37,
    kSlotDevelopRotatePropertiesWithRttArray = 38,
    kSlotDevelopSetDevelopBehavior = 39,
    kSlotDevelopConvertToDCFForYB = 40,
    kSlotDevelopInit = 41,
    kSlotParseThumbnailFileStreamEx2 = 42,
    kSlotParseGetJPEGInfo = 43,
    kSlotParseGetJPEGInfoEx = 44,
    kSlotParseReplaceProperties2 = 45,
    kSlotParseGetLCDDataFromTiffRAW = 46,
    kSlotParseHasOrvanOptionalData = 47,
    kSlotParseJpegCheck = 48,
    kSlotParseGetPropertyData = 50,
    kSlotParseCreateAppMarkerData = 51,
    kSlotParseFreeAppMarkerData = 52,
    kSlotParseCreateExifPropBufferEx = 53,
    kSlotParseFreeExifBuffer = 54,
    kSlotParseCreatePropertyBlock = 55,
    kSlotHqvGetImagePropSize = 56,
    kSlotHqvGetDispSettingEnd = 68,
    kSlotCodecEncodeViewEx = 69,
    kSlotCodecDecodeView = 70,
    kSlotCodecEncodeViewWithQ = 71,
    kSlotCodecEncodeView = 72,
    kSlotCodecOpen = 73,
    kSlotCodecClose = 74,
};

constexpr int kLineTableSlots = 80;
// The slots a last end clears; the unused tail stays as it is.
constexpr int kClearedSlots = 75;

struct IHLGENFNC_TABLE {
    void* slot[kLineTableSlots];
};

IHLGENFNC_TABLE& LineTable(Line line);

template <class Function>
Function SlotOf(Line line, Slot slot)
{
    return reinterpret_cast<Function>(LineTable(line).slot[slot]);
}

// The libraries a line's table draws on, in the order a first start binds them.
enum class LibraryKind { Parse, Develop, Codec, PropertyStrings };

struct SlotName {
    int slot;
    LibraryKind library;
    const char* name;
};

// Every name the tables bind, in slot order; the never-bound slots 6 and 49 have no row.
const SlotName* SlotNames(int* count);

// How the library calls the functions it binds. Records and streams are those of the
// interface; RAW objects and codec handles are the libraries' own pointer-wide handles.
using ParseThumbnailFileStreamEx2Fn = int32_t (*)(qllStream* file, uint32_t fileLength, qlBaseViewProperties*,
                                                  qlBaseFullViewProperties*, qlBaseMovieProperties*,
                                                  qlBasePictureProperties*, qlBaseShootingProperties*,
                                                  qllStream* properties1, qllStream* properties2,
                                                  qllStream* properties3, qllStream* thumbnail);
using ParseGetJPEGInfoFn = int32_t (*)(qllStream* file, void* info);
using ParseGetJPEGInfoExFn = int32_t (*)(qllStream* file, void* info);
using ParseReplaceProperties2Fn = int32_t (*)(qllStream* file, qlBaseFullViewProperties*, qlBaseMovieProperties*,
                                              qlBasePictureProperties*, qlBaseShootingProperties*,
                                              qlRuntimeTypeProperty** list);
using ParseGetLCDDataFromTiffRAWFn = int32_t (*)(qllStream* file, int16_t* width, int16_t* height, qllStream* out);
using ParseJpegCheckFn = int32_t (*)(qllStream* file, uint32_t unused, uint16_t* failingTag, uint16_t* rotated);
using ParseGetPropertyDataFn = int32_t (*)(qllStream* file, uint16_t id, uint32_t* size, uint8_t* buffer);
using ParseCreatePropertyBlockFn = int32_t (*)(qllStream* file, uint32_t, uint32_t, uint32_t, uint32_t,
                                               qlRuntimeTypeProperty** overrides, uint16_t id, uint32_t* size,
                                               uint8_t* buffer);
using DevelopInitFn = int32_t (*)();
using DevelopCreateRAWObjectFn = int32_t (*)(qllStream* file, uintptr_t* rawObject);
using DevelopDisposeRAWObjectFn = int32_t (*)(uintptr_t rawObject);
using DevelopGetParamValueFn = int32_t (*)(uintptr_t rawObject, int32_t set, uint32_t item, int32_t* value);
using DevelopCompareParamValuesFn = int32_t (*)(uintptr_t rawObject, int32_t set, void* unused);
using CodecOpenFn = int32_t (*)(qllStream* stream, uint16_t mode, void* description, uint32_t, uint32_t, uint32_t,
                                uintptr_t* handle);
using CodecCloseFn = int32_t (*)(uintptr_t handle);

}  // namespace ihl
