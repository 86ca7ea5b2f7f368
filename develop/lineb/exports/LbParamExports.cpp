/*
 * Gives clients access to the development parameters of a RAW object: which items and values it
 * supports, and reading, setting, comparing and storing them. Each export turns its handle into an
 * object pointer with ObjectOf and returns the status of the devlibb function it calls. The handle
 * is only reinterpreted, so checking it is left to the function called.
 */
#include "LbHandle.h"
#include "LbParamApi.h"
#include "LbStatus.h"
#include "bundle/BundleExport.h"

using namespace devlibb;

PANOQUILT_EXPORT int32_t QLDevelopIsSupportParamItem(qlDevBRAWHandle object, uint32_t item, uint32_t* answer)
{
    return IsSupportParamItem(ObjectOf(object), item, answer);
}

// No position is kept at this level between a Head call and the Next calls after it; the item
// pointer is passed on as it is.
PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamItemHead(qlDevBRAWHandle object, uint32_t* item)
{
    return GetSupportParamItemHead(ObjectOf(object), item);
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamItemNext(qlDevBRAWHandle object, uint32_t* item)
{
    return GetSupportParamItemNext(ObjectOf(object), item);
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamValueHead(qlDevBRAWHandle object, uint32_t item, int32_t* value)
{
    return GetSupportParamValueHead(ObjectOf(object), item, value);
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamValueNext(qlDevBRAWHandle object, uint32_t item, int32_t* value)
{
    return GetSupportParamValueNext(ObjectOf(object), item, value);
}

// The value is pointer-wide because for a block item it is the address of a record, which a 32-bit
// type would cut short on a 64-bit build.
PANOQUILT_EXPORT int32_t QLDevelopIsSupportParamValue(qlDevBRAWHandle object, uint32_t item, intptr_t value,
                                                      uint32_t* answer)
{
    return IsSupportParamValue(ObjectOf(object), item, value, answer);
}

// What value must point to depends on the item: for a block item the whole record is written
// there, so room for a single number is not enough.
PANOQUILT_EXPORT int32_t QLDevelopGetParamValue(qlDevBRAWHandle object, uint32_t kind, uint32_t item, void* value)
{
    return GetParamValue(ObjectOf(object), kind, item, value);
}

PANOQUILT_EXPORT int32_t QLDevelopSetParamValue(qlDevBRAWHandle object, uint32_t item, intptr_t value)
{
    return SetParamValue(ObjectOf(object), item, value);
}

PANOQUILT_EXPORT int32_t QLDevelopReflectParamValues(qlDevBRAWHandle object, uint32_t direction)
{
    return ReflectParamValues(ObjectOf(object), direction);
}

PANOQUILT_EXPORT int32_t QLDevelopSetAllParamValueToAtCapture(qlDevBRAWHandle object)
{
    return SetAllParamValueToAtCapture(ObjectOf(object));
}

PANOQUILT_EXPORT int32_t QLDevelopCompareParamValues(qlDevBRAWHandle object, uint32_t kindA, uint32_t kindB)
{
    return CompareParamValues(ObjectOf(object), kindA, kindB);
}

// Both handles have the same type, so swapping source and target would still compile.
PANOQUILT_EXPORT int32_t QLDevelopCopyClickWBCoefs(qlDevBRAWHandle from, qlDevBRAWHandle to)
{
    return CopyClickWBCoefs(ObjectOf(from), ObjectOf(to));
}

PANOQUILT_EXPORT int32_t QLDevelopWriteDevParamToRawEx(qlDevBRAWHandle object, qllStream* rawFile)
{
    return WriteDevParamToRawEx(ObjectOf(object), rawFile);
}
