// The full-size blend of the luminance detail along one line: the knee's weight of each column's
// local maximum mixes the detail chain's two planes with the gain stage's.
#pragma once

#include <stdint.h>

#include "detail/qlcYRAPC3_Procs.h"

struct qlDetailBlendLine {
    const qlcYRAPC3_Procs::Knee* knee;
    const int32_t *D0, *D1, *G1, *G2;
    int32_t *P0, *P1;  // P0 holds the local maximum on entry
};

// Columns left ... right; eight columns at a time where the processor has AVX2.
void qlDetailBlendLineApply(const qlDetailBlendLine& line, int32_t left, int32_t right);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlDetailBlendLinePlain(const qlDetailBlendLine& line, int32_t left, int32_t right);
