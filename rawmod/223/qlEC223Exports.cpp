// The exports of rawmod223: the framework's create (over the module's own reader), dispose,
// replace-stream and unfocus, the module's develop and its develop-information reader.
#include "bundle/BundleExport.h"
#include "qlEC223Develop.h"
#include "qlEC223DevelopInfo.h"
#include "qlEC223Profile.h"
#include "qlRawModExport.h"

QL_RAWMOD_EXPORT_CREATE_WITH_READER(EC223, kEC223Profile, ec223::qlReadCreationInfo)
QL_RAWMOD_EXPORT_DISPOSE(EC223)
QL_RAWMOD_EXPORT_REPLACE_STREAM(EC223)
QL_RAWMOD_EXPORT_UNFOCUS(EC223)

PANOQUILT_EXPORT int32_t VORud_DevelopEC223(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request,
                                            uint8_t outputKind, qlcDevelopParams* params, qllStream* out)
{
    return ec223::qlDevelopEC223(raw, mode, request, outputKind, params, out);
}

// Fills the develop information of a VK2 file from a stream already open for reading.
PANOQUILT_EXPORT int32_t qlGetVK2developInfo(qllStream* rawFile, ec223::qlVK2developInfo* info)
{
    if (!rawFile || !info)
        return QL_RAW_BAD_SETTING;
    ec223::qlVK2ParseCalls calls{};
    if (const int32_t s = ec223::qlFindVK2ParseCalls(reinterpret_cast<const void*>(&qlGetVK2developInfo), &calls))
        return s;
    return ec223::qlReadVK2developInfo(calls, rawFile, info);
}
