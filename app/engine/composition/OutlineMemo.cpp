#include "composition/OutlineMemo.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

#include "geometry/OutlineMapping.h"
#include "threads/LinePool.h"

bool OutlineMemo::Matches(const Box& box, const CGeometry& g, const CRect& frame, int side,
                          int mapping)
{
    const double focal = g.GetSnrFocal();
    return box.ready && box.mapping == mapping && box.side == side && box.frame == frame
           && std::memcmp(&box.focal, &focal, sizeof focal) == 0 && box.geometry->SameMapping(g);
}

void OutlineMemo::Map(int count, int mapping, const SetUp& setUp)
{
    m_boxes.resize(size_t(std::max(0, count)));
    std::vector<int> stale;
    for (int i = 0; i < count; ++i) {
        Box& box = m_boxes[size_t(i)];
        auto fresh = std::make_unique<CGeometry>();
        CRect frame;
        int side = 0;
        if (!setUp(i, *fresh, &frame, &side)) {
            box.ready = false;
            continue;
        }
        if (Matches(box, *fresh, frame, side, mapping))
            continue;
        box.geometry = std::move(fresh);
        box.focal = box.geometry->GetSnrFocal();
        box.frame = frame;
        box.side = side;
        box.mapping = mapping;
        box.ready = true;
        stale.push_back(i);
    }
    // A merge step often moves every earlier image, and the first steps have only one or
    // two: the pieces of all the step's outlines are one job, which keeps every core at
    // work whatever their number, and the piece that completes an outline makes its box.
    std::vector<OutlineMapping> outlines;
    outlines.reserve(stale.size());
    std::vector<std::pair<int, int>> pieces;  // (outline, piece)
    for (int i : stale) {
        const Box& box = m_boxes[size_t(i)];
        outlines.emplace_back(*box.geometry, box.frame, box.mapping, box.side);
        for (int k = 0; k < outlines.back().Pieces(); ++k)
            pieces.emplace_back(int(outlines.size()) - 1, k);
    }
    const auto finish = [&](size_t k) {
        Box& box = m_boxes[size_t(stale[k])];
        // A region that cannot be made leaves the box as it was: that of a fresh rectangle.
        box.rect = CRect();
        box.code = outlines[k].Box(&box.rect);
    };
    std::vector<std::atomic<int>> piecesLeft(outlines.size());
    for (size_t k = 0; k < outlines.size(); ++k) {
        piecesLeft[k] = outlines[k].Pieces();
        if (piecesLeft[k] == 0)
            finish(k);
    }
    platform::LinePool::Shared().DrawAll([&](int line) {
        const size_t k = size_t(pieces[size_t(line)].first);
        outlines[k].MapPiece(pieces[size_t(line)].second);
        if (piecesLeft[k].fetch_sub(1, std::memory_order_acq_rel) == 1)
            finish(k);
    }, int(pieces.size()), 1);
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
