// Allocation-free medians of 3 x 5 and 5 x 5 neighbourhoods along a line: out[0], out[1] and
// the last two outputs copy the centre row; every other output is the median of its window.
#pragma once

#include <stdint.h>

// a, b, c: three rows, b the centre. n outputs; n = 3 writes four (the centre row's first four).
// Eight outputs at a time where the processor has AVX2.
void qlMedian3x5(const int32_t* a, const int32_t* b, const int32_t* c, int32_t n, int32_t* out);
// The same, one output at a time whatever the processor: the wide loop's plain twin.
void qlMedian3x5Plain(const int32_t* a, const int32_t* b, const int32_t* c, int32_t n, int32_t* out);
// The same results by another route (a selection over each window), as a cross-check.
void qlMedian3x5Alt(const int32_t* a, const int32_t* b, const int32_t* c, int32_t n, int32_t* out);
// Five rows, c the centre.
void qlMedian5x5(const int32_t* a, const int32_t* b, const int32_t* c, const int32_t* d, const int32_t* e, int32_t n,
                 int32_t* out);
// The medians of the 5 x 5 windows centred on columns first ... last of five rows (rows[2] the
// centre row), into out[0 ... last - first]; the rows are read from first - 2 to last + 2. Eight
// windows at a time where the processor has AVX2.
void qlMedianRun5x5(const int32_t* const rows[5], int32_t first, int32_t last, int32_t* out);
// The same, one window at a time whatever the processor: the wide loop's plain twin.
void qlMedianRun5x5Plain(const int32_t* const rows[5], int32_t first, int32_t last, int32_t* out);
