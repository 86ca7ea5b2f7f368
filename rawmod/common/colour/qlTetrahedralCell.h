// Tetrahedral interpolation inside one cell of a three-dimensional colour grid: the order of the
// three fractions picks the path from the cell's corner 000 to 111 through two more corners, and
// the four corners are weighted by the differences of the sorted fractions.
#pragma once

#include <stdint.h>

// One corner of a cell, as steps along red, green and blue.
struct qlCellCorner {
    int dr, dg, db;
};

// out[k] = the weighted sum of component k at the four corners, plus 32, over 64; the fractions
// run from 0 up to side, the length of a cell's edge in codes. value(corner, k) reads the grid.
template <class Value>
void qlTetrahedralCell(int32_t fr, int32_t fg, int32_t fb, int32_t side, Value value, int32_t out[3])
{
    qlCellCorner second, third;
    int32_t w0, w1, w2, w3;
    if (fr >= fg && fg >= fb) {
        second = {1, 0, 0}, third = {1, 1, 0}, w0 = side - fr, w1 = fr - fg, w2 = fg - fb, w3 = fb;
    } else if (fg > fr && fr >= fb) {
        second = {0, 1, 0}, third = {1, 1, 0}, w0 = side - fg, w1 = fg - fr, w2 = fr - fb, w3 = fb;
    } else if (fr >= fb && fb > fg) {
        second = {1, 0, 0}, third = {1, 0, 1}, w0 = side - fr, w1 = fr - fb, w2 = fb - fg, w3 = fg;
    } else if (fb > fr && fr >= fg) {
        second = {0, 0, 1}, third = {1, 0, 1}, w0 = side - fb, w1 = fb - fr, w2 = fr - fg, w3 = fg;
    } else if (fb > fg && fg > fr) {
        second = {0, 0, 1}, third = {0, 1, 1}, w0 = side - fb, w1 = fb - fg, w2 = fg - fr, w3 = fr;
    } else {
        second = {0, 1, 0}, third = {0, 1, 1}, w0 = side - fg, w1 = fg - fb, w2 = fb - fr, w3 = fr;
    }
    for (int k = 0; k < 3; ++k) {
        const int64_t sum = int64_t(w0) * value(qlCellCorner{0, 0, 0}, k) + int64_t(w1) * value(second, k) +
                            int64_t(w2) * value(third, k) + int64_t(w3) * value(qlCellCorner{1, 1, 1}, k);
        out[k] = int32_t((sum + 32) / 64);
    }
}
