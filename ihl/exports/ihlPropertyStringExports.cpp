// Property strings: show settings, getting sessions and the text of all properties.
#include <algorithm>
#include <cstring>

#include "bundle/BundleExport.h"
#include "ihlDevelopApi.h"
#include "ihlImageHandling.h"
#include "ihlPropertyStrings.h"

// Manages show settings, which say which properties appear as text, and produces that text line by
// line or as one block. A settings object is created, changed and disposed of by handle.
// Line-by-line reading needs an order: start a session, which gives the first and last item, then
// ask for strings or ids, then end it. The session is shared state behind these calls and not a
// handle, since ending it takes no argument. The block call needs no session.
PANOQUILT_EXPORT int32_t IHL_CreatePropStrShowSettingObject(uint32_t, uintptr_t* handle)
{
    if (handle == nullptr)
        return IHL_ERR_NULL_POINTER;
    ihl::ShowSettingObject* object = nullptr;
    const int32_t status = ihl::CreateShowSetting(&object);
    *handle = reinterpret_cast<uintptr_t>(object);
    return status;
}

PANOQUILT_EXPORT int32_t IHL_DisposePropStrShowSettingObject(uintptr_t handle)
{
    ihl::ShowSettingObject* object = ihl::ShowSettingOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    ihl::DisposeShowSetting(object);
    return 0;
}

PANOQUILT_EXPORT int32_t IHL_GetCurrentPropStrShowSetting(uintptr_t handle, uint32_t* count,
                                                          ihl_PropItemShowSetting* entries)
{
    if (count == nullptr)
        return IHL_ERR_NULL_POINTER;
    ihl::ShowSettingObject* object = ihl::ShowSettingOfHandle(handle);
    ihl::ShowSettingObject* own = nullptr;
    // Handle 0 asks for the default settings, so a temporary object is created to read them from
    // and disposed of before returning. Zero is tested before the null object, because a zero
    // handle is no error here.
    if (handle == 0) {
        if (int32_t status = ihl::CreateShowSetting(&own); status != 0)
            return status;
        object = own;
    } else if (object == nullptr) {
        return IHL_ERR_NULL_OBJECT;
    }
    *count = object->count;
    // The count on input is not read, so the array must have room for all entries. Calling first
    // with null entries gives the number needed.
    if (entries != nullptr)
        std::memcpy(entries, object->entries, sizeof(ihl_PropItemShowSetting) * object->count);
    if (own != nullptr)
        ihl::DisposeShowSetting(own);
    return 0;
}

PANOQUILT_EXPORT int32_t IHL_ModifyPropStrShowSetting(uintptr_t handle, uint32_t count,
                                                      const ihl_PropItemShowSetting* entries)
{
    ihl::ShowSettingObject* object = ihl::ShowSettingOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    // Without entries, count turns into a switch for the whole list: 0 hides all properties and
    // another value shows them all.
    if (entries == nullptr) {
        for (uint32_t i = 0; i < object->count; ++i)
            object->entries[i].show = count != 0 ? 1 : 0;
        return 0;
    }
    // Entries are matched by property id, not by position. An id that is not in the settings is
    // ignored, and if the caller gives an id twice the later one wins.
    for (uint32_t given = 0; given < count; ++given) {
        for (uint32_t i = 0; i < object->count; ++i) {
            if (object->entries[i].propertyId == entries[given].propertyId) {
                object->entries[i].show = entries[given].show;
                break;
            }
        }
    }
    return 0;
}

PANOQUILT_EXPORT int32_t IHL_StartPropStrGettingSession(uint32_t user, uintptr_t image, uintptr_t showSetting,
                                                        const ihl_PropStrFileInfo* fileInfo, int32_t* first,
                                                        int32_t* last)
{
    ihl::ImageObject* object = ihl::ObjectOfHandle(image);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    if (first == nullptr || last == nullptr)
        return IHL_ERR_NULL_POINTER;
    const ihl::ShowSettingObject* settings = ihl::ShowSettingOfHandle(showSetting);
    // Settings are optional: handle 0 passes null on, and only a non-zero handle that does not
    // resolve is refused.
    if (showSetting != 0 && settings == nullptr)
        return IHL_ERR_NULL_OBJECT;
    return ihl::StartSession(user, object, settings, fileInfo, first, last);
}

PANOQUILT_EXPORT int32_t IHL_GetPropertyString(uint32_t, int32_t item, int32_t* line, char* name, char* value,
                                               char* unit)
{
    return ihl::SessionLine(item, line, name, value, unit);
}

PANOQUILT_EXPORT int32_t IHL_EndPropStrGettingSession(void)
{
    ihl::EndSession();
    return 0;
}

PANOQUILT_EXPORT int32_t IHL_GetPropItemStrIdFromIndex(int32_t item, int32_t* id)
{
    return ihl::SessionPropertyId(item, id);
}

PANOQUILT_EXPORT int32_t IHL_GetAllPropertyStrings(uintptr_t handle, const ihl_PropStrFileInfo* fileInfo,
                                                   uint32_t* length, char* buffer)
{
    ihl::ImageObject* object = ihl::ObjectOfHandle(handle);
    if (object == nullptr)
        return IHL_ERR_NULL_OBJECT;
    if (length == nullptr)
        return IHL_ERR_NULL_POINTER;
    std::vector<char> text;
    if (int32_t status = ihl::AllPropertyStrings(*object, fileInfo, text); status != 0)
        return status;
    const auto n = static_cast<uint32_t>(text.size());
    // A null buffer is a size query that returns the full text length in bytes.
    if (buffer == nullptr) {
        *length = n;
        return 0;
    }
    // The whole buffer is cleared to the given length before the copy, so a short text is followed
    // by zeros: 40 bytes into 100 leave 60 zeros and return 40. A text of 120 bytes is cut to 100
    // and still succeeds, with no zero at its end, so a caller who needs the full text should
    // query the length first.
    std::memset(buffer, 0, *length);
    const uint32_t copied = std::min(*length, n);
    std::memcpy(buffer, text.data(), copied);
    *length = copied;
    return 0;
}
