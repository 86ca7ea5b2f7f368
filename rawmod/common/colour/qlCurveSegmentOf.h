// Which segment of a piecewise curve holds a value, the curve's segments starting at starts[0],
// starts[1], ... in the order its record gives them.
#pragma once

#include <stddef.h>

// The first segment whose successor starts above a, or the last one; the starts are taken in
// order and need not rise, as a damaged record's may not.
template <class T, size_t N>
int qlCurveSegmentOf(T a, const T (&starts)[N])
{
    int k = 0;
    while (k + 1 < int(N) && !(a < starts[k + 1]))
        ++k;
    return k;
}
