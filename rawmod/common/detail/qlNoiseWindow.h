// The square neighbourhoods the noise-reduction stages read: the lines of a window around a
// line, and the largest value of the window around each column.
#pragma once

#include <stdint.h>

#include <algorithm>

#include "cpu/ProcessorFeatures.h"
#include "stages/qlcImgProc.h"

// The largest value of the n x n window (n odd, 1 ... 31) around each column from ... to of the n
// lines, into out, eight columns at a time with AVX2: the maxima of the columns over the lines
// in runs, then the maxima of runs of two, four, ... columns, two overlapping runs covering each
// window. Only for a processor that has AVX2.
void qlWindowMaximumWide(const int32_t* const* lines, int32_t n, int32_t from, int32_t to, int32_t* out);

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
// out; the columns the windows cover must lie inside the lines. The maximum of each column over
// the lines first, kept for the last N columns, then the largest of those: the same as over all
// N x N values, for a fraction of the comparisons, and nothing kept between calls. One column
// at a time whatever the processor: the plain twin of qlWindowMaximum.
template <int N>
void qlWindowMaximumPlain(const int32_t* const* lines, int32_t from, int32_t to, int32_t* out)
{
    constexpr int32_t reach = N / 2;
    if (to < from)
        return;
    const auto columnMax = [lines](int32_t x) {
        int32_t m = lines[0][x];
        for (int j = 1; j < N; ++j)
            m = std::max(m, lines[j][x]);
        return m;
    };
    // Column c at (c - (from - reach)) % N.
    int32_t columns[N];
    for (int i = 0; i < N; ++i)
        columns[i] = columnMax(from - reach + i);
    for (int32_t x = from;;) {
        out[x] = *std::max_element(columns, columns + N);
        if (++x > to)
            break;
        columns[(x - from + 2 * reach) % N] = columnMax(x + reach);
    }
}

// The same, eight columns at a time where the processor has AVX2.
template <int N>
void qlWindowMaximum(const int32_t* const* lines, int32_t from, int32_t to, int32_t* out)
{
    static_assert(N % 2 == 1 && N < 32, "an odd window narrower than 32 columns");
    if (ProcessorHasAvx2())
        qlWindowMaximumWide(lines, N, from, to, out);
    else
        qlWindowMaximumPlain<N>(lines, from, to, out);
}
