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

// The develop library calls every module's exports through the types of qlRawModuleExports.h;
// this module's own RAW object stands behind the opaque one of those types.
p01::qlcRawInfo* own(::qlcRawInfo* raw)
{
    return reinterpret_cast<p01::qlcRawInfo*>(raw);
}

}  // namespace

PANOQUILT_EXPORT qlRawModCreateFn VORud_CreateEC404_301RawObject;
PANOQUILT_EXPORT int32_t VORud_CreateEC404_301RawObject(qllStream* source, ::qlcRawInfo** out)
{
    return withoutThrowing([&] {
        return p01::qlP01CreateRawObject(source, reinterpret_cast<p01::qlcRawInfo**>(out), &readWithBundleParse);
    });
}

PANOQUILT_EXPORT qlRawModDevelopFn VORud_DevelopEC404_301;
PANOQUILT_EXPORT int32_t VORud_DevelopEC404_301(::qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request,
                                                uint8_t outputKind, qlcDevelopParams* params, qllStream* out)
{
    return withoutThrowing([&] {
        return p01::qlP01Develop(own(raw), mode, request, outputKind, reinterpret_cast<uint8_t*>(params), out,
                                 &readWithBundleParse);
    });
}

PANOQUILT_EXPORT qlRawModObjectFn VORud_DisposeEC404_301RawObject;
PANOQUILT_EXPORT int32_t VORud_DisposeEC404_301RawObject(::qlcRawInfo* raw)
{
    return p01::qlP01DisposeRawObject(own(raw));
}

PANOQUILT_EXPORT qlRawModReplaceStreamFn VORud_ReplaceStreamOfEC404_301Raw;
PANOQUILT_EXPORT int32_t VORud_ReplaceStreamOfEC404_301Raw(::qlcRawInfo* raw, qllStream* source)
{
    return p01::qlP01ReplaceStream(own(raw), source);
}

PANOQUILT_EXPORT qlRawModObjectFn VORud_UnFocusEC404_301RawObject;
PANOQUILT_EXPORT int32_t VORud_UnFocusEC404_301RawObject(::qlcRawInfo* raw)
{
    return p01::qlP01UnFocusRawObject(own(raw));
}
