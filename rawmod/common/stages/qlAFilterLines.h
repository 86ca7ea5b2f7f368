// The A-filter's passes along one line: eight columns at a time where the processor has AVX2,
// each with a plain twin that takes one column at a time whatever the processor.
#pragma once

#include <stdint.h>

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
