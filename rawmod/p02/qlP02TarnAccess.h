// What the module's own stage family reads besides its inputs: the develop's three-level
// settings, the file's tuning record (one set of entries per setting value) and the RAW
// object's white-balance result.
#pragma once

#include <stdint.h>

#include "colour/qlColourStage.h"

namespace p02 {

// The block offsets of the three-level settings: the tone table, the colour (chroma gain and
// blue factor) and the sharpness (A-filter, demosaicing threshold, mixing and aperture sets).
enum : int32_t { kToneSetting = 48, kColourSetting = 52, kSharpnessSetting = 56 };

// The setting at the block offset (-1, 0 or 1): 0, or 96 for another value.
int32_t qlTarnSetting(const qlcDevelopParams& block, int32_t blockOffset, int32_t* setting);

// The byte offset in the tuning of the set that the setting chooses, the set for -1 at base and
// each further one stride bytes on: 0, or 96 for a setting other than -1, 0 and 1.
int32_t qlTarnSetOffset(const qlcDevelopParams& block, int32_t blockOffset, int32_t base, int32_t stride,
                        int32_t* offset);

// The signed word at a byte offset of the develop's tuning; 0 without a develop of this module
// or beyond the record.
int16_t qlTarnWord(const qlcRawInfo* raw, int32_t offset);

// The aperture set of the develop's sharpness (its byte offset in the tuning): 0 or 96.
int32_t qlApertureSet(const qlcRawInfo* raw, int32_t* offset);

// Entries from ... to of a table of that many entries take value(i); those outside the table
// are left out. The tables' ranges are filled one after the other, a later one over an earlier.
template <typename Entry, typename Value>
void qlFillTableRange(Entry* table, int32_t entries, int32_t from, int32_t to, Value value)
{
    for (int32_t i = from < 0 ? 0 : from; i <= to && i < entries; ++i)
        table[i] = Entry(value(i));
}

}  // namespace p02
