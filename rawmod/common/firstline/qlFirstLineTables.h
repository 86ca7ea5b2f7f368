// The first line's two built-in develop parameter tables: 320, and 312 with its own first words
// of the brightness gain curve. The modules of the line build them from here, each naming the
// table its codecs carry.
#pragma once

#include <cstdint>

#include "module/qlDevelopTable.h"

inline constexpr uint16_t kFirstLineTableVersion = 1;
inline constexpr uint16_t kFirstLineTableWord3 = 3;

// The line's table of that id (312 or 320) in its built-in form.
int32_t qlBuildFirstLineTable(uint16_t tableId, uint16_t out[QL_DEVELOP_TABLE_WORDS]);
