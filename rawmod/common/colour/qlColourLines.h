// The colour processing's per-pixel steps along one line of its three planes (in place, columns
// left ... right): eight columns at a time where the processor has AVX2, each with a plain twin
// that takes one column at a time whatever the processor.
#pragma once

#include <stdint.h>

// Y, Cr, Cb into R, G, B, in 32-bit sums that wrap as the stage's do.
void qlYccToRgbLine(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right);
void qlYccToRgbLinePlain(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right);

// R, G, B less their black offsets, clamped to -512 ... 8191.
struct qlColourOffsets {
    int32_t r, g, b;
};
void qlSubtractOffsetsLine(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right, qlColourOffsets o);
void qlSubtractOffsetsLinePlain(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right,
                                qlColourOffsets o);

// R, G, B into the two colour differences (planes 1 and 2), the blue one scaled by k / 8, both
// clamped to -4096 ... 4095.
void qlRgbToChromaLine(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right, int32_t k);
void qlRgbToChromaLinePlain(int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right, int32_t k);
