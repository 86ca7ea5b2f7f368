/*
 * Thin entry points for operations on whole parameter sets: handles become object pointers and the
 * inner status is returned as it is. Null handles are passed on, not tested here.
 */
#include "DevExportHandles.h"
#include "DevModuleDevelop.h"
#include "DevParamSets.h"
#include "bundle/BundleExport.h"

using devlib::RawOf;

PANOQUILT_EXPORT int32_t QLDevelopReflectParamValues(qlDevRAWHandle object, uint32_t direction)
{
    return devlib::qlDevReflectParamValues(RawOf(object), direction);
}

PANOQUILT_EXPORT int32_t QLDevelopSetAllParamValueToAtCapture(qlDevRAWHandle object)
{
    return devlib::qlDevSetAllParamValueToAtCapture(RawOf(object));
}

PANOQUILT_EXPORT int32_t QLDevelopCompareParamValues(qlDevRAWHandle object, uint32_t kindA, uint32_t kindB)
{
    return devlib::qlDevCompareParamValues(RawOf(object), kindA, kindB);
}

PANOQUILT_EXPORT int32_t QLDevelopCopyClickWBCoefs(qlDevRAWHandle from, qlDevRAWHandle to)
{
    return devlib::qlDevCopyClickWBCoefs(RawOf(from), RawOf(to));
}

PANOQUILT_EXPORT int32_t QLDevelopSetDevelopBehavior(uint32_t behaviour)
{
    // This setting takes no object handle, so it is not tied to one RAW object. Any value is
    // accepted and the answer is 0.
    devlib::DevelopBehaviour() = behaviour;
    return 0;
}
