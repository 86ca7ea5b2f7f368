#include "geometry/OutlineMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"
#include "geometry/Units.h"
#include "numerics/CMatrix.h"
#include "port/CRgn.h"
#include "threads/LinePool.h"

namespace outline_mapping_test {

const double kOutlineFocal = FL35toIMG(35);
const CRect kNotWritten(-7, -7, -7, -7);

// Records every point a list mapping is asked for, from whichever thread asks.
class AskedGeometry : public CGeometry {
public:
    using CGeometry::CGeometry;
    void GetPointsInv2(const CPoint* points, int count, CPoint* out, int* codes, int mapping,
                       int side) const override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            asked.insert(asked.end(), points, points + count);
        }
        CGeometry::GetPointsInv2(points, count, out, codes, mapping, side);
    }
    mutable std::vector<CPoint> asked;

private:
    mutable std::mutex m_lock;
};

void AimOutline(CGeometry& g, double tilt, double pan)
{
    const double p[6] = {tilt, pan, 0.1, 0, 0, 0};
    g.SetParam(p);
    g.SetTransform(nullptr);
}

// The box and code of an outline from its points mapped one at a time: the box of those that
// map, as they are and in the 16 bits a region keeps, and the latitude code when any lies
// beyond the sphere's limit.
struct AloneResult {
    CRect box, regionBox;
    int code = 1;
};

AloneResult MapAlone(const CGeometry& g, const std::vector<CPoint>& points, int mapping,
                     int side)
{
    AloneResult r;
    bool first = true;
    for (const CPoint& p : points) {
        CPoint q;
        const int code = g.GetPointInv2(p, &q, mapping, side);
        if (code == INV_BEYOND_LATITUDE) {
            r.code = INV_BEYOND_LATITUDE;
            continue;
        }
        if (code == 0)
            continue;
        const CPoint k(short(q.x), short(q.y));
        if (first) {
            r.box = CRect(q.x, q.y, q.x, q.y);
            r.regionBox = CRect(k.x, k.y, k.x, k.y);
        }
        r.box = CRect(std::min(r.box.left, q.x), std::min(r.box.top, q.y),
                      std::max(r.box.right, q.x), std::max(r.box.bottom, q.y));
        r.regionBox = CRect(std::min(r.regionBox.left, k.x), std::min(r.regionBox.top, k.y),
                            std::max(r.regionBox.right, k.x), std::max(r.regionBox.bottom, k.y));
        first = false;
    }
    return r;
}

struct ThreadCount {
    explicit ThreadCount(int n) { platform::LinePool::SetThreadCount(n); }
    ~ThreadCount() { platform::LinePool::SetThreadCount(0); }
};

void SortPoints(std::vector<CPoint>& points)
{
    std::sort(points.begin(), points.end(), [](const CPoint& a, const CPoint& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
}

}  // namespace outline_mapping_test

using namespace outline_mapping_test;

// However an outline's pieces are mapped (one after the other, last first, or on the line
// threads), every point is mapped once and the outline's box (the region's in its 16 bits)
// and code are those of the
// points mapped alone: on an outline of several pieces ending in a short one, on one
// shorter than a piece, under every curved mapping and side, with points beyond the
// sphere's latitude limit and a camera matrix whose inverse each thread makes for itself.
TEST(OutlineMapping, PiecesInAnyOrderOrThreadGiveTheBoxOfThePointsMappedAlone)
{
    AskedGeometry aimed(CSize(640, 480), &kOutlineFocal);
    AimOutline(aimed, 0.3, 2.9);
    aimed.GetCamMatrix()->SetDataAt(0, 2, 0.1);
    aimed.GetCamMatrix()->SetDataAt(1, 2, -0.05);
    AskedGeometry steep(CSize(640, 480), &kOutlineFocal);
    AimOutline(steep, DEGtoRAD(-70), 0);  // the top edge passes the latitude limit
    const CRect frames[] = {CRect(0, 0, 640, 480), CRect(0, 0, 40, 30)};
    ASSERT_GT(OutlineMapping::Trace(frames[0]).size() % OutlineMapping::kPiecePoints, 0u);
    ASSERT_GT(OutlineMapping::Trace(frames[0]).size(), 2u * OutlineMapping::kPiecePoints);
    ASSERT_LT(OutlineMapping::Trace(frames[1]).size(), size_t(OutlineMapping::kPiecePoints));

    bool sawBeyond = false;
    for (AskedGeometry* g : {&aimed, &steep}) {
        for (int mapping : {MAPPING_SPHERE, MAPPING_VCYLINDER, MAPPING_HCYLINDER}) {
            for (int side : {SIDE_PLAIN, SIDE_LEFT, SIDE_RIGHT}) {
                for (const CRect& frame : frames) {
                    SCOPED_TRACE(testing::Message() << (g == &aimed ? "aimed" : "steep")
                                                    << " mapping " << mapping << " side "
                                                    << side << " width " << frame.Width());
                    // Every border pixel once.
                    std::vector<CPoint> expectedAsked;
                    for (int y = 0; y < frame.Height(); ++y)
                        for (int x = 0; x < frame.Width(); ++x)
                            if (x == 0 || y == 0 || x == frame.Width() - 1
                                || y == frame.Height() - 1)
                                expectedAsked.emplace_back(x, y);
                    SortPoints(expectedAsked);
                    const AloneResult alone = MapAlone(*g, expectedAsked, mapping, side);
                    sawBeyond = sawBeyond || alone.code == INV_BEYOND_LATITUDE;
                    const auto expectOnce = [&](const char* form) {
                        SortPoints(g->asked);
                        EXPECT_EQ(g->asked, expectedAsked) << form;
                        g->asked.clear();
                    };

                    OutlineMapping lastFirst(*g, frame, mapping, side);
                    for (int k = lastFirst.Pieces() - 1; k >= 0; --k)
                        lastFirst.MapPiece(k);
                    CRect box = kNotWritten;
                    EXPECT_EQ(lastFirst.Box(&box), alone.code);
                    EXPECT_EQ(box, alone.box);
                    expectOnce("last piece first");

                    for (int threads : {1, 4}) {
                        const ThreadCount count(threads);
                        OutlineMapping all(*g, frame, mapping, side);
                        all.MapAll();
                        box = kNotWritten;
                        EXPECT_EQ(all.Box(&box), alone.code) << threads << " threads";
                        EXPECT_EQ(box, alone.box) << threads << " threads";
                        expectOnce("all pieces");

                        box = kNotWritten;
                        EXPECT_EQ(g->GetRectInv2(frame, &box, mapping, side), alone.code);
                        EXPECT_EQ(box, alone.box) << threads << " threads";
                        CRgn rgn;
                        EXPECT_EQ(g->GetRegionInv2(frame, &rgn, mapping, side), alone.code);
                        tagRECT regionBox;
                        ASSERT_NE(GetRgnBox(rgn.Path(), &regionBox), 0);
                        EXPECT_EQ(CRect(regionBox), alone.regionBox);
                        g->asked.clear();
                    }
                }
            }
        }
    }
    EXPECT_TRUE(sawBeyond);

    // On the plane the region is that of the four corners.
    const CRect frame(0, 0, 640, 480);
    const std::vector<CPoint> corners = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
    CRgn rgn;
    EXPECT_EQ(aimed.GetRegionInv2(frame, &rgn, MAPPING_PLANE, SIDE_PLAIN), 1);
    tagRECT regionBox;
    ASSERT_NE(GetRgnBox(rgn.Path(), &regionBox), 0);
    EXPECT_EQ(CRect(regionBox), MapAlone(aimed, corners, MAPPING_PLANE, SIDE_PLAIN).regionBox);
}
