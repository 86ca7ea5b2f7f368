/*
 * Creates, disposes and re-streams RAW objects, turning object pointers into handles on the way
 * out and back on the way in.
 */
#include "LbHandle.h"
#include "LbRawObjectOps.h"
#include "bundle/BundleExport.h"

using namespace devlibb;

PANOQUILT_EXPORT int32_t QLDevelopCreateRAWObject(qllStream* file, qlDevBRAWHandle* object)
{
    qlDevT_RAWObject* made = nullptr;
    // A missing result pointer is passed on as null, so that CreateRawObject decides the status
    // for it.
    const int32_t status = CreateRawObject(file, object != nullptr ? &made : nullptr);
    // Written whatever the status is; as made starts null, the caller gets a null handle if no
    // object was stored.
    if (object != nullptr)
        *object = HandleOf(made);
    return status;
}

PANOQUILT_EXPORT int32_t QLDevelopCreatePluralRAWObject(uint32_t modelId, qlDevBRAWHandle* object)
{
    qlDevT_RAWObject* made = nullptr;
    const int32_t status = CreatePluralRawObject(modelId, object != nullptr ? &made : nullptr);
    if (object != nullptr)
        *object = HandleOf(made);
    return status;
}

PANOQUILT_EXPORT int32_t QLDevelopDisposeRAWObject(qlDevBRAWHandle object)
{
    return DisposeRawObject(ObjectOf(object));
}

PANOQUILT_EXPORT int32_t QLDevelopUnFocusRAWObject(qlDevBRAWHandle object)
{
    return UnFocusRawObject(ObjectOf(object));
}

PANOQUILT_EXPORT int32_t QLDevelopReplaceStreamOfRAW(qlDevBRAWHandle object, qllStream* source)
{
    return ReplaceStreamOfRaw(ObjectOf(object), source);
}
