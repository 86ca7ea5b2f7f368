// The largest value of the 3 x 3 neighbourhood of every column of a line, the area's edge
// columns taking only the columns inside the area (qlMax3x3).
#pragma once

#include <stdint.h>

// Columns L ... R of three lines (rows[1] the centre) into out; eight columns at a time where the
// processor has AVX2.
void qlMax3x3Line(const int32_t* const rows[3], int32_t L, int32_t R, int32_t* out);
// The same, one column at a time whatever the processor: the wide loop's plain twin.
void qlMax3x3LinePlain(const int32_t* const rows[3], int32_t L, int32_t R, int32_t* out);
