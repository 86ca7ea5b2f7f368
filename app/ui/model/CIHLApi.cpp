#include "CIHLApi.h"

#include "bundle/Bundle.h"
#include "bytes/qlByteOrder.h"
#include "ui/MainBundle.h"

namespace {

// Changed only by the start and end wrappers; it never goes below zero.
int gStarts = 0;

// Finds the export anew at every call and forwards the arguments unchanged; the bundle's code,
// once loaded, stays loaded, and no address outlives the call.
template <class... Params, class... Args>
int32_t Call(const char* name, Args... args)
{
    platform::Bundle bundle;
    void* address = CIHLApi::GetFunctionPointer(CIHLApi::kLibraryPath, name, bundle);
    if (!address)
        return CIHLApi::kMissing;
    // Params is the list the wrapper spells out, Args is deduced from what it passes. The compiler
    // can't check the cast against the export, so a wrong type or order in a list still builds and
    // fails only when the call is made.
    auto* function = reinterpret_cast<int32_t (*)(Params...)>(address);
    // Each argument is converted here from its type in Args to the one in Params.
    return function(args...);
}

}  // namespace

bool CIHLApi::_loadRelativeBundle(const QString& relativePath, platform::Bundle& bundle)
{
    // With the application's bundle at /Apps/A.app, kLibraryPath gives
    // /Apps/A.app/PlugIns/orvanIHL.bundle.
    const QString folder = platform::MainBundle::bundlePath() + "/" + relativePath;
    // OpenAtPath answers 0 for success, which becomes true here.
    return platform::Bundle::OpenAtPath(folder.toStdString(), bundle) == 0;
}

// Null stands for both a bundle that didn't open and an export that isn't there, so Call needs
// only the one status kMissing. The caller supplies the bundle object that the lookup goes
// through.
void* CIHLApi::GetFunctionPointer(const QString& relativePath, const char* name, platform::Bundle& bundle)
{
    if (!_loadRelativeBundle(relativePath, bundle))
        return nullptr;
    return bundle.GetFunction(name);
}

int32_t CIHLApi::StartImageHandlingLibrary()
{
    // Counted before the call and whatever its status, so a start answered with kMissing also
    // needs its end before startCount returns to zero.
    ++gStarts;
    return Call<>("IHL_StartImageHandlingLibrary");
}

int32_t CIHLApi::EndImageHandlingLibrary()
{
    // An end without a start leaves the count at 0 but is still forwarded. One start and two ends
    // give 1, 0, 0, and both ends go to the library.
    if (gStarts > 0)
        --gStarts;
    return Call<>("IHL_EndImageHandlingLibrary");
}

int CIHLApi::startCount()
{
    return gStarts;
}

int32_t CIHLApi::GetIHLFuncTable(IHLFNC_TABLE* table)
{
    return Call<IHLFNC_TABLE*>("IHL_GetIHLFuncTable", table);
}

int32_t CIHLApi::GetDllsVersion(qlDllsVerInfo* info, uint32_t* count)
{
    return Call<qlDllsVerInfo*, uint32_t*>("IHL_GetDllsVersion", info, count);
}

// The arguments go through as they are, null included, since Call checks none of them. After
// kMissing the handle variable still has the caller's own value, so it should be initialised
// before the call.
int32_t CIHLApi::CreateImageObject(qllStream* main, qllStream* companion, ulong* handle)
{
    return Call<qllStream*, qllStream*, ulong*>("IHL_CreateImageObject", main, companion, handle);
}

int32_t CIHLApi::CreateImageObjectFromFile(const FSRef* main, const FSRef* companion, ulong* handle)
{
    return Call<const FSRef*, const FSRef*, ulong*>("IHL_CreateImageObjectFromFile", main, companion, handle);
}

// The handle goes by value, so the caller's variable keeps the old number afterwards and has to be
// cleared there.
int32_t CIHLApi::DisposeImageObject(ulong handle)
{
    return Call<ulong>("IHL_DisposeImageObject", handle);
}

int32_t CIHLApi::CreatePluralImageObject(ulong count, ulong* handle)
{
    return Call<ulong, ulong*>("IHL_CreatePluralImageObject", count, handle);
}

int32_t CIHLApi::GetProperty(ulong handle, uint16_t id, uint32_t* size, void* record)
{
    const int32_t status = Call<ulong, uint16_t, uint32_t*, void*>("IHL_GetProperty", handle, id, size, record);
    if (status == 0 && record) {
        // A record of another property is no answer to this one.
        const uint16_t written = qlLoadLE16(static_cast<const uint8_t*>(record));
        if (written != id)
            return kOtherRecord;
    }
    return status;
}

int32_t CIHLApi::ModifyProperty(ulong handle, uint32_t mode, qlRuntimeTypeProperty* record)
{
    return Call<ulong, uint32_t, qlRuntimeTypeProperty*>("IHL_ModifyProperty", handle, mode, record);
}

int32_t CIHLApi::RefreshPropertyCash(ulong handle)
{
    return Call<ulong>("IHL_RefreshPropertyCash", handle);
}

int32_t CIHLApi::GetPropItemStrIdFromIndex(int32_t index, int32_t* id)
{
    return Call<int32_t, int32_t*>("IHL_GetPropItemStrIdFromIndex", index, id);
}

int32_t CIHLApi::Develop(ulong handle, uint32_t mode, uint8_t kind, qlDevT_Dimension* dimension, qllStream* out)
{
    return Call<ulong, uint32_t, uint8_t, qlDevT_Dimension*, qllStream*>("IHL_Develop", handle, mode, kind,
                                                                         dimension, out);
}

int32_t CIHLApi::IsSupportParamItem(ulong handle, uint32_t item, uint32_t* supported)
{
    return Call<ulong, uint32_t, uint32_t*>("IHL_IsSupportParamItem", handle, item, supported);
}

int32_t CIHLApi::IsSupportParamValue(ulong handle, uint32_t item, int32_t value, uint32_t* supported)
{
    // The export takes the value pointer-wide, so intptr_t stands in the list and the int32_t is
    // sign-extended on the way: -1 stays -1 in 64 bits. With int32_t in the list the upper half of
    // the argument would be undefined.
    return Call<ulong, uint32_t, intptr_t, uint32_t*>("IHL_IsSupportParamValue", handle, item, value, supported);
}

int32_t CIHLApi::GetSupportParamItemHead(ulong handle, uint32_t* item)
{
    return Call<ulong, uint32_t*>("IHL_GetSupportParamItemHead", handle, item);
}

int32_t CIHLApi::GetSupportParamItemNext(ulong handle, uint32_t* item)
{
    return Call<ulong, uint32_t*>("IHL_GetSupportParamItemNext", handle, item);
}

// The value comes back through a 32-bit pointer, unlike the pointer-wide form in which
// IsSupportParamValue sends one.
int32_t CIHLApi::GetSupportParamValueHead(ulong handle, uint32_t item, int32_t* value)
{
    return Call<ulong, uint32_t, int32_t*>("IHL_GetSupportParamValueHead", handle, item, value);
}

int32_t CIHLApi::GetSupportParamValueNext(ulong handle, uint32_t item, int32_t* value)
{
    return Call<ulong, uint32_t, int32_t*>("IHL_GetSupportParamValueNext", handle, item, value);
}

int32_t CIHLApi::GetParamValue(ulong handle, int32_t kind, uint32_t item, int32_t* value)
{
    return Call<ulong, int32_t, uint32_t, int32_t*>("IHL_GetParamValue", handle, kind, item, value);
}

int32_t CIHLApi::SetParamValue(ulong handle, uint32_t item, int32_t value)
{
    // Pointer-wide for the same reason as in IsSupportParamValue, so negative values keep their
    // sign.
    return Call<ulong, uint32_t, intptr_t>("IHL_SetParamValue", handle, item, value);
}

int32_t CIHLApi::ReflectParamValues(ulong handle, uint32_t mode)
{
    return Call<ulong, uint32_t>("IHL_ReflectParamValues", handle, mode);
}

int32_t CIHLApi::SetAllParamValueToAtCapture(ulong handle)
{
    return Call<ulong>("IHL_SetAllParamValueToAtCapture", handle);
}

// Both arguments are plain handles, so the compiler wouldn't notice them swapped; the source comes
// first.
int32_t CIHLApi::CopyClickWBCoefs(ulong from, ulong to)
{
    return Call<ulong, ulong>("IHL_CopyClickWBCoefs", from, to);
}

int32_t CIHLApi::WriteDevParamToRAW(ulong handle, qllStream* out)
{
    return Call<ulong, qllStream*>("IHL_WriteDevParamToRAW", handle, out);
}

int32_t CIHLApi::CopyRawObjPrmToStrm(ulong handle, qllStream* out)
{
    return Call<ulong, qllStream*>("IHL_CopyRawObjPrmToStrm", handle, out);
}

// The stream comes before the handle here, the reverse of CopyRawObjPrmToStrm, and the type list
// has to follow.
int32_t CIHLApi::CopyStrmPrmToRawObj(qllStream* in, ulong handle)
{
    return Call<qllStream*, ulong>("IHL_CopyStrmPrmToRawObj", in, handle);
}

int32_t CIHLApi::UnFocusRAWObj(ulong handle)
{
    return Call<ulong>("IHL_UnFocusRAWObj", handle);
}

int32_t CIHLApi::RotateImage(qllStream* in, uint8_t kind, int16_t angle, qllStream* out)
{
    return Call<qllStream*, uint8_t, int16_t, qllStream*>("IHL_RotateImage", in, kind, angle, out);
}

int32_t CIHLApi::WriteParamValueFile(ulong handle, uint32_t mode, qllStream* out)
{
    return Call<ulong, uint32_t, qllStream*>("IHL_WriteParamValueFile", handle, mode, out);
}

// The stream leads here, while WriteParamValueFile takes it last.
int32_t CIHLApi::ReadParamValueFile(qllStream* in, ulong handle, uint32_t mode)
{
    return Call<qllStream*, ulong, uint32_t>("IHL_ReadParamValueFile", in, handle, mode);
}

// Translates kind 3 and forwards everything else unchanged, so kind 8 may also be passed directly
// and reaches the library as the same request.
int32_t CIHLApi::Convert(ulong handle, qllStream* main, qllStream* thumbnail, int32_t thumbnailWidth,
                         int32_t thumbnailHeight, uint8_t kind, qlRuntimeTypeProperty* properties, uint16_t* leaveOut,
                         qllStream* out)
{
    if (kind == 3) {
        // This answer comes without calling the library: nothing is written to out, and 0 is
        // returned even where the library is missing.
        if (handle == 0)
            return 0;
        kind = 8;
    }
    return Call<ulong, qllStream*, qllStream*, int32_t, int32_t, uint8_t, qlRuntimeTypeProperty*, uint16_t*,
                qllStream*>("IHL_Convert", handle, main, thumbnail, thumbnailWidth, thumbnailHeight, kind, properties,
                            leaveOut, out);
}

int32_t CIHLApi::GetAllPropertyStrings(ulong handle, ihl_PropStrFileInfo* info, uint32_t* size, char* text)
{
    return Call<ulong, ihl_PropStrFileInfo*, uint32_t*, char*>("IHL_GetAllPropertyStrings", handle, info, size, text);
}

// The handle has the same type as an image object's, so the compiler can't tell the two apart;
// this one belongs with the other PropStrShowSetting wrappers.
int32_t CIHLApi::CreatePropStrShowSettingObject(ulong kind, ulong* handle)
{
    return Call<ulong, ulong*>("IHL_CreatePropStrShowSettingObject", kind, handle);
}

int32_t CIHLApi::DisposePropStrShowSettingObject(ulong handle)
{
    return Call<ulong>("IHL_DisposePropStrShowSettingObject", handle);
}

int32_t CIHLApi::GetCurrentPropStrShowSetting(ulong handle, uint32_t* count, ihl_PropItemShowSetting* settings)
{
    return Call<ulong, uint32_t*, ihl_PropItemShowSetting*>("IHL_GetCurrentPropStrShowSetting", handle, count,
                                                            settings);
}

// The count goes by value here but by address in GetCurrentPropStrShowSetting.
int32_t CIHLApi::ModifyPropStrShowSetting(ulong handle, uint32_t count, ihl_PropItemShowSetting* settings)
{
    return Call<ulong, uint32_t, ihl_PropItemShowSetting*>("IHL_ModifyPropStrShowSetting", handle, count, settings);
}

int32_t CIHLApi::StartPropStrGettingSession(ulong handle, uint32_t mode, uint32_t kind, ihl_PropStrFileInfo* info,
                                            int32_t* first, int32_t* count)
{
    return Call<ulong, uint32_t, uint32_t, ihl_PropStrFileInfo*, int32_t*, int32_t*>(
        "IHL_StartPropStrGettingSession", handle, mode, kind, info, first, count);
}

// No buffer sizes travel with name, value and unit, so the caller must provide enough room for
// whatever text the library writes.
int32_t CIHLApi::GetPropertyString(ulong session, int32_t index, int32_t* id, char* name, char* value, char* unit)
{
    return Call<ulong, int32_t, int32_t*, char*, char*, char*>("IHL_GetPropertyString", session, index, id, name,
                                                               value, unit);
}

// Unlike GetPropertyString this takes no session, so a caller can't choose which one to end.
int32_t CIHLApi::EndPropStrGettingSession()
{
    return Call<>("IHL_EndPropStrGettingSession");
}

// The five record pointers differ in type and the compiler keeps them apart. The four streams
// share one type, so only their position tells them apart: the three property streams first, the
// thumbnail last.
int32_t CIHLApi::Parse(ulong handle, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
                       qlBaseMovieProperties* movie, qlBasePictureProperties* picture,
                       qlBaseShootingProperties* shooting, qllStream* properties1, qllStream* properties2,
                       qllStream* properties3, qllStream* thumbnail)
{
    return Call<ulong, qlBaseViewProperties*, qlBaseFullViewProperties*, qlBaseMovieProperties*,
                qlBasePictureProperties*, qlBaseShootingProperties*, qllStream*, qllStream*, qllStream*,
                qllStream*>("IHL_Parse", handle, view, fullView, movie, picture, shooting, properties1, properties2,
                            properties3, thumbnail);
}

int32_t CIHLApi::CreateQllFileStream(const FSRef* file, const ihl_ProgressCallBackInfo* progress, qllStream** out)
{
    return Call<const FSRef*, const ihl_ProgressCallBackInfo*, qllStream**>("IHL_CreateQllFileStream", file,
                                                                            progress, out);
}

int32_t CIHLApi::CreateQllBuffStream(ulong, ulong, uint16_t, BuffStreamCallback, ulong, qllStream**)
{
    return 0;
}

int32_t CIHLApi::CreateQllBuffStreamFromPtr(uint8_t*, ulong, uint16_t, BuffStreamCallback, ulong, qllStream**)
{
    return 0;
}

int32_t CIHLApi::GetBufferStreamPtr(qllStream* stream, void** data, uint32_t* length)
{
    return Call<const qllStream*, void**, uint32_t*>("IHL_GetBufferStreamPtr", stream, data, length);
}

int32_t CIHLApi::DisposeQllStream(qllStream* stream)
{
    return Call<qllStream*>("IHL_DisposeQllStream", stream);
}

// count, kind and size are all uint16_t, so a swap among them would compile; the order must match
// the type list's.
int32_t CIHLApi::GetSplineArray(ulong handle, uint16_t count, qlDevT_Point* points, uint16_t kind, uint16_t size,
                                uint16_t* table)
{
    return Call<ulong, uint16_t, qlDevT_Point*, uint16_t, uint16_t, uint16_t*>("IHL_GetSplineArray", handle, count,
                                                                             points, kind, size, table);
}

// The four output tables have the same type and are told apart only by position: luminance, red,
// green, blue. An exchange would build and simply fill the wrong tables.
int32_t CIHLApi::GetHistgramData(qllStream* pixels, uint8_t kind, ulong flags, qlSize* size, qlRect* area,
                                 uint16_t normalise, uint32_t* luminance, uint32_t* red, uint32_t* green, uint32_t* blue)
{
    return Call<qllStream*, uint8_t, ulong, qlSize*, qlRect*, uint16_t, uint32_t*, uint32_t*, uint32_t*, uint32_t*>(
        "IHL_GetHistgramData", pixels, kind, flags, size, area, normalise, luminance, red, green, blue);
}
