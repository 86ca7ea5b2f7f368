// One line of the vertical low pass of the A filter's green: on green sites the centre and the
// lines two away, elsewhere the lines one and three away, weighted by the setting's kernel.
#pragma once

#include <stdint.h>

// Columns from ... to of out from seven lines (rows[3] the centre); k = k0 k1 k2 k3 of the
// symmetric seven-tap kernel; green sites are the odd columns of an R line and the even columns
// of a B line. Eight columns at a time where the processor has AVX2.
void qlGreenVerticalLowPass(const int32_t* const rows[7], const int32_t k[4], bool rLine, int32_t from, int32_t to,
                            int32_t* out);
// The same, one column at a time whatever the processor: the wide loop's plain twin.
void qlGreenVerticalLowPassPlain(const int32_t* const rows[7], const int32_t k[4], bool rLine, int32_t from,
                                 int32_t to, int32_t* out);
