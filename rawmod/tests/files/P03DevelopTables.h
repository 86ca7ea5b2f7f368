// The develop parameter tables of the kit's cameras of the EC119_121 and EC131_129 generation,
// written out from their tuning sheets: the camera table the version-3 EC119 and EC121 cameras
// write (id 281, 4442 bytes), the EC131 and EC129 cameras' tables (ids 305 and 297, 4470
// bytes), and the fixed table of the generation (id 320 in the older 5788-byte layout) whose
// records the modules read where the camera's table has none.
#pragma once

#include <cstdint>

#include "KitTableImage.h"

namespace rawtest {

KitTableImage p03KitCameraTable();
KitTableImage p03KitFixedTable();
// The table of an EC131 (0x1310000) or EC129 (0x1290000) camera.
KitTableImage p04KitTable(uint32_t codecId);

}  // namespace rawtest
