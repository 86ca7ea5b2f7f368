// Reading, setting and writing back the properties of an image.
#include <cstring>

#include "bundle/BundleExport.h"
#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlParse.h"
#include "ihlProperties.h"
#include "ihlXmpRating.h"

namespace {

// Gets a property by size query or copy, sets the one property that lives only in the object, and
// writes others back into the image's streams. Reading and modifying prepare the image first,
// while setting does not touch the streams. A modification takes one of two routes: the XMP rating
// has its own writer, and other ids below 0x8000 go through writeProperty, which picks the streams
// by image kind.
constexpr uint16_t kSteerValues[] = {1, 2, 0xFFFF};

// The stream(s) a property write changes: a movie's companion file, a RAW file and its
// companion, else the main file.
int32_t writeProperty(ihl::ImageObject& object, qlRuntimeTypeProperty* record)
{
    auto replace =
        ihl::SlotOf<ihl::ParseReplaceProperties2Fn>(ihl::LineOf(object), ihl::kSlotParseReplaceProperties2);
    if (replace == nullptr)
        return IHL_ERR_NOT_BOUND;
    // The list ends with a null entry, which is how one record is passed to a function that takes
    // several.
    qlRuntimeTypeProperty* list[2] = {record, nullptr};
    auto write = [&](qllStream* stream) { return replace(stream, nullptr, nullptr, nullptr, nullptr, list); };
    const uint8_t kind = ihl::CachedKind(object);
    if (ihl::IsMovieKind(kind))
        return object.companion != nullptr ? write(object.companion) : IHL_ERR_NO_STREAM;
    if (kind == IHL_KIND_RAW) {
        if (object.main == nullptr)
            return object.companion != nullptr ? write(object.companion) : IHL_ERR_NO_STREAM;
        // The main file is written first, and the companion only if that succeeded. If the
        // companion then fails, its status is returned although the main file already holds the
        // new value.
        const int32_t status = write(object.main);
        if (status != 0 || object.companion == nullptr)
            return status;
        return write(object.companion);
    }
    return object.main != nullptr ? write(object.main) : IHL_ERR_NO_STREAM;
}

}  // namespace

PANOQUILT_EXPORT int32_t IHL_GetProperty(uintptr_t handle, uint16_t id, uint32_t* size, void* record)
{
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    if (size == nullptr)
        return IHL_ERR_NULL_POINTER;
    if (record != nullptr && *size == 0)
        return IHL_ERR_BAD_ARGUMENT;
    if (int32_t status = ihl::PrepareImage(object, false); status != 0)
        return status;
    ihl::PropertyAnswer answer;
    // A null record is a size query: the capacity is 0 and the caller gets the needed size.
    // Otherwise size carries the buffer size in and the result of the copy out.
    const uint32_t capacity = record != nullptr ? *size : 0;
    if (int32_t status = ihl::AnswerProperty(*object, id, capacity, answer); status != 0)
        return status;
    *size = record != nullptr ? answer.CopyTo(record, capacity) : answer.QueriedSize();
    return 0;
}

PANOQUILT_EXPORT int32_t IHL_SetProperty(uintptr_t handle, uint32_t mode, const qlRuntimeTypeProperty* record)
{
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    if (mode == 0 || record == nullptr)
        return IHL_ERR_BAD_ARGUMENT;
    if (record->id != IHL_PROP_STEER)
        return IHL_ERR_NOT_SUPPORTED;
    if (record->length < sizeof(uint16_t))
        return IHL_ERR_BAD_ARGUMENT;
    uint16_t value = 0;
    // The value is copied bytewise because the record's data need not be aligned for a 16-bit
    // read.
    std::memcpy(&value, record->data, sizeof value);
    // Only listed values are stored: 2 or 0xFFFF is accepted, while 3 falls through to
    // IHL_ERR_BAD_ARGUMENT and leaves steer unchanged.
    for (uint16_t allowed : kSteerValues) {
        if (value == allowed) {
            object->steer = value;
            return 0;
        }
    }
    return IHL_ERR_BAD_ARGUMENT;
}

PANOQUILT_EXPORT int32_t IHL_ModifyProperty(uintptr_t handle, uint32_t mode, const qlRuntimeTypeProperty* record)
{
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    if (mode == 0 || record == nullptr)
        return IHL_ERR_BAD_ARGUMENT;
    if (int32_t status = ihl::PrepareImage(object, false); status != 0)
        return status;
    // An object with an embedded thumbnail skips the XMP route, and its rating record continues to
    // the general checks below.
    if (record->id == IHL_PROP_XMP_RATING && object->embeddedThumbnail == 0)
        return ihl::WriteXmpRating(*object, mode, record);
    if (record->id >= 0x8000)
        return IHL_ERR_NOT_SUPPORTED;
    // These two ids are also kept in the object's cache, header included. This happens before the
    // streams are written, so the cache has the new record even if the write fails.
    if (record->id == IHL_PROP_ROTATION || record->id == 144) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(record);
        ihl::StoreCachedRecord(*object, bytes, QL_PROPERTY_HEADER_SIZE + record->length);
    }
    return writeProperty(*object, const_cast<qlRuntimeTypeProperty*>(record));
}

PANOQUILT_EXPORT int32_t IHL_RefreshPropertyCash(uintptr_t handle)
{
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    // Only this field is reset; the streams and the other fields of the object stay as they are.
    object->cached = 0;
    return 0;
}
