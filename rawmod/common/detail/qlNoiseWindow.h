// The square neighbourhoods the noise-reduction stages read: the lines of a window around a
// line, and the largest value of the window around each column.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "stages/qlcImgProc.h"

// Lines y - N / 2 ... y + N / 2 of a plane of input; false when one is missing.
template <int N>
bool qlWindowLines(qlcImgProc& input, int32_t y, int32_t plane, const int32_t* (&lines)[N])
{
    for (int j = 0; j < N; ++j)
        if (!(lines[j] = input.GetLineData(y + j - N / 2, plane)))
            return false;
    return true;
}

// The largest value of the N x N window around each column from ... to of the N lines, into
// out. The maximum of each column over the lines first, then of those over the window's
// columns: the same as over all N x N values, for a fraction of the comparisons. columnMax is
// as wide as the lines; the columns the windows cover must lie inside them.
template <int N>
void qlWindowMaximum(const int32_t* const* lines, int32_t from, int32_t to, std::vector<int32_t>& columnMax,
                     int32_t* out)
{
    constexpr int32_t reach = N / 2;
    if (to < from)
        return;
    for (int32_t x = from - reach; x <= to + reach; ++x) {
        int32_t m = lines[0][x];
        for (int j = 1; j < N; ++j)
            m = std::max(m, lines[j][x]);
        columnMax[size_t(x)] = m;
    }
    for (int32_t x = from; x <= to; ++x)
        out[x] = *std::max_element(columnMax.begin() + (x - reach), columnMax.begin() + (x + reach + 1));
}
