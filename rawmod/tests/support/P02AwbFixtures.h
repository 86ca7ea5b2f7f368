// What the tests of the 110, 111 and 112 cameras' white balance build on besides the kit's
// adjustment tables (P02AwbTable.h): the conditions of a shot, and linked block records.
#pragma once

#include <stdint.h>

#include "ByteWriter.h"
#include "P02AwbTable.h"
#include "qlP02AwbGains.h"
#include "qlP02AwbLists.h"

namespace p02test {

p02::AwbConditions Conditions(uint8_t type, int16_t level = 0, uint8_t flash = 0, int16_t lightCode = 1);

// Links n records in their order, the last without a next.
void LinkBlocks(p02::AwbBlockRecord* r, int n);

}  // namespace p02test
