// Placement boxes of image outlines under a curved mapping, kept from one layout to the
// next. Every merge step lays out every earlier image again; a box is mapped again only
// where the geometry, frame, side or mapping it came from differ, so a step maps the
// outlines of its new and moved images alone. In a grid many images keep their geometry
// from step to step; a row's correction is recentred at every step and moves them all,
// so in a row the memo serves the layouts made again with nothing moved in between, as
// after a ring's closing optimisation.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "geometry/CGeometry.h"
#include "port/PointTypes.h"

class OutlineMemo {
public:
    // setUp(i, geometry, frame, side) prepares the image of slot i, or answers false to
    // leave it out.
    using SetUp = std::function<bool(int, CGeometry&, CRect*, int*)>;

    // Brings the boxes of slots 0..count-1 up to date, mapping the outlines that are not
    // kept as the pieces of one job on the line threads.
    void Map(int count, int mapping, const SetUp& setUp);

    // The box of slot i and its mapping's code, when it was mapped from a geometry that
    // maps alike to g with the same frame, side and mapping.
    bool Take(int i, const CGeometry& g, const CRect& frame, int side, int mapping, CRect* rect,
              int* code) const;

    // Outlines mapped by the last Map.
    int LastMapped() const { return m_lastMapped; }

private:
    struct Box;
    static bool Matches(const Box& box, const CGeometry& g, const CRect& frame, int side,
                        int mapping);

    struct Box {
        // The geometry as the layout set it up: a copy would leave its camera behind.
        std::unique_ptr<CGeometry> geometry;
        CRect frame, rect;
        // The geometry holds its focal length by address, so the value is kept as well.
        double focal = 0;
        int side = 0, mapping = 0, code = 0;
        bool ready = false;
    };
    std::vector<Box> m_boxes;
    int m_lastMapped = 0;
};
