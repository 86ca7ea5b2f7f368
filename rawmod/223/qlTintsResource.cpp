/*
 * Locates the packed grids and adjustment sets in the resource, unpacks grid words into three
 * planes and checks an image before its records' points are used as grid indices.
 */
#include "qlTintsResource.h"

namespace ec223 {

namespace {

int32_t signExtend10(uint32_t v)
{
    // Bit 9 is the sign: 0x3FF becomes -1 and 0x200 becomes -512.
    v &= 0x3FF;
    return v & 0x200 ? int32_t(v) - 0x400 : int32_t(v);
}

}  // namespace

int32_t qlTintGridOffset(int32_t colourEffect)
{
    // The order of the grids in the file: 15, 10, 11, 12, 8, 9, 7.
    static constexpr int32_t kOrder[] = {kCustomEffect, 10, 11, 12, 8, 9, 7};
    // Effect 10 is second in the list, so its grid starts at byte 2916.
    for (int32_t k = 0; k < 7; ++k)
        if (kOrder[k] == colourEffect)
            return int32_t(k * kPackedGridBytes);
    return -1;
}

uint32_t qlPackTintPoint(int32_t y, int32_t cr, int32_t cb)
{
    return (uint32_t(y) & 0x3FF) << 20 | (uint32_t(cb) & 0x3FF) << 10 | (uint32_t(cr) & 0x3FF);
}

void qlUnpackTintGrid(std::span<const uint8_t> packed, qlTintGrid* grid)
{
    // A short span ends the loop at its last whole word, leaving the remaining points as they
    // were.
    for (int32_t n = 0; n < kGridPoints && size_t(4 * n + 4) <= packed.size(); ++n) {
        const uint32_t w = uint32_t(qlReadLe32(packed.data() + 4 * n));
        const int32_t i = qlTintIndexOfWord(n);
        grid->at(0, i) = int32_t((w >> 20) & 0x3FF);
        grid->at(1, i) = signExtend10(w);
        grid->at(2, i) = signExtend10(w >> 10);
    }
}

int32_t qlTintAdjustmentSet(int32_t m, int32_t step)
{
    // Adjustment 2 at step -1 gives 4 * 1 + 2 = 6.
    const int32_t k = step == 2 ? 0 : step == 1 ? 1 : step == -1 ? 2 : step == -2 ? 3 : -1;
    return k < 0 || m < 1 || m > 4 ? -1 : 4 * (m - 1) + k;
}

bool qlTintsImageSound(std::span<const uint8_t> image)
{
    if (image.size() != kTintsBytes)
        return false;
    for (uint32_t r = 0; r < kAdjustmentSets * kAdjustmentRecords; ++r) {
        const int16_t n = qlReadLe16(image.data() + kAdjustmentSetsOffset + 8 * r);
        if (n < 0 || n >= kGridPoints)
            return false;
    }
    return true;
}

}  // namespace ec223
