// The chroma median of this generation: the median of every 3 x 5 window along a line. One
// window at a time it is got without sorting fifteen values per sample: the five window columns
// are kept as sorted triples, two pairs of them merged into sorted sextets; the middle ranks of
// the twelve and the fifth column then hold the median. Eight windows at a time the framework's
// wide median selects the same value, a median being one value whichever network finds it.
#pragma once

#include <stdint.h>

namespace p03 {

// above, centre, below: three rows of at least n samples; out: n samples, never one of the
// rows. out[0], out[1] and the last two copy the centre row; every other out[j] is the 8th
// smallest of the fifteen samples of columns j - 2 ... j + 2. Below five columns no window
// fits and the whole row is the centre's; nothing beyond column n - 1 is read or written (a
// one-column area gives n = 3, for which the framework's qlMedian3x5 writes a fourth sample of
// the centre row into its caller's plane: the same run, one write further).
// Eight windows at a time where the processor has AVX2, by the framework's wide median.
void qlcMedianLine3x5(const int32_t* above, const int32_t* centre, const int32_t* below, int32_t n, int32_t* out);
// The same by the merged triples, one window at a time whatever the processor: the wide road's
// plain twin.
void qlcMedianLine3x5Plain(const int32_t* above, const int32_t* centre, const int32_t* below, int32_t n,
                           int32_t* out);

// The networks, ascending in and out.
struct qlSextet {
    int32_t v[6];
};
struct qlMiddleQuad {
    int32_t v[4];
};
qlSextet qlcMergeTriples(const int32_t a[3], const int32_t b[3]);
// The 5th to 8th smallest of the twelve values of two sextets.
qlMiddleQuad qlcMergeSextetsMiddle(const qlSextet& a, const qlSextet& b);
// The 4th smallest of the seven values of a middle quadruple and a sorted triple.
int32_t qlcMedianOfSeven(const qlMiddleQuad& c, const int32_t t[3]);

}  // namespace p03
