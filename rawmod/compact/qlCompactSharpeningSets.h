// The sixteen sharpening sets of this generation's tables, where they differ from the first line's
// sets they start from: the curves of the horizontal and band details (the soft sets of the
// custom effect's level -1 turn the plane-0 and band details off), no A-filter detail, and the
// brightness gain curve in level and slope pairs with a gain of 0.5.
#pragma once

#include <stdint.h>

namespace compact {

// Writes those words into a table of 16-bit words laid out as the camera table.
void qlPutSharpeningSets(uint16_t* table);

}  // namespace compact
