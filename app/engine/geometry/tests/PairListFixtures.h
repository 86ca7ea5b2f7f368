// Building point-pair lists for the geometry tests.
#pragma once

#include "geometry/CTwoPointList.h"

#include <cmath>

inline CTwoPoint<int>* AddPair(CTwoPointList& list, int x1, int y1, int x2, int y2)
{
    auto* r = new CTwoPoint<int>;
    r->m_ptFst = CPoint(x1, y1);
    r->m_ptSnd = CPoint(x2, y2);
    list.AddTail(r);
    return r;
}

// Pairs whose first points form a cols x rows grid inside [x0, x1] x [y0, y1] and whose
// second points are map(first), rounded to the nearest pixel. map takes and returns
// pixel coordinates as doubles.
template <class Map>
void AddGridPairs(CTwoPointList& list, int x0, int y0, int x1, int y1, int cols, int rows, Map map)
{
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const int x = x0 + (x1 - x0) * i / (cols - 1);
            const int y = y0 + (y1 - y0) * j / (rows - 1);
            double mx = 0, my = 0;
            map(double(x), double(y), &mx, &my);
            AddPair(list, x, y, int(std::lround(mx)), int(std::lround(my)));
        }
    }
}
