// The exports' view of a RAW object handle.
#pragma once

#include "DevRawObject.h"
#include "devlibA.h"

namespace devlib {

inline qlDevT_RAWObject* RawOf(qlDevRAWHandle handle)
{
    return reinterpret_cast<qlDevT_RAWObject*>(handle);
}

}  // namespace devlib
