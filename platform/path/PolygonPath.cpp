/*
 * Stores a path as lists of points and answers whether a point lies inside it. The editing methods
 * change m_subpaths and then call changed(), which marks the band index stale; the next contains()
 * rebuilds the index under a mutex, and later tests read it without locking. Edits take no lock,
 * so they must not overlap a test on another thread.
 */
#include "path/PolygonPath.h"

#include <algorithm>
#include <cmath>

namespace platform {

void PolygonPath::changed()
{
    m_indexReady.store(false, std::memory_order_release);
}

void PolygonPath::removeAllPoints()
{
    m_subpaths.clear();
    changed();
}

void PolygonPath::appendRect(double x, double y, double width, double height)
{
    m_subpaths.push_back({{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}});
    changed();
}

void PolygonPath::moveTo(double x, double y)
{
    m_subpaths.push_back({{x, y}});
    changed();
}

void PolygonPath::lineTo(double x, double y)
{
    // Without a moveTo first, the point itself starts the first subpath.
    if (m_subpaths.empty())
        m_subpaths.push_back({});
    m_subpaths.back().push_back({x, y});
    changed();
}

void PolygonPath::closePath()
{
    // Every subpath is treated as closed by the point test, so closing adds nothing.
    changed();
}

int PolygonPath::pointCount() const
{
    int n = 0;
    for (const auto& s : m_subpaths)
        n += int(s.size());
    return n;
}

PathRect PolygonPath::bounds() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& s : m_subpaths) {
        for (const Point& p : s) {
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            } else {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        }
    }
    return any ? PathRect{x0, y0, x1 - x0, y1 - y0} : PathRect{};
}

// Runs with m_indexMutex held by contains().
void PolygonPath::buildIndex() const
{
    BandIndex index;
    for (const auto& s : m_subpaths) {
        for (size_t i = 0; i < s.size(); ++i) {
            const Point& a = s[i];
            const Point& b = s[(i + 1) % s.size()];
            // Level edges cannot satisfy the half-open row test in contains(), so they are
            // dropped, as is the edge a one-point subpath makes with itself.
            if (a.y != b.y)
                index.edges.push_back({a, b});
        }
    }
    PathRect box = bounds();
    index.xMin = box.x;
    index.xMax = box.x + box.width;
    index.yMin = box.y;
    index.yMax = box.y + box.height;
    // About four edges a band: 40 edges give 10 bands.
    size_t bandCount = std::clamp<size_t>(index.edges.size() / 4, 1, 4096);
    index.bandHeight = box.height > 0 ? box.height / double(bandCount) : 1.0;
    index.bands.assign(bandCount, {});
    // contains() repeats this formula, so both pick the same band. The clamp catches the far end:
    // with height 100 and 10 bands, yMax gives 10 and becomes 9.
    auto bandOf = [&](double y) {
        long b = long(std::floor((y - index.yMin) / index.bandHeight));
        return size_t(std::clamp<long>(b, 0, long(bandCount) - 1));
    };
    for (size_t e = 0; e < index.edges.size(); ++e) {
        const Edge& edge = index.edges[e];
        size_t from = bandOf(std::min(edge.a.y, edge.b.y));
        size_t to = bandOf(std::max(edge.a.y, edge.b.y));
        for (size_t b = from; b <= to; ++b)
            index.bands[b].push_back(int(e));
    }
    m_index = std::move(index);
}

bool PolygonPath::contains(double x, double y) const
{
    if (!m_indexReady.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(m_indexMutex);
        // Another thread may have built the index while this one waited for the lock.
        if (!m_indexReady.load(std::memory_order_relaxed)) {
            buildIndex();
            m_indexReady.store(true, std::memory_order_release);
        }
    }
    const BandIndex& index = m_index;
    if (index.edges.empty() || y < index.yMin || y >= index.yMax || x < index.xMin ||
        x > index.xMax)
        return false;
    long band = long(std::floor((y - index.yMin) / index.bandHeight));
    band = std::clamp<long>(band, 0, long(index.bands.size()) - 1);
    int winding = 0;
    for (int e : index.bands[size_t(band)]) {
        const Point& a = index.edges[size_t(e)].a;
        const Point& b = index.edges[size_t(e)].b;
        // Which side of the edge the point lies on: > 0 left, < 0 right.
        double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        // Counts edges that cross the row at a larger x, rising ones up and falling ones down.
        // Taking the lower y and leaving out the higher counts a shared vertex once. In a
        // rectangle from 0 to 10, x = 0 counts the edge at 10 and is inside; x = 10 counts none
        // and is outside.
        if (a.y <= y && y < b.y) {
            if (side > 0)
                ++winding;
        } else if (b.y <= y && y < a.y) {
            if (side < 0)
                --winding;
        }
    }
    return winding != 0;
}

}  // namespace platform
