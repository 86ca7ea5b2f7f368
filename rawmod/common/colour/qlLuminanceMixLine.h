// The luminance mix along one line: red, blue and green brought to the exposure, a linear
// luminance of the three, the red kept, and the mixed luminance of the three through the mix
// table. The first and last column of the area take full-precision sums, the others sums of
// the samples' upper bits.
#pragma once

#include <stdint.h>

struct qlLuminanceMixLine {
    double exposure;
    int32_t offsetR, offsetB, offsetG;
    int32_t weightR, weightG, weightB;
    bool reduced;            // green as half the input rather than an eighth
    const uint16_t* table;   // null: the clamped samples are mixed as they are
    int32_t entries;
    const int32_t *red, *blue, *green;   // inputs; green may be the mixed output itself
    int32_t *mixed, *linear, *keptRed;
};

// Columns left ... right of the area; eight columns at a time where the processor has AVX2.
void qlMixLuminanceLine(const qlLuminanceMixLine& line, int32_t left, int32_t right);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlMixLuminanceLinePlain(const qlLuminanceMixLine& line, int32_t left, int32_t right);

// The step before the mix: the horizontal filter's luminance lifted by the A-filter's detail
// times gain / 8 and clamped to 0 ... 65535 (pre), then the detail times reduction / 8 taken off
// again and clamped to -65535 ... 65534 (mixed), columns left ... right, in 64-bit products.
struct qlPreMixLine {
    int32_t gain, reduction;   // 0 ... 65535
    const int32_t *luminance, *detail;
    int32_t *pre, *mixed;
};

void qlPreMixLuminanceLine(const qlPreMixLine& line, int32_t left, int32_t right);
void qlPreMixLuminanceLinePlain(const qlPreMixLine& line, int32_t left, int32_t right);
