// The gain tables of the module's aperture stages: a detail divided by the stage's divisor
// takes the value of an 8192-entry table built from a three-segment curve of the file's
// tuning, with the sign of the detail. Also the choice of the develop table's sharpening set
// and sharpness amount by the develop's sharpness, for the reduced path's brightness gain.
#pragma once

#include <stdint.h>

#include "colour/qlApcParams.h"
#include "colour/qlColourStage.h"

namespace p02 {

enum : int32_t { kTarnGainEntries = 8192 };

struct qlTarnGainCurve {
    int16_t break1, break2;  // ends of segments 1 and 2, in units of four entries
    int16_t slopeCode[3];
    int16_t intercept[3];
};
static_assert(sizeof(qlTarnGainCurve) == 16, "gain curve");

// Fills table[0 ... count-1]: 0, or 96 (nothing written) when a break lies outside the table.
int32_t qlMakeTarnGainTable(const qlTarnGainCurve* curve, int16_t* table, int32_t count);

// Every sample of the lines and columns becomes table[|v| / divisor] (the last entry beyond
// it) with the sign of v / divisor. Always 0.
int32_t qlApplyTarnGainTable(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                             const int16_t* table, qlcImgData* plane, int32_t divisor);
// The same one column at a time whatever the processor: the twin of the eight columns at a time
// the call above takes where the processor has AVX2 and the divisor is a power of two.
int32_t qlApplyTarnGainTablePlain(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                                  const int16_t* table, qlcImgData* plane, int32_t divisor);

// The stage's table of the curve at that byte offset of the develop's aperture set, built on
// first use: 0, 96 for a sharpness outside -1 ... 1 or a curve the table cannot hold (the table
// is then not kept), 3 without memory.
int32_t qlHoldTarnGainTable(const qlcRawInfo* raw, int32_t curveInSet, qlTable<int16_t>& table);

// The develop table's sharpening set of the sharpness: set 0 for 0, 1 for +1, 2 for -1; null
// for another value.
const qlApcParamSet* qlSelectApcParamsTarn(const qlcRawInfo* raw);

// The amount of the sharpness at the develop's scale from amount record 7 (0), 9 (+1) or 2
// (-1), interpolated between the record's amounts at full, half, quarter and eighth scale: 0, or
// 96 with the amount unchanged for another sharpness.
int32_t qlGetSharpnessAmountTarn(const qlcRawInfo* raw, int32_t* amount);

}  // namespace p02
