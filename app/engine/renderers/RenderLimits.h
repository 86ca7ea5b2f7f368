// Boundary limits of the renderers (lines, offsets, per-line arrays) and colour fades.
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
#include <climits>
#include <cmath>
#include <memory>
#include <new>

#include "renderers/CRenderDib.h"
#include "renderers/PixelBlend.h"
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

// The eight boundary points; the full-size render gets them in the reduced image's frame.
inline void BoundaryPoints(const CGeometry& g, const tagPOINT* boundary, const CSize* frameSize,
                           CPoint b[8])
{
    for (int k = 0; k < 8; ++k) {
        b[k] = boundary ? CPoint(boundary[k]) : CPoint();
        if (frameSize)
            b[k] = g.GetResizePoint(*frameSize, b[k]);
    }
}

// How far a near limit's line starts inside R (point - edge), when that is at least
// lowest and less than the band; otherwise 0.
inline int NearOffset(int point, int edge, int band, int lowest)
{
    const int offset = point - edge;
    return offset >= lowest && offset < band ? offset : 0;
}

// What a cylinder adds to an axis-parallel near limit whose line starts offset pixels
// inside R (NearOffset, lowest 1), so that its seam begins at R's edge; a slanted line
// takes the offset itself (AtRow, AtColumn).
inline int SeamStartShift(const BoundaryLine& line, int offset, int band)
{
    return (offset != 0 && line.axis) ? band - offset : 0;
}

// The limits of every row (left, right) and column (top, bottom) of R.
struct LimitArrays {
    std::unique_ptr<int[]> left, right, top, bottom;

    // False when memory runs out.
    bool Allocate(int W, int H)
    {
        left = Ints(H);
        right = Ints(H);
        top = Ints(W);
        bottom = Ints(W);
        return left && right && top && bottom;
    }

    // The row limits from two lines; returns the largest left limit plus band1, past
    // which a row is beyond its left seam.
    int FillRows(const RenderCall& call, const BoundaryLine& leftLine, int offset,
                 const BoundaryLine& rightLine)
    {
        int maxL = INT_MIN;
        for (int i = 0; i < call.H; ++i) {
            const int y = call.R.top + i;
            left[i] = leftLine.AtRow(y, offset);
            right[i] = rightLine.AtRow(y, 0);
            maxL = std::max(maxL, left[i] + call.band1);
        }
        return maxL;
    }

private:
    static std::unique_ptr<int[]> Ints(int n)
    {
        return std::unique_ptr<int[]>(new (std::nothrow) int[size_t(std::max(1, n))]);
    }
};

// The fade of one colour table across an image: num / den capped at 1, scaled by the
// colour ratio (percent), then held at 0 from below (also when the quotient is undefined).
inline double RatioFade(double num, double den, double ratio)
{
    const double g = FractionCapped(num, den) * (ratio / 100.0);
    return g > 0 ? g : 0.0;
}
