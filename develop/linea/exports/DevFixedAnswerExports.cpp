// Operations this library does not offer answer as the callers expect of it.
#include "DevExportHandles.h"
#include "bundle/BundleExport.h"

// Gives constant status codes for a group of queries and parameter transfers, without reading or
// changing a file. The two exceptions to a bare constant are this one, which also sets a non-null
// output to 0, and the extended write, which looks at its arguments to choose among error codes.
PANOQUILT_EXPORT int32_t QLDevelopGetRAWDevelopFaculties(uint32_t, uint32_t, int32_t* out)
{
    if (out != nullptr)
        *out = 0;
    return 1;
}

PANOQUILT_EXPORT int32_t QLDevelopReadAtCapDevParamFromRAW(void)
{
    return 1;
}

PANOQUILT_EXPORT int32_t QLDevelopReadDevParamFromRAW(void)
{
    return 1;
}

PANOQUILT_EXPORT int32_t QLDevelopWriteDevParamToRAW(void)
{
    return 7;
}

PANOQUILT_EXPORT int32_t QLDevelopGetDllsVersion(void)
{
    return 1;
}

PANOQUILT_EXPORT int32_t QLDevelopWriteDevParamToRawEx(qlDevRAWHandle object, int32_t flag)
{
    using namespace devlib;
    if (RawOf(object) == nullptr)
        return kErrNullObject;
    if (flag == 0)
        return kErrNullPointer;
    // The family is read only after the null check above. Family 1 gets kNotSupported and every
    // other family kUnsupportedFormat, so this export never reports success.
    return RawOf(object)->info.family == 1 ? Prefixed(kNotSupported) : Prefixed(kUnsupportedFormat);
}

PANOQUILT_EXPORT int32_t QLDevelopGetThinImageSize(void)
{
    return 7;
}

PANOQUILT_EXPORT int32_t QLDevelopGetRAWDevelopParameterInfo(void)
{
    return 1;
}
