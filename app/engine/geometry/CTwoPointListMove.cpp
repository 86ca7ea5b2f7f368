// Moving the points of a pair list through a geometry: mode 0 forward (GetPoint), 1
// backward (GetPointInv, side 0), any other mode leaves the point as it is. The
// geometry's own class decides the mapping, both operations being virtual.
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/PixelRounding.h"

namespace {

enum MoveMode : int { MOVE_FORWARD = 0, MOVE_BACKWARD = 1 };

constexpr int kPlaneMapping = 3;

using PointMember = CPoint CTwoPoint<int>::*;

void MovePoint(CTwoPoint<int>& record, PointMember which, int mode, const CGeometry* geometry,
               int mapping)
{
    CPoint& point = record.*which;
    const bool second = which == &CTwoPoint<int>::m_ptSnd;
    const CDoublePoint from = second ? CDoublePoint(point.x + record.m_dbSndFracX,
                                                    point.y + record.m_dbSndFracY)
                                     : CDoublePoint(point.x, point.y);
    // A mapping that declines (and writes nothing) leaves the point where it was.
    CPoint moved = point;
    if (mode == MOVE_FORWARD)
        geometry->GetPoint(point, &moved, mapping);
    else if (mode == MOVE_BACKWARD)
        geometry->GetPointInv(point, &moved, mapping, 0);
    else
        return;
    point = moved;
    // The mapping starts from the whole pixel and ends on one; a measured fraction no
    // longer belongs to the point.
    if (!second) {
        record.m_dbFstFracX = record.m_dbFstFracY = 0;
        return;
    }
    // A second point moved forward keeps where between pixels the mapping put it, for
    // the seam warp, which rescales it from the small search frame. The whole pixel
    // stays the integer mapping's; a class whose two mappings disagree on it gets none.
    record.m_dbSndFracX = record.m_dbSndFracY = 0;
    CDoublePoint to;
    if (mode == MOVE_FORWARD && geometry->GetPoint(from, &to, mapping)
        && TruncToInt(to.x) == point.x && TruncToInt(to.y) == point.y) {
        record.m_dbSndFracX = to.x - point.x;
        record.m_dbSndFracY = to.y - point.y;
    }
}

bool NeedsGeometry(int mode)
{
    return mode == MOVE_FORWARD || mode == MOVE_BACKWARD;
}

bool CreateMoved(const CTwoPointList& source, PointMember which, int mode,
                 const CGeometry* geometry, CTwoPointList* target, int mapping)
{
    if (!target || target == &source || (NeedsGeometry(mode) && !geometry))
        return false;
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        auto* copy = new CTwoPoint<int>(*source.NextRecord(pos));
        MovePoint(*copy, which, mode, geometry, mapping);
        target->AddTail(copy);
    }
    return true;
}

bool MoveInPlace(CTwoPointList& list, PointMember which, int mode, const CGeometry* geometry)
{
    if (NeedsGeometry(mode) && !geometry)
        return false;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        MovePoint(*list.NextRecord(pos), which, mode, geometry, kPlaneMapping);
    return true;
}

}  // namespace

bool CTwoPointList::CreateMoveFstList(int mode, CGeometry* geometry, CTwoPointList* target,
                                      const int& mapping)
{
    return CreateMoved(*this, &CTwoPoint<int>::m_ptFst, mode, geometry, target, mapping);
}

bool CTwoPointList::CreateMoveSndList(int mode, CGeometry* geometry, CTwoPointList* target,
                                      const int& mapping)
{
    return CreateMoved(*this, &CTwoPoint<int>::m_ptSnd, mode, geometry, target, mapping);
}

bool CTwoPointList::MoveFstList(int mode, CGeometry* geometry)
{
    return MoveInPlace(*this, &CTwoPoint<int>::m_ptFst, mode, geometry);
}

bool CTwoPointList::MoveSndList(int mode, CGeometry* geometry)
{
    return MoveInPlace(*this, &CTwoPoint<int>::m_ptSnd, mode, geometry);
}
