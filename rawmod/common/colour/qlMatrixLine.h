// The colour matrix along one line where the colour differences come from the chroma median:
// the differences scaled by their matrix rows, the luminance from the four sensor colours with
// each product rounded.
#pragma once

#include <stdint.h>

struct qlMatrixLine {
    const int16_t* k;   // the matrix block, twelve words
    const int32_t *red, *green1, *green2, *blue, *redDiff, *blueDiff;
    int32_t *y, *cr, *cb;
};

// Columns left ... right; eight columns at a time where the processor has AVX2.
void qlMatrixFromMedianLine(const qlMatrixLine& line, int32_t left, int32_t right);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlMatrixFromMedianLinePlain(const qlMatrixLine& line, int32_t left, int32_t right);
