// The passes of the pairwise demosaicing along one line: eight columns at a time where the
// processor has AVX2, each with a plain twin that takes one column at a time whatever the
// processor.
#pragma once

#include <stdint.h>

// The vertical estimates of planes 0 ... 3 for columns L ... R + 3 (L even): a line's own colour
// twice its sample, the other colour the sum of the lines above and below; plane 0 and 2 on even
// columns, 1 and 3 on odd ones, zero elsewhere.
struct qlHokanVHVerticalLine {
    const int32_t *up, *centre, *down;
    int32_t* p[4];
    bool rLine;   // the line carries R and G1
};
void qlHokanVHVertical(const qlHokanVHVerticalLine& line, int32_t L, int32_t R);
void qlHokanVHVerticalPlain(const qlHokanVHVerticalLine& line, int32_t L, int32_t R);

// The two greens exchanged, columns from ... to, where the direction lies below -threshold.
void qlSwapGreensLine(const int32_t* direction, int32_t threshold, int32_t* g1, int32_t* g2, int32_t from, int32_t to);
void qlSwapGreensLinePlain(const int32_t* direction, int32_t threshold, int32_t* g1, int32_t* g2, int32_t from,
                           int32_t to);

// A row interpolated in place, columns L ... last: a sample of the plane's own columns doubles,
// a column between two samples takes their sum, and the first column, when it is not the plane's
// own, twice its right neighbour.

// ownParity: the parity of the columns that hold the plane's samples. Reads p[last + 1]; eight
// columns at a time where the processor has AVX2.
void qlInterpolatePairRow(int32_t* p, int32_t L, int32_t last, int ownParity);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlInterpolatePairRowPlain(int32_t* p, int32_t L, int32_t last, int ownParity);
