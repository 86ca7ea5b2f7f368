// The application's binding to the image handling library. The application links none of the
// library: every wrapper finds PlugIns/orvanIHL.bundle in the application's own bundle and looks
// its export ("IHL_" and the wrapper's name) up by name at the moment of the call, so a library
// installed or replaced while the program runs is the one called, and a missing one is only a
// status (10) that leaves the photographs without shooting information.
#pragma once

#include "ihlClientStreams.h"
#include "ihlFileRef.h"
#include "ihlImageHandling.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

#include <QString>

#include <cstdint>

namespace platform {
class Bundle;
}

// Records of the library's develop, conversion and property-string families, which the
// application only passes through.
struct qlDevT_Point;
struct qlSize;
struct qlRect;
struct ihl_PropStrFileInfo;
struct ihl_PropItemShowSetting;

class CIHLApi {
public:
    using ulong = uintptr_t;  // handles of image objects are pointer-wide
    using BuffStreamCallback = void (*)(ulong, uint16_t, ulong*);

    static constexpr const char* kLibraryPath = "PlugIns/orvanIHL.bundle";
    // What a wrapper answers when the bundle or the export cannot be found.
    static constexpr int32_t kMissing = 10;
    // What GetProperty answers when the library wrote a record of another id.
    static constexpr int32_t kOtherRecord = 0x51;

    // The bundle at the path relative to the application's own bundle; false when there is none.
    static bool _loadRelativeBundle(const QString& relativePath, platform::Bundle& bundle);
    // The export of that name, loading the bundle's code the first time; null when missing.
    static void* GetFunctionPointer(const QString& relativePath, const char* name, platform::Bundle& bundle);

    static int32_t StartImageHandlingLibrary();
    static int32_t EndImageHandlingLibrary();
    // Starts made less ends made by this application (the library keeps its own count).
    static int startCount();

    static int32_t GetIHLFuncTable(IHLFNC_TABLE* table);
    static int32_t GetDllsVersion(qlDllsVerInfo* info, uint32_t* count);
    static int32_t CreateImageObject(qllStream* main, qllStream* companion, ulong* handle);
    static int32_t CreateImageObjectFromFile(const FSRef* main, const FSRef* companion, ulong* handle);
    static int32_t DisposeImageObject(ulong handle);
    static int32_t CreatePluralImageObject(ulong count, ulong* handle);
    static int32_t GetProperty(ulong handle, uint16_t id, uint32_t* size, void* record);
    static int32_t ModifyProperty(ulong handle, uint32_t mode, qlRuntimeTypeProperty* record);
    static int32_t RefreshPropertyCash(ulong handle);
    static int32_t GetPropItemStrIdFromIndex(int32_t index, int32_t* id);

    static int32_t Develop(ulong handle, uint32_t mode, uint8_t kind, qlDevT_Dimension* dimension, qllStream* out);
    static int32_t IsSupportParamItem(ulong handle, uint32_t item, uint32_t* supported);
    static int32_t IsSupportParamValue(ulong handle, uint32_t item, int32_t value, uint32_t* supported);
    static int32_t GetSupportParamItemHead(ulong handle, uint32_t* item);
    static int32_t GetSupportParamItemNext(ulong handle, uint32_t* item);
    static int32_t GetSupportParamValueHead(ulong handle, uint32_t item, int32_t* value);
    static int32_t GetSupportParamValueNext(ulong handle, uint32_t item, int32_t* value);
    static int32_t GetParamValue(ulong handle, int32_t kind, uint32_t item, int32_t* value);
    static int32_t SetParamValue(ulong handle, uint32_t item, int32_t value);
    static int32_t ReflectParamValues(ulong handle, uint32_t mode);
    static int32_t SetAllParamValueToAtCapture(ulong handle);
    static int32_t CopyClickWBCoefs(ulong from, ulong to);
    static int32_t WriteDevParamToRAW(ulong handle, qllStream* out);
    static int32_t CopyRawObjPrmToStrm(ulong handle, qllStream* out);
    static int32_t CopyStrmPrmToRawObj(qllStream* in, ulong handle);
    static int32_t UnFocusRAWObj(ulong handle);
    static int32_t RotateImage(qllStream* in, uint8_t kind, int16_t angle, qllStream* out);
    static int32_t WriteParamValueFile(ulong handle, uint32_t mode, qllStream* out);
    static int32_t ReadParamValueFile(qllStream* in, ulong handle, uint32_t mode);
    // Kind 3 is the library's kind 8; kind 3 without an image object is answered 0 here.
    static int32_t Convert(ulong handle, qllStream* main, qllStream* thumbnail, int32_t thumbnailWidth,
                           int32_t thumbnailHeight, uint8_t kind, qlRuntimeTypeProperty* properties,
                           uint16_t* leaveOut, qllStream* out);

    static int32_t GetAllPropertyStrings(ulong handle, ihl_PropStrFileInfo* info, uint32_t* size, char* text);
    static int32_t CreatePropStrShowSettingObject(ulong kind, ulong* handle);
    static int32_t DisposePropStrShowSettingObject(ulong handle);
    static int32_t GetCurrentPropStrShowSetting(ulong handle, uint32_t* count, ihl_PropItemShowSetting* settings);
    static int32_t ModifyPropStrShowSetting(ulong handle, uint32_t count, ihl_PropItemShowSetting* settings);
    static int32_t StartPropStrGettingSession(ulong handle, uint32_t mode, uint32_t kind, ihl_PropStrFileInfo* info,
                                              int32_t* first, int32_t* count);
    static int32_t GetPropertyString(ulong session, int32_t index, int32_t* id, char* name, char* value, char* unit);
    static int32_t EndPropStrGettingSession();

    static int32_t Parse(ulong handle, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
                         qlBaseMovieProperties* movie, qlBasePictureProperties* picture,
                         qlBaseShootingProperties* shooting, qllStream* properties1, qllStream* properties2,
                         qllStream* properties3, qllStream* thumbnail);
    static int32_t CreateQllFileStream(const FSRef* file, const ihl_ProgressCallBackInfo* progress, qllStream** out);
    // Declared for the whole interface; they create nothing and answer 0.
    static int32_t CreateQllBuffStream(ulong initialSize, ulong growthStep, uint16_t mode, BuffStreamCallback callback,
                                       ulong userData, qllStream** out);
    static int32_t CreateQllBuffStreamFromPtr(uint8_t* data, ulong size, uint16_t mode, BuffStreamCallback callback,
                                              ulong userData, qllStream** out);
    static int32_t GetBufferStreamPtr(qllStream* stream, void** data, uint32_t* length);
    static int32_t DisposeQllStream(qllStream* stream);
    static int32_t GetSplineArray(ulong handle, uint16_t count, qlDevT_Point* points, uint16_t kind, uint16_t size,
                                  uint16_t* table);
    static int32_t GetHistgramData(qllStream* pixels, uint8_t kind, ulong flags, qlSize* size, qlRect* area,
                                   uint16_t normalise, uint32_t* luminance, uint32_t* red, uint32_t* green, uint32_t* blue);
};
