// One line of a sharpening curve's application: each detail value, scaled by the brightness
// and divided, looked up (less its coring term) in the curve's 65536-entry table, its sign kept.
#pragma once

#include <stdint.h>

struct qlApcCurveLine {
    const int32_t* table;
    int32_t scale;    // 64, or the brightness factor m below +32
    int32_t divisor;  // not 0
    int32_t m;        // 2^(brightness / 32 + 5)
    int16_t coring;
    bool fromProduct;  // the coring term taken from the whole product, not from the level / 16
};

// out[x] for columns from ... to of detail d against level v (out may be d). Eight columns at a
// time where the processor has AVX2 and the divisor is a power of two.
void qlApcCurveLineApply(const qlApcCurveLine& line, const int32_t* d, const int32_t* v, int32_t* out, int32_t from,
                         int32_t to);
// The same, one column at a time whatever the processor: the wide loop's plain twin.
void qlApcCurveLinePlain(const qlApcCurveLine& line, const int32_t* d, const int32_t* v, int32_t* out, int32_t from,
                         int32_t to);
