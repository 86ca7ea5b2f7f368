// The develop parameter tables the kit's cameras of the EC140 line write into their files, each
// written out from the cameras' tuning sheets: the EC138 and EC140 tables (ids 312 and 320), the
// EC139 table (313) and the EC137 table (311, 5752 bytes). The modules compare a file's table
// with their own at every develop, so these are what the module tables are held to.
#pragma once

#include <cstdint>

#include "KitTableImage.h"

namespace rawtest {

// Table 312 (EC138) or 320 (EC140).
KitTableImage ec140KitTable(uint16_t tableId);
KitTableImage ec139KitTable();
KitTableImage ec137KitTable();

}  // namespace rawtest
