// Whole rectangles through the point mappings: bounding boxes, outlines as regions, the
// placement quad and the rectangle of view angles.
//
// A point the mapping does not write (beyond the sphere's latitude limit, or no point at
// all) is left out of an outline rather than entering it as an arbitrary position. The
// four-corner operations need every corner and otherwise return 0 without writing.
#include "geometry/CGeometry.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "geometry/Mapping.h"
#include "geometry/OutlineMapping.h"
#include "port/CRgn.h"

namespace {

// c0..c3: left-top, right-top, right-bottom, left-bottom; right and bottom as given.
void Corners(const CRect& r, CPoint* c)
{
    c[0] = CPoint(r.left, r.top);
    c[1] = CPoint(r.right, r.top);
    c[2] = CPoint(r.right, r.bottom);
    c[3] = CPoint(r.left, r.bottom);
}

// Each side from the two corners on that side only.
CRect BoxRule(const CPoint* m)
{
    return CRect(std::min(m[0].x, m[3].x), std::min(m[0].y, m[1].y), std::max(m[1].x, m[2].x),
                 std::max(m[2].y, m[3].y));
}

}  // namespace

int CGeometry::GetRect(const CRect& r, CRect* out, const int& mapping) const
{
    CPoint c[4], m[4];
    Corners(r, c);
    for (int i = 0; i < 4; ++i)
        if (GetPoint(c[i], &m[i], mapping) == kNoPoint)
            return kNoPoint;
    *out = BoxRule(m);
    return 1;
}

int CGeometry::GetRectInv(const CRect& r, CRect* out, const int& mapping, const int& side) const
{
    if (mapping == MAPPING_PLANE) {
        CPoint c[4], m[4];
        Corners(r, c);
        for (int i = 0; i < 4; ++i)
            if (GetPointInv(c[i], &m[i], mapping, side) == kNoPoint)
                return kNoPoint;
        *out = BoxRule(m);
    } else if (IsCurvedMapping(mapping)) {
        *out = OutlineMapping::BoxOf(MappedOutline(r, mapping, side));
    }
    return 1;
}

int CGeometry::GetRectInv2(const CRect& r, CRect* out, const int& mapping,
                           const int& side) const
{
    int result = 1;
    if (mapping == MAPPING_PLANE) {
        CPoint c[4], m[4];
        Corners(r, c);
        for (int i = 0; i < 4; ++i)
            if (GetPointInv2(c[i], &m[i], mapping, side) == kNoPoint)
                return kNoPoint;
        *out = BoxRule(m);
    } else if (IsCurvedMapping(mapping)) {
        OutlineMapping outline(*this, r, mapping, side);
        outline.MapAll();
        if (outline.Box(out) == INV_BEYOND_LATITUDE)
            result = INV_BEYOND_LATITUDE;
    }
    return result;
}

std::vector<CPoint> CGeometry::MappedOutline(const CRect& r, int mapping, int side) const
{
    std::vector<CPoint> source;
    if (mapping == MAPPING_PLANE) {
        source.resize(4);
        Corners(r, source.data());
    } else if (IsCurvedMapping(mapping)) {
        source = OutlineMapping::Trace(r);
    }
    std::vector<CPoint> polygon;
    polygon.reserve(source.size());
    for (const CPoint& p : source) {
        CPoint m;
        if (GetPointInv(p, &m, mapping, side) == 1)
            polygon.push_back(m);
    }
    return polygon;
}

int CGeometry::GetRegionInv(const CRect& r, CRgn* rgn, const int& mapping,
                            const int& side) const
{
    if (mapping != MAPPING_PLANE && !IsCurvedMapping(mapping))
        return 1;
    std::vector<CPoint> polygon = MappedOutline(r, mapping, side);
    rgn->CreatePolygonRgn(polygon.data(), int(polygon.size()), WINDING);
    return 1;
}

int CGeometry::GetRegionInv2(const CRect& r, CRgn* rgn, const int& mapping,
                             const int& side) const
{
    if (mapping == MAPPING_PLANE) {
        std::vector<CPoint> corners(4);
        Corners(r, corners.data());
        OutlineMapping outline(*this, std::move(corners), mapping, side);
        outline.MapAll();
        return outline.Region(rgn);
    }
    if (!IsCurvedMapping(mapping))
        return 1;
    OutlineMapping outline(*this, r, mapping, side);
    outline.MapAll();
    return outline.Region(rgn);
}

int CGeometry::GetRectInv4(const CRect& r, CPoint* quad) const
{
    CPoint c[4], m[4];
    Corners(r, c);
    for (int i = 0; i < 4; ++i)
        if (GetPointInv(c[i], &m[i], MAPPING_PLANE, SIDE_PLAIN) == kNoPoint)
            return kNoPoint;
    quad[0] = m[0];
    quad[1] = m[3];
    quad[2] = m[2];
    quad[3] = m[1];
    return 1;
}

// A corner beyond the sphere's latitude limit has no angles; each side is then taken
// from the other corner on it, and a side with neither corner reaches the pole (top
// -90, bottom 90) or, when the image covers a pole, the full turn (left -180, right 180).
int CGeometry::GetViewAngle(const CRect& r, CRect* out, const int& mapping,
                            const int& side) const
{
    CPoint c[4], m[4];
    bool known[4];
    Corners(r, c);
    for (int i = 0; i < 4; ++i) {
        const int code = GetAnglePoint2(c[i], &m[i], mapping, side);
        if (code == kNoPoint)
            return kNoPoint;
        known[i] = code != INV_BEYOND_LATITUDE;
    }
    const auto choose = [&](int i, int j, bool useY, bool wantMin, int fallback) {
        const int vi = useY ? m[i].y : m[i].x, vj = useY ? m[j].y : m[j].x;
        if (known[i] && known[j])
            return wantMin ? std::min(vi, vj) : std::max(vi, vj);
        if (known[i])
            return vi;
        if (known[j])
            return vj;
        return fallback;
    };
    *out = CRect(choose(0, 3, false, true, -180), choose(0, 1, true, true, -90),
                 choose(1, 2, false, false, 180), choose(2, 3, true, false, 90));
    return 1;
}
