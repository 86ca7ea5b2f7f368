// What the demosaicing, filter and median stages share: the work range (the area rounded down
// to even columns), the mosaic phase of a line (even absolute lines carry R and G1, odd ones
// G2 and B) and the look-up of settings in the RAW object's copy of the develop table.
#pragma once

#include <stdint.h>

#include "module/qlcRawInfo.h"
#include "stages/qlcImgProc.h"

struct qlWorkRange {
    int32_t L;  // 2 x (left / 2)
    int32_t R;  // 2 x (right / 2)
};

inline qlWorkRange qlWorkRangeOf(const qlcImgLayout& layout)
{
    return {2 * (layout.left / 2), 2 * (layout.right / 2)};
}

// The phase is told by the lowest bit of the absolute line, so line -1 is a B line.
inline bool qlIsRLine(int32_t absoluteLine)
{
    return (absoluteLine & 1) == 0;
}

inline int32_t qlAbs(int32_t v)
{
    return v < 0 ? -v : v;
}

// A setting of the develop table; stages without a RAW object read the reference value the
// caller gives.
inline uint16_t qlStageSetting(const qlcImgProc& stage, int word, uint16_t fallback)
{
    const qlcRawInfo* raw = stage.RawInfo();
    return raw ? qlTableSetting(raw->context, word) : fallback;
}

// A stage reads up to column R + 3 of every line, so its planes must be at least R + 4 wide.
inline bool qlWorkRangeFits(const qlcImgLayout& layout)
{
    return qlWorkRangeOf(layout).R + 4 <= int32_t(layout.width);
}
