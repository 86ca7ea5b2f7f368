// The AWB adjustment block of the EC131 and EC129 cameras (an 863-word table): the kit's simple
// camera of the compact generation (CompactAwbTestTable) in the words both layouts keep alike,
// up to the end of the colour sets, and these cameras' own words from there on.
#pragma once

#include <stdint.h>

#include <vector>

namespace rawtest {

// The camera file's 4096-byte AWB block (little-endian words, then zeros), for the black level
// the integration takes off its quartered samples.
std::vector<uint8_t> p04AwbBlock(uint16_t blackLevel);

}  // namespace rawtest
