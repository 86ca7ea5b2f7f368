#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"
#include "geometry/Units.h"
#include "port/CRgn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kFocal = FL35toIMG(35);
const CRect kUnwritten(-7, -7, -7, -7);

void Aim(CGeometry& g, double tilt, double pan, double roll)
{
    const double p[6] = {tilt, pan, roll, 0, 0, 0};
    g.SetParam(p);
    g.SetTransform(nullptr);
}

// Records which image points the region operations hand to the point mappings.
class TracingGeometry : public CGeometry {
public:
    using CGeometry::CGeometry;
    int GetPointInv(const CPoint& p, CPoint* out, const int& mapping,
                    const int& side) const override
    {
        seen.push_back(p);
        return CGeometry::GetPointInv(p, out, mapping, side);
    }
    int GetPointInv2(const CPoint& p, CPoint* out, const int& mapping,
                     const int& side) const override
    {
        seen2.push_back(p);
        return CGeometry::GetPointInv2(p, out, mapping, side);
    }
    void GetPointsInv2(const CPoint* points, int count, CPoint* out, int* codes, int mapping,
                       int side) const override
    {
        seen2.insert(seen2.end(), points, points + count);
        CGeometry::GetPointsInv2(points, count, out, codes, mapping, side);
    }
    mutable std::vector<CPoint> seen, seen2;
};

struct TraceCase {
    CRect rect;
    std::vector<CPoint> expected;
};

}  // namespace

TEST(CGeometryRegions, OutlineIsTracedFromTheImageOriginInOrder)
{
    const std::vector<CPoint> threeByTwo = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}, {1, 0}};
    const TraceCase cases[] = {
        {CRect(0, 0, 3, 2), threeByTwo},
        {CRect(10, 20, 13, 22), threeByTwo},  // position plays no part
        // One pixel wide: the loops walk down and back up the same column.
        {CRect(0, 0, 1, 3), {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 0}}},
        // One pixel high: along the row and back, short of the first pixel.
        {CRect(0, 0, 3, 1), {{0, 0}, {1, 0}, {2, 0}, {1, 0}}},
        {CRect(5, 5, 5, 9), {}},
    };
    for (int mapping : {MAPPING_SPHERE, MAPPING_VCYLINDER, MAPPING_HCYLINDER}) {
        for (const TraceCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "mapping " << mapping << " rect " << c.rect.left
                                            << "," << c.rect.top << "," << c.rect.right << ","
                                            << c.rect.bottom);
            TracingGeometry g(CSize(64, 48), &kFocal);
            CRgn rgn, rgn2;
            EXPECT_EQ(g.GetRegionInv(c.rect, &rgn, mapping, SIDE_PLAIN), 1);
            EXPECT_EQ(g.GetRegionInv2(c.rect, &rgn2, mapping, SIDE_PLAIN), 1);
            EXPECT_EQ(g.seen, c.expected);
            EXPECT_EQ(g.seen2, c.expected);
        }
    }
}

TEST(CGeometryRegions, PlaneRegionAndQuadUseTheFourCorners)
{
    TracingGeometry g(CSize(640, 480), &kFocal);
    CRgn rgn;
    g.GetRegionInv(CRect(10, 20, 110, 220), &rgn, MAPPING_PLANE, SIDE_PLAIN);
    EXPECT_EQ(g.seen, (std::vector<CPoint>{{10, 20}, {110, 20}, {110, 220}, {10, 220}}));
    tagRECT box;
    GetRgnBox(rgn.Path(), &box);
    EXPECT_EQ(CRect(box), CRect(10, 20, 110, 220));

    CPoint quad[4];
    EXPECT_EQ(g.GetRectInv4(CRect(10, 20, 110, 220), quad), 1);
    EXPECT_EQ(quad[0], CPoint(10, 20));
    EXPECT_EQ(quad[1], CPoint(10, 220));
    EXPECT_EQ(quad[2], CPoint(110, 220));
    EXPECT_EQ(quad[3], CPoint(110, 20));
}

TEST(CGeometryRegions, IdentityPlaneKeepsTheWholeImageRectangle)
{
    CGeometry g(CSize(640, 480), &kFocal);
    CRect out;
    EXPECT_EQ(g.GetRectInv(CRect(0, 0, 640, 480), &out, MAPPING_PLANE, SIDE_PLAIN), 1);
    EXPECT_EQ(out, CRect(0, 0, 640, 480));
    EXPECT_EQ(g.GetRectInv2(CRect(0, 0, 640, 480), &out, MAPPING_PLANE, SIDE_PLAIN), 1);
    EXPECT_EQ(out, CRect(0, 0, 640, 480));

    EXPECT_EQ(g.GetRect(CRect(0, 0, 640, 480), &out, MAPPING_PLANE), 1);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.top, 0);
    EXPECT_GE(out.right, 639);
    EXPECT_LE(out.right, 640);
    EXPECT_GE(out.bottom, 479);
    EXPECT_LE(out.bottom, 480);
}

TEST(CGeometryRegions, BoxRuleTakesEachSideFromItsOwnCorners)
{
    // Rolled past a quarter turn, the bottom corners rise above the top ones; the box
    // rule still takes the top from the top corners only.
    CGeometry g(CSize(640, 480), &kFocal);
    Aim(g, 0, 0, 2.0);
    const CPoint corners[4] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
    CPoint m[4];
    for (int i = 0; i < 4; ++i)
        g.GetPointInv(corners[i], &m[i], MAPPING_PLANE, SIDE_PLAIN);
    CRect out;
    g.GetRectInv(CRect(0, 0, 640, 480), &out, MAPPING_PLANE, SIDE_PLAIN);
    EXPECT_EQ(out, CRect(std::min(m[0].x, m[3].x), std::min(m[0].y, m[1].y),
                         std::max(m[1].x, m[2].x), std::max(m[2].y, m[3].y)));
    const int allTop = std::min({m[0].y, m[1].y, m[2].y, m[3].y});
    const int allLeft = std::min({m[0].x, m[1].x, m[2].x, m[3].x});
    EXPECT_GT(out.top, allTop);
    EXPECT_GT(out.left, allLeft);
}

TEST(CGeometryRegions, CurvedBoundingBoxIncludesTheBulgeOfTheEdges)
{
    // On the vertical cylinder the top edge of the image bows outward (away from the
    // horizon) between the corners, which the traced outline catches.
    CGeometry g(CSize(640, 480), &kFocal);
    CRect out;
    EXPECT_EQ(g.GetRectInv(CRect(0, 0, 640, 480), &out, MAPPING_VCYLINDER, SIDE_PLAIN), 1);
    CPoint corner, middle;
    g.GetPointInv(CPoint(0, 0), &corner, MAPPING_VCYLINDER, SIDE_PLAIN);
    g.GetPointInv(CPoint(320, 0), &middle, MAPPING_VCYLINDER, SIDE_PLAIN);
    EXPECT_LT(middle.y, corner.y);
    EXPECT_EQ(out.top, middle.y);
    EXPECT_EQ(out.left, corner.x);
}

TEST(CGeometryRegions, SphereReportsTheLatitudeLimitAndStillWritesTheBox)
{
    CGeometry g(CSize(640, 480), &kFocal);
    // The middle of the top edge, 20 degrees above the centre, passes near the pole.
    Aim(g, DEGtoRAD(-70), 0, 0);
    CPoint topMiddle;
    ASSERT_EQ(g.GetPointInv2(CPoint(320, 0), &topMiddle, MAPPING_SPHERE, SIDE_PLAIN),
              INV_BEYOND_LATITUDE);
    CRect out = kUnwritten;
    EXPECT_EQ(g.GetRectInv2(CRect(0, 0, 640, 480), &out, MAPPING_SPHERE, SIDE_PLAIN),
              INV_BEYOND_LATITUDE);
    EXPECT_NE(out, kUnwritten);
    EXPECT_FALSE(out.IsRectEmpty());
    CRgn rgn;
    EXPECT_EQ(g.GetRegionInv2(CRect(0, 0, 640, 480), &rgn, MAPPING_SPHERE, SIDE_PLAIN),
              INV_BEYOND_LATITUDE);

    // The box is that of the points that do map: its bottom is the bottom corner's.
    CPoint bottom;
    g.GetPointInv2(CPoint(0, 479), &bottom, MAPPING_SPHERE, SIDE_PLAIN);
    EXPECT_EQ(out.bottom, bottom.y);

    CRect quiet = kUnwritten;
    EXPECT_EQ(g.GetRectInv(CRect(0, 0, 640, 480), &quiet, MAPPING_SPHERE, SIDE_PLAIN), 1);
    EXPECT_EQ(quiet, out);

    Aim(g, DEGtoRAD(-40), 0, 0);
    EXPECT_EQ(g.GetRectInv2(CRect(0, 0, 640, 480), &out, MAPPING_SPHERE, SIDE_PLAIN), 1);
}

TEST(CGeometryRegions, ViewAngleIsTheBoxOfTheCornerAngles)
{
    CGeometry g(CSize(640, 480), &kFocal);
    double hDeg, vDeg;
    g.GetGakaku(&hDeg, &vDeg);
    CRect out;
    EXPECT_EQ(g.GetViewAngle(CRect(0, 0, 640, 480), &out, MAPPING_VCYLINDER, SIDE_PLAIN), 1);
    EXPECT_EQ(out.left, -int(hDeg / 2));
    EXPECT_EQ(out.right, int(hDeg / 2));
    EXPECT_EQ(out.top, -out.bottom);

    // Corners beyond the latitude limit leave their sides to the other corner, and a
    // side with neither corner reaches the pole. A narrow image tilted up so that its
    // top edge crosses the pole:
    CGeometry tall(CSize(16, 480), &kFocal);
    Aim(tall, DEGtoRAD(-58), 0, 0);
    CPoint c[4];
    const CPoint corners[4] = {{0, 0}, {16, 0}, {16, 480}, {0, 480}};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(tall.GetAnglePoint2(corners[i], &c[i], MAPPING_SPHERE, SIDE_PLAIN) == 1,
                  i >= 2);
    EXPECT_EQ(tall.GetViewAngle(CRect(0, 0, 16, 480), &out, MAPPING_SPHERE, SIDE_PLAIN), 1);
    EXPECT_EQ(out, CRect(c[3].x, -90, c[2].x, std::max(c[2].y, c[3].y)));
}

TEST(CGeometryRegions, OtherMappingNumbersLeaveTheOutputsAlone)
{
    CGeometry g(CSize(640, 480), &kFocal);
    for (int mapping : {int(MAPPING_NONE), -1}) {
        CRect out = kUnwritten;
        EXPECT_EQ(g.GetRectInv(CRect(0, 0, 64, 48), &out, mapping, SIDE_PLAIN), 1);
        EXPECT_EQ(g.GetRectInv2(CRect(0, 0, 64, 48), &out, mapping, SIDE_PLAIN), 1);
        EXPECT_EQ(out, kUnwritten);
        CRgn rgn;
        EXPECT_EQ(g.GetRegionInv(CRect(0, 0, 64, 48), &rgn, mapping, SIDE_PLAIN), 1);
        EXPECT_EQ(g.GetRegionInv2(CRect(0, 0, 64, 48), &rgn, mapping, SIDE_PLAIN), 1);
        EXPECT_EQ(rgn.GetSafeHandle(), 0u);
        EXPECT_EQ(g.GetRect(CRect(0, 0, 64, 48), &out, mapping), 0);
        EXPECT_EQ(g.GetViewAngle(CRect(0, 0, 64, 48), &out, mapping, SIDE_PLAIN), 0);
        EXPECT_EQ(out, kUnwritten);
    }
}
