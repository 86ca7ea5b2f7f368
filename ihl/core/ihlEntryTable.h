// The client's table of the library's entry points, filled by the version the client wrote.
#pragma once

#include "ihlImageHandling.h"

namespace ihl {

// The table's size as its size query answers it: every word is pointer-wide.
constexpr uint32_t kEntryTableBytes = IHLFNC_TABLE_WORDS * sizeof(uintptr_t);

// Writes the words the table's version reaches; the others keep what the client put there.
void FillEntryTable(IHLFNC_TABLE& table);

}  // namespace ihl
