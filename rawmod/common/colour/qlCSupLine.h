// Chroma suppression along one line: the smallest factor of the five tables at each column
// scales the two colour differences, with a gain chosen by the sign of each difference. Outside
// the reduced develop, red and blue are smoothed 1-2-1 across the line, the first and last
// column of the area doubling their one neighbour.
#pragma once

#include <stdint.h>

struct qlCSupLine {
    const int32_t *highlight, *dark, *greenOverRed, *redOverGreen, *greenOverBlue;   // 1024 entries
    int32_t offsetR, offsetG, offsetB;
    int32_t levelR, levelG, levelB;   // the channel weights of the smallest-channel level
    bool minChannel;
    double exposure;
    int32_t posRed, negRed, posBlue, negBlue;
    bool reduced;   // red, blue and green taken as they are, times four
    const int32_t *red, *blue, *green, *cr, *cb;
    int32_t *outCr, *outCb, *outG;
    bool rawGreenLevel = false;   // the smallest-channel level takes the green sample as it is
};

// Columns left ... right of the area; eight columns at a time where the processor has AVX2.
void qlSuppressChromaLine(const qlCSupLine& line, int32_t left, int32_t right);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlSuppressChromaLinePlain(const qlCSupLine& line, int32_t left, int32_t right);
