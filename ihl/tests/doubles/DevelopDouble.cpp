// A develop library that records every call and answers scripted statuses and values. Built as
// the first line's library and, without the two names that library lacks, as the second's.
#include <string>

#include "DoubleScript.h"
#include "bundle/BundleExport.h"
#include "qlPropertyRecords.h"

using Stream = qllStream*;
using Raw = uintptr_t;

// Stringising the name ties the recorded call and its scripted status to the export's own name,
// and __VA_OPT__ drops the comma when there are no arguments. The macro expands to a return
// statement, so anything an export fills or records besides the call itself has to come before it.
// Pointers are recorded as addresses, not as what they point to.
#define DOUBLE_CALL(name, ...) return dbl::Called(#name __VA_OPT__(, ) __VA_ARGS__)

namespace {

// The ids of a record list, recorded as a call of its own ("<function>:list"), since the list is
// gone once the call returns.
void recordList(const char* function, void* list)
{
    // A null list and a list whose first entry is null both leave this empty, and the call is
    // still recorded, just without arguments. A list of records with ids 5 and 9 and then a null
    // entry gives {5, 9}.
    std::vector<uintptr_t> ids;
    for (auto** record = static_cast<qlRuntimeTypeProperty**>(list); record != nullptr && *record != nullptr; ++record)
        ids.push_back((*record)->id);
    // The suffix keeps these entries apart from the function's own, so counting calls of the
    // function is not doubled. RecordCall is used directly because a list has no status to answer.
    dbl::RecordCall((std::string(function) + ":list").c_str(), ids);
}

}  // namespace

PANOQUILT_EXPORT int32_t devlibA_Init()
{
    // With no arguments the recorded word list is empty, so Double_LastArguments answers 0 here
    // just as it does for a call that never happened. Double_CallCount tells the two apart.
    return dbl::Called("devlibA_Init");
}

PANOQUILT_EXPORT int32_t QLDevelopGetDllsVersion(void* info, uint32_t* count)
{
    // Neither info nor count is written, so the caller's own initial contents stay in place even
    // when the status is 0.
    DOUBLE_CALL(QLDevelopGetDllsVersion, info, count);
}

// The RAW object is the scripted handle, made only while the call succeeds.
PANOQUILT_EXPORT int32_t QLDevelopCreateRAWObject(Stream file, Raw* raw)
{
    // The call is recorded before the handle is stored, and what is recorded is the address of the
    // caller's variable, not the handle.
    const int32_t status = dbl::Called("QLDevelopCreateRAWObject", file, raw);
    // On a failing status *raw keeps what the caller had in it. Without a "rawObject" value the
    // handle is 0x5A5A, a plain number that nothing in this double dereferences.
    if (status == 0 && raw != nullptr)
        *raw = static_cast<Raw>(dbl::Value("rawObject", 0x5A5A));
    return status;
}

PANOQUILT_EXPORT int32_t QLDevelopDisposeRAWObject(Raw raw)
{
    // There is nothing to free, as the handle is only a number. A test checks the disposal by
    // comparing the recorded argument with the handle that was handed out.
    DOUBLE_CALL(QLDevelopDisposeRAWObject, raw);
}

PANOQUILT_EXPORT int32_t QLDevelopCreatePluralRAWObject(void* a, void* b)
{
    DOUBLE_CALL(QLDevelopCreatePluralRAWObject, a, b);
}

PANOQUILT_EXPORT int32_t QLDevelopIsSupportParamItem(Raw raw, uint32_t item, uint32_t* answer)
{
    // The answer has to be stored first because the macro below returns, so it is filled even when
    // a failing status is scripted. Item 12 looks up "support:12", and an item without a value
    // answers 0.
    if (answer != nullptr)
        *answer = static_cast<uint32_t>(dbl::Value("support:" + std::to_string(item), 0));
    DOUBLE_CALL(QLDevelopIsSupportParamItem, raw, item, answer);
}

PANOQUILT_EXPORT int32_t QLDevelopIsSupportParamValue(Raw raw, uint32_t item, intptr_t value, uint32_t* answer)
{
    // Unlike the item query above, this one leaves the answer unwritten, so the caller sees its
    // own initial value.
    DOUBLE_CALL(QLDevelopIsSupportParamValue, raw, item, value, answer);
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamItemHead(Raw raw, uint32_t* item)
{
    DOUBLE_CALL(QLDevelopGetSupportParamItemHead, raw, item);
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamItemNext(Raw raw, uint32_t* item)
{
    // The status stays the same from call to call until the script changes. A caller that walks
    // the items until a call fails needs a nonzero status scripted here, or its walk does not end.
    DOUBLE_CALL(QLDevelopGetSupportParamItemNext, raw, item);
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamValueHead(Raw raw, uint32_t item, int32_t* value)
{
    DOUBLE_CALL(QLDevelopGetSupportParamValueHead, raw, item, value);
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamValueNext(Raw raw, uint32_t item, int32_t* value)
{
    DOUBLE_CALL(QLDevelopGetSupportParamValueNext, raw, item, value);
}

// An item's value is scripted as "param:<item>"; an item without one answers the not-supported
// status of the develop libraries.
PANOQUILT_EXPORT int32_t QLDevelopGetParamValue(Raw raw, int32_t set, uint32_t item, int32_t* value)
{
    // Recording comes first so that the log also shows queries for items that have no value. The
    // set is recorded but is not part of the key, so one scripted value serves whichever set is
    // asked for.
    const int32_t status = dbl::Called("QLDevelopGetParamValue", raw, set, item, value);
    const std::string key = "param:" + std::to_string(item);
    if (status != 0)
        return status;
    // INT64_MIN stands for "not scripted", which keeps a scripted 0 a real answer: "param:7" set
    // to 0 returns status 0 and stores 0, while an unset item 7 returns 0x05000007.
    if (dbl::Value(key, INT64_MIN) == INT64_MIN)
        return 0x05000007;
    // A null value pointer still gets status 0 for a scripted item, so a caller can ask only
    // whether the item is there.
    if (value != nullptr)
        *value = static_cast<int32_t>(dbl::Value(key, 0));
    return 0;
}

PANOQUILT_EXPORT int32_t QLDevelopSetParamValue(Raw raw, uint32_t item, intptr_t value)
{
    // The new value is recorded but not stored, so a later QLDevelopGetParamValue still answers
    // the scripted "param:<item>".
    DOUBLE_CALL(QLDevelopSetParamValue, raw, item, value);
}

PANOQUILT_EXPORT int32_t QLDevelopReflectParamValues(Raw raw, uint32_t direction)
{
    DOUBLE_CALL(QLDevelopReflectParamValues, raw, direction);
}

PANOQUILT_EXPORT int32_t QLDevelopSetAllParamValueToAtCapture(Raw raw)
{
    // The scripted "param:" values are not changed by this call; a test that expects other values
    // afterwards has to script them itself.
    DOUBLE_CALL(QLDevelopSetAllParamValueToAtCapture, raw);
}

PANOQUILT_EXPORT int32_t QLDevelopCopyClickWBCoefs(Raw raw, uintptr_t other)
{
    DOUBLE_CALL(QLDevelopCopyClickWBCoefs, raw, other);
}

PANOQUILT_EXPORT int32_t QLDevelopEx(Raw raw, uint32_t type, uint8_t kind, qlDevT_Dimension* dimension, Stream out)
{
    // No bytes reach the out stream and the dimension is not filled in, so a status of 0 says
    // nothing about output.
    DOUBLE_CALL(QLDevelopEx, raw, type, kind, dimension, out);
}

PANOQUILT_EXPORT int32_t QLDevelopWriteDevParamToRawEx(Raw raw, Stream out)
{
    DOUBLE_CALL(QLDevelopWriteDevParamToRawEx, raw, out);
}

PANOQUILT_EXPORT int32_t QLDevelopCopyStrmPrmToRawObj(Stream in, Raw raw)
{
    DOUBLE_CALL(QLDevelopCopyStrmPrmToRawObj, in, raw);
}

PANOQUILT_EXPORT int32_t QLDevelopCopyRawObjPrmToStrm(Raw raw, Stream out)
{
    DOUBLE_CALL(QLDevelopCopyRawObjPrmToStrm, raw, out);
}

PANOQUILT_EXPORT int32_t QLDevelopUnFocusRAWObject(Raw raw)
{
    DOUBLE_CALL(QLDevelopUnFocusRAWObject, raw);
}

PANOQUILT_EXPORT int32_t QLDevelop(Stream in, uint32_t zero, uint8_t kind, uint32_t a, uint32_t b, uint32_t c,
                                   uint32_t d, Stream out, uint32_t zero2, uint32_t type, uint32_t e, uint32_t f,
                                   uint32_t g)
{
    // All thirteen arguments are recorded in signature order, so in the array from
    // Double_LastArguments the in stream is at index 0, out at 7 and type at 9.
    DOUBLE_CALL(QLDevelop, in, zero, kind, a, b, c, d, out, zero2, type, e, f, g);
}

PANOQUILT_EXPORT int32_t QLDevelopConvertToExifTiffeX2(Raw raw, Stream main, uint8_t kind, Stream thumbnail,
                                                       uint8_t inputKind, int32_t width, int32_t height, void* fullView,
                                                       void* picture, void* shooting, void* list, Stream out,
                                                       uint32_t flag)
{
    // This goes first because the macro returns, so the ":list" line comes just before the
    // function's own line in the call log. It is recorded for a failing status too.
    recordList("QLDevelopConvertToExifTiffeX2", list);
    DOUBLE_CALL(QLDevelopConvertToExifTiffeX2, raw, main, kind, thumbnail, inputKind, width, height, fullView, picture,
                shooting, list, out, flag);
}

PANOQUILT_EXPORT int32_t QLDevelopConvertToDCFeX2(Raw raw, Stream main, Stream thumbnail, uint8_t inputKind,
                                                  uint32_t a, uint32_t b, uint32_t c, uint32_t d, void* fullView,
                                                  void* picture, void* shooting, void* list, Stream out, uint32_t flag)
{
    recordList("QLDevelopConvertToDCFeX2", list);
    // The recorded list address is at index 11 here but at index 10 for
    // QLDevelopConvertToExifTiffeX2, whose signature differs.
    DOUBLE_CALL(QLDevelopConvertToDCFeX2, raw, main, thumbnail, inputKind, a, b, c, d, fullView, picture, shooting,
                list, out, flag);
}

PANOQUILT_EXPORT int32_t QLDevelopConvertToDCFForYB(Raw raw, Stream main, Stream thumbnail, uint8_t inputKind,
                                                    uint32_t a, uint32_t b, uint32_t c, uint32_t d, void* fullView,
                                                    void* picture, void* shooting, void* list, Stream out,
                                                    uint32_t flag, Stream source)
{
    recordList("QLDevelopConvertToDCFForYB", list);
    // The arguments match QLDevelopConvertToDCFeX2 up to the flag at index 13, with the source
    // stream added at index 14.
    DOUBLE_CALL(QLDevelopConvertToDCFForYB, raw, main, thumbnail, inputKind, a, b, c, d, fullView, picture, shooting,
                list, out, flag, source);
}

PANOQUILT_EXPORT int32_t QLDevelopEncodeJFIF(Stream pixels, int32_t width, int32_t height, int32_t one,
                                             int32_t xResolution, int32_t yResolution, uint16_t sampling, Stream out)
{
    DOUBLE_CALL(QLDevelopEncodeJFIF, pixels, width, height, one, xResolution, yResolution, sampling, out);
}

PANOQUILT_EXPORT int32_t QLDevelopRotateJPEG(Stream source, int16_t code, Stream destination)
{
    // A negative code is sign-extended when it becomes a word: -90 is recorded as
    // 0xFFFFFFFFFFFFFFA6 on a 64-bit build, so a test should cast it back to int16_t before
    // comparing.
    DOUBLE_CALL(QLDevelopRotateJPEG, source, code, destination);
}

PANOQUILT_EXPORT int32_t QLDevelopRotateBMP(Stream source, Stream destination, int16_t code)
{
    // The destination comes before the code here, the reverse of QLDevelopRotateJPEG, so the code
    // is recorded at index 2 instead of 1.
    DOUBLE_CALL(QLDevelopRotateBMP, source, destination, code);
}

#ifndef DOUBLE_SECOND_LINE
PANOQUILT_EXPORT int32_t QLDevelopRotateImage(Stream source, uint8_t kind, int16_t code, void* size, Stream destination)
{
    DOUBLE_CALL(QLDevelopRotateImage, source, kind, code, size, destination);
}

PANOQUILT_EXPORT int32_t QLDevelopSetDevelopBehavior(uint32_t behaviour)
{
    DOUBLE_CALL(QLDevelopSetDevelopBehavior, behaviour);
}
#endif

PANOQUILT_EXPORT int32_t QLDevelopNomalPosToLogPos(uint16_t position, uint16_t* result)
{
    // No conversion is made and result is left alone; the same holds for the other position, table
    // and spline functions below.
    DOUBLE_CALL(QLDevelopNomalPosToLogPos, position, result);
}

PANOQUILT_EXPORT int32_t QLDevelopLogPosToNormalPos(uint16_t position, uint16_t* result)
{
    DOUBLE_CALL(QLDevelopLogPosToNormalPos, position, result);
}

PANOQUILT_EXPORT int32_t QLDevelopNormalTblToLogTbl(void* source, void* destination)
{
    DOUBLE_CALL(QLDevelopNormalTblToLogTbl, source, destination);
}

PANOQUILT_EXPORT int32_t QLDevelopGetSplineArray(void* points, uint16_t* table)
{
    DOUBLE_CALL(QLDevelopGetSplineArray, points, table);
}

PANOQUILT_EXPORT int32_t QLDevelopGetSplineArrayEx(void* points, uint16_t count, uint16_t* table, uint16_t length,
                                                   uint16_t maximum)
{
    DOUBLE_CALL(QLDevelopGetSplineArrayEx, points, count, table, length, maximum);
}

PANOQUILT_EXPORT int32_t QLDevelopReadParamValueFile(Stream file, uint32_t kind, Raw raw)
{
    DOUBLE_CALL(QLDevelopReadParamValueFile, file, kind, raw);
}

PANOQUILT_EXPORT int32_t QLDevelopWriteParamValueFile(Raw raw, uint32_t kind, Stream file)
{
    DOUBLE_CALL(QLDevelopWriteParamValueFile, raw, kind, file);
}

PANOQUILT_EXPORT int32_t QLDevelopGetAtCaptureThumbnail(Stream file, uint8_t kind, int32_t* width,
                                                        qlDevT_Dimension* dimension, Stream out)
{
    DOUBLE_CALL(QLDevelopGetAtCaptureThumbnail, file, kind, width, dimension, out);
}

PANOQUILT_EXPORT int32_t QLDevelopGetThumbnailFromExifTiff(Stream file, int32_t* width, int32_t* height, Stream out)
{
    DOUBLE_CALL(QLDevelopGetThumbnailFromExifTiff, file, width, height, out);
}

PANOQUILT_EXPORT int32_t QLDevelopCompareParamValues(Raw raw, int32_t set, void* unused)
{
    DOUBLE_CALL(QLDevelopCompareParamValues, raw, set, unused);
}

PANOQUILT_EXPORT int32_t QLDevelopRotatePropertiesWithRttArray(void* fullView, uint32_t* count, void* list,
                                                               int16_t code, Stream work)
{
    // Only the addresses of the count and the list are recorded here, with no ":list" entry, so
    // the ids cannot be read back from this call.
    DOUBLE_CALL(QLDevelopRotatePropertiesWithRttArray, fullView, count, list, code, work);
}
