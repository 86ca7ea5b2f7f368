// How far a run of source positions, worked out before it draws, stays in the source: the
// seam run and the cover stop at the first position SampleBase refuses. Four positions at
// a time where the processor has AVX2, the same answer on every processor.
#pragma once

#include "dib/DibPick.h"
#include "renderers/PixelBlend.h"

// The index of the first of positions (cx[i], cy[i]), i < n, that SampleBase refuses; n
// when it takes them all.
int FirstPositionOutside(const DibView& src, const double* cx, const double* cy, int n);

// The same one position at a time, which the wide path must match.
int FirstPositionOutsidePlain(const DibView& src, const double* cx, const double* cy, int n);
