// OutlineMapping: the points of an image outline under an inverse point mapping, mapped a
// piece at a time. The pieces of one outline, or of several, can be drawn side by side on
// the line threads and are then joined in outline order into the region that mapping the
// whole list at once gives: each point is mapped alone, whoever maps it.
#pragma once

#include <vector>

#include "port/PointTypes.h"

class CGeometry;
class CRgn;

class OutlineMapping {
public:
    // Points one piece maps: a piece of a curved outline takes some tens of microseconds,
    // well above the cost of handing it to a thread.
    static constexpr int kPiecePoints = 512;

    // The outline of a w x h image from its own top-left pixel (the rectangle's position
    // plays no part): down the left column, along the bottom row, up the right column and
    // back along the top row. A rectangle one pixel wide or high walks its one column or
    // row down and back up again.
    static std::vector<CPoint> Trace(const CRect& r);

    // The bounding box of the points, (0, 0, 0, 0) for none: the box a region of them has,
    // without the region's 16-bit coordinates, so that an outline beyond them (a panorama
    // over 32767 pixels from its origin) keeps its place.
    static CRect BoxOf(const std::vector<CPoint>& points);

    // The traced outline of frame, or the given points, mapped through g's GetPointsInv2,
    // which must not change until the region is made.
    OutlineMapping(const CGeometry& g, const CRect& frame, int mapping, int side);
    OutlineMapping(const CGeometry& g, std::vector<CPoint> points, int mapping, int side);

    int Pieces() const;
    // Maps piece k, 0 <= k < Pieces(); distinct pieces may be mapped at once, and each
    // keeps what it mapped in memory of the thread that maps it.
    void MapPiece(int k);
    // Every piece, on the line threads.
    void MapAll();

    // The polygon of the points that map, in their order, into rgn: INV_BEYOND_LATITUDE
    // when a point lies beyond the sphere's latitude limit, 1 otherwise.
    int Region(CRgn* rgn) const;
    // The box of that polygon's points (BoxOf) into out; the same code.
    int Box(CRect* out) const;

private:
    // The points that map, in outline order, and Region's code.
    int Polygon(std::vector<CPoint>* polygon) const;

    struct Piece {
        std::vector<CPoint> mapped;
        std::vector<int> codes;
    };

    // Point i of the traced outline of a w x h image.
    static CPoint TracePoint(int w, int h, int i);
    static int TraceLength(int w, int h);
    CPoint Source(int i) const;

    const CGeometry& m_geometry;
    int m_mapping, m_side;
    bool m_traced;
    int m_width = 0, m_height = 0;  // of the traced frame
    std::vector<CPoint> m_points;   // the given points
    int m_count;
    std::vector<Piece> m_pieces;
};
