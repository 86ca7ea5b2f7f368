#include "composition/OutlineMemo.h"

#include <algorithm>
#include <cstring>

#include "threads/LinePool.h"

bool OutlineMemo::Matches(const Box& box, const CGeometry& g, const CRect& frame, int side,
                          int mapping)
{
    const double focal = g.GetSnrFocal();
    return box.ready && box.mapping == mapping && box.side == side && box.frame == frame
           && std::memcmp(&box.focal, &focal, sizeof focal) == 0 && box.geometry.SameMapping(g);
}

void OutlineMemo::Map(int count, int mapping, const SetUp& setUp)
{
    m_boxes.resize(size_t(std::max(0, count)));
    std::vector<int> stale;
    for (int i = 0; i < count; ++i) {
        Box& box = m_boxes[size_t(i)];
        CGeometry fresh;
        CRect frame;
        int side = 0;
        if (!setUp(i, fresh, &frame, &side)) {
            box.ready = false;
            continue;
        }
        if (Matches(box, fresh, frame, side, mapping))
            continue;
        box.geometry = fresh;
        box.focal = fresh.GetSnrFocal();
        box.frame = frame;
        box.side = side;
        box.mapping = mapping;
        box.ready = true;
        stale.push_back(i);
    }
    platform::LinePool::Shared().DrawAll([&](int k) {
        Box& box = m_boxes[size_t(stale[size_t(k)])];
        // A region that cannot be made leaves the box as it was: that of a fresh rectangle.
        box.rect = CRect();
        box.code = box.geometry.GetRectInv2(box.frame, &box.rect, box.mapping, box.side);
    }, int(stale.size()), 1);
    m_lastMapped = int(stale.size());
}

bool OutlineMemo::Take(int i, const CGeometry& g, const CRect& frame, int side, int mapping,
                       CRect* rect, int* code) const
{
    if (i < 0 || size_t(i) >= m_boxes.size())
        return false;
    const Box& box = m_boxes[size_t(i)];
    if (!Matches(box, g, frame, side, mapping))
        return false;
    *rect = box.rect;
    *code = box.code;
    return true;
}
