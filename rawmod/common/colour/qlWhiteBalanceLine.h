// The white balance of one mosaic line, columns from ... to: each sample times the gain of its
// column's parity (a 32-bit product that wraps), brought to the brightness f in 1024ths over the
// pedestal 128 and cut at 4095; eight columns at a time where the processor has AVX2.
#pragma once

#include <stdint.h>

void qlBalanceWhiteLine(const int32_t* source, int32_t* destination, int32_t from, int32_t to, const int32_t gains[2],
                        double f);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlBalanceWhiteLinePlain(const int32_t* source, int32_t* destination, int32_t from, int32_t to,
                             const int32_t gains[2], double f);
