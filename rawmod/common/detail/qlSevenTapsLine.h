// A filter of seven taps over seven lines of samples (the lines of a vertical window, or one line
// shifted a column further each time for a horizontal one), scaled by mul / div:
// out[x] = (sum of taps[k] x n[k][x]) x mul / div, the division toward zero, in 64 bits.
#pragma once

#include <stdint.h>

struct qlSevenTapsLine {
    const int32_t* const* n;  // the seven lines, the first tap's first; a zero tap's is never read
    const int32_t* taps;      // seven, the top line's first
    int32_t mul, div;
    int32_t* out;  // may be one of the lines: each column is read before it is written
};

// The detail filters of the aperture stages across seven samples and across three, two apart.
inline constexpr int32_t kQlDetailSevenTaps[7] = {1, -4, -1, 8, -1, -4, 1};
inline constexpr int32_t kQlDetailThreeTaps[7] = {0, -1, 0, 2, 0, -1, 0};

// Columns from ... to; eight columns at a time where the processor has AVX2.
void qlSevenTapsLineApply(const qlSevenTapsLine& line, int32_t from, int32_t to);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlSevenTapsLinePlain(const qlSevenTapsLine& line, int32_t from, int32_t to);
