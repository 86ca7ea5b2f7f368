// A photograph's colour profile, IIM block and XMP packet, held as runtime properties, turned into
// the bytes a writer needs: a whole JPEG APP segment or the value of a TIFF tag.
#pragma once

#include <cstdint>

#include "qlParse.h"

// Stores a 16-bit value; order 1 puts the high byte first.
void qlPutUInt16(uint8_t order, uint16_t value, uint8_t* destination);

