// The colour result of a develop whose gains the caller gave while the module has no
// white-balance library to derive one: the standard colour matrix, unit chroma gains, no hue
// mixing, the module table's knee and luminance weights in the proportions of the standard
// matrix's luminance row.
#pragma once

#include <stdint.h>

class qlcRawInfo;

void qlStandardColourResult(const qlcRawInfo& raw, int16_t result[29]);
