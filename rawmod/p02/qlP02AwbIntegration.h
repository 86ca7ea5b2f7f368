// The white-balance integration of the 110, 111 and 112 cameras over their decoded plane: four
// columns of two rows at a time become one cell, converted by the library's coded matrix into a
// level and a chromaticity point; the cell adds to its block of an 8 x 8 grid when its level is
// in range and to one of eight zones when its point also lies in the band around the white locus.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qllStream.h"

namespace p02 {

// What the library programs for one light-source mode.
struct AwbIntegSettings {
    int16_t matrix[16] = {};  // four codes per output row: bit 2 sign, bits 0-1 shift, nonzero on
    int16_t blockWidthCode = 0, blockRowsCode = 0;
    int16_t slopes[4] = {}, intercepts[4] = {};  // of the four locus segments, 1/1024
    int16_t breaks[5] = {};                      // b0 .. b4, ascending
    int16_t zoneUpper = 768, zoneLower = 64;
    int16_t blockUpper = 1023, blockLower = 0;
    int16_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int16_t zoneBounds[9] = {};  // zone z spans entries z (inclusive) to z + 1 (exclusive)
    int16_t locusUpper = 0, locusLower = 0;  // the lower one negated
    int16_t levelOffset = 40;
    int16_t originX = 0, originY = 0;
    int16_t channelOffsets[4] = {};
    int32_t groupMask = 15, usedRows = 3;
    int16_t blockRowFactor = 4;
};

// The library's four coded matrix rows as the sixteen codes, input by input.
void AwbMatrixCodes(const uint16_t rows[4], int16_t codes[16]);

struct AwbBlockStats {
    uint32_t counts[4] = {};
    uint32_t sums[4] = {};
};

struct AwbZoneStats {
    uint32_t count = 0;
    int32_t sumX = 0, sumY = 0;
    double levelSum = 0;
    uint32_t sums[4] = {};
};

struct AwbModeStats {
    AwbBlockStats blocks[64];
    AwbZoneStats zones[8];
};

// Integrates the plane (unsigned 16-bit samples, rows of width) once for each of n modes.
// 0, 96 for a row mask without two rows, an empty block or a block past the grid, 3 without
// memory, or the plane's own error.
int32_t AwbIntegratePlane(qllStream* plane, uint32_t width, uint32_t height, const AwbIntegSettings* settings,
                          AwbModeStats* stats, size_t modes);

}  // namespace p02
