/*
 * Maps an image outline through a geometry's inverse and gathers the result as a region or a
 * bounding box. A constructor fixes the point count and the number of pieces, each piece is mapped
 * into its own slot, and the slots are then read in order as one polygon. Mapping has to finish
 * before Region or Box is called, since an unmapped piece contributes no points.
 */
#include "geometry/OutlineMapping.h"

#include <algorithm>
#include <utility>

#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"
#include "port/CRgn.h"
#include "threads/LinePool.h"

int OutlineMapping::TraceLength(int w, int h)
{
    if (w <= 0 || h <= 0)
        return 0;
    // Each term leaves out the corner already walked: 4 x 3 gives 3 + 3 + 2 + 2 = 10 points.
    return h + std::max(0, w - 1) + std::max(0, h - 1) + std::max(0, w - 2);
}

CPoint OutlineMapping::TracePoint(int w, int h, int i)
{
    // Subtracts the length of each side until i falls within one. In a 4 x 3 image, i = 7 leaves
    // 4, then 1, on the right column: (3, 0).
    if (i < h)
        return CPoint(0, i);  // down the left column
    i -= h;
    if (i < w - 1)
        return CPoint(1 + i, h - 1);  // along the bottom row
    i -= std::max(0, w - 1);
    if (i < h - 1)
        return CPoint(w - 1, h - 2 - i);  // up the right column
    i -= std::max(0, h - 1);
    return CPoint(w - 2 - i, 0);  // back along the top row
}

std::vector<CPoint> OutlineMapping::Trace(const CRect& r)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<CPoint> points(size_t(TraceLength(w, h)));
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = TracePoint(w, h, int(i));
    return points;
}

CRect OutlineMapping::BoxOf(const std::vector<CPoint>& points)
{
    if (points.empty())
        return CRect(0, 0, 0, 0);
    // Right and bottom end as the largest coordinates themselves, not one past them.
    CRect box(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const CPoint& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

OutlineMapping::OutlineMapping(const CGeometry& g, const CRect& frame, int mapping, int side)
    : m_geometry(g),
      m_mapping(mapping),
      m_side(side),
      m_traced(true),
      m_width(frame.right - frame.left),
      m_height(frame.bottom - frame.top),
      m_count(TraceLength(m_width, m_height)),
      m_pieces(size_t(Pieces()))
{
}

// The count is read from m_points because the parameter has been moved from by then.
OutlineMapping::OutlineMapping(const CGeometry& g, std::vector<CPoint> points, int mapping,
                               int side)
    : m_geometry(g),
      m_mapping(mapping),
      m_side(side),
      m_traced(false),
      m_points(std::move(points)),
      m_count(int(m_points.size())),
      m_pieces(size_t(Pieces()))
{
}

int OutlineMapping::Pieces() const
{
    // Rounds up: 1300 points make 3 pieces, the last holding 276.
    return (m_count + kPiecePoints - 1) / kPiecePoints;
}

CPoint OutlineMapping::Source(int i) const
{
    return m_traced ? TracePoint(m_width, m_height, i) : m_points[size_t(i)];
}

void OutlineMapping::MapPiece(int k)
{
    const int first = k * kPiecePoints;
    const int count = std::min(kPiecePoints, m_count - first);
    CPoint source[kPiecePoints];
    for (int i = 0; i < count; ++i)
        source[i] = Source(first + i);
    // Each call writes only its own slot and m_pieces is never resized, so distinct pieces need no
    // lock.
    Piece& piece = m_pieces[size_t(k)];
    piece.mapped.assign(size_t(count), CPoint());
    piece.codes.assign(size_t(count), 0);
    m_geometry.GetPointsInv2(source, count, piece.mapped.data(), piece.codes.data(), m_mapping,
                             m_side);
}

void OutlineMapping::MapAll()
{
    platform::LinePool::Shared().DrawAll([this](int k) { MapPiece(k); }, Pieces(), 1);
}

int OutlineMapping::Polygon(std::vector<CPoint>* polygon) const
{
    int result = 1;
    polygon->reserve(size_t(m_count));
    for (const Piece& piece : m_pieces) {
        for (size_t k = 0; k < piece.codes.size(); ++k) {
            // A point beyond the latitude limit is dropped like an unmapped one, but its code
            // sticks for the whole outline.
            if (piece.codes[k] == INV_BEYOND_LATITUDE)
                result = INV_BEYOND_LATITUDE;
            else if (piece.codes[k] != kNoPoint)
                polygon->push_back(piece.mapped[k]);
        }
    }
    return result;
}

int OutlineMapping::Region(CRgn* rgn) const
{
    std::vector<CPoint> polygon;
    const int result = Polygon(&polygon);
    rgn->CreatePolygonRgn(polygon.data(), int(polygon.size()), WINDING);
    return result;
}

int OutlineMapping::Box(CRect* out) const
{
    std::vector<CPoint> polygon;
    const int result = Polygon(&polygon);
    *out = BoxOf(polygon);
    return result;
}
