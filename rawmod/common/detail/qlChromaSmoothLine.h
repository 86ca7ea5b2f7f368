// One line of a plane of the second chroma noise reduction: each colour difference against the
// 1-2-1 mean of its column, as far as the detail ramp allows, then mixed with the input by the
// level's strength.
#pragma once

#include <stdint.h>

#include "detail/qlNoiseReductionRow.h"

struct qlChromaSmoothLine {
    const int32_t* lines[3];  // the line above, the line, the line below
    const int32_t* detail;
    int32_t* out;
    qlDetailRamp ramp;
    int64_t strength;  // k, in tenths
};

// Columns from ... to; eight at a time where the processor has AVX2.
void qlChromaSmooth(const qlChromaSmoothLine& line, int32_t from, int32_t to);
// The same, one column at a time whatever the processor: the wide loop's plain twin.
void qlChromaSmoothPlain(const qlChromaSmoothLine& line, int32_t from, int32_t to);
