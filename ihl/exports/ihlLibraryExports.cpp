// Starting and ending the library, and its table of entry points.
#include "bundle/BundleExport.h"
#include "ihlEntryTable.h"
#include "ihlImageHandling.h"
#include "ihlLibrary.h"

PANOQUILT_EXPORT int32_t IHL_StartImageHandlingLibrary(void)
{
    return ihl::StartLibrary();
}

PANOQUILT_EXPORT int32_t IHL_EndImageHandlingLibrary(void)
{
    return ihl::EndLibrary();
}

PANOQUILT_EXPORT int32_t IHL_StartImageHandlingLibraryWithPath(const char*)
{
    return IHL_ERR_NOT_SUPPORTED;
}

// The libraries below report no version through this library.
PANOQUILT_EXPORT int32_t IHL_GetDllsVersion(qlDllsVerInfo*, uint32_t*)
{
    return 1;
}

PANOQUILT_EXPORT int32_t IHL_GetIHLFuncTableSize(uint32_t* size)
{
    if (size == nullptr)
        return IHL_ERR_NULL_POINTER;
    *size = ihl::kEntryTableBytes;
    return 0;
}

PANOQUILT_EXPORT int32_t IHL_GetIHLFuncTable(IHLFNC_TABLE* table)
{
    if (table == nullptr)
        return IHL_ERR_NULL_POINTER;
    ihl::FillEntryTable(*table);
    return 0;
}
