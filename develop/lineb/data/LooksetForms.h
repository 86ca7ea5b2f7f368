// Conversions of single Lookset items between the host's form (host-order words, plain) and the
// camera's form (big-endian words, the LUT and both Lucky halves scrambled).
#pragma once

#include <cstdint>

namespace devlibb {

// Byte-reverses a 5836-byte Lucky table's two 16-bit words and its 1458 32-bit words.
void SwapLuckyTable(uint8_t* table);

void LuckyTableToCamera(uint8_t* table);
void LuckyTableToHost(uint8_t* table);
// RDK data: the 300-byte gamma table followed by the 240-byte LUT.
void RdkDataToCamera(uint8_t* data);
void RdkDataToHost(uint8_t* data);

}  // namespace devlibb
