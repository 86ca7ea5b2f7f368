/*
 * Checks that the CGeometry point mappings agree with one another and with hand-worked values,
 * then does the same for its line helpers. The inverse mappings take an image point to a
 * projection surface, GetPoint takes it back, and the tests compare round trips, return codes,
 * quadrants behind the camera and outputs left untouched. Most cases sit in tables that a loop
 * runs through, building a new CGeometry per row. A pose is set in a fixed order: Aim first, since
 * it zeroes the translation, then SetParamAt for slots 3 to 5.
 */
#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"
#include "geometry/Units.h"
#include "numerics/CMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const double kFocal = FL35toIMG(35);
const int kMappings[] = {MAPPING_SPHERE, MAPPING_VCYLINDER, MAPPING_HCYLINDER, MAPPING_PLANE};
// Outputs are preset to this point, which no expected result equals, so a call that must write
// nothing can be told from one that wrote a zero.
const CPoint kUnwritten(12345, -12345);

// The parameter order is tilt, pan, roll, then translation x, y, z. The three zeros wipe an
// earlier shift, so set the translation after this call, not before it.
void Aim(CGeometry& g, double tilt, double pan, double roll)
{
    const double p[6] = {tilt, pan, roll, 0, 0, 0};
    g.SetParam(p);
    g.SetTransform(nullptr);
}

// 64 pixels wide, so that the middle column's sensor x is exactly 0 and a ray straight
// behind the camera has X = 0.
const CSize kSmall(64, 48);
// The exact middle of kSmall, so its ray is the optical axis and the angle found for it comes from
// the pose alone.
const CPoint kSmallCentre(32, 24);

}  // namespace

struct RoundTripCase {
    int mapping;
    double shift[3];  // translation, in units of the focal length
};

// The sphere casts its inverse ray from the projection's origin, so it is the exact
// inverse of the forward mapping only without translation.
const RoundTripCase kRoundTrips[] = {
    {MAPPING_SPHERE, {0, 0, 0}},
    {MAPPING_VCYLINDER, {0, 0, 0}},
    {MAPPING_HCYLINDER, {0, 0, 0}},
    {MAPPING_PLANE, {0, 0, 0}},
    {MAPPING_VCYLINDER, {0.05, -0.03, 0.1}},
    {MAPPING_HCYLINDER, {0.05, -0.03, 0.1}},
    {MAPPING_PLANE, {0.05, -0.03, 0.1}},
};

// The shift goes in after Aim, which would otherwise reset it. No second SetTransform follows: the
// translation takes effect through the parameters, while the rotation comes from the transform.
void AimAndShift(CGeometry& g, const RoundTripCase& c)
{
    Aim(g, 0.05, 0.2, 0.03);
    for (int i = 0; i < 3; ++i)
        g.SetParamAt(3 + i, c.shift[i] * kFocal);
}

// Goes image to surface to image. Both steps round to whole pixels, so the point may come back one
// pixel off in x or y but no more.
TEST(CGeometryMapping, ImagePointsSurviveTheRoundTripThroughEachProjection)
{
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(testing::Message() << "mapping " << c.mapping << " shift " << c.shift[0]);
        CGeometry g(CSize(640, 480), &kFocal);
        AimAndShift(g, c);
        int compared = 0;
        for (int y = 0; y < 480; y += 40) {
            for (int x = 0; x < 640; x += 40) {
                CPoint q, q2, back;
                ASSERT_EQ(g.GetPointInv(CPoint(x, y), &q, c.mapping, SIDE_PLAIN), 1);
                ASSERT_EQ(g.GetPointInv2(CPoint(x, y), &q2, c.mapping, SIDE_PLAIN), 1);
                // The two inverse forms differ in the codes they can return, not in the point:
                // with SIDE_PLAIN they must land on the same pixel.
                EXPECT_EQ(q, q2);
                ++compared;
                ASSERT_EQ(g.GetPoint(q, &back, c.mapping), 1);
                EXPECT_LE(std::abs(back.x - x), 1) << x << "," << y;
                EXPECT_LE(std::abs(back.y - y), 1) << x << "," << y;
            }
        }
        // The grid is 12 rows by 16 columns, 192 points, so this fails if the loops are ever
        // changed to sample too few.
        EXPECT_GT(compared, 100);
    }
}

// Starts from the surface instead, so (x, y) is a projection point and p is the image pixel that
// shows it. The count at the end matters here because points that fall outside the image are
// skipped; without it a mapping that threw them all out would pass.
TEST(CGeometryMapping, ProjectionPointsSurviveTheRoundTripThroughTheImage)
{
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(testing::Message() << "mapping " << c.mapping << " shift " << c.shift[0]);
        CGeometry g(CSize(640, 480), &kFocal);
        AimAndShift(g, c);
        int compared = 0;
        for (int y = 0; y < 480; y += 40) {
            for (int x = 0; x < 640; x += 40) {
                CPoint p, back;
                ASSERT_EQ(g.GetPoint(CPoint(x, y), &p, c.mapping), 1);
                if (p.x < 0 || p.y < 0 || p.x >= 640 || p.y >= 480)
                    continue;  // not shown by this image
                ++compared;
                ASSERT_EQ(g.GetPointInv(p, &back, c.mapping, SIDE_PLAIN), 1);
                EXPECT_LE(std::abs(back.x - x), 1) << x << "," << y;
                EXPECT_LE(std::abs(back.y - y), 1) << x << "," << y;
            }
        }
        EXPECT_GT(compared, 100);
    }
}

// The double overloads neither round nor take a side, so the tolerance can drop from a pixel to
// 1e-7. The pose has no translation, which the sphere needs for an exact inverse.
TEST(CGeometryMapping, DoubleInverseIsTheExactInverseOfTheForwardMapping)
{
    for (int mapping : kMappings) {
        SCOPED_TRACE(mapping);
        CGeometry g(CSize(640, 480), &kFocal);
        Aim(g, 0.05, 0.2, 0.03);
        // The fractional starts and steps keep the samples off the whole-pixel grid, so a hidden
        // rounding step in the double path would show up as an error.
        for (double y = 0.25; y < 480; y += 47.5) {
            for (double x = 0.75; x < 640; x += 63.5) {
                CDoublePoint q, back;
                ASSERT_EQ(g.GetPointInv(CDoublePoint(x, y), &q, mapping), 1);
                ASSERT_EQ(g.GetPoint(q, &back, mapping), 1);
                EXPECT_NEAR(back.x, x, 1e-7);
                EXPECT_NEAR(back.y, y, 1e-7);
            }
        }
    }
}

// Points left of the reference frame's origin are rounded like those right of it:
// a shift of -0.6 pixel lands on -1, not on 0.
TEST(CGeometryMapping, IntegerInverseRoundsToTheNearestPixelOnBothSidesOfTheOrigin)
{
    const double shifts[] = {0.4, 0.6, -0.4, -0.6, -1.4, -26.36, 25.7};
    for (double shift : shifts) {
        SCOPED_TRACE(shift);
        CGeometry g(kSmall, &kFocal);
        double w, h;
        // w / kSmall.cx is the width of one pixel in sensor units, 0.8 / 64 = 0.0125. A shift of
        // 0.6 pixels therefore becomes a translation of -0.0075.
        g.GetSnrSize2(&w, &h);
        // On the plane a translation along x moves every point by -t.x in sensor units.
        g.SetParamAt(3, -shift * w / kSmall.cx);
        CPoint q, q2;
        ASSERT_EQ(g.GetPointInv(CPoint(0, 10), &q, MAPPING_PLANE, SIDE_PLAIN), 1);
        ASSERT_EQ(g.GetPointInv2(CPoint(0, 10), &q2, MAPPING_PLANE, SIDE_PLAIN), 1);
        // floor is needed for the negative shifts: -26.36 + 0.5 = -25.86 floors to -26, whereas a
        // plain cast to int would cut it to -25.
        EXPECT_EQ(q, CPoint(int(std::floor(shift + 0.5)), 10));
        EXPECT_EQ(q2, q);
    }
}

struct QuadrantCase {
    int mapping;
    double tilt, pan;
    // In radians. The sphere row differs from the cylinder one for the same pan: asin(sin(-2.5))
    // is -0.6416, and pi + 0.6416 = 3.7832 = 2 * pi - 2.5, so the point comes out a full turn away
    // from -2.5.
    double angle;  // the angle the double form reports for the image centre
};

TEST(CGeometryMapping, DoubleInverseTakesTheQuadrantOfPointsBehindFromTheRay)
{
    const QuadrantCase cases[] = {
        {MAPPING_VCYLINDER, 0, 2.5, -2.5},
        {MAPPING_VCYLINDER, 0, -2.5, 2.5},
        {MAPPING_SPHERE, 0, 2.5, 2 * QL_PI - 2.5},  // always pi - asin behind
        {MAPPING_HCYLINDER, 2.5, 0, 2.5},
    };
    for (const QuadrantCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mapping " << c.mapping << " pan " << c.pan);
        CGeometry g(kSmall, &kFocal);
        Aim(g, c.tilt, c.pan, 0);
        double px, py;
        // The pitches are radians per sensor unit, so dividing an angle by one gives a reference
        // coordinate in sensor units, ready for the pixel scale below.
        g.GetAnglePitch(&px, &py);
        CDoublePoint q;
        ASSERT_EQ(g.GetPointInv(CDoublePoint(32, 24), &q, c.mapping), 1);
        // 64 pixels across 0.8 sensor units: 80 pixels per unit about the centre.
        if (c.mapping == MAPPING_HCYLINDER)
            EXPECT_NEAR(q.y, 24 + 80 * c.angle / py, 1e-6);
        else
            EXPECT_NEAR(q.x, 32 + 80 * c.angle / px, 1e-6);
    }
}

// With no pose set, the angle is scaled so that the image's own left and right edges fall on
// columns 0 and 640. The curvature shows between the edges, not at them.
TEST(CGeometryMapping, IdentityCylinderPutsTheImageEdgesAtTheReferenceEdges)
{
    CGeometry g(CSize(640, 480), &kFocal);
    CDoublePoint q;
    g.GetPointInv(CDoublePoint(0, 240), &q, MAPPING_VCYLINDER);
    EXPECT_NEAR(q.x, 0, 1e-9);
    g.GetPointInv(CDoublePoint(320, 240), &q, MAPPING_VCYLINDER);
    EXPECT_NEAR(q.x, 320, 1e-9);
    CPoint p;
    g.GetPointInv(CPoint(0, 240), &p, MAPPING_VCYLINDER, SIDE_PLAIN);
    EXPECT_EQ(p, CPoint(0, 240));
    // Only x is compared here. Away from the horizon row 240 the cylinder also changes the row,
    // while the column depends on the ray's heading alone.
    g.GetPointInv(CPoint(640, 100), &p, MAPPING_VCYLINDER, SIDE_PLAIN);
    EXPECT_EQ(p.x, 640);
}

struct SideCase {
    const char* where;
    int mapping;
    double tilt, pan;
    bool straightBehind;
    int side;
    int code;
    // Degrees are cut toward zero after any full turn is added: -2.5 rad is -143.24, giving -143,
    // and -143.24 + 360 = 216.76 gives 216.
    int degrees;  // the side-ruled angle, truncated
};

// The side rule acts only behind the camera. A point there on the wrong side is moved by a full
// turn; one in front keeps its angle and is merely reported as INV_OPPOSITE_FRONT. Straight behind
// counts as right (+180) unless the left is asked for, which turns it into -180.
TEST(CGeometryMapping, SideRuleMovesPointsBehindTheCameraToTheRequestedSide)
{
    const SideCase cases[] = {
        {"front-left", 1, 0, 0.5, false, SIDE_RIGHT, INV_OPPOSITE_FRONT, -28},
        {"front-left", 1, 0, 0.5, false, SIDE_LEFT, INV_ORDINARY, -28},
        {"front-left", 1, 0, 0.5, false, SIDE_PLAIN, INV_ORDINARY, -28},
        {"back-left", 1, 0, 2.5, false, SIDE_RIGHT, INV_MOVED_FULL_TURN, 216},
        {"back-left", 1, 0, 2.5, false, SIDE_LEFT, INV_ORDINARY, -143},
        {"back-left", 1, 0, 2.5, false, SIDE_PLAIN, INV_ORDINARY, -143},
        {"front-right", 1, 0, -0.5, false, SIDE_LEFT, INV_OPPOSITE_FRONT, 28},
        {"front-right", 1, 0, -0.5, false, SIDE_RIGHT, INV_ORDINARY, 28},
        {"back-right", 1, 0, -2.5, false, SIDE_LEFT, INV_MOVED_FULL_TURN, -216},
        {"back-right", 1, 0, -2.5, false, SIDE_RIGHT, INV_ORDINARY, 143},
        {"straight behind", 1, 0, 0, true, SIDE_LEFT, INV_MOVED_FULL_TURN, -180},
        {"straight behind", 1, 0, 0, true, SIDE_RIGHT, INV_ORDINARY, 180},
        {"straight behind", 1, 0, 0, true, SIDE_PLAIN, INV_ORDINARY, 180},
        {"sphere back-left", 0, 0, 2.5, false, SIDE_RIGHT, INV_MOVED_FULL_TURN, 216},
        {"horizontal cylinder, below behind", 2, 2.5, 0, false, SIDE_LEFT,
         INV_MOVED_FULL_TURN, -216},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.where << " side " << c.side);
        CGeometry g(kSmall, &kFocal);
        if (c.straightBehind) {
            // A half turn about y, written out so that X is exactly 0. A pan of pi would go
            // through sin(pi), which is about 1.2e-16 in doubles, and the sign of that residue
            // could then pick the side.
            const double halfTurn[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
            g.SetTransform(halfTurn);
        } else {
            Aim(g, c.tilt, c.pan, 0);
        }
        CPoint angle, q, plain;
        EXPECT_EQ(g.GetAnglePoint2(kSmallCentre, &angle, c.mapping, c.side), c.code);
        // Mapping 2 is the horizontal cylinder, which wraps around the x axis, so its side-ruled
        // angle is in y.
        EXPECT_EQ(c.mapping == 2 ? angle.y : angle.x, c.degrees);
        EXPECT_EQ(g.GetPointInv2(kSmallCentre, &q, c.mapping, c.side), c.code);
        // GetPointInv applies the same side rule and yields the same point, but folds the three
        // codes into 1. A caller that must know about a move needs GetPointInv2.
        EXPECT_EQ(g.GetPointInv(kSmallCentre, &plain, c.mapping, c.side), 1);
        EXPECT_EQ(plain, q);
    }
}

struct LatitudeCase {
    double degreesUp;
    int inv, inv2;
};

// The rows lie one degree to either side of the 85 degree limit, above and below the horizon. Past
// it GetPointInv returns -1, the other two return INV_BEYOND_LATITUDE, and none of them writes its
// output.
TEST(CGeometryMapping, SphereStopsBeyondEightyFiveDegreesOfLatitude)
{
    const LatitudeCase cases[] = {
        {86, -1, INV_BEYOND_LATITUDE},
        {-86, -1, INV_BEYOND_LATITUDE},
        {84, 1, INV_ORDINARY},
        {-84, 1, INV_ORDINARY},
    };
    for (const LatitudeCase& c : cases) {
        SCOPED_TRACE(c.degreesUp);
        CGeometry g(kSmall, &kFocal);
        Aim(g, DEGtoRAD(-c.degreesUp), 0, 0);  // image y grows downwards
        CPoint a = kUnwritten, b = kUnwritten, angle = kUnwritten;
        EXPECT_EQ(g.GetPointInv(kSmallCentre, &a, MAPPING_SPHERE, SIDE_PLAIN), c.inv);
        EXPECT_EQ(g.GetPointInv2(kSmallCentre, &b, MAPPING_SPHERE, SIDE_PLAIN), c.inv2);
        EXPECT_EQ(g.GetAnglePoint2(kSmallCentre, &angle, MAPPING_SPHERE, SIDE_PLAIN), c.inv2);
        if (c.inv2 == INV_BEYOND_LATITUDE) {
            EXPECT_EQ(a, kUnwritten);
            EXPECT_EQ(b, kUnwritten);
            EXPECT_EQ(angle, kUnwritten);
        } else {
            // The angle is a whole number of degrees, so it may differ from the exact latitude by
            // up to one.
            EXPECT_NEAR(angle.y, -c.degreesUp, 1);
            EXPECT_EQ(angle.x, 0);
            EXPECT_NE(b, kUnwritten);
        }
    }
}

// A plane has no angle of its own, so the sensor coordinates are treated as radians: -0.4 becomes
// -22.92 and -0.3 becomes -17.19, both cut toward zero.
TEST(CGeometryMapping, AnglePointOnThePlaneScalesSensorUnitsToDegrees)
{
    CGeometry g(CSize(640, 480), &kFocal);
    CPoint out;
    EXPECT_EQ(g.GetAnglePoint2(CPoint(0, 0), &out, MAPPING_PLANE, SIDE_PLAIN), 1);
    EXPECT_EQ(out, CPoint(int(RADtoDEG(-0.4)), int(RADtoDEG(-0.3))));  // (-22, -17)
}

struct NoPointCase {
    const char* why;
    int mapping;
    // In sensor units and set as it stands, unlike the shift in RoundTripCase, which is multiplied
    // by the focal length.
    double shift[3];
    bool quarterTurn;
    bool doubleFormMaps;  // the double form projects the horizontal cylinder from the origin
};

TEST(CGeometryMapping, RaysWithoutASurfacePointWriteNothing)
{
    const double far = 5 * kFocal;
    const NoPointCase cases[] = {
        {"camera outside the vertical cylinder", MAPPING_VCYLINDER, {-far, 0, 0}, false, false},
        {"camera outside the horizontal cylinder", MAPPING_HCYLINDER, {0, -far, 0}, false, true},
        {"ray parallel to the plane", MAPPING_PLANE, {0, 0, 0}, true, false},
        {"no projection", MAPPING_NONE, {0, 0, 0}, false, false},
    };
    for (const NoPointCase& c : cases) {
        SCOPED_TRACE(c.why);
        CGeometry g(kSmall, &kFocal);
        for (int i = 0; i < 3; ++i)
            g.SetParamAt(3 + i, c.shift[i]);
        if (c.quarterTurn) {
            // A quarter turn about y, which leaves the optical axis with Z exactly 0, so the ray
            // never meets the plane. An angle of pi / 2 would leave a tiny Z from cos and a very
            // distant hit instead.
            const double quarter[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
            g.SetTransform(quarter);
        }
        CPoint a = kUnwritten, b = kUnwritten, angle = kUnwritten;
        CDoublePoint d(7, 7);
        EXPECT_EQ(g.GetPointInv(kSmallCentre, &a, c.mapping, SIDE_PLAIN), 0);
        EXPECT_EQ(g.GetPointInv2(kSmallCentre, &b, c.mapping, SIDE_PLAIN), 0);
        EXPECT_EQ(g.GetAnglePoint2(kSmallCentre, &angle, c.mapping, SIDE_PLAIN), 0);
        EXPECT_EQ(g.GetPointInv(CDoublePoint(32, 24), &d, c.mapping), c.doubleFormMaps ? 1 : 0);
        EXPECT_EQ(a, kUnwritten);
        EXPECT_EQ(b, kUnwritten);
        EXPECT_EQ(angle, kUnwritten);
        if (!c.doubleFormMaps) {
            EXPECT_EQ(d.x, 7);
        }
    }
    CGeometry g(kSmall, &kFocal);
    CPoint out = kUnwritten;
    EXPECT_EQ(g.GetPoint(CPoint(1, 1), &out, MAPPING_NONE), 0);
    EXPECT_EQ(out, kUnwritten);
}

TEST(CGeometryMapping, InverseMappingsApplyTheCurrentCameraMatrixInverse)
{
    CGeometry g(CSize(640, 480), &kFocal);
    // This points at the matrix the geometry itself uses, so edits through it reach CGeometry
    // without any call that announces them. An inverse kept between calls has to be checked
    // against the current values.
    CMatrix* cam = g.GetCamMatrix();
    cam->SetDataAt(0, 2, 0.1);
    cam->SetDataAt(1, 2, -0.05);
    CPoint q, angle;
    g.GetPointInv(CPoint(320, 240), &q, MAPPING_PLANE, SIDE_PLAIN);
    EXPECT_EQ(q, CPoint(240, 280));  // (-0.1, +0.05) sensor units at 800 pixels each
    g.GetPointInv2(CPoint(320, 240), &q, MAPPING_PLANE, SIDE_PLAIN);
    EXPECT_EQ(q, CPoint(240, 280));

    // Written in place, as the 360-degree pass does: the next call sees the new values.
    cam->SetDataAt(0, 2, 0.2);
    // The column moves by 0.2 * 800 = 160 pixels, from 320 to 160. An inverse left over from the
    // calls above would still give 240.
    g.GetPointInv(CPoint(320, 240), &q, MAPPING_PLANE, SIDE_PLAIN);
    EXPECT_EQ(q, CPoint(160, 280));

    // Neither the forward, the angle nor the double-precision inverse mapping uses it.
    CDoublePoint p, d;
    g.GetPoint(CDoublePoint(320, 240), &p, MAPPING_PLANE);
    EXPECT_NEAR(p.x, 320, 1e-9);
    g.GetPointInv(CDoublePoint(320, 240), &d, MAPPING_PLANE);
    EXPECT_NEAR(d.x, 320, 1e-9);
    g.GetAnglePoint2(CPoint(320, 240), &angle, MAPPING_PLANE, SIDE_PLAIN);
    EXPECT_EQ(angle, CPoint(0, 0));
}

// A list of points maps as each point does on its own, under every mapping and side,
// points beyond the sphere's reach and camera matrices that differ between geometries
// included.
TEST(CGeometryMapping, PointListMapsAsEachPointDoesAlone)
{
    const std::vector<CPoint> points = {{0, 0},     {320, 240}, {639, 479}, {0, 479},
                                        {639, 0},   {100, 400}, {-900, 240}, {1600, 100}};
    CGeometry aimed(CSize(640, 480), &kFocal);
    // A pan of 2.9 rad turns the camera almost fully round, so the three sides give different
    // results in the loop below.
    Aim(aimed, 0.3, 2.9, 0.1);
    aimed.SetParamAt(3, 0.02 * kFocal);
    aimed.GetCamMatrix()->SetDataAt(0, 2, 0.1);
    aimed.GetCamMatrix()->SetDataAt(1, 2, -0.05);
    CGeometry steep(CSize(640, 480), &kFocal);
    Aim(steep, -1.45, 0, 0);  // the top rows beyond 85 degrees of latitude
    steep.GetCamMatrix()->SetDataAt(0, 2, -0.2);
    CGeometry bare;  // no transform: nothing maps
    // aimed comes round again after steep, so anything the list form carried over from another
    // geometry or its camera matrix would spoil the second pass.
    for (const CGeometry* g : {&aimed, &steep, &aimed, &bare}) {
        for (int mapping : kMappings) {
            for (int side : {SIDE_PLAIN, SIDE_LEFT, SIDE_RIGHT}) {
                SCOPED_TRACE(testing::Message() << "mapping " << mapping << " side " << side);
                std::vector<CPoint> alone(points.size(), kUnwritten);
                std::vector<int> aloneCodes(points.size());
                for (size_t k = 0; k < points.size(); ++k)
                    aloneCodes[k] = g->GetPointInv2(points[k], &alone[k], mapping, side);
                std::vector<CPoint> listed(points.size(), kUnwritten);
                // The codes start at 99, which the single-point calls never return, so the list
                // form must store a code even for points it does not map. The points start as
                // kUnwritten in both vectors, so unmapped ones must stay untouched in both.
                std::vector<int> listedCodes(points.size(), 99);
                g->GetPointsInv2(points.data(), int(points.size()), listed.data(),
                                 listedCodes.data(), mapping, side);
                EXPECT_EQ(listedCodes, aloneCodes);
                EXPECT_EQ(listed, alone);
            }
        }
    }
}

namespace {
// A subclass whose translation comes only through the virtual accessor.
class ShiftedGeometry : public CGeometry {
public:
    using CGeometry::CGeometry;
    // Slot 3 is the translation along x. The stored parameters are never set, so a mapping that
    // read them directly would leave column 320 where it is.
    double GetParamAt(const int& i) const override { return i == 3 ? 0.1 : 0.0; }
};
}  // namespace

TEST(CGeometryMapping, TranslationIsReadThroughTheVirtualAccessor)
{
    ShiftedGeometry g(CSize(640, 480), &kFocal);
    CDoublePoint p;
    g.GetPoint(CDoublePoint(320, 240), &p, MAPPING_PLANE);
    EXPECT_NEAR(p.x, 400, 1e-9);  // 0.1 sensor units right
    CPoint q;
    g.GetPointInv(CPoint(400, 240), &q, MAPPING_PLANE, SIDE_PLAIN);
    EXPECT_EQ(q, CPoint(320, 240));
}

// The search keeps the row it is given and looks for the reference column whose forward mapping
// falls on the requested image column.
TEST(CGeometryMapping, SeamSearchFindsTheColumnShowingTheImageMiddle)
{
    CGeometry g(CSize(640, 480), &kFocal);
    // Pan only: without tilt or roll, a column of the vertical cylinder shows the same image
    // column at any height. That is why out.x can be compared with q.x even where their rows
    // differ.
    Aim(g, 0, 0.2, 0);
    CPoint out = kUnwritten, q;
    EXPECT_EQ(g.GetPointInv360(CPoint(320, 0), &out, SIDE_PLAIN), 1);
    EXPECT_EQ(out.y, 0);
    g.GetPointInv2(CPoint(320, 0), &q, MAPPING_VCYLINDER, SIDE_PLAIN);
    EXPECT_LE(std::abs(out.x - q.x), 1);
    CPoint r;
    g.GetPoint(out, &r, MAPPING_VCYLINDER);
    EXPECT_LE(std::abs(r.x - 320), 1);

    // A one-pixel-wide image returns 1 and still writes nothing, so a caller has to give the
    // output a value beforehand.
    CGeometry narrow(CSize(1, 48), &kFocal);
    out = kUnwritten;
    EXPECT_EQ(narrow.GetPointInv360(CPoint(0, 0), &out, SIDE_PLAIN), 1);
    EXPECT_EQ(out, kUnwritten);
}

struct LineCase {
    CPoint p1, p2;
    int units;
    // -1 is a vertical line, with slope 0 and its x in intercept; -2 is a horizontal one, with its
    // y there; 0 is an ordinary slope and intercept. Two equal points count as vertical.
    int code;
    double slope, intercept;
};

// In sensor units the origin is the image centre. Pixels (0, 0) and (320, 240) become (-0.4, -0.3)
// and (0, 0), so the slope is 0.3 / 0.4 = 0.75 and the intercept 0.
TEST(CGeometryLines, LineParametersInPixelsAndSensorUnits)
{
    const double sx3 = 3 * 0.8 / 640 - 0.4;  // sensor x of pixel column 3
    const LineCase cases[] = {
        {{3, 5}, {3, 9}, 0, -1, 0, 3},
        {{1, 4}, {6, 4}, 0, -2, 0, 4},
        {{0, 0}, {2, 1}, 0, 0, 0.5, 0},
        {{1, 1}, {3, 5}, 0, 0, 2, -1},
        {{4, 4}, {4, 4}, 0, -1, 0, 4},
        {{3, 5}, {3, 9}, 1, -1, 0, sx3},
        {{0, 0}, {320, 240}, 1, 0, 0.75, 0},
    };
    double f = 1.0;
    CGeometry g(CSize(640, 480), &f);
    for (const LineCase& c : cases) {
        double slope = 99, intercept = 99;
        EXPECT_EQ(g.GetLineParam(c.p1, c.p2, &slope, &intercept, c.units), c.code);
        EXPECT_NEAR(slope, c.slope, 1e-12);
        EXPECT_NEAR(intercept, c.intercept, 1e-12);
    }
}

struct CrossCase {
    const char* what;
    // The first two points give one line and the last two the other.
    tagPOINT pts[4];
    CPoint expected;
};

// Parallel lines are not reported as a failure: the result is then the first point passed in,
// which a caller cannot tell from a real crossing. Otherwise the crossing is cut toward zero, so
// (-0.29, 0.14) gives (0, 0) and not (-1, 0).
TEST(CGeometryLines, CrossPointOfTwoLines)
{
    const CrossCase cases[] = {
        {"horizontal, vertical", {{0, 2}, {9, 2}, {7, 0}, {7, 9}}, {7, 2}},
        {"vertical, horizontal", {{7, 0}, {7, 9}, {0, 2}, {9, 2}}, {7, 2}},
        {"two diagonals", {{0, 0}, {10, 10}, {0, 10}, {10, 0}}, {5, 5}},
        {"horizontal, sloped", {{0, 2}, {9, 2}, {0, 0}, {4, 8}}, {1, 2}},
        {"sloped, horizontal", {{0, 0}, {4, 8}, {0, 2}, {9, 2}}, {1, 2}},
        {"vertical, sloped", {{3, 0}, {3, 9}, {0, 0}, {4, 8}}, {3, 6}},
        {"sloped, vertical", {{0, 0}, {4, 8}, {3, 0}, {3, 9}}, {3, 6}},
        {"truncated toward zero", {{0, 0}, {2, -1}, {0, 1}, {1, 4}}, {0, 0}},  // (-0.29, 0.14)
        {"parallel horizontals", {{0, 2}, {9, 2}, {0, 5}, {9, 5}}, {0, 2}},
        {"parallel verticals", {{1, 0}, {1, 9}, {4, 0}, {4, 9}}, {1, 0}},
        {"parallel slopes", {{0, 0}, {2, 1}, {0, 3}, {2, 4}}, {0, 0}},
    };
    // No image size, focal length or transform is set, because the crossing is worked out from the
    // pixel coordinates alone.
    CGeometry g;
    for (const CrossCase& c : cases) {
        tagPOINT pts[4] = {c.pts[0], c.pts[1], c.pts[2], c.pts[3]};
        EXPECT_EQ(g.GetCrossPoint(pts), c.expected) << c.what;
    }
}
