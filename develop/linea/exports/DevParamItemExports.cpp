// Parameter items and values: null arguments first, then the item calls, whose plain codes get
// the library's prefix; a refused value is the one bare 96.
#include "DevExportHandles.h"
#include "DevParamTables.h"
#include "DevParamValues.h"
#include "bundle/BundleExport.h"

namespace {

using devlib::Prefixed;
using devlib::qlDevT_RAWObject;

// Turns a handle and an output pointer into references, runs the given call on them and prefixes
// its status; all the item and value queries go through this template. Each export supplies a
// small lambda that adds its own item, kind or value. The object is tested before the output
// pointer, so a null object wins when both are null. Setting a value has no output pointer and
// therefore does its own object check, followed by a support check before anything is changed.
template <class Out, class Call>
int32_t WithObject(qlDevRAWHandle handle, Out* out, Call call)
{
    qlDevT_RAWObject* object = devlib::RawOf(handle);
    if (object == nullptr)
        return devlib::kErrNullObject;
    if (out == nullptr)
        return devlib::kErrNullPointer;
    return Prefixed(call(*object, *out));
}

}  // namespace

PANOQUILT_EXPORT int32_t QLDevelopIsSupportParamItem(qlDevRAWHandle object, uint32_t item, uint32_t* answer)
{
    return WithObject(object, answer,
                      [&](qlDevT_RAWObject& o, uint32_t& a) { return devlib::IsSupportParamItem(o, item, a); });
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamItemHead(qlDevRAWHandle object, uint32_t* item)
{
    return WithObject(object, item, [](qlDevT_RAWObject& o, uint32_t& i) { return devlib::ItemHead(o, i); });
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamItemNext(qlDevRAWHandle object, uint32_t* item)
{
    // The caller's variable is passed by reference, so the walk can take the current item from it
    // and leave the next one there. It should hold an item obtained from the head call or an
    // earlier step.
    return WithObject(object, item, [](qlDevT_RAWObject& o, uint32_t& i) { return devlib::ItemNext(o, i); });
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamValueHead(qlDevRAWHandle object, uint32_t item, int32_t* value)
{
    return WithObject(object, value,
                      [&](qlDevT_RAWObject& o, int32_t& v) { return devlib::ValueHead(o, item, v); });
}

PANOQUILT_EXPORT int32_t QLDevelopGetSupportParamValueNext(qlDevRAWHandle object, uint32_t item, int32_t* value)
{
    return WithObject(object, value,
                      [&](qlDevT_RAWObject& o, int32_t& v) { return devlib::ValueNext(o, item, v); });
}

PANOQUILT_EXPORT int32_t QLDevelopIsSupportParamValue(qlDevRAWHandle object, uint32_t item, intptr_t value,
                                                      uint32_t* answer)
{
    return WithObject(object, answer, [&](qlDevT_RAWObject& o, uint32_t& a) {
        return devlib::IsSupportParamValue(o, item, value, a);
    });
}

PANOQUILT_EXPORT int32_t QLDevelopGetParamValue(qlDevRAWHandle object, uint32_t kind, uint32_t item, void* value)
{
    // The untyped pointer is taken as an int32_t whatever the item is, so the caller must supply
    // suitably aligned room for one.
    return WithObject(object, static_cast<int32_t*>(value), [&](qlDevT_RAWObject& o, int32_t& v) {
        return devlib::GetParamValue(o, kind, item, &v);
    });
}

PANOQUILT_EXPORT int32_t QLDevelopSetParamValue(qlDevRAWHandle object, uint32_t item, intptr_t value)
{
    qlDevT_RAWObject* o = devlib::RawOf(object);
    if (o == nullptr)
        return devlib::kErrNullObject;
    // Given a value up front so that the comparison below never reads an unset variable.
    uint32_t answer = 0;
    const int32_t check = devlib::IsSupportParamValue(*o, item, value, answer);
    // A failed check and a clean refusal give the same code, so the caller cannot tell an unknown
    // item from a value out of range. Nothing has been stored in the object by this function at
    // that point.
    if (check != 0 || answer != devlib::kSupported)
        return devlib::kBadValue;
    return Prefixed(devlib::SetParamValue(*o, item, value));
}
