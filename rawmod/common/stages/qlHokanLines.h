// The demosaicing stage's passes along one line, each over the work range L ... R + 3 (the
// vertical pass, in pairs of columns) or L ... R + 2: eight columns at a time where the processor
// has AVX2, with a plain twin that takes one column at a time whatever the processor.
#pragma once

#include <stdint.h>

// The vertical estimates of the seven planes from five white-balanced lines around the line.
struct qlHokanVerticalLine {
    const int32_t *up2, *up1, *centre, *down1, *down2;
    int32_t* p[7];
    bool rLine;   // the line carries R and G1
};

void qlHokanVertical(const qlHokanVerticalLine& line, int32_t L, int32_t R);
void qlHokanVerticalPlain(const qlHokanVerticalLine& line, int32_t L, int32_t R);

// R and B (planes 5 and 6) blended from the line's own (0, 3) towards the estimate of the
// direction the map picks, by the direction weight.
struct qlHokanBlendLine {
    const int32_t* direction;
    const int32_t* weights;   // the 256 weights of qlDirectionWeights::Words
    bool levelScaling;
    int32_t* p[9];
};

void qlHokanBlend(const qlHokanBlendLine& line, int32_t L, int32_t R);
void qlHokanBlendPlain(const qlHokanBlendLine& line, int32_t L, int32_t R);

// The colour differences R - G and B - G (into planes 1 and 2) with the green estimate that keeps
// them smallest.
struct qlHokanColourDiffLine {
    const int32_t* direction;
    bool exchange;        // a strongly vertical column swaps the two green estimates
    int32_t threshold;
    bool signedMinimum;   // the last resort takes the smallest difference, not the smallest size
    int32_t* p[5];
};

void qlHokanColourDiff(const qlHokanColourDiffLine& line, int32_t L, int32_t R);
void qlHokanColourDiffPlain(const qlHokanColourDiffLine& line, int32_t L, int32_t R);

// R or B of the blend's horizontal estimates (planes 5, 6) smoothed in place from o, a copy of
// the line: 1-6-1 / 4 on the colour's own columns, the sum of both neighbours between them, the
// first and last columns from one side. ownOdd: blue, whose own columns are odd; edge: the left
// neighbour of blue's first own column.
void qlHokanSmoothRow(const int32_t* o, int32_t* p, bool ownOdd, int32_t edge, int32_t L, int32_t R);
void qlHokanSmoothRowPlain(const int32_t* o, int32_t* p, bool ownOdd, int32_t edge, int32_t L, int32_t R);

// The halves and quarters of the line's own R and B (planes 0, 3) into planes 7 and 8.
struct qlHokanHalvesLine {
    const int32_t *red, *blue;
    int32_t *p7, *p8;
};
void qlHokanHalves(const qlHokanHalvesLine& line, int32_t L, int32_t R);
void qlHokanHalvesPlain(const qlHokanHalvesLine& line, int32_t L, int32_t R);
