// The six display-setting exports and their GMR twins, identical in both libraries over each
// library's own table and lookup; a library's export file expands this once.
#pragma once

#include "bundle/BundleExport.h"
#include "ptDisplaySettings.h"

// The macro defines the functions rather than declaring them, so a second expansion in one library
// would define each of them twice. Every GMR function only forwards to its Hqv twin, which keeps
// the behaviour in one place. The table argument is pasted into the function bodies and evaluated
// on each call, so it may be an accessor call; lookup is merely handed to name(). When adding an
// export, end every line but the last with a backslash and use no line comments, which would
// swallow the lines joined after them.
#define PT_DISPLAY_SETTING_EXPORTS(table, lookup)                                                  \
    PANOQUILT_EXPORT int32_t HqvGetDispSettingStart() { return 0; }                                \
    PANOQUILT_EXPORT int32_t HqvGetDispSettingEnd() { return (table).last(); }                     \
    PANOQUILT_EXPORT int32_t HqvGetPropID(uint32_t index) { return (table).propertyId(index); }    \
    PANOQUILT_EXPORT int32_t HqvSetDispSetting(int32_t id, int32_t flag) { return (table).set(id, flag); } \
    PANOQUILT_EXPORT int32_t HqvGetStrDispSetting(int32_t index, char* text, int32_t size)         \
    {                                                                                              \
        return (table).name(index, text, size, lookup);                                            \
    }                                                                                              \
    PANOQUILT_EXPORT int32_t GMRGetDispSettingStart() { return HqvGetDispSettingStart(); }         \
    PANOQUILT_EXPORT int32_t GMRGetDispSettingEnd() { return HqvGetDispSettingEnd(); }             \
    PANOQUILT_EXPORT int32_t GMRGetPropID(uint32_t index) { return HqvGetPropID(index); }          \
    PANOQUILT_EXPORT int32_t GMRSetDispSetting(int32_t id, int32_t flag) { return HqvSetDispSetting(id, flag); } \
    PANOQUILT_EXPORT int32_t GMRGetStrDispSetting(int32_t index, char* text, int32_t size)         \
    {                                                                                              \
        return HqvGetStrDispSetting(index, text, size);                                            \
    }
