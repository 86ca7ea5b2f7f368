// A vertical filter of seven taps over the notch lines around one line, scaled by mul / div:
// out[x] = (sum of taps[k] x n[k][x]) x mul / div, the division toward zero, in 64 bits.
#pragma once

#include <stdint.h>

struct qlVerticalTapsLine {
    const int32_t* const* n;  // the seven lines, the top one first
    const int32_t* taps;      // seven, the top line's first
    int32_t mul, div;
    int32_t* out;
};

// Columns from ... to; eight columns at a time where the processor has AVX2.
void qlVerticalTapsLineApply(const qlVerticalTapsLine& line, int32_t from, int32_t to);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlVerticalTapsLinePlain(const qlVerticalTapsLine& line, int32_t from, int32_t to);
