// The direction map along one line, columns from ... to: the vertical gradients (second
// difference over lines -2, 0, +2 and the step between lines -1, +1) less the horizontal ones
// over the same columns; eight columns at a time where the processor has AVX2.
#pragma once

#include <stdint.h>

struct qlDirectionMapLine {
    const int32_t *up2, *up1, *centre, *down1, *down2;
    int32_t* out;
};

void qlDirectionMap(const qlDirectionMapLine& line, int32_t from, int32_t to);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlDirectionMapPlain(const qlDirectionMapLine& line, int32_t from, int32_t to);
