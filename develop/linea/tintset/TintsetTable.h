// Tintset colour tables: a 9 x 9 x 9 grid over the RGB cube of luminance and colour-difference
// values at twice the output scale, learnt from two pictures and applied by tetrahedral
// interpolation. Pictures are plain streams of RGB rows of width x 3 bytes, top row first.
#pragma once

#include <cstdint>

#include "qllStream.h"

namespace devlib {

constexpr uint32_t kTintsetNodes = 9;
constexpr uint32_t kTintsetCells = kTintsetNodes * kTintsetNodes * kTintsetNodes;
constexpr uint32_t kTintsetTableLength = kTintsetCells * 3 * 2;  // 4374

// The table as stored: entry (r, g, b) at b x 81 + g x 9 + r, three signed 16-bit
// little-endian values Y, Dr, Db.
struct TintsetPlanes {
    int32_t y[kTintsetCells];  // indexed r x 81 + g x 9 + b
    int32_t dr[kTintsetCells];
    int32_t db[kTintsetCells];
};

void qlDevUnpackTintsetTable(const uint8_t* table, TintsetPlanes* planes);
void qlDevTintsetTransformRows(uint32_t width, uint32_t rows, const uint8_t* source, const TintsetPlanes& planes,
                               uint8_t* destination);
// size: width, then height. Plain codes: 98 a null argument, 3 out of memory, else the streams'.
int32_t qlDevApplyTintsetTable(qllStream* source, qllStream* destination, const int32_t* size, const uint8_t* table);

// Writes the 4374-byte table to output, which the caller has opened. Plain codes as above.
int32_t qlDevLearnTintsetTable(uint32_t width, uint32_t height, qllStream* source, qllStream* target,
                               qllStream* output);

}  // namespace devlib
