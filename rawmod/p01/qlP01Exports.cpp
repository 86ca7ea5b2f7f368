// The exports of rawmodP01, bound by name by the develop library. The module has no
// develop-information export: the parse library is found beside this bundle.
#include <new>

#include "bundle/BundleExport.h"
#include "qlP01Module.h"
#include "qlP01Status.h"

namespace {

int32_t readWithBundleParse(qllStream* file, const qlDevelopInfoLayout& layout, void* record)
{
    return qlReadModuleDevelopInfo(reinterpret_cast<const void*>(&readWithBundleParse), layout, file, record);
}

// The module allocates without throwing; finding the parse library beside the bundle builds
// paths, and no exception may cross into the caller's C code.
template <class Call>
int32_t withoutThrowing(Call call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return P01_NO_MEMORY;
    }
}

}  // namespace

PANOQUILT_EXPORT int32_t VORud_CreateEC404_301RawObject(qllStream* source, p01::qlcRawInfo** out)
{
    return withoutThrowing([&] { return p01::qlP01CreateRawObject(source, out, &readWithBundleParse); });
}

PANOQUILT_EXPORT int32_t VORud_DevelopEC404_301(p01::qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request,
                                                uint8_t outputKind, uint8_t* params, qllStream* out)
{
    return withoutThrowing(
        [&] { return p01::qlP01Develop(raw, mode, request, outputKind, params, out, &readWithBundleParse); });
}

PANOQUILT_EXPORT int32_t VORud_DisposeEC404_301RawObject(p01::qlcRawInfo* raw)
{
    return p01::qlP01DisposeRawObject(raw);
}

PANOQUILT_EXPORT int32_t VORud_ReplaceStreamOfEC404_301Raw(p01::qlcRawInfo* raw, qllStream* source)
{
    return p01::qlP01ReplaceStream(raw, source);
}

PANOQUILT_EXPORT int32_t VORud_UnFocusEC404_301RawObject(p01::qlcRawInfo* raw)
{
    return p01::qlP01UnFocusRawObject(raw);
}
