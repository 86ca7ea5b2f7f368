// The A-filter's passes along one line: eight columns at a time where the processor has AVX2,
// each with a plain twin that takes one column at a time whatever the processor.
#pragma once

#include <stdint.h>

// The 7-tap vertical low-pass of the mosaic for the A-filter, columns L ... R + 3: green sites
// k3 k1 from lines 0, +-2, the others k2 k0 from lines +-1, +-3, divided by 4 toward zero.
struct qlAFilterVerticalLine {
    const int32_t* rows[7];   // lines -3 ... +3
    const int32_t* k;         // k0 k1 k2 k3
    bool rLine;               // the line carries R and G1
    int32_t* out;
};

void qlAFilterVertical(const qlAFilterVerticalLine& line, int32_t L, int32_t R);
void qlAFilterVerticalPlain(const qlAFilterVerticalLine& line, int32_t L, int32_t R);

// The filter itself, columns L ... R + 2: the direction weight times the chosen estimate (four
// times the vertical one where the map says vertical, else eight times the horizontal one) less
// the reference, in 32nds cut toward zero.
struct qlAFilterLine {
    const int32_t *green, *reference, *direction, *horizontal, *vertical;
    const int32_t* weights;   // the 256 weights of qlDirectionWeights::Words
    bool levelScaling;
    int32_t* out;
};

void qlAFilter(const qlAFilterLine& line, int32_t L, int32_t R);
void qlAFilterPlain(const qlAFilterLine& line, int32_t L, int32_t R);
