// The sums a template match compares a row of candidates by: for each candidate, the
// template's pixels times the window's, and the window's squares. A search calls this
// for every row of candidates, most of them a few dozen wide, so a row is summed a few
// candidates at a time where the processor has the instructions for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The sums of a row of candidates, and room for the plain run's column sums; kept by
// the caller from row to row so that the rows allocate nothing.
struct RowSums {
    std::vector<uint32_t> c, eS, columns;
};

// The window sums of `count` candidates side by side: candidate k's window is ww x wh
// pixels whose top-left pixel is corner[k], the rows `stride` bytes apart, and T the
// template, its ww x wh pixels row after row. Fills sums.c[k] with the sum of the
// template's pixels times the window's and sums.eS[k] with the sum of the window's
// squares, modulo 2^32.
void SumCandidateRow(const unsigned char* T, const unsigned char* corner, std::ptrdiff_t stride,
                     int count, int ww, int wh, RowSums& sums);

// The same on the plainest instructions, which the wide path matches exactly.
void SumCandidateRowPlain(const unsigned char* T, const unsigned char* corner,
                          std::ptrdiff_t stride, int count, int ww, int wh, RowSums& sums);
