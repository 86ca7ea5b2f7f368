#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/tests/PairListFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Reference-frame pixels against sensor units, as the six-parameter models read them.
struct SensorAxes {
    double w2, h2, rw, rh;
    explicit SensorAxes(const CGeometry& g)
    {
        g.GetSnrSize2(&w2, &h2);
        rw = g.GetRefSize().cx;
        rh = g.GetRefSize().cy;
    }
    double X(double px) const { return px * w2 / rw - w2 / 2; }
    double Y(double px) const { return px * h2 / rh - h2 / 2; }
    double Px(double s) const { return (s + w2 / 2) * rw / w2; }
    double Py(double s) const { return (s + h2 / 2) * rh / h2; }
};

// Second points of the small-rotation model with translations in focal units, for first
// points on a grid over the area (the whole reference frame when empty).
void AddModelAPairs(CTwoPointList& list, const CGeometry& g, const double* p,
                    CRect area = CRect())
{
    const SensorAxes s(g);
    const double f = g.GetSnrFocal();
    if (area.IsRectEmpty())
        area = CRect(0, 0, g.GetRefSize().cx - 1, g.GetRefSize().cy - 1);
    AddGridPairs(list, area.left, area.top, area.right, area.bottom, 9, 7,
                 [&](double x, double y, double* mx, double* my) {
                     const double x1 = s.X(x), y1 = s.Y(y);
                     const double X = x1 - p[2] * y1 + (p[1] + p[3]) * f;
                     const double Y = p[2] * x1 + y1 + (p[4] - p[0]) * f;
                     const double Z = -p[1] * x1 + p[0] * y1 + (1 + p[5]) * f;
                     *mx = s.Px(f * X / Z);
                     *my = s.Py(f * Y / Z);
                 });
}

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

class GeometryEstimate : public ::testing::Test {
protected:
    // A large reference frame keeps the rounding of generated pairs to whole pixels
    // (2e-4 sensor units here) small against the parameters being recovered.
    double focal = 1.2;
    CGeometry g{CSize(4000, 3000), &focal};
};

}  // namespace

TEST_F(GeometryEstimate, EstParamRecoversRotationsAndFoldsTranslationsIntoTheTransform)
{
    const double p[6] = {0.01, -0.02, 0.015, 0.004, -0.003, 0.002};
    CTwoPointList list;
    AddModelAPairs(list, g, p);
    // The residual measures the pairs against the model that made them.
    const double zero[6] = {};
    EXPECT_LT(g.CalcDiff(list, p), 1e-4 * g.CalcDiff(list, zero));

    EXPECT_EQ(g.EstParam(list, nullptr), 1);

    // Pixel rounding and the single-precision normal equations: the pan is nearly
    // interchangeable with the x translation (1e-3), the tilt with the y translation
    // (2e-4); the roll and the combinations that move the image are held to 1e-4.
    EXPECT_NEAR(g.GetParamAt(0), p[0], 2e-4);
    EXPECT_NEAR(g.GetParamAt(1), p[1], 1e-3);
    EXPECT_NEAR(g.GetParamAt(2), p[2], 1e-4);
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(g.GetParamAt(i), 0.0) << i;
    const double* t = g.GetTransform();
    EXPECT_NEAR(t[2], p[1] + p[3], 1e-4);
    EXPECT_NEAR(t[5], p[4] - p[0], 1e-4);
    EXPECT_NEAR(t[8], 1 + p[5], 1e-4);
    EXPECT_DOUBLE_EQ(t[1], -g.GetParamAt(2));
    EXPECT_DOUBLE_EQ(t[6], -g.GetParamAt(1));
}

TEST_F(GeometryEstimate, EstParamKeepsParametersTheFitCannotImproveButRebuildsTheTransform)
{
    // The pairs, all in the lower right quarter, fit the current parameters. Fitting the
    // roll alone assumes the pan and translations are zero, so the fitted roll absorbs
    // part of the shift and the set is worse: it must not be taken.
    const double p[6] = {0, 0.03, 0.02, 0.01, -0.005, 0};
    g.SetParam(p);
    CTwoPointList list;
    AddModelAPairs(list, g, p, CRect(2000, 1500, 3999, 2999));
    int rollOnly[] = {1, 2};

    g.EstParam(list, rollOnly);

    EXPECT_EQ(g.GetParamAt(0), p[0]);
    EXPECT_EQ(g.GetParamAt(1), p[1]);
    EXPECT_EQ(g.GetParamAt(2), p[2]);
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(g.GetParamAt(i), 0.0) << i;
    const double linear[9] = {1, -p[2], p[1] + p[3], p[2], 1, p[4] - p[0], -p[1], p[0], 1 + p[5]};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(g.GetTransform()[i], linear[i]) << i;
}

TEST_F(GeometryEstimate, ListSelectingTheRollFitsOnlyTheRoll)
{
    const double p[6] = {0, 0, 0.02, 0, 0, 0};
    CTwoPointList list;
    AddModelAPairs(list, g, p);
    // The other entries are neither read nor written, whatever they hold.
    double q[6] = {7, 7, 7, 7, 7, 7};
    int rollOnly[] = {1, 2};

    ASSERT_TRUE(g.CalcTransParam(list, q, rollOnly));

    EXPECT_NEAR(q[2], 0.02, 1e-5);
    for (int i : {0, 1, 3, 4, 5})
        EXPECT_EQ(q[i], 7.0) << i;
}

TEST(GeometryEstimate2, OnePixelShiftIsRecoveredAsTranslationInSensorUnits)
{
    double focal = 1.2;
    CGeometry g(CSize(640, 480), &focal);
    CTwoPointList list;
    AddGridPairs(list, 20, 20, 600, 440, 6, 5, [](double x, double y, double* mx, double* my) {
        *mx = x - 1;
        *my = y;
    });
    double zero[6] = {};
    // The residual is in reference pixels: a one-pixel shift costs f squared per pair.
    EXPECT_NEAR(g.CalcDiff2(list, zero), focal * focal, 1e-9);
    int shiftOnly[] = {2, 3, 4};

    const double residual = g.EstParam2(list, shiftOnly);

    // Single precision: 1e-4 of a pixel.
    const double pixel = 0.8 / 640;  // sensor width over reference width
    EXPECT_NEAR(g.GetParamAt(3), -pixel, 1e-4 * pixel);
    EXPECT_NEAR(g.GetParamAt(4), 0.0, 1e-4 * pixel);
    for (int i : {0, 1, 2, 5})
        EXPECT_EQ(g.GetParamAt(i), 0.0) << i;
    EXPECT_LT(residual, 1e-6);
    // The translations stay in the vector; the transform holds only the rotation.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(g.GetTransform()[i], kIdentity[i]) << i;
}

// A matcher's fraction belongs to the first point: second points a whole pixel to the
// left of first points that lie a quarter pixel further right are 1.25 pixels away.
TEST(GeometryEstimate2, FirstPointsAreReadWithTheirMeasuredFractions)
{
    double focal = 1.2;
    CGeometry g(CSize(640, 480), &focal);
    CTwoPointList list;
    AddGridPairs(list, 20, 20, 600, 440, 6, 5, [](double x, double y, double* mx, double* my) {
        *mx = x - 1;
        *my = y;
    });
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CTwoPoint<int>* pair = list.NextRecord(pos);
        pair->m_dbFstFracX = 0.25;
        pair->m_dbFstFracY = -0.5;
    }
    int shiftOnly[] = {2, 3, 4};

    EXPECT_LT(g.EstParam2(list, shiftOnly), 1e-6);

    const double pixel = 0.8 / 640;
    EXPECT_NEAR(g.GetParamAt(3), -1.25 * pixel, 1e-4 * pixel);
    EXPECT_NEAR(g.GetParamAt(4), 0.5 * pixel, 1e-4 * pixel);
}

TEST(GeometryEstimate2, ReturnsTheZeroParameterResidualWhenTheFitDoesNotImprove)
{
    double focal = 1.2;
    CGeometry g(CSize(640, 480), &focal);
    // Three pairs from the pixel 10 right and 10 below the centre to the centre: the
    // current translation explains them exactly.
    CTwoPointList list;
    for (int i = 0; i < 3; ++i)
        AddPair(list, 330, 250, 320, 240);
    const SensorAxes s(g);
    const double p[6] = {0, 0, 0, -s.X(330), -s.Y(250), 0};
    g.SetParam(p);
    ASSERT_NEAR(g.CalcDiff2(list, p), 0.0, 1e-20);
    // With every second point at the centre the z-translation column is zero, so this
    // fit fails.
    int zShift[] = {1, 5};

    const double residual = g.EstParam2(list, zShift);

    EXPECT_NEAR(residual, focal * focal * (10 * 10 + 10 * 10), 1e-9);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g.GetParamAt(i), p[i]) << i;
}

TEST(GeometryEstimate8, ProjectiveTransformIsRecoveredAndItsInverseUpdated)
{
    double focal = 1.0;
    CGeometry g(CSize(4000, 3000), &focal);
    const double h[8] = {1.02, 0.01, 0.005, -0.008, 0.99, -0.003, 0.02, -0.01};
    double kx, ky, cx, cy;
    g.GetSnrK2(&kx, &ky);
    g.GetSnrC2(&cx, &cy);
    CTwoPointList list;
    AddGridPairs(list, 0, 0, 3999, 2999, 9, 7, [&](double x, double y, double* mx, double* my) {
        const double x1 = x * kx - cx, y1 = y * ky - cy;
        const double d = h[6] * x1 + h[7] * y1 + focal;
        *mx = (focal * (h[0] * x1 + h[1] * y1 + h[2] * focal) / d + cx) / kx;
        *my = (focal * (h[3] * x1 + h[4] * y1 + h[5] * focal) / d + cy) / ky;
    });

    const double identity[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_LT(g.Calc8Diff(list, h), 1e-3 * g.Calc8Diff(list, identity));

    EXPECT_EQ(g.Est8Param(list, nullptr), 1);

    // Pixel rounding (2e-4 units) and single precision: 1e-3 on every entry.
    const double* t = g.GetTransform();
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(t[i], h[i], 1e-3) << i;
    EXPECT_EQ(t[8], 1.0);
    const double* inv = g.GetTransformInv();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += t[r * 3 + k] * inv[k * 3 + c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12) << r << c;
        }
}

// A single-precision solve of too few equations comes back with arbitrary values (a
// singular projective transform from one pair, for instance) that fit those pairs
// perfectly; none of it may reach the geometry.
TEST(GeometryEstimateDegenerate, PairsThatCannotDetermineAFitChangeNothing)
{
    struct Case {
        const char* name;
        int pairs;  // copies of one pair
    };
    const Case cases[] = {{"empty", 0}, {"one pair", 1}, {"one point thrice", 3}};
    using Estimator = std::function<void(CGeometry&, const CTwoPointList&)>;
    const Estimator estimators[] = {
        [](CGeometry& g, const CTwoPointList& l) { g.EstParam(l, nullptr); },
        [](CGeometry& g, const CTwoPointList& l) { g.EstParam2(l, nullptr); },
        [](CGeometry& g, const CTwoPointList& l) { g.Est8Param(l, nullptr); },
    };
    for (const Case& c : cases) {
        for (const Estimator& estimate : estimators) {
            double focal = 1.2;
            CGeometry g(CSize(640, 480), &focal);
            CTwoPointList list;
            for (int i = 0; i < c.pairs; ++i)
                AddPair(list, 100, 80, 104, 77);
            estimate(g, list);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(g.GetParamAt(i), 0.0) << c.name;
            for (int i = 0; i < 9; ++i) {
                EXPECT_EQ(g.GetTransform()[i], kIdentity[i]) << c.name;
                EXPECT_EQ(g.GetTransformInv()[i], kIdentity[i]) << c.name;
            }
        }
    }
    double focal = 1.2;
    CGeometry g(CSize(640, 480), &focal);
    CTwoPointList empty;
    EXPECT_EQ(g.CalcDiff2(empty, nullptr), 0.0);
}

TEST(GeometryEstimateDegenerate, MalformedParameterListsAreRefusedWithoutWriting)
{
    double focal = 1.2;
    CGeometry g(CSize(640, 480), &focal);
    CTwoPointList list;
    AddGridPairs(list, 20, 20, 600, 440, 4, 4, [](double x, double y, double* mx, double* my) {
        *mx = x + 2;
        *my = y;
    });
    int noneListed[] = {0};
    int tooMany[] = {7, 0, 1, 2, 3, 4, 5, 0};
    int beyondEnd[] = {1, 6};
    int negative[] = {1, -1};
    for (int* index : {noneListed, tooMany, beyondEnd, negative}) {
        double p[8] = {5, 5, 5, 5, 5, 5, 5, 5};
        EXPECT_FALSE(g.CalcTransParam(list, p, index)) << index[0] << " " << index[1];
        EXPECT_FALSE(g.CalcTransParam2(list, p, index));
        for (double v : p)
            EXPECT_EQ(v, 5.0);
    }
    int ninth[] = {1, 8};
    double h[8] = {};
    EXPECT_FALSE(g.Calc8Param(list, h, ninth));
}
