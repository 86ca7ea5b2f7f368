// Exports take and give RAW objects as opaque handles.
#pragma once

#include "LbRawObject.h"
#include "devlibB.h"

namespace devlibb {

inline qlDevT_RAWObject* ObjectOf(qlDevBRAWHandle handle)
{
    return reinterpret_cast<qlDevT_RAWObject*>(handle);
}

inline qlDevBRAWHandle HandleOf(qlDevT_RAWObject* object)
{
    return reinterpret_cast<qlDevBRAWHandle>(object);
}

}  // namespace devlibb
