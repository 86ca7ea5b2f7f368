// Direct access to the pixel rows of a 24-bit DIB, addressed the way every pixel
// operation of the engine does: stride = pixel-data size / height, rows from the top.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dib/CDib.h"

struct DibRows {
    unsigned char* bits = nullptr;
    uint32_t bitsSize = 0;
    uint32_t stride = 0;
    int width = 0;
    int height = 0;

    bool valid() const { return bits != nullptr && height > 0; }
    unsigned char* Row(int y) const
    {
        return bits + bitsSize - size_t(stride) * size_t(y + 1);
    }
};

// Locks the DIB (and leaves it locked); an empty view when it has no rows.
inline DibRows LockDibRows(CDib& dib)
{
    DibRows rows;
    CSize size = dib.GetDimensions();
    if (!dib.m_lpbi || size.cy <= 0)
        return rows;
    rows.bitsSize = dib.ComputeDIBbitsSize();
    rows.bits = dib.FindDibBits();
    rows.stride = rows.bitsSize / uint32_t(size.cy);
    rows.width = size.cx;
    rows.height = size.cy;
    return rows;
}
