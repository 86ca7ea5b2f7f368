// Develop parameters: each call prepares the image with its RAW object and forwards to the
// develop library of the image's camera line.
#include <algorithm>

#include "bundle/BundleExport.h"
#include "ihlCameraLine.h"
#include "ihlDevelopApi.h"
#include "ihlDevelopParams.h"
#include "ihlImageHandling.h"
#include "ihlParse.h"
#include "ihlProperties.h"

namespace {

using ihl::ImageObject;
using ihl::Line;

// Reads, writes and queries the develop parameters of an image. Calls that use the image's RAW
// object run in two steps: prepare resolves the handle, checks the argument and loads the image,
// then forward finds the function in the table of the image's line and calls it. The caller must
// return on a non-zero status between the two, since forward dereferences the object. Other calls
// pass the object to ihl functions without preparing it here, and a few answer without looking at
// an image. This constant is the answer of the copy and unfocus calls when there is no RAW object.
constexpr int32_t kNoRawObjectDevelop = IHL_ERR_NO_RAW_OBJECT;

// The object prepared with its RAW object, and the table of its line.
struct Prepared {
    // While this is non-zero the other two fields must not be relied on: object may be null and
    // line still holds its default.
    int32_t status = 0;
    ImageObject* object = nullptr;
    Line line = Line::First;
};

// The null checks come first: the handle (97), then the caller's result or stream.
Prepared prepare(uintptr_t handle, bool argumentGiven = true, int32_t missingArgument = IHL_ERR_NULL_POINTER)
{
    Prepared p;
    p.object = ihl::ObjectOfHandle(handle);
    // A handle that does not resolve wins over a missing argument, and neither case reaches
    // PrepareImage, so a rejected call does not load the image.
    if (p.object == nullptr || !argumentGiven) {
        p.status = p.object == nullptr ? IHL_ERR_NULL_OBJECT : missingArgument;
        return p;
    }
    // The true asks for the RAW object as well, yet success does not promise one: rawObject can
    // still be 0, and the callers or forward test for that.
    p.status = ihl::PrepareImage(p.object, true);
    // The line is read only after preparation succeeds; on failure it stays Line::First, which
    // then says nothing about the camera.
    if (p.status == 0)
        p.line = ihl::LineOf(*p.object);
    return p;
}

// Needs a Prepared whose status is 0. The missing RAW object is tested before the slot, so an
// image without one gets the caller's noRaw value even where the function is not bound. The
// arguments are evaluated before this test, so RawHandle also runs on a rawObject of 0. Fn has to
// match the signature of the function in the slot, because the slot itself is untyped as far as
// this template can tell.
template <class Fn, class... Args>
int32_t forward(const Prepared& p, ihl::Slot slot, int32_t noRaw, Args... args)
{
    if (p.object->rawObject == 0)
        return noRaw;
    auto fn = ihl::SlotOf<Fn>(p.line, slot);
    if (fn == nullptr)
        return IHL_ERR_NOT_BOUND;
    return fn(args...);
}

// Head and next share this body and differ only in the slot. The pointer goes to the library as it
// came, and nothing about the position of the walk is kept here.
int32_t itemWalk(uintptr_t handle, uint32_t* item, ihl::Slot slot)
{
    const Prepared p = prepare(handle, item != nullptr);
    if (p.status != 0)
        return p.status;
    return forward<qlDevParamItemWalkFn*>(p, slot, IHL_ERR_NOT_SUPPORTED, ihl::RawHandle(p.object->rawObject), item);
}

// The same pattern for the values of one item; item goes by value and selects whose values are
// walked, while value is the pointer handed to the library.
int32_t valueWalk(uintptr_t handle, uint32_t item, int32_t* value, ihl::Slot slot)
{
    const Prepared p = prepare(handle, value != nullptr);
    if (p.status != 0)
        return p.status;
    return forward<qlDevParamValueWalkFn*>(p, slot, IHL_ERR_NOT_SUPPORTED, ihl::RawHandle(p.object->rawObject), item,
                                           value);
}

}  // namespace

PANOQUILT_EXPORT int32_t IHL_IsSupportParamItem(uintptr_t handle, uint32_t item, uint32_t* answer)
{
    // Both pointers are tested here instead of through prepare, because this question goes to
    // ihl::IsSupportParamItem and not to a slot of the line.
    if (ihl::ObjectOfHandle(handle) == nullptr)
        return IHL_ERR_NULL_OBJECT;
    if (answer == nullptr)
        return IHL_ERR_NULL_POINTER;
    return ihl::IsSupportParamItem(*ihl::ObjectOfHandle(handle), item, answer);
}

PANOQUILT_EXPORT int32_t IHL_IsSupportParamValue(uintptr_t handle, uint32_t item, intptr_t value, uint32_t* answer)
{
    // A missing answer gives IHL_ERR_BAD_ARGUMENT here, where the neighbouring calls give
    // IHL_ERR_NULL_POINTER; callers can see the difference.
    const Prepared p = prepare(handle, answer != nullptr, IHL_ERR_BAD_ARGUMENT);
    if (p.status != 0)
        return p.status;
    // Without a RAW object no value is supported, which is a successful answer of 0 and not an
    // error. Because of this early return, the noRaw value passed to forward below is never used.
    if (p.object->rawObject == 0) {
        *answer = 0;
        return 0;
    }
    return forward<qlDevIsSupportParamValueFn*>(p, ihl::kSlotDevelopIsSupportParamValue, 0,
                                                ihl::RawHandle(p.object->rawObject), item, value, answer);
}

PANOQUILT_EXPORT int32_t IHL_GetSupportParamItemHead(uintptr_t handle, uint32_t* item)
{
    return itemWalk(handle, item, ihl::kSlotDevelopGetSupportParamItemHead);
}

PANOQUILT_EXPORT int32_t IHL_GetSupportParamItemNext(uintptr_t handle, uint32_t* item)
{
    return itemWalk(handle, item, ihl::kSlotDevelopGetSupportParamItemNext);
}

PANOQUILT_EXPORT int32_t IHL_GetSupportParamValueHead(uintptr_t handle, uint32_t item, int32_t* value)
{
    return valueWalk(handle, item, value, ihl::kSlotDevelopGetSupportParamValueHead);
}

PANOQUILT_EXPORT int32_t IHL_GetSupportParamValueNext(uintptr_t handle, uint32_t item, int32_t* value)
{
    return valueWalk(handle, item, value, ihl::kSlotDevelopGetSupportParamValueNext);
}

PANOQUILT_EXPORT int32_t IHL_GetParamValue(uintptr_t handle, int32_t set, uint32_t item, int32_t* value)
{
    ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    if (value == nullptr)
        return IHL_ERR_NULL_POINTER;
    return ihl::GetDevelopParamValue(*object, set, item, value);
}

PANOQUILT_EXPORT int32_t IHL_SetParamValue(uintptr_t handle, uint32_t item, intptr_t value)
{
    ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    return ihl::SetParamValue(*object, item, value);
}

PANOQUILT_EXPORT int32_t IHL_ReflectParamValues(uintptr_t handle, uint32_t direction)
{
    ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    return ihl::ReflectParamValues(*object, direction);
}

PANOQUILT_EXPORT int32_t IHL_SetAllParamValueToAtCapture(uintptr_t handle)
{
    ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    return ihl::SetAllParamValueToAtCapture(*object);
}

PANOQUILT_EXPORT int32_t IHL_CopyRawObjPrmToStrm(uintptr_t handle, qllStream* stream)
{
    const Prepared p = prepare(handle, stream != nullptr);
    if (p.status != 0)
        return p.status;
    return forward<qlDevCopyRawObjPrmToStrmFn*>(p, ihl::kSlotDevelopCopyRawObjPrmToStrm, kNoRawObjectDevelop,
                                                ihl::RawHandle(p.object->rawObject), stream);
}

PANOQUILT_EXPORT int32_t IHL_CopyStrmPrmToRawObj(qllStream* stream, uintptr_t handle)
{
    const Prepared p = prepare(handle, stream != nullptr);
    if (p.status != 0)
        return p.status;
    // The status is held back so that the marker can be reset before returning.
    const int32_t status = forward<qlDevCopyStrmPrmToRawObjFn*>(p, ihl::kSlotDevelopCopyStrmPrmToRawObj,
                                                                kNoRawObjectDevelop, stream,
                                                                ihl::RawHandle(p.object->rawObject));
    // The marker is cleared whenever there is a RAW object, whatever status the copy returned, so
    // after this call the parameters no longer count as marked.
    if (p.object->rawObject != 0)
        p.object->atCaptureMarker = 0;
    return status;
}

PANOQUILT_EXPORT int32_t IHL_UnFocusRAWObj(uintptr_t handle)
{
    const Prepared p = prepare(handle);
    if (p.status != 0)
        return p.status;
    return forward<qlDevUnFocusRAWObjectFn*>(p, ihl::kSlotDevelopUnFocusRAWObject, kNoRawObjectDevelop,
                                             ihl::RawHandle(p.object->rawObject));
}

PANOQUILT_EXPORT int32_t IHL_ReadParamValueFile(qllStream* file, uint32_t kind, uintptr_t handle)
{
    const Prepared p = prepare(handle, file != nullptr);
    if (p.status != 0)
        return p.status;
    return forward<qlDevReadParamValueFileFn*>(p, ihl::kSlotDevelopReadParamValueFile, IHL_ERR_NOT_SUPPORTED,
                                               file, kind, ihl::RawHandle(p.object->rawObject));
}

PANOQUILT_EXPORT int32_t IHL_WriteParamValueFile(uintptr_t handle, uint32_t kind, qllStream* file)
{
    const Prepared p = prepare(handle, file != nullptr);
    if (p.status != 0)
        return p.status;
    return forward<qlDevWriteParamValueFileFn*>(p, ihl::kSlotDevelopWriteParamValueFile, IHL_ERR_NOT_SUPPORTED,
                                                ihl::RawHandle(p.object->rawObject), kind, file);
}

PANOQUILT_EXPORT int32_t IHL_IsRelatedParamItem(uintptr_t handle, uint32_t, uint32_t* answer)
{
    const Prepared p = prepare(handle, answer != nullptr);
    if (p.status != 0)
        return p.status;
    // The item is ignored: the answer depends only on the image, 2 without a RAW object and 1 for
    // the second line.
    if (p.object->rawObject == 0) {
        *answer = 2;
        return 0;
    }
    if (p.line == Line::Second) {
        *answer = 1;
        return 0;
    }
    // The first line's table never binds this question.
    return ihl::LineTable(Line::First).slot[ihl::kSlotDevelopIsRelatedParamItem] == nullptr ? IHL_ERR_NOT_BOUND : 0;
}

PANOQUILT_EXPORT int32_t IHL_IsSpatialParamItem(uintptr_t handle, uint32_t item, uint16_t* answer)
{
    ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    if (answer == nullptr)
        return IHL_ERR_NULL_POINTER;
    *answer = 0;
    // The answer is already 0 at this point, so every error return below leaves it at 0.
    uint32_t supported = 0;
    if (int32_t status = ihl::IsSupportParamItem(*object, item, &supported); status != 0)
        return status;
    // An item must be supported before the spatial question has a meaning; another answer from the
    // support check becomes an error, not a plain no.
    if (supported != ihl::kParamItemSupported)
        return IHL_ERR_NOT_SUPPORTED;
    // On the second line each supported item counts as spatial, and only the first line decides
    // item by item.
    if (ihl::LineOf(*object) == Line::Second) {
        *answer = 1;
        return 0;
    }
    *answer = ihl::IsSpatialItemOfFirstLine(item) ? 1 : 0;
    return 0;
}

PANOQUILT_EXPORT int32_t IHL_SetDevelopBehavior(uint32_t behaviour)
{
    // The behaviour belongs to the first line's library as a whole, so there is no handle and no
    // line to choose.
    auto set = ihl::SlotOf<ihl::DevelopSetDevelopBehaviorFn>(Line::First, ihl::kSlotDevelopSetDevelopBehavior);
    // Only the low four bits count, and they are capped at 2: 0x10 becomes 0, 0x11 becomes 1, and
    // 0x13 becomes 3 and then 2.
    const uint32_t value = std::min<uint32_t>(behaviour & 0xF, 2);
    return set != nullptr ? set(value) : IHL_ERR_NOT_BOUND;
}

// This call and the two after it read none of their arguments and report success.
PANOQUILT_EXPORT int32_t IHL_CopyClickWBCoefs(uintptr_t, uintptr_t)
{
    return 0;
}

PANOQUILT_EXPORT int32_t IHL_WriteDevParamToRAW(uintptr_t, qllStream*)
{
    return 0;
}

PANOQUILT_EXPORT int32_t IHL_CompareParamValues(uintptr_t, int32_t, int32_t)
{
    return 0;
}

// Each use defines an entry point without parameters that answers IHL_ERR_NOT_SUPPORTED, so the
// name still exists for a client that looks it up.
#define IHL_TINTSET(name)                  \
    PANOQUILT_EXPORT int32_t name()        \
    {                                      \
        return IHL_ERR_NOT_SUPPORTED;      \
    }

IHL_TINTSET(IHL_MakeTintsetData)
IHL_TINTSET(IHL_ApplyTintsetData)
IHL_TINTSET(IHL_SetTintsetDataProps)
IHL_TINTSET(IHL_GetTintsetDataProps)
IHL_TINTSET(IHL_ExtractTintsetDataFromPrmStrm)
IHL_TINTSET(IHL_GetTintsetInfo)
IHL_TINTSET(IHL_GetItemString)
IHL_TINTSET(IHL_GetItemValueInit)
IHL_TINTSET(IHL_GetItemValueString)
IHL_TINTSET(IHL_GetTagInfoValueString)
