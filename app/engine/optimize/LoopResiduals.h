// The residuals of the 2 x 2 block shared by the loop models: pair A (upper link),
// B (left link), C (current link) and the loop pair D carried around the block, with
// the derivatives of the own pair and of D for each of the 18 parameters.
#pragma once

#include "geometry/CTwoPointList.h"
#include "optimize/OptimizeFrame.h"

class CParamBox;

namespace optimize {

struct LoopInputs {
    Mat3 t1;  // upper record's link
    Mat3 t2;  // left record's link, inverted
    Mat3 t3;  // current record's link
    const CTwoPointList* lists[4];
};

struct LoopEvaluation {
    Residual r[4];
    Residual dOwn[18];
    Residual dLoop[18];
};

// The links and lists of records[1..3] as the loop models read them; false when one is
// missing or a list is empty.
bool LoopLinks(CParamBox* const* records, LoopInputs* in);

// The lists moved beforehand through the links, so that the links drop out of the model.
struct MovedLoopLists {
    CTwoPointList lists[4];
};
bool MoveLoopLists(CParamBox* const* records, const CSize& size, const double* focal,
                   MovedLoopLists* out);

// Residuals and derivatives of observation index; false when a list is empty.
bool EvaluateLoop(const float* a, const LoopInputs& in, const SensorFrame& frame, int index,
                  LoopEvaluation* out);

}  // namespace optimize
