/*
 * Creates, releases and re-sources RAW objects by passing each request to the matching inner
 * function and returning its status. Handles are the object pointers themselves in another type,
 * so no table stands between them.
 */
#include "DevExportHandles.h"
#include "bundle/BundleExport.h"

using devlib::RawOf;

PANOQUILT_EXPORT int32_t QLDevelopCreateRAWObject(qllStream* file, qlDevRAWHandle* object)
{
    // The inner function writes the new pointer straight into the caller's handle variable.
    return devlib::qlDevCreateRAWObject(file, reinterpret_cast<devlib::qlDevT_RAWObject**>(object));
}

PANOQUILT_EXPORT int32_t QLDevelopCreatePluralRAWObject(uint32_t modelId, qlDevRAWHandle* object)
{
    return devlib::qlDevCreatePluralRAWObject(modelId, reinterpret_cast<devlib::qlDevT_RAWObject**>(object));
}

PANOQUILT_EXPORT int32_t QLDevelopDisposeRAWObject(qlDevRAWHandle object)
{
    return devlib::qlDevDisposeRAWObject(RawOf(object));
}

PANOQUILT_EXPORT int32_t QLDevelopUnFocusRAWObject(qlDevRAWHandle object)
{
    return devlib::qlDevUnFocusRAWObject(RawOf(object));
}

PANOQUILT_EXPORT int32_t QLDevelopReplaceStreamOfRAW(qlDevRAWHandle object, qllStream* source)
{
    return devlib::qlDevReplaceStreamOfRAW(RawOf(object), source);
}
