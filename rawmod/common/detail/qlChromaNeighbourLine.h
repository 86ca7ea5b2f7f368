// One line of the first chroma noise reduction's neighbour pass: each pair of colour
// differences against that of a randomly drawn sample of its 17 x 17 neighbourhood, taken where
// the two are alike, as far as the detail ramp allows, then mixed with the input by the level's
// strength.
#pragma once

#include <stdint.h>

#include "detail/qlChromaNoiseDraws.h"
#include "detail/qlNoiseReductionRow.h"

struct qlChromaNeighbourLine {
    static constexpr int32_t kWindow = 17;
    const int32_t* c1[kWindow];  // the window's lines of the first colour difference, [8] the centre
    const int32_t* c2[kWindow];  // and of the second
    const int32_t* detail;
    int32_t* out1;
    int32_t* out2;
    qlDetailRamp ramp;
    int32_t similarity;  // T: a drawn pair at least this far from the centre's is not taken
    int64_t strength;    // k, in tenths
};

// Columns from ... to, two draws per column in column order (column, then line of the window).
// The columns' windows must lie inside the lines. Eight columns at a time where the processor
// has AVX2.
void qlChromaNeighbours(const qlChromaNeighbourLine& line, int32_t from, int32_t to, qlChromaNoiseDraws& draws);
// The same, one column at a time whatever the processor: the wide loop's plain twin.
void qlChromaNeighboursPlain(const qlChromaNeighbourLine& line, int32_t from, int32_t to,
                             qlChromaNoiseDraws& draws);
