// What the tests of the 110, 111 and 112 cameras' white balance build on: adjustment tables
// written from the table's word map (767 little-endian 16-bit words in the 2048-byte AWB block),
// the conditions of a shot, and linked block records.
#pragma once

#include <stdint.h>

#include "ByteWriter.h"
#include "qlP02AwbGains.h"
#include "qlP02AwbLists.h"

namespace p02test {

void PutTableWord(qltest::Bytes& block, int word, int16_t v);

// A table whose limits let every point of a grey scene under a coloured light through: the
// reference scale is the x axis, the x range -1000 .. 1000 for statistics and gains alike, flat
// loci at 0 with a band of 255 each side, seven zone bounds every 250, every type over all eight
// zones with weight 1024, presets of 1.0, no pull of the automatic limit by temperature, and the
// block window of the 112's sensor area.
qltest::Bytes OpenAwbTable();

// The word of colour value v (not 17) in row r of the colour table at base (463 for table A,
// 583 for table B), as the table lays them out.
int ColourWord(int base, int v, int r);

p02::AwbConditions Conditions(uint8_t type, int16_t level = 0, uint8_t flash = 0, int16_t lightCode = 1);

// Links n records in their order, the last without a next.
void LinkBlocks(p02::AwbBlockRecord* r, int n);

}  // namespace p02test
