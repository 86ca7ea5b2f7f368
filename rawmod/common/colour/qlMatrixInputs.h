// Where a colour matrix stage reads its lines: at full size the four planes of the interpolation
// and the two colour differences of the chroma median; on the reduced path all six planes of the
// reduced-size white balance.
#pragma once

#include <stdint.h>

#include "colour/qlMatrixLine.h"

class qlcImgProc;

struct qlMatrixInputs {
    qlcImgProc* planes = nullptr;
    qlcImgProc* median = nullptr;  // the planes' stage on the reduced path
};

// The inputs among matrix's of the interpolation's kind interpolationKind at full size: 0, or
// the status of a graph without them (QL_RAW_BAD_SETTING on the reduced path, QL_RAW_MISSING at
// full size).
int32_t qlFindMatrixInputs(qlcImgProc& matrix, bool reduced, int32_t interpolationKind, qlMatrixInputs& inputs);

// The input lines of line l and matrix's three output lines (line.k is left as it is); false
// where one of them is missing.
bool qlMatrixLinesAt(const qlMatrixInputs& inputs, bool reduced, qlcImgProc& matrix, int32_t l, qlMatrixLine& line);
