// GMRSetProperty and GMRSetFileInfo, the same in both libraries over each library's own input
// slot table; a library's export file expands this once.
#pragma once

#include "bundle/BundleExport.h"
#include "ptInputSlots.h"

#define PT_INPUT_SLOT_EXPORTS(slots)                                                               \
    PANOQUILT_EXPORT int32_t GMRSetProperty(int32_t id, const uint32_t* size, const void* value)   \
    {                                                                                              \
        return (slots).store(static_cast<uint32_t>(id), size, value);                              \
    }                                                                                              \
    PANOQUILT_EXPORT int32_t GMRSetFileInfo(uint32_t id, const uint32_t* size, const void* value)  \
    {                                                                                              \
        return (slots).storeFileInfo(id, size, value);                                             \
    }
