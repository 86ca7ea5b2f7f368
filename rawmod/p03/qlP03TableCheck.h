// The EC119_121 module's check of the camera table a file carries.
#pragma once

#include <stdint.h>

#include "module/qlcRawInfo.h"

namespace p03 {

// The first step of every develop: the built-in table and the file's camera table (the active
// table) into the object's state and context. 7 for a table id other than 281 and 289, or a
// version-3 table of id 281 that differs from the module's own outside the free area; 3 without
// memory.
// A version-2 table is patched as the version-3 cameras write those four words. A failed check
// leaves the copied (and patched) bytes active.
int32_t qlCheckDevelopTable(qlcRawInfo& raw);

}  // namespace p03
