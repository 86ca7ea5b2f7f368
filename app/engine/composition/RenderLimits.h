// Boundary limit lines and colour fades of the cylinder and plane renderers.
//
// A limit line runs through two panorama points. A row limit (left, right) is an x per
// row: the line is axis-parallel when it is vertical, otherwise x = (y - t) / s. A column
// limit (top, bottom) is a y per column: axis-parallel when horizontal, otherwise
// y = s x + t. A line whose two points lie across the limit's own direction (a left limit
// through two points of one y) says nothing about the rows; it is taken as the
// axis-parallel line through its outer point (smaller x or y for a near limit, larger for
// a far one), so the image keeps its extent.
#pragma once

#include <algorithm>
#include <cmath>

#include "composition/CRenderDib.h"
#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"

struct BoundaryLine {
    bool axis = true;  // parallel to the axis the limit runs along
    double s = 0, t = 0;
    int minX = 0, minY = 0;  // the smaller coordinates of the two points

    // x of row y; offset is added to a slanted line only.
    int AtRow(int y, int offset) const
    {
        if (axis)
            return ClampLimit(std::trunc(t));
        return ClampLimit(offset + std::trunc((y - t) / s));
    }
    // y of column x.
    int AtColumn(int x, int offset) const
    {
        if (axis)
            return ClampLimit(std::trunc(t));
        return ClampLimit(offset + std::trunc(s * x + t));
    }
};

// The line through panorama points a and b. rowLimit picks left/right (x per row) over
// top/bottom (y per column); nearSide the left or top limit.
inline BoundaryLine LineThrough(const CGeometry& g, const CPoint& a, const CPoint& b,
                                bool rowLimit, bool nearSide)
{
    BoundaryLine line;
    line.minX = std::min(a.x, b.x);
    line.minY = std::min(a.y, b.y);
    const int kind = g.GetLineParam(a, b, &line.s, &line.t, 0);
    const int along = rowLimit ? -1 : -2;  // vertical for rows, horizontal for columns
    const int across = rowLimit ? -2 : -1;
    line.axis = kind == along || kind == across;
    if (kind == across) {
        if (rowLimit)
            line.t = nearSide ? std::min(a.x, b.x) : std::max(a.x, b.x);
        else
            line.t = nearSide ? std::min(a.y, b.y) : std::max(a.y, b.y);
    }
    return line;
}

// The line through two boundary points taken into the panorama. A point the geometry
// cannot map puts the limit at R's own edge (edge: x for a row limit, y for a column one).
inline BoundaryLine BoundaryLineOf(const CGeometry& g, const CPoint& p, const CPoint& q,
                                   int mapping, int side, bool rowLimit, bool nearSide,
                                   int edge)
{
    CPoint a, b;
    const int ra = g.GetPointInv2(p, &a, mapping, side);
    const int rb = g.GetPointInv2(q, &b, mapping, side);
    if (ra == 0 || rb == 0 || ra == INV_BEYOND_LATITUDE || rb == INV_BEYOND_LATITUDE) {
        BoundaryLine line;
        line.t = edge;
        line.minX = line.minY = edge;
        return line;
    }
    return LineThrough(g, a, b, rowLimit, nearSide);
}

// The fade of one colour table across an image: num / den capped at 1, scaled by the
// colour ratio (percent), then held at 0 from below (also when the quotient is undefined).
inline double RatioFade(double num, double den, double ratio)
{
    const double g = FractionCapped(num, den) * (ratio / 100.0);
    return g > 0 ? g : 0.0;
}
