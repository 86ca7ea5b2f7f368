// Adjustment tables of the 110, 111 and 112 cameras' white balance for the fixture kit, written
// from the table's word map (767 little-endian 16-bit words in the 2048-byte AWB block).
#pragma once

#include <stdint.h>

#include "ByteWriter.h"

namespace rawtest {

void p02PutAwbWord(qltest::Bytes& block, int word, int16_t v);

// A table whose limits let every point of a grey scene under a coloured light through: the
// reference scale is the x axis, the x range -1000 .. 1000 for statistics and gains alike, flat
// loci at 0 with a band of 255 each side, seven zone bounds every 250, every type over all eight
// zones with weight 1024, presets of 1.0, no pull of the automatic limit by temperature, and the
// block window of the 112's sensor area.
qltest::Bytes p02OpenAwbTable();

// The word of colour value v (not 17) in row r of the colour table at base (463 for table A,
// 583 for table B), as the table lays them out.
int p02AwbColourWord(int base, int v, int r);

// The table of the kit's cameras: p02OpenAwbTable with a band of 100 above and below the locus, so
// that a grey under any of the cameras' lights counts and the scene's colour patches do not; both
// colour tables hold in every row the standard colour result: the standard matrix, chroma gains
// of 128, no crossing, the develop table's knee and luminance weights in the proportions of the
// standard matrix's luminance row.
qltest::Bytes p02DevelopAwbTable();

}  // namespace rawtest
