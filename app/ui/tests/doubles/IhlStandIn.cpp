// A stand-in for the image handling library, built as orvanIHL.bundle in a test's application
// folder: it answers the five calls the application makes with what the test scripted (the
// Double_ exports) and records every call. A property is scripted as the blob "property:<id>",
// the whole record the library would write.
#include "DoubleScript.h"

#include "bundle/BundleExport.h"
#include "ihlImageHandling.h"

#include <algorithm>
#include <cstring>
#include <string>

PANOQUILT_EXPORT int32_t IHL_StartImageHandlingLibrary()
{
    return dbl::Called("IHL_StartImageHandlingLibrary");
}

PANOQUILT_EXPORT int32_t IHL_EndImageHandlingLibrary()
{
    return dbl::Called("IHL_EndImageHandlingLibrary");
}

PANOQUILT_EXPORT int32_t IHL_CreateImageObjectFromFile(const FSRef* main, const FSRef* companion, uintptr_t* handle)
{
    const int32_t status = dbl::Called("IHL_CreateImageObjectFromFile", main, companion, handle);
    if (status == 0 && handle)
        *handle = uintptr_t(dbl::Value("handle", 7));
    return status;
}

PANOQUILT_EXPORT int32_t IHL_DisposeImageObject(uintptr_t handle)
{
    return dbl::Called("IHL_DisposeImageObject", handle);
}

PANOQUILT_EXPORT int32_t IHL_GetProperty(uintptr_t handle, uint16_t id, uint32_t* size, void* record)
{
    const int32_t status = dbl::Called("IHL_GetProperty", handle, id);
    if (status != 0)
        return status;
    const std::string key = "property:" + std::to_string(id);
    if (!dbl::HasBlob(key))
        return IHL_ERR_NOT_FOUND;
    const std::vector<uint8_t> bytes = dbl::Blob(key);
    const uint32_t copied = std::min<uint32_t>(*size, uint32_t(bytes.size()));
    std::memcpy(record, bytes.data(), copied);
    *size = copied;
    return 0;
}
