// The layout of the colour-effect resource "Tints"."bin": seven packed 9 x 9 x 9 grids of
// luminance and colour differences (the custom effect's base first) and sixteen adjustment sets
// of the custom effect, all little-endian. The stage reads it; the build writes it.
#pragma once

#include <stdint.h>

#include <array>
#include <span>

#include "bytes/qlByteOrder.h"

namespace ec223 {

constexpr int32_t kGridPoints = 729;
constexpr uint32_t kPackedGridBytes = 4 * kGridPoints;
constexpr uint32_t kAdjustmentRecords = 150;
constexpr uint32_t kAdjustmentSetBytes = 8 * kAdjustmentRecords;
constexpr int32_t kAdjustmentSets = 16;
constexpr uint32_t kAdjustmentSetsOffset = 7 * kPackedGridBytes;
constexpr uint32_t kTintsBytes = kAdjustmentSetsOffset + kAdjustmentSets * kAdjustmentSetBytes;
static_assert(kTintsBytes == 39612, "resource size");

// The custom effect whose base grid the adjustments shift.
constexpr int32_t kCustomEffect = 15;

// Where the packed grid of a colour effect lies (7 ... 12 and the custom 15); -1 for another.
int32_t qlTintGridOffset(int32_t colourEffect);

// An unpacked grid: plane 0 luminance, plane 1 Cr, plane 2 Cb; point (r, g, b) at 81r + 9g + b.
struct qlTintGrid {
    std::array<int32_t, 3 * kGridPoints> v{};
    int32_t& at(int plane, int32_t index) { return v[size_t(plane * kGridPoints + index)]; }
    int32_t at(int plane, int32_t index) const { return v[size_t(plane * kGridPoints + index)]; }
};

// Word n = 81b + 9g + r: luminance in bits 20 ... 29, Cr in bits 0 ... 9 and Cb in bits 10 ... 19
// (both 10-bit two's complement).
uint32_t qlPackTintPoint(int32_t y, int32_t cr, int32_t cb);
void qlUnpackTintGrid(std::span<const uint8_t> packed, qlTintGrid* grid);

// The index (81r + 9g + b) of the grid point of packed word n.
inline int32_t qlTintIndexOfWord(int32_t n)
{
    return 81 * (n % 9) + 9 * ((n / 9) % 9) + (n / 81) % 9;
}

// Adjustment set k of adjustment m (1 ... 4) at a step of +2, +1, -1 or -2; -1 for another step.
int32_t qlTintAdjustmentSet(int32_t m, int32_t step);

// Whether an image is a resource the stage may use: its size, and every adjustment record's
// point inside the grid.
bool qlTintsImageSound(std::span<const uint8_t> image);

inline int32_t qlReadLe32(const uint8_t* p)
{
    return int32_t(qlLoadLE32(p));
}
inline int16_t qlReadLe16(const uint8_t* p)
{
    return int16_t(qlLoadLE16(p));
}

}  // namespace ec223
