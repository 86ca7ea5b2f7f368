// The item bounds and three text getters and their GMR twins, identical in both libraries over
// each library's own item table, value getter and lookup; a library's export file expands this once.
#pragma once

#include "bundle/BundleExport.h"
#include "ptItemTable.h"

// Defines one library's exported item functions from three arguments, so the bounds and text
// getters behave alike wherever the macro is expanded. The bounds are inclusive: a table of 12
// items reports 0 and 11, and an empty one reports 0 and -1, so a loop from start to end runs zero
// times. Names and units come from the table through lookup, while values go through the library's
// own valueText. The GMR functions only forward to their Hqv twins, so a change there reaches
// both. Arguments are pasted as text and must be visible where the macro is expanded.
#define PT_IMAGE_ITEM_EXPORTS(table, valueText, lookup)                                            \
    PANOQUILT_EXPORT int32_t HqvGetImagePropStart() { return 0; }                                  \
    PANOQUILT_EXPORT int32_t HqvGetImagePropEnd() { return (table).last(); }                       \
    PANOQUILT_EXPORT int32_t HqvGetStrImageProp2(int32_t index, char* text, int32_t size)          \
    {                                                                                              \
        return (table).nameText(index, text, size, lookup);                                        \
    }                                                                                              \
    PANOQUILT_EXPORT int32_t HqvGetStrImagePropVal2(int32_t index, char* text, int32_t size)       \
    {                                                                                              \
        return valueText(index, text, size);                                                       \
    }                                                                                              \
    PANOQUILT_EXPORT int32_t HqvGetStrImagePropUnit2(int32_t index, char* text, int32_t size)      \
    {                                                                                              \
        return (table).unitText(index, text, size, lookup);                                        \
    }                                                                                              \
    PANOQUILT_EXPORT int32_t GMRGetImagePropStart() { return HqvGetImagePropStart(); }             \
    PANOQUILT_EXPORT int32_t GMRGetImagePropEnd() { return HqvGetImagePropEnd(); }                 \
    PANOQUILT_EXPORT int32_t GMRGetStrImageProp(int32_t index, char* text, int32_t size)           \
    {                                                                                              \
        return HqvGetStrImageProp2(index, text, size);                                             \
    }                                                                                              \
    PANOQUILT_EXPORT int32_t GMRGetStrImagePropVal(int32_t index, char* text, int32_t size)        \
    {                                                                                              \
        return HqvGetStrImagePropVal2(index, text, size);                                          \
    }                                                                                              \
    PANOQUILT_EXPORT int32_t GMRGetStrImagePropUnit(int32_t index, char* text, int32_t size)       \
    {                                                                                              \
        return HqvGetStrImagePropUnit2(index, text, size);                                         \
    }
