// Linear least squares over point pairs: each pair contributes an x and a y equation,
// linear in the model's parameters, and the parameters named in a list are fitted
// through the single-precision lfit. The estimators of every geometry share this, each
// supplying only its own coefficient table.
#pragma once

#include <functional>

#include "geometry/CTwoPoint.h"

class CTwoPointList;

// One pair's two equations: the coefficient of every model parameter (by parameter
// index) and the right-hand sides.
struct PairEquationRows {
    static constexpr int kMaxParams = 8;
    double x[kMaxParams] = {};
    double xRhs = 0;
    double y[kMaxParams] = {};
    double yRhs = 0;
};

using PairEquationFn = std::function<void(const CTwoPoint<int>& pair, PairEquationRows& rows)>;

// Fits the parameters named by index = {n, i1, ..., in} (each i below paramCount) and
// writes them into out[i1..in]; other entries of out are not touched. Returns false when
// the fit fails, the listed entries then being 0: lfit's failure, a solution that is
// not finite, or fewer distinct pairs than n / 2 (too few equations to determine the
// parameters). A malformed list (n outside 1..paramCount, an index out of range) writes
// nothing and returns false, since the indices would address memory outside out.
bool FitPairEquations(const CTwoPointList& list, const int* index, int paramCount,
                      const PairEquationFn& rows, double* out);

// Pixel coordinates to the linear coordinates a model works in: v * mul / div - off per
// axis, in that order, in double.
struct AxisScale {
    double mul = 1;
    double div = 1;
    double off = 0;
    double Apply(double v) const { return v * mul / div - off; }
};

struct PairCoords {
    double x1, y1, x2, y2;
};

struct PairFrame {
    AxisScale x, y;
    PairCoords Convert(const CTwoPoint<int>& pair) const
    {
        return {x.Apply(pair.m_ptFst.x + pair.m_dbFstFracX),
                y.Apply(pair.m_ptFst.y + pair.m_dbFstFracY), x.Apply(pair.m_ptSnd.x),
                y.Apply(pair.m_ptSnd.y)};
    }
};
