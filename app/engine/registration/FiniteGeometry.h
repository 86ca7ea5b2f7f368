// Whether a geometry's parameters, transform and inverse are all finite numbers. A
// fit to degenerate point pairs or a singular transform yields NaN or infinities,
// which every later comparison would silently let through.
#pragma once

#include <cmath>

#include "geometry/CGeometry.h"

inline bool IsFiniteGeometry(const CGeometry& g)
{
    auto finite = [](const double* values, int count) {
        if (!values)
            return false;
        for (int i = 0; i < count; ++i)
            if (!std::isfinite(values[i]))
                return false;
        return true;
    };
    return finite(g.GetParam(), 6) && finite(g.GetTransform(), 9) &&
           finite(g.GetTransformInv(), 9);
}
