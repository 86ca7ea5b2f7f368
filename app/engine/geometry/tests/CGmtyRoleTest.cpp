#include "geometry/CGmtyRole.h"
#include "geometry/CTwoPointList.h"
#include "geometry/tests/PairListFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

void Multiply3(const double* a, const double* b, double* out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
}

// The exact camera rotation Rz(gamma) Ry(beta) Rx(alpha), row-major.
void Rotation(double alpha, double beta, double gamma, double* r)
{
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    const double cb = std::cos(beta), sb = std::sin(beta);
    const double cg = std::cos(gamma), sg = std::sin(gamma);
    const double rx[9] = {1, 0, 0, 0, ca, -sa, 0, sa, ca};
    const double ry[9] = {cb, 0, sb, 0, 1, 0, -sb, 0, cb};
    const double rz[9] = {cg, -sg, 0, sg, cg, 0, 0, 0, 1};
    double ryx[9];
    Multiply3(ry, rx, ryx);
    Multiply3(rz, ryx, r);
}

// Pairs from pixels of the neighbour to where the rotated camera sees them, over the
// whole frame of g.
void AddRotatedPairs(CTwoPointList& list, const CGeometry& g, double alpha, double beta,
                     double gamma)
{
    double r[9];
    Rotation(alpha, beta, gamma, r);
    double kx, ky, cx, cy;
    g.GetSnrK2(&kx, &ky);
    g.GetSnrC2(&cx, &cy);
    const double f = g.GetSnrFocal();
    const CSize size = g.GetDimensions();
    AddGridPairs(list, 0, 0, size.cx - 1, size.cy - 1, 9, 7,
                 [&](double x, double y, double* mx, double* my) {
                     const double x1 = x * kx - cx, y1 = y * ky - cy;
                     const double w = r[6] * x1 + r[7] * y1 + r[8] * f;
                     *mx = (f * (r[0] * x1 + r[1] * y1 + r[2] * f) / w + cx) / kx;
                     *my = (f * (r[3] * x1 + r[4] * y1 + r[5] * f) / w + cy) / ky;
                 });
}

void ExpectFirstOrderTransform(const CGmtyRole& g, double alpha, double beta, double gamma)
{
    const double m[9] = {1, -gamma, beta, gamma, 1, -alpha, -beta, alpha, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(g.GetTransform()[i], m[i]) << i;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g.GetTransformInv()[r * 3 + c], g.GetTransform()[c * 3 + r]);
}

class RollGeometry : public ::testing::Test {
protected:
    double focal = 1.2;
    CGmtyRole g{CSize(640, 480), &focal};
};

// A large frame for the fits, so that rounding the generated pairs to whole pixels
// (2e-4 units) stays small against the angles.
class RollFit : public ::testing::Test {
protected:
    double focal = 1.2;
    CGmtyRole g{CSize(4000, 3000), &focal};
};

}  // namespace

TEST_F(RollGeometry, ZeroAnglesMapEveryPixelToItself)
{
    ASSERT_TRUE(g.SetTransform(nullptr));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(g.GetTransform()[i], i % 4 == 0 ? 1.0 : 0.0) << i;
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 7) {
            CPoint out;
            ASSERT_TRUE(g.GetPoint(CPoint(x, y), &out, 3));
            ASSERT_EQ(out, CPoint(x, y));
        }
}

TEST_F(RollGeometry, GetPointProjectsThroughThePlaneOrTheVerticalCylinder)
{
    struct Case {
        double gamma;
        int mapping;
        CPoint in, out;
    };
    const Case cases[] = {
        // 100 pixels right of the centre, turned by 0.1 rad about the viewing axis:
        // (320 + 99.50, 240 + 9.98).
        {0.1, 3, CPoint(420, 240), CPoint(420, 250)},
        // On the cylinder the centre and the image edge stay, points between are pulled
        // in: 160 pixels out becomes f tan(0.2 * pitch) = 155.8 pixels.
        {0, 1, CPoint(320, 240), CPoint(320, 240)},
        {0, 1, CPoint(640, 240), CPoint(640, 240)},
        {0, 1, CPoint(480, 240), CPoint(476, 240)},
    };
    for (const Case& c : cases) {
        g.SetParamAt(2, c.gamma);
        g.SetTransform(nullptr);
        CPoint out;
        EXPECT_TRUE(g.GetPoint(c.in, &out, c.mapping));
        EXPECT_EQ(out, c.out) << c.mapping << " (" << c.in.x << ", " << c.in.y << ")";
    }
    CPoint untouched(-5, -5);
    EXPECT_FALSE(g.GetPoint(CPoint(10, 10), &untouched, 0));
    EXPECT_EQ(untouched, CPoint(-5, -5));
}

TEST_F(RollGeometry, SetParamAtWritesTheAngleAndTheParameterVector)
{
    const double p[6] = {0, 0, 0, 0.1, 0.2, 0.3};
    g.SetParam(p);

    EXPECT_TRUE(g.SetParamAt(2, 0.3));
    EXPECT_FALSE(g.SetParamAt(3, 1.0));
    EXPECT_FALSE(g.SetParamAt(-1, 1.0));

    EXPECT_EQ(g.GetRole()[2], 0.3);
    EXPECT_EQ(g.GetParamAt(2), 0.3);
    EXPECT_EQ(g.GetParamAt(3), 0.1);
    // The transform is built from the angles.
    g.SetTransform(nullptr);
    EXPECT_DOUBLE_EQ(g.GetTransform()[1], -std::sin(0.3));
}

TEST_F(RollGeometry, TransformFromTheAnglesIsTheCameraRotation)
{
    const double p[6] = {0.1, -0.2, 0.3, 0, 0, 0};
    g.SetParam(p);
    ASSERT_TRUE(g.SetTransform(nullptr));
    double r[9];
    Rotation(p[0], p[1], p[2], r);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(g.GetTransform()[i], r[i], 1e-15) << i;
}

TEST_F(RollGeometry, InverseIsTheTransposeEvenWhenNotOrthogonal)
{
    const double m[9] = {1, -0.3, 0.2, 0.3, 1, -0.1, -0.2, 0.1, 1};
    ASSERT_TRUE(g.SetTransform(m));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g.GetTransformInv()[r * 3 + c], m[c * 3 + r]);
}

TEST_F(RollFit, EstParamRecoversTheRotationAndLowersTheResidual)
{
    struct Case {
        double angles[3];
        double tol;
    };
    // Pixel rounding and single precision allow 5e-6 rad for a roll alone; with all
    // three, the first-order model misses the exact rotation by their products.
    const Case cases[] = {
        {{0, 0, 0.01}, 5e-6},
        {{0.008, -0.012, 0.01}, 3e-4},
    };
    for (const Case& c : cases) {
        CGmtyRole fit(CSize(4000, 3000), &focal);
        CTwoPointList list;
        AddRotatedPairs(list, fit, c.angles[0], c.angles[1], c.angles[2]);
        const double before = fit.CalcDiff(list, nullptr);

        EXPECT_EQ(fit.EstParam(list, nullptr), 1);

        const double* r = fit.GetRole();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(r[i], c.angles[i], c.tol) << i;
            EXPECT_EQ(fit.GetParamAt(i), r[i]);
        }
        EXPECT_LT(fit.CalcDiff(list, nullptr), 1e-3 * before);
        ExpectFirstOrderTransform(fit, r[0], r[1], r[2]);
    }
}

TEST_F(RollFit, ListNamingTheRollFitsOnlyTheRoll)
{
    CTwoPointList list;
    AddRotatedPairs(list, g, 0.005, 0, 0.01);
    int rollOnly[] = {1, 2};

    g.EstParam(list, rollOnly);

    EXPECT_EQ(g.GetRole()[0], 0.0);
    EXPECT_EQ(g.GetRole()[1], 0.0);
    EXPECT_NEAR(g.GetRole()[2], 0.01, 5e-5);
}

TEST_F(RollFit, AnglesThatAlreadyFitAreKept)
{
    // The pairs fit the current angles; the roll alone, fitted from zero tilt, cannot
    // do better, so nothing changes but the transform, which becomes first order.
    const double p[6] = {0.02, 0, 0.01, 0.1, 0.2, 0.3};
    g.SetParam(p);
    CTwoPointList list;
    AddRotatedPairs(list, g, p[0], p[1], p[2]);
    int rollOnly[] = {1, 2};

    EXPECT_EQ(g.EstParam(list, rollOnly), 1);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g.GetParamAt(i), p[i]) << i;
    EXPECT_EQ(g.GetRole()[0], p[0]);
    EXPECT_EQ(g.GetRole()[2], p[2]);
    ExpectFirstOrderTransform(g, p[0], p[1], p[2]);
}

TEST_F(RollFit, PairsThatCannotDetermineTheAnglesKeepThem)
{
    const double p[6] = {0.02, -0.01, 0.01, 0, 0, 0};
    for (int pairs : {0, 1}) {
        g.SetParam(p);
        CTwoPointList list;
        for (int i = 0; i < pairs; ++i)
            AddPair(list, 1000, 800, 1040, 770);
        EXPECT_EQ(g.EstParam(list, nullptr), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(g.GetRole()[i], p[i]) << pairs;
    }
}
