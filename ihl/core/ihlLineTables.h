// The two per-line function tables through which every part of the library reaches the camera
// libraries: one for the first camera line, one for the second, each slot a function bound by
// name at the first start or null. An empty slot is status 10 at the call site.
#pragma once

#include <stdint.h>

#include "qlDevelopExports.h"
#include "qlParseRecords.h"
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
    kSlotHqvMakeImageProp2 = 57,
    kSlotHqvSetImageProp2 = 58,
    kSlotHqvGetImagePropStart = 59,
    kSlotHqvGetImagePropEnd = 60,
    kSlotHqvGetStrImageProp2 = 61,
    kSlotHqvGetStrImagePropVal2 = 62,
    kSlotHqvGetStrImagePropUnit2 = 63,
    kSlotHqvSetDispSetting = 64,
    kSlotHqvGetStrDispSetting = 65,
    kSlotHqvGetPropID = 66,
    kSlotHqvGetDispSettingStart = 67,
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

// How the library calls the functions it binds: each type is the one the function is
// defined with, so that no call goes through a pointer of another type. Records and
// streams are those of the interface; the develop exports that both lines define have their
// one type in qlDevelopExports.h. Codec handles are the codecs' own pointer-wide handles.
using ParseThumbnailFileStreamEx2Fn = int32_t (*)(qllStream* file, uint32_t fileLength, qlBaseViewProperties*,
                                                  qlBaseFullViewProperties*, qlBaseMovieProperties*,
                                                  qlBasePictureProperties*, qlBaseShootingProperties*,
                                                  qllStream* properties1, qllStream* properties2,
                                                  qllStream* properties3, qllStream* thumbnail);
using ParseGetJPEGInfoFn = int32_t (*)(qllStream* file, qlJpegBasicInfo* info);
using ParseGetJPEGInfoExFn = int32_t (*)(qllStream* file, qlJpegInfoEx* info);
using ParseReplaceProperties2Fn = int32_t (*)(qllStream* file, qlBaseFullViewProperties*, qlBaseMovieProperties*,
                                              qlBasePictureProperties*, qlBaseShootingProperties*,
                                              qlRuntimeTypeProperty** list);
using ParseGetLCDDataFromTiffRAWFn = int32_t (*)(qllStream* file, int16_t* width, int16_t* height, qllStream* out);
using ParseJpegCheckFn = int32_t (*)(qllStream* file, uint32_t unused, uint16_t* failingTag, int16_t* rotated);
using ParseGetPropertyDataFn = int32_t (*)(qllStream* file, uint16_t id, uint32_t* size, uint8_t* buffer);
using ParseCreatePropertyBlockFn = int32_t (*)(qllStream* file, uint32_t, uint32_t, uint32_t, uint32_t,
                                               qlRuntimeTypeProperty** overrides, uint16_t id, uint32_t* size,
                                               uint8_t* buffer);
using DevelopInitFn = int32_t (*)();
// The RAW object that an image object keeps as a word, as the develop libraries take it.
inline qlDevRAWObjectHandle RawHandle(uintptr_t rawObject)
{
    return reinterpret_cast<qlDevRAWObjectHandle>(rawObject);
}
// A new RAW object of the file through a line's function, as a word; 0 when none was made.
inline uintptr_t CreateRawObject(qlDevCreateRAWObjectFn* create, qllStream* file)
{
    qlDevRAWObjectHandle made = nullptr;
    create(file, &made);
    return reinterpret_cast<uintptr_t>(made);
}
using CodecOpenFn = int32_t (*)(qllStream* stream, uint16_t mode, qlBaseFullViewProperties* description, uint32_t, uint32_t, uint32_t,
                                uintptr_t* handle);
using CodecCloseFn = int32_t (*)(uintptr_t handle);
// The first line's codec describes a stream: an open for reading whose handle is closed at once.
int32_t DescribeWithCodec(qllStream* stream, qlBaseFullViewProperties& description);
using CodecDecodeViewFn = int32_t (*)(qllStream* image, qllStream* pixels, uint32_t, uint32_t, uint32_t);
using CodecEncodeViewExFn = int32_t (*)(qllStream* pixels, const qlBaseFullViewProperties* description,
                                        qllStream* output, const uint8_t* pixelKind);
using CodecEncodeViewWithQFn = int32_t (*)(qllStream* pixels, const qlBaseFullViewProperties* description,
                                           qllStream* output, int32_t quality);

// Develop parameters.
using DevelopSetDevelopBehaviorFn = int32_t (*)(uint32_t behaviour);

// Develops and thumbnails.
using DevelopGetThumbnailFromExifTiffFn = int32_t (*)(qllStream* file, int32_t* width, int32_t* height,
                                                      qllStream* out);

// Conversions and rotation; record lists are null-terminated arrays of record pointers.
using DevelopConvertToDCFFn = int32_t (*)(uintptr_t raw, qllStream* main, qllStream* thumbnail, uint8_t inputKind,
                                          uint32_t, uint32_t, uint32_t, uint32_t, qlBaseFullViewProperties*,
                                          qlBasePictureProperties*, qlBaseShootingProperties*,
                                          qlRuntimeTypeProperty** list, qllStream* out, uint32_t flag,
                                          qllStream* source);
using DevelopRotateBMPFn = int32_t (*)(qllStream* source, qllStream* destination, int16_t code);
using DevelopRotateImageFn = int32_t (*)(qllStream* source, uint8_t kind, int16_t code, int32_t* size,
                                         qllStream* destination);
using DevelopRotatePropertiesFn = int32_t (*)(qlBaseFullViewProperties* fullView, uint32_t* count,
                                              qlRuntimeTypeProperty** list, int16_t code, qllStream* work);

// Tone curves.
using DevelopPosFn = int32_t (*)(uint16_t position, uint16_t* result);
using DevelopTblFn = int32_t (*)(const uint16_t* source, uint16_t* destination);
using DevelopGetSplineArrayFn = int32_t (*)(const void* points, uint16_t* table);
using DevelopGetSplineArrayExFn = int32_t (*)(const void* points, uint16_t count, uint16_t* table, uint16_t length,
                                              uint16_t maximum);

// Exif and APP segments of the parse library, in its own records.
using ExifPropBuffer = qlExifPropBuffer;
using AppMarkerRecord = qlAppMarkerData;
using ParseCreateExifPropBufferFn = int32_t (*)(qlBaseFullViewProperties*, qlBasePictureProperties*,
                                                qlBaseShootingProperties*, qlRuntimeTypeProperty** list,
                                                ExifPropBuffer* buffer);
using ParseFreeExifBufferFn = int32_t (*)(ExifPropBuffer* buffer);
using ParseCreateAppMarkerDataFn = int32_t (*)(qllStream* stream, uint32_t, uint32_t, uint32_t,
                                               qlRuntimeTypeProperty** list, AppMarkerRecord* marker);
using ParseFreeAppMarkerDataFn = int32_t (*)(AppMarkerRecord* marker);

// Property strings.
using HqvCountFn = int32_t (*)();
using HqvMakeImageProp2Fn = int32_t (*)(const qlBasePictureProperties*, const qlBaseShootingProperties*,
                                        const qlBaseViewProperties*, const qlBaseFullViewProperties*,
                                        const qlBaseMovieProperties*, qllStream* second, qllStream* third, qllStream*,
                                        qllStream*, const char* fileText0, const char* fileText1,
                                        const char* fileText2, int32_t fileTime0, int32_t fileTime1,
                                        uint32_t stillLength, uint32_t movieLength, uint32_t fileWord7,
                                        uint32_t fileWord8, void* record, uint32_t size);
using HqvSetImageProp2Fn = int32_t (*)(const void* record);
using HqvTextFn = int32_t (*)(int32_t index, char* buffer, int32_t capacity);
using HqvSetDispSettingFn = int32_t (*)(int32_t id, int32_t show);
using HqvGetPropIDFn = int32_t (*)(uint32_t index);

}  // namespace ihl
