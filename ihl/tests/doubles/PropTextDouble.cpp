// A property-string library that records its calls; the sizes and index ranges are scripted.
#include "DoubleScript.h"
#include "bundle/BundleExport.h"

#define DOUBLE_CALL(name, ...) return dbl::Called(#name __VA_OPT__(, ) __VA_ARGS__)

PANOQUILT_EXPORT int32_t HqvGetImagePropSize()
{
    dbl::Called("HqvGetImagePropSize");
    return static_cast<int32_t>(dbl::Value("propSize", 3132));
}

PANOQUILT_EXPORT int32_t HqvMakeImageProp2(void* picture, void* shooting, void* view, void* fullView, void* movie,
                                           void* second, void* third, void* null1, void* null2, void* fileInfo,
                                           void* record, uint32_t size)
{
    DOUBLE_CALL(HqvMakeImageProp2, picture, shooting, view, fullView, movie, second, third, null1, null2, fileInfo,
                record, size);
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
    DOUBLE_CALL(HqvGetStrImageProp2, index, buffer, capacity);
}

PANOQUILT_EXPORT int32_t HqvGetStrImagePropVal2(int32_t index, char* buffer, int32_t capacity)
{
    DOUBLE_CALL(HqvGetStrImagePropVal2, index, buffer, capacity);
}

PANOQUILT_EXPORT int32_t HqvGetStrImagePropUnit2(int32_t index, char* buffer, int32_t capacity)
{
    DOUBLE_CALL(HqvGetStrImagePropUnit2, index, buffer, capacity);
}

PANOQUILT_EXPORT int32_t HqvSetDispSetting(uint16_t id, int32_t show)
{
    DOUBLE_CALL(HqvSetDispSetting, id, show);
}

PANOQUILT_EXPORT int32_t HqvGetStrDispSetting(int32_t index, char* buffer, int32_t capacity)
{
    DOUBLE_CALL(HqvGetStrDispSetting, index, buffer, capacity);
}

PANOQUILT_EXPORT int32_t HqvGetPropID(int32_t index)
{
    DOUBLE_CALL(HqvGetPropID, index);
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
