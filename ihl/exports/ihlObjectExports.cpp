// Image objects on client streams or on files.
#include "bundle/BundleExport.h"
#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlObjects.h"

// Creates and disposes of image objects, which callers know only as integer handles. Both creating
// calls write the handle even when creation fails, from whatever pointer it left, so the status
// decides whether the handle may be used. A created object lives until it is passed to the dispose
// call, while the source-kind query makes a temporary one and disposes of it itself.
PANOQUILT_EXPORT int32_t IHL_CreateImageObject(qllStream* main, qllStream* companion, uintptr_t* handle)
{
    if (handle == nullptr)
        return IHL_ERR_NULL_POINTER;
    ihl::ImageObject* object = nullptr;
    const int32_t status = ihl::CreateObject(main, companion, &object);
    *handle = ihl::HandleOf(object);
    return status;
}

PANOQUILT_EXPORT int32_t IHL_CreateImageObjectFromFile(const FSRef* main, const FSRef* companion, uintptr_t* handle)
{
    if (handle == nullptr)
        return IHL_ERR_BAD_ARGUMENT;
    ihl::ImageObject* object = nullptr;
    const int32_t status = ihl::CreateObjectFromFiles(main, companion, &object);
    *handle = ihl::HandleOf(object);
    return status;
}

PANOQUILT_EXPORT int32_t IHL_DisposeImageObject(uintptr_t handle)
{
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    return ihl::DisposeObject(object);
}

PANOQUILT_EXPORT int32_t IHL_CreatePluralImageObject(uintptr_t, uintptr_t*)
{
    return IHL_ERR_NOT_SUPPORTED;
}

PANOQUILT_EXPORT int32_t IHL_GetImageSourceKindFromFile(const FSRef* file, uint32_t* kind)
{
    if (kind == nullptr)
        return IHL_ERR_NULL_POINTER;
    *kind = 0;
    ihl::ImageObject* object = nullptr;
    // A file that cannot be opened as an image is not an error here: the kind stays 0 and the call
    // succeeds.
    if (ihl::CreateObjectFromFiles(file, nullptr, &object) != 0)
        return 0;
    *kind = ihl::SourceKindOf(*object);
    ihl::DisposeObject(object);
    return 0;
}
