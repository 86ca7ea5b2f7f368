// A property-string library that records its calls. Sizes, index ranges and texts are scripted:
// display entry i has the id "dispId:<i>" and the name "dispName:<i>"; property line b belongs to
// the id "lineId:<b>" and has the texts "name:<b>", "value:<b>" and "unit:<b>". A value "$model"
// stands for the model name of the records the image's properties were made from. Lines of an
// id that HqvSetDispSetting hid have no texts.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "DoubleScript.h"
#include "bundle/BundleExport.h"
#include "qlPropertyRecords.h"

// Stands in for the property-text library by reporting each exported call to the script and
// answering from scripted values. The three line-text getters and the display-name getter share
// one lookup, text(), while the size and range getters return a named value or a built-in default.
// Two pieces of state outlive a call: the hidden ids and the model name. Making the properties or
// changing a display setting therefore has to come before the texts it should affect are read.
// DOUBLE_CALL contains the return, so any state change must stand above it.
#define DOUBLE_CALL(name, ...) return dbl::Called(#name __VA_OPT__(, ) __VA_ARGS__)

namespace {

// The set is built on first use and lasts across calls; an id leaves it only through
// HqvSetDispSetting with zero.
std::set<int64_t>& hidden()
{
    static std::set<int64_t> ids;
    return ids;
}

std::string& modelName()
{
    static std::string name;
    return name;
}

// The call is recorded before anything is looked up, so calls for unscripted or hidden lines are
// recorded too. Without a scripted text the result is the recorded call's status.
int32_t text(const char* function, const std::string& kind, int32_t index, char* buffer, int32_t capacity)
{
    const int32_t status = dbl::Called(function, index, buffer, capacity);
    const std::string key = kind + ":" + std::to_string(index);
    if (!dbl::HasBlob(key))
        return status;
    // A line with no scripted id gets -1, so it stays visible unless -1 itself was hidden.
    const int64_t id = dbl::Value("lineId:" + std::to_string(index), -1);
    // Display names are exempt, since their index counts display entries, not property lines. A
    // hidden line returns 0 and leaves the buffer untouched.
    if (kind != "dispName" && hidden().count(id) != 0)
        return 0;
    const std::vector<uint8_t> blob = dbl::Blob(key);
    std::string value(blob.begin(), blob.end());
    if (value == "$model")
        value = modelName();
    // Without a usable buffer the answer is the full length, terminator not counted.
    if (buffer == nullptr || capacity <= 0)
        return static_cast<int32_t>(value.size());
    // One byte is kept for the terminator: a 10-byte text with capacity 4 copies 3 bytes, ends at
    // buffer[3] and returns 3.
    const size_t count = std::min<size_t>(value.size(), static_cast<size_t>(capacity) - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<int32_t>(count);
}

}  // namespace

PANOQUILT_EXPORT int32_t HqvGetImagePropSize()
{
    dbl::Called("HqvGetImagePropSize");
    return static_cast<int32_t>(dbl::Value("propSize", 3132));
}

PANOQUILT_EXPORT int32_t HqvMakeImageProp2(void* picture, void* shooting, void* view, void* fullView, void* movie,
                                           void* second, void* third, void* null1, void* null2, const char* text0,
                                           const char* text1, const char* text2, int32_t time0, int32_t time1,
                                           uint32_t stillLength, uint32_t movieLength, uint32_t word7,
                                           uint32_t word8, void* record, uint32_t size)
{
    if (fullView != nullptr) {
        const auto* record80 = static_cast<const qlBaseFullViewProperties*>(fullView);
        // The length is capped at 32 because the name may fill its field without a terminator.
        modelName().assign(record80->view.modelName, strnlen(record80->view.modelName, 32));
    }
    DOUBLE_CALL(HqvMakeImageProp2, picture, shooting, view, fullView, movie, second, third, null1, null2, text0,
                text1, text2, time0, time1, stillLength, movieLength, word7, word8, record, size);
}

PANOQUILT_EXPORT int32_t HqvSetImageProp2(void* record)
{
    DOUBLE_CALL(HqvSetImageProp2, record);
}

PANOQUILT_EXPORT int32_t HqvGetImagePropStart()
{
    dbl::Called("HqvGetImagePropStart");
    return static_cast<int32_t>(dbl::Value("propStart", 0));
}

PANOQUILT_EXPORT int32_t HqvGetImagePropEnd()
{
    dbl::Called("HqvGetImagePropEnd");
    return static_cast<int32_t>(dbl::Value("propEnd", 203));
}

PANOQUILT_EXPORT int32_t HqvGetStrImageProp2(int32_t index, char* buffer, int32_t capacity)
{
    return text("HqvGetStrImageProp2", "name", index, buffer, capacity);
}

PANOQUILT_EXPORT int32_t HqvGetStrImagePropVal2(int32_t index, char* buffer, int32_t capacity)
{
    return text("HqvGetStrImagePropVal2", "value", index, buffer, capacity);
}

PANOQUILT_EXPORT int32_t HqvGetStrImagePropUnit2(int32_t index, char* buffer, int32_t capacity)
{
    return text("HqvGetStrImagePropUnit2", "unit", index, buffer, capacity);
}

PANOQUILT_EXPORT int32_t HqvSetDispSetting(int32_t id, int32_t show)
{
    // Zero shows the id's lines again; any other value hides them.
    if (show == 0)
        hidden().erase(id);
    else
        hidden().insert(id);
    DOUBLE_CALL(HqvSetDispSetting, id, show);
}

PANOQUILT_EXPORT int32_t HqvGetStrDispSetting(int32_t index, char* buffer, int32_t capacity)
{
    return text("HqvGetStrDispSetting", "dispName", index, buffer, capacity);
}

PANOQUILT_EXPORT int32_t HqvGetPropID(int32_t index)
{
    const int32_t status = dbl::Called("HqvGetPropID", index);
    // The recorded call's status is the id when none is scripted for this entry.
    return static_cast<int32_t>(dbl::Value("dispId:" + std::to_string(index), status));
}

PANOQUILT_EXPORT int32_t HqvGetDispSettingStart()
{
    dbl::Called("HqvGetDispSettingStart");
    return static_cast<int32_t>(dbl::Value("dispStart", 0));
}

PANOQUILT_EXPORT int32_t HqvGetDispSettingEnd()
{
    dbl::Called("HqvGetDispSettingEnd");
    return static_cast<int32_t>(dbl::Value("dispEnd", 70));
}
