/*
 * Checks how a camera geometry turns its sizes, focal length, six parameters and matrices into
 * coordinate conversions. The parameter vector holds tilt, pan and roll, then three translations.
 * Setting a parameter leaves the transform alone; SetTransform(nullptr) rebuilds it and its
 * inverse from the angles, so the tests set parameters first and rebuild afterwards. The focal
 * length is held as a pointer to a double owned by the test. Expected matrices come from plain
 * row-major products computed here, and a recording subclass shows which virtual calls composition
 * makes.
 */
#include "geometry/CGeometry.h"
#include "geometry/Units.h"
#include "numerics/CMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Both arguments hold nine row-major elements. A tolerance of 0 demands equal values, which the
// tests use where nothing should have been computed or rounded.
void ExpectMatrixNear(const double* actual, const std::vector<double>& expected, double tol)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "element " << i;
}

std::vector<double> Product(const double* a, const double* b)
{
    // The inner loop accumulates with +=, so the elements have to start at zero.
    std::vector<double> out(9, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                out[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
    return out;
}

const std::vector<double> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The order matters: SetTransform(nullptr) reads the angles that SetParam has just stored. The
// three translations are cleared on the way.
void SetAngles(CGeometry& g, double tilt, double pan, double roll)
{
    const double p[6] = {tilt, pan, roll, 0, 0, 0};
    g.SetParam(p);
    g.SetTransform(nullptr);
}

// Records the virtual calls that composition and parameter setting must make.
class RecordingGeometry : public CGeometry {
public:
    using CGeometry::CGeometry;
    bool SetParamAt(const int& i, const double& v) override
    {
        // Recorded before the base class judges the index, so a refused index would show up in the
        // list too.
        indices.push_back(i);
        return CGeometry::SetParamAt(i, v);
    }
    bool SetTransform(const double* t) override
    {
        ++transformCalls;
        return CGeometry::SetTransform(t);
    }
    std::vector<int> indices;
    int transformCalls = 0;
};

}  // namespace

TEST(CGeometrySetUp, DefaultHasZeroParametersAndIdentityMatrices)
{
    CGeometry g;
    // An assertion that stops the test, because the reads below rely on the vector. A default
    // geometry has one from the start, unlike one built with a null focal pointer.
    ASSERT_NE(g.GetParam(), nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g.GetParamAt(i), 0.0);
    ExpectMatrixNear(g.GetTransform(), kIdentity, 0);
    ExpectMatrixNear(g.GetTransformInv(), kIdentity, 0);
    ExpectMatrixNear(g.GetCamMatrix()->m_pData, kIdentity, 0);
    EXPECT_EQ(g.GetOriginType(), 4);
    EXPECT_EQ(g.GetFocal(), nullptr);
    // With no focal pointer the focal length reads as 1, so formulas that divide by it still work.
    EXPECT_EQ(g.GetSnrFocal(), 1.0);
}

TEST(CGeometrySetUp, FocalSetUpUsesTheBaseDiagonalAsUnit)
{
    double f = 1.2;
    CGeometry g(CSize(640, 480), &f);
    double w, h, w2, h2, kx, ky, cx, cy, px, py;
    g.GetSnrSize(&w, &h);
    g.GetSnrSize2(&w2, &h2);
    g.GetSnrK2(&kx, &ky);
    g.GetSnrC2(&cx, &cy);
    // The diagonal of 640 x 480 is 800 pixels, so the sensor measures 640/800 by 480/800, one
    // pixel is 1/800, and the centre is at half the size, (0.4, 0.3).
    EXPECT_DOUBLE_EQ(w, 0.8);
    EXPECT_DOUBLE_EQ(h, 0.6);
    EXPECT_DOUBLE_EQ(w2, 0.8);
    EXPECT_DOUBLE_EQ(h2, 0.6);
    EXPECT_DOUBLE_EQ(kx, 1.0 / 800);
    EXPECT_DOUBLE_EQ(ky, 1.0 / 800);
    EXPECT_DOUBLE_EQ(cx, 0.4);
    EXPECT_DOUBLE_EQ(cy, 0.3);
    // The address is compared, not the value: the geometry refers to the caller's variable, which
    // must outlive it.
    EXPECT_EQ(g.GetFocal(), &f);
    EXPECT_EQ(g.GetRefSize(), CSize(640, 480));
    EXPECT_EQ(g.GetBaseSize(), CSize(640, 480));

    // The pitch belongs to the last set-up: a focal change shows only after
    // GetAnglePitch recomputes it.
    f = 2.4;
    EXPECT_EQ(g.GetSnrFocal(), 2.4);
    g.GetAnglePitch(&px, &py);
    // The pitch is the angle per unit of sensor length: the angle of half the side, divided by
    // that half side.
    EXPECT_DOUBLE_EQ(px, std::atan(0.4 / 2.4) / 0.4);
    EXPECT_DOUBLE_EQ(py, std::atan(0.3 / 2.4) / 0.3);
    f = 1.2;
    g.GetAnglePitch(&px, &py);
    EXPECT_DOUBLE_EQ(px, std::atan(0.4 / 1.2) / 0.4);

    double hDeg, vDeg;
    g.GetGakaku(&hDeg, &vDeg);
    // The full angle of view is twice the half angle, in degrees: 2 atan(0.4 / 1.2) is about 36.87
    // across and 2 atan(0.3 / 1.2) about 28.07 down.
    EXPECT_DOUBLE_EQ(hDeg, RADtoDEG(2 * std::atan(0.4 / 1.2)));
    EXPECT_DOUBLE_EQ(vDeg, RADtoDEG(2 * std::atan(0.3 / 1.2)));
}

TEST(CGeometrySetUp, FourSizeSetUpHasNoFocalAndCentredOrigin)
{
    CGeometry g(CSize(640, 480), CSize(640, 480), CSize(320, 240), 4);
    double w, h, w2, h2, kx, ky, cx, cy;
    g.GetSnrSize(&w, &h);
    g.GetSnrSize2(&w2, &h2);
    g.GetSnrK2(&kx, &ky);
    g.GetSnrC2(&cx, &cy);
    EXPECT_DOUBLE_EQ(w, 0.8);
    EXPECT_DOUBLE_EQ(h, 0.6);
    // The second sensor size comes from the reference size over the base diagonal: 320/800 and
    // 240/800.
    EXPECT_DOUBLE_EQ(w2, 0.4);
    EXPECT_DOUBLE_EQ(h2, 0.3);
    // In this set-up a pixel is a fraction of its own side, not of the diagonal. The centre of 0.5
    // divided by 1/640 is still pixel 320.
    EXPECT_DOUBLE_EQ(kx, 1.0 / 640);
    EXPECT_DOUBLE_EQ(ky, 1.0 / 480);
    EXPECT_DOUBLE_EQ(cx, 0.5);
    EXPECT_DOUBLE_EQ(cy, 0.5);
    EXPECT_EQ(g.GetSnrFocal(), 1.0);
    EXPECT_EQ(g.GetFocal(), nullptr);
    // The stored pitch of this set-up is zero; GetAnglePitch would recompute it, so
    // the pitch is seen through the forward mapping: a zero pitch flattens the cylinder
    // onto its axis line, so every column maps to the image centre.
    CDoublePoint out;
    g.GetPoint(CDoublePoint(0, 100), &out, 1);
    EXPECT_NEAR(out.x, 320, 1e-9);
}

TEST(CGeometrySetUp, OriginTypeChangeResetsTheTransform)
{
    CGeometry g(CSize(640, 480), CSize(640, 480), CSize(640, 480), 4);
    SetAngles(g, 0.1, 0.2, 0.3);
    // A copy is needed, since GetTransform points into the geometry and would show any later
    // change as the expected value.
    const std::vector<double> rotated(g.GetTransform(), g.GetTransform() + 9);

    g.SetDimensions(CSize(640, 480), CSize(640, 480), CSize(640, 480), 4);
    ExpectMatrixNear(g.GetTransform(), rotated, 0);

    // The sizes are the same as before, so the origin type alone causes the reset.
    g.SetDimensions(CSize(640, 480), CSize(640, 480), CSize(640, 480), 0);
    ExpectMatrixNear(g.GetTransform(), kIdentity, 0);
    ExpectMatrixNear(g.GetTransformInv(), kIdentity, 0);
    EXPECT_EQ(g.GetOriginType(), 0);
    double cx, cy;
    g.GetSnrC2(&cx, &cy);
    // Origin type 0 measures from the image corner, where type 4 measures from the centre.
    EXPECT_EQ(cx, 0.0);
    EXPECT_EQ(cy, 0.0);
}

TEST(CGeometrySetUp, ZeroSizesGiveZeroUnitsNotNaN)
{
    // A copy of a default geometry goes through the four-size set-up with a zero base.
    CGeometry blank;
    CGeometry copy(blank);
    double w, h, kx, ky, cx, cy;
    copy.GetSnrSize(&w, &h);
    copy.GetSnrK2(&kx, &ky);
    copy.GetSnrC2(&cx, &cy);
    // NaN compares unequal to everything, so an unguarded 0/0 in any of these would fail the
    // check.
    for (double v : {w, h, kx, ky, cx, cy})
        EXPECT_EQ(v, 0.0);

    double f = 1.0;
    CGeometry flat(CSize(0, 0), &f);
    double px, py;
    // Half a side is zero here, so atan(half / f) / half would be 0/0; the result has to be zero
    // instead.
    flat.GetAnglePitch(&px, &py);
    EXPECT_EQ(px, 0.0);
    EXPECT_EQ(py, 0.0);
}

TEST(CGeometryParams, SetParamAtChecksTheIndexAndCreatesTheVector)
{
    CGeometry g(CSize(640, 480), nullptr);  // no focal: no parameter vector yet
    EXPECT_EQ(g.GetParam(), nullptr);
    // Without a parameter vector there are no angles to build from, so the call is refused and the
    // matrix stays as it was.
    EXPECT_FALSE(g.SetTransform(nullptr));
    ExpectMatrixNear(g.GetTransform(), kIdentity, 0);

    // Valid indices run from 0 to 5. A refused index must not create the vector as a side effect.
    EXPECT_FALSE(g.SetParamAt(6, 1.0));
    EXPECT_FALSE(g.SetParamAt(-1, 1.0));
    EXPECT_EQ(g.GetParam(), nullptr);
    // The first accepted write creates the vector, with the other parameters at zero.
    EXPECT_TRUE(g.SetParamAt(5, 0.25));
    ASSERT_NE(g.GetParam(), nullptr);
    EXPECT_EQ(g.GetParamAt(5), 0.25);
    EXPECT_EQ(g.GetParamAt(0), 0.0);
    ExpectMatrixNear(g.GetTransform(), kIdentity, 0);  // no transform change

    CGeometry h(CSize(640, 480), nullptr);
    double f = 1.0;
    // Attaching a focal length creates the parameter vector as well.
    EXPECT_TRUE(h.SetFocal(&f));
    EXPECT_NE(h.GetParam(), nullptr);
    EXPECT_EQ(h.GetFocal(), &f);
}

TEST(CGeometryTransform, BuiltFromTheAnglesWithExactInverse)
{
    CGeometry g;
    SetAngles(g, 0, 0, 0);
    ExpectMatrixNear(g.GetTransform(), kIdentity, 0);

    const double c = 0.3;
    SetAngles(g, 0, 0, c);
    ExpectMatrixNear(g.GetTransform(),
                     {std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c), 0, 0, 0, 1}, 1e-15);

    // Rz(c) Ry(b) Rx(a), right-handed.
    const double a = 0.05, b = 0.2;
    // Three different non-zero angles make the order of the factors visible, because rotations
    // about different axes do not commute.
    SetAngles(g, a, b, c);
    const double rx[9] = {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
    const double ry[9] = {std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b)};
    const double rz[9] = {std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c), 0, 0, 0, 1};
    const std::vector<double> ryx = Product(ry, rx);
    ExpectMatrixNear(g.GetTransform(), Product(rz, ryx.data()), 1e-15);
    ExpectMatrixNear(Product(g.GetTransform(), g.GetTransformInv()).data(), kIdentity, 1e-15);

    // A general (non-orthogonal) matrix, handed in as the geometry's own array.
    const double m[9] = {2, 1, 0, 0, 3, 1, 1, 0, 4};
    g.SetTransform(m);
    // Source and destination are the same memory here, so neither the matrix nor its inverse may
    // be spoilt by writing before reading.
    EXPECT_TRUE(g.SetTransform(g.GetTransform()));
    ExpectMatrixNear(g.GetTransform(), std::vector<double>(m, m + 9), 0);
    ExpectMatrixNear(Product(m, g.GetTransformInv()).data(), kIdentity, 1e-15);
}

// One composition mode and the angles it should leave. The translations are not listed because
// they end as zero in each mode.
struct MultiplyCase {
    unsigned short mode;
    double angle[3];  // expected rotation parameters
};

TEST(CGeometryCompose, MultiplyKeepsOrSumsAnglesAndClearsTranslations)
{
    CGeometry g1, g2;
    const double p1[6] = {0.1, 0.2, 0.3, 1, 2, 3};
    const double p2[6] = {0.01, 0.02, 0.03, 4, 5, 6};
    g1.SetParam(p1);
    g1.SetTransform(nullptr);
    g2.SetParam(p2);
    g2.SetTransform(nullptr);
    // The matrix is the same product T1 T2 in each mode; the mode only decides the stored angles.
    // After mode 2 these are g1's alone, so a later SetTransform(nullptr) would replace the
    // product by g1's rotation.
    const std::vector<double> expected = Product(g1.GetTransform(), g2.GetTransform());

    // Mode 2 keeps the first geometry's angles; modes 0 and 1 add the two sets, for example 0.1 +
    // 0.01 = 0.11.
    const MultiplyCase cases[] = {
        {2, {0.1, 0.2, 0.3}},
        {0, {0.11, 0.22, 0.33}},
        {1, {0.11, 0.22, 0.33}},
    };
    for (const MultiplyCase& c : cases) {
        // A new recorder for each mode, so that the index list and the call count start empty.
        RecordingGeometry g;
        g.Multiply(&g1, &g2, c.mode);
        ExpectMatrixNear(g.GetTransform(), expected, 1e-15);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(g.GetParamAt(i), c.angle[i]) << "mode " << c.mode;
        for (int i = 3; i < 6; ++i)
            EXPECT_EQ(g.GetParamAt(i), 0.0);
        // Each parameter must pass once through the virtual setter, in order, and the matrix once
        // through SetTransform, so that an overriding class sees the whole result.
        EXPECT_EQ(g.indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(g.transformCalls, 1);
    }

    CGeometry h;
    // The overload for bare matrices has to set the inverse too, not just the product.
    h.Multiply(g1.GetTransform(), g2.GetTransform());
    ExpectMatrixNear(h.GetTransform(), expected, 1e-15);
    ExpectMatrixNear(Product(h.GetTransform(), h.GetTransformInv()).data(), kIdentity, 1e-14);
}

TEST(CGeometryCompose, Multiply2ComposesRigidMotions)
{
    CGeometry g, h;
    // SetParamAt leaves both matrices as the identity, so the shifts simply add: 1 + 0.5, 2 + 0
    // and 0 - 1.
    g.SetParamAt(3, 1.0);
    g.SetParamAt(4, 2.0);
    h.SetParamAt(3, 0.5);
    h.SetParamAt(5, -1.0);
    CGeometry sum;
    sum.Multiply2(&g, &h);
    EXPECT_EQ(sum.GetParamAt(3), 1.5);
    EXPECT_EQ(sum.GetParamAt(4), 2.0);
    EXPECT_EQ(sum.GetParamAt(5), -1.0);
    ExpectMatrixNear(sum.GetTransform(), kIdentity, 0);

    // g1 rotated by a quarter turn about the viewing axis carries g2's shift with it;
    // g1 is the geometry itself, read before it is overwritten.
    RecordingGeometry r;
    const double p[6] = {0, 0, QL_PI / 2, 10, 20, 30};
    r.SetParam(p);
    r.SetTransform(nullptr);
    // Drops whatever the set-up above recorded, leaving just the calls made by Multiply2.
    r.indices.clear();
    r.Multiply2(&r, &h);  // T1 (0.5, 0, -1) = (0, 0.5, -1)
    EXPECT_NEAR(r.GetParamAt(2), QL_PI / 2, 1e-15);
    // The turned shift is added to the geometry's own: 10 + 0, 20 + 0.5 and 30 - 1. The tolerance
    // is finer than the spacing of doubles at these sizes, so the sums must be exact.
    EXPECT_NEAR(r.GetParamAt(3), 10.0, 1e-15);
    EXPECT_NEAR(r.GetParamAt(4), 20.5, 1e-15);
    EXPECT_NEAR(r.GetParamAt(5), 29.0, 1e-15);
    EXPECT_EQ(r.indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(CGeometryCopy, AssignmentSharesTheFocalAndNotTheCameraMatrix)
{
    double f = FL35toIMG(35);
    CGeometry source(CSize(640, 480), &f);
    SetAngles(source, 0.1, 0.2, 0.3);
    source.SetParamAt(4, 0.5);
    // Makes the source's camera matrix differ from the identity; otherwise the check that it is
    // not copied would pass either way.
    source.GetCamMatrix()->SetDataAt(0, 2, 0.25);

    // Different sizes and no focal length, so that each value checked below has to come from the
    // assignment.
    CGeometry target(CSize(100, 100), CSize(200, 200), CSize(300, 300), 4);
    target = source;
    EXPECT_EQ(target.GetFocal(), &f);
    EXPECT_EQ(target.GetDimensions(), CSize(640, 480));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(target.GetParamAt(i), source.GetParamAt(i));
    ExpectMatrixNear(target.GetTransform(),
                     std::vector<double>(source.GetTransform(), source.GetTransform() + 9), 0);
    // The pointers must differ: each geometry owns its matrix, and a change to one does not reach
    // the other.
    EXPECT_NE(target.GetTransform(), source.GetTransform());
    ExpectMatrixNear(target.GetCamMatrix()->m_pData, kIdentity, 0);

    // Three different sizes show up any swap between the image, base and reference size in the
    // copy.
    CGeometry scan(CSize(640, 480), CSize(800, 600), CSize(320, 240), 0);
    CGeometry copy(scan);
    EXPECT_EQ(copy.GetFocal(), nullptr);
    EXPECT_EQ(copy.GetDimensions(), CSize(640, 480));
    EXPECT_EQ(copy.GetBaseSize(), CSize(800, 600));
    EXPECT_EQ(copy.GetRefSize(), CSize(320, 240));
    EXPECT_EQ(copy.GetOriginType(), 0);

    // Self-assignment must not lose or reset the sizes while it reads from the object it is
    // writing.
    copy = copy;
    EXPECT_EQ(copy.GetBaseSize(), CSize(800, 600));
}

TEST(CGeometryUnits, SensorAndPixelConversionsInvertEachOther)
{
    // The way back truncates toward zero, so a sensor value a hair under a pixel's own
    // gives the pixel before it, never one after.
    const CSize sizes[] = {CSize(640, 480), CSize(1000, 667), CSize(37, 113)};
    for (const CSize& s : sizes) {
        double f = 1.0;
        CGeometry g(s, &f);
        for (int y = 0; y < s.cy; y += 7) {
            for (int x = 0; x < s.cx; x += 5) {
                double xs, ys;
                g.GetConvSnrPoint(CPoint(x, y), &xs, &ys);
                CPoint back;
                g.GetConvImgPoint(xs, ys, &back);
                ASSERT_TRUE(back.x == x || back.x == x - 1) << s.cx << "x" << s.cy << " " << x;
                ASSERT_TRUE(back.y == y || back.y == y - 1) << s.cx << "x" << s.cy << " " << y;
            }
        }
    }
    double f = 1.0;
    CGeometry g(CSize(640, 480), &f);
    double xs, ys;
    // Row 480 is the lower edge, one past the last row: 480/800 - 0.3 = 0.3, while column 0 gives
    // -0.4.
    g.GetConvSnrPoint(CPoint(0, 480), &xs, &ys);
    EXPECT_DOUBLE_EQ(xs, -0.4);
    EXPECT_DOUBLE_EQ(ys, 0.3);
    const double pixel = 1.0 / 800;
    CPoint p;
    // Rounding to nearest would give 11 for x, and rounding down would give -1 for y.
    g.GetConvImgPoint(-0.4 + 10.9 * pixel, -0.3 - 0.5 * pixel, &p);
    EXPECT_EQ(p, CPoint(10, 0));  // 10.9 and -0.5 truncated toward zero
}

TEST(CGeometryUnits, ResizePointScalesToTheImageOrReferenceSize)
{
    CGeometry g(CSize(640, 480), CSize(640, 480), CSize(320, 240), 4);
    // Scaled to the 640 x 480 image and truncated: 100 * 640 / 300 = 213.3 and 51 * 480 / 200 =
    // 122.4.
    EXPECT_EQ(g.GetResizePoint(CSize(300, 200), CPoint(100, 51)), CPoint(213, 122));
    EXPECT_EQ(g.GetResizePoint(CSize(1280, 960), CPoint(101, 51)), CPoint(50, 25));
    // Halving gives -1.5, which goes to -1; rounding down would give -2.
    EXPECT_EQ(g.GetResizePoint(CSize(1280, 960), CPoint(-3, -3)), CPoint(-1, -1));
    // This variant scales to the reference size of 320 x 240, so 101 * 320 / 640 = 50.5 becomes
    // 50.
    EXPECT_EQ(g.GetResizePoint2(CSize(640, 480), CPoint(101, 51)), CPoint(50, 25));
}

// A geometry that maps alike may stand in for another, so every value a mapping reads
// must take part, down to the sign of a zero.
TEST(CGeometry, SameMappingOnlyWhereEveryMappedValueAgrees)
{
    const double focal = 0.9;
    // Geometries made here share the address of one focal length, which SameMapping needs in order
    // to accept them.
    const auto made = [&](double pan) {
        CGeometry g(CSize(400, 300), &focal);
        SetAngles(g, 0.05, pan, 0.01);
        return g;
    };
    const CGeometry a = made(0.3);
    EXPECT_TRUE(a.SameMapping(made(0.3)));
    EXPECT_FALSE(a.SameMapping(made(0.3000001)));

    const CGeometry zero = made(0.0);
    // The operator == treats 0.0 and -0.0 as equal, so a plain comparison of values would wrongly
    // accept this pair.
    EXPECT_FALSE(zero.SameMapping(made(-0.0)));

    CGeometry wider(CSize(401, 300), &focal);
    SetAngles(wider, 0.05, 0.3, 0.01);
    EXPECT_FALSE(a.SameMapping(wider));

    const double otherFocal = 0.9;
    // The focal length has the same value but another address. Either variable could change later,
    // so equal values now are not enough.
    CGeometry elsewhere(CSize(400, 300), &otherFocal);
    SetAngles(elsewhere, 0.05, 0.3, 0.01);
    EXPECT_FALSE(a.SameMapping(elsewhere));

    CGeometry scanned(CSize(400, 300), CSize(400, 300), CSize(400, 300), 4);
    SetAngles(scanned, 0.05, 0.3, 0.01);
    EXPECT_FALSE(a.SameMapping(scanned));

    CGeometry shifted = made(0.3);
    // SetParamAt does not touch the matrix, so this difference is found only by comparing the
    // parameters themselves.
    shifted.SetParamAt(3, 0.5);
    EXPECT_FALSE(a.SameMapping(shifted));

    CGeometry camera = made(0.3);
    const double m[9] = {1, 0, 2, 0, 1, 0, 0, 0, 1};
    camera.GetCamMatrix()->SetData(m);
    EXPECT_FALSE(a.SameMapping(camera));
    CGeometry sameCamera = made(0.3);
    // Camera matrices are compared by content: each geometry has its own, filled with the same
    // nine values.
    sameCamera.GetCamMatrix()->SetData(m);
    EXPECT_TRUE(camera.SameMapping(sameCamera));
}
