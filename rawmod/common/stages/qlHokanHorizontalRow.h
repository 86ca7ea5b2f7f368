// The demosaicing stage's horizontal interpolation of one plane along one line: green (plane 4)
// smoothed 1-2-1, the red and blue planes (0, 2 on even columns; 1, 3 on odd ones) 1-6-1 on their
// own columns and averaged between them, the first columns and (for 0 and 2) the last one from
// one side only.
#pragma once

#include <stdint.h>

// p[x] for x in [left, right + 2] from o, a copy of the line; eight columns at a time where the
// processor has AVX2.
void qlHokanHorizontalRow(const int32_t* o, int32_t* p, int plane, int32_t left, int32_t right);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlHokanHorizontalRowPlain(const int32_t* o, int32_t* p, int plane, int32_t left, int32_t right);
