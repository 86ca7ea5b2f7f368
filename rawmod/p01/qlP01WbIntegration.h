// The white-balance integration over the work plane: a coarse grid of 2 x 4 mosaic patches, each
// turned into four channel values and through a coded 4 x 4 matrix into four signals, summed
// into an 8 x 8 grid of blocks by brightness and into eight zones along the white locus by colour.
#pragma once

#include <stdint.h>

#include "qllStream.h"

namespace p01 {

struct WbIntegZone {
    int32_t w[17];  // 0 count, 1 upper X (exclusive), 2 lower X, 7 X sum, 8 Y sum, 9-10 level sum (a double), 11-14 channel sums
};

struct WbIntegBlock {
    int32_t w[18];  // 0-3 sample counts, 4-7 channel sums, 9 the block's index
};

struct VkfPlay_IntegArgs {
    WbIntegZone* zones;
    const int16_t* slopes;      // five, entries 1 ... 4 used
    const int16_t* intercepts;  // five, entries 1 ... 4 used
    int16_t bounds[5];          // the X boundaries T0 ... T4 of the locus segments
    int16_t levelUpper, levelLower;
    int16_t differenceUpper, differenceLower;
    WbIntegBlock* blocks;
    int16_t blockLevelUpper, blockLevelLower;
    int16_t blockWidthCode, blockHeightCode;
    qllStream* stream;
    int32_t divisor;
    int32_t lineWidth;
    int32_t lineCount;          // not read
    int16_t* columns;           // start, end
    int16_t* rows;              // start, end; rounded up to multiples of 4 in place
    int32_t columnStep, rowStep;
    int16_t levelOffset;
    int16_t xOffset, yOffset;
    int16_t unused;
    int16_t levelShiftCode;
    const int16_t* matrix;      // sixteen codes, four per signal
};

// o_r = ((t0 + t1) >> 1) + ((t2 + t3) >> 1) clamped to 0 ... 2047, each input scaled by 2^s / 4,
// negated (plus 1) or disabled by its code.
void VkfPlay_IntegMatrix(const int32_t a[4], int32_t o[4], const int16_t negate[16], const int16_t scale[16],
                         const int16_t enable[16]);

// 0, 0x20140000 for an unknown level-shift code, 0x20110001 without a line buffer, 0x201a0000
// when the stream cannot be read, else the stream's close status.
int32_t VkfPlay_IntegratePlane(const VkfPlay_IntegArgs& args);

}  // namespace p01
