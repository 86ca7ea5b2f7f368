#include "geometry/OutlineMapping.h"

#include <algorithm>
#include <utility>

#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"
#include "port/CRgn.h"
#include "threads/LinePool.h"

namespace {

constexpr int kNoPoint = 0;
constexpr int kFillWinding = 2;

}  // namespace

std::vector<CPoint> OutlineMapping::Trace(const CRect& r)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<CPoint> points;
    if (w <= 0 || h <= 0)
        return points;
    points.reserve(std::max(0, 2 * w + 2 * h - 4) + 2);
    for (int y = 0; y <= h - 1; ++y)
        points.emplace_back(0, y);
    for (int x = 1; x <= w - 1; ++x)
        points.emplace_back(x, h - 1);
    for (int y = h - 2; y >= 0; --y)
        points.emplace_back(w - 1, y);
    for (int x = w - 2; x >= 1; --x)
        points.emplace_back(x, 0);
    return points;
}

void OutlineMapping::BoxOf(const CRgn& rgn, CRect* out)
{
    tagRECT box;
    if (GetRgnBox(rgn.Path(), &box))
        *out = CRect(box);
}

OutlineMapping::OutlineMapping(const CGeometry& g, std::vector<CPoint> points, int mapping,
                               int side)
    : m_geometry(g),
      m_mapping(mapping),
      m_side(side),
      m_source(std::move(points)),
      m_mapped(m_source.size()),
      m_codes(m_source.size())
{
}

int OutlineMapping::Pieces() const
{
    return int((m_source.size() + kPiecePoints - 1) / kPiecePoints);
}

void OutlineMapping::MapPiece(int k)
{
    const size_t first = size_t(k) * kPiecePoints;
    const int count = int(std::min<size_t>(kPiecePoints, m_source.size() - first));
    m_geometry.GetPointsInv2(m_source.data() + first, count, m_mapped.data() + first,
                             m_codes.data() + first, m_mapping, m_side);
}

void OutlineMapping::MapAll()
{
    platform::LinePool::Shared().DrawAll([this](int k) { MapPiece(k); }, Pieces(), 1);
}

int OutlineMapping::Region(CRgn* rgn) const
{
    int result = 1;
    std::vector<CPoint> polygon;
    polygon.reserve(m_source.size());
    for (size_t k = 0; k < m_source.size(); ++k) {
        if (m_codes[k] == INV_BEYOND_LATITUDE)
            result = INV_BEYOND_LATITUDE;
        else if (m_codes[k] != kNoPoint)
            polygon.push_back(m_mapped[k]);
    }
    rgn->CreatePolygonRgn(polygon.data(), int(polygon.size()), kFillWinding);
    return result;
}

int OutlineMapping::Box(CRect* out) const
{
    CRgn rgn;
    const int result = Region(&rgn);
    BoxOf(rgn, out);
    return result;
}
