// A vector path of straight segments: what the engine's regions need of one.
// Containment follows the non-zero winding rule, with every subpath taken as closed.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

struct PathRect {
    double x = 0, y = 0, width = 0, height = 0;
};

class PolygonPath {
public:
    PolygonPath() = default;
    PolygonPath(const PolygonPath&) = delete;
    PolygonPath& operator=(const PolygonPath&) = delete;

    void removeAllPoints();
    void appendRect(double x, double y, double width, double height);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void closePath();

    bool contains(double x, double y) const;
    // Bounding box of every point of the path; all zero when it has none.
    PathRect bounds() const;
    bool isEmpty() const { return m_subpaths.empty(); }
    int pointCount() const;

private:
    struct Point {
        double x, y;
    };
    struct Edge {
        Point a, b;
    };
    // Edges sorted into horizontal bands, so a point test only visits the edges that
    // can cross its row; built on the first test after a change.
    struct BandIndex {
        double yMin = 0, yMax = 0, xMin = 0, xMax = 0, bandHeight = 1;
        std::vector<Edge> edges;
        std::vector<std::vector<int>> bands;
    };

    void changed();
    void buildIndex() const;

    std::vector<std::vector<Point>> m_subpaths;
    mutable std::mutex m_indexMutex;
    mutable std::atomic<bool> m_indexReady{false};
    mutable BandIndex m_index;
};

}  // namespace platform
