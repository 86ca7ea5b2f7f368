// Luminance compensation along one line: the luminance brought to the 13-bit scale and lowered by
// the two tables' gains where a colour difference passes its threshold.
#pragma once

#include <stdint.h>

struct qlLuminanceCompLine {
    const int32_t *y, *cr, *cb;
    int32_t* out;
    // Tables of entries + 1 words: the last one only pads the wide loop's two-byte reads.
    const int16_t *cbTable, *crTable;
    int32_t entries;
    int32_t cbThreshold, crThreshold;
    bool plain;  // the luminance only scaled
};

// Columns left ... right; eight columns at a time where the processor has AVX2.
void qlLuminanceCompLineApply(const qlLuminanceCompLine& line, int32_t left, int32_t right);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlLuminanceCompLinePlain(const qlLuminanceCompLine& line, int32_t left, int32_t right);
