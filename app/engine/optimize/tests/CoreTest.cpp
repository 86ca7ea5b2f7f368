// The Levenberg-Marquardt core on a textbook curve fit and its damping rules, and the
// horizon root finder's status.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CameraRig.h"
#include "geometry/Units.h"
#include "numerics/LinearSolvers.h"
#include "optimize/COptimize.h"

namespace {

// y = a1 exp(-a2 x) + a3, and a model that no step can improve.
class CurveFit : public COptimize {
public:
    // Abscissae for Decay; data point i counts from 1 and reads xs[i - 1], so the vector must be
    // filled before the first step.
    std::vector<double> xs;
    float Decay(const float* a, CSize, float* value, float* d, const int& i)
    {
        const double x = xs[i - 1], ex = std::exp(-a[2] * x);
        *value = float(a[1] * ex + a[3]);
        d[1] = float(ex);
        d[2] = float(-a[1] * x * ex);
        d[3] = 1.0f;
        return 1.0f;
    }
    // Constant value with zero gradient, so curvature and step direction are zero whatever the
    // parameters.
    float Flat(const float*, CSize, float* value, float* d, const int&)
    {
        *value = 1.0f;
        d[1] = d[2] = d[3] = 0.0f;
        return 1.0f;
    }
};

// One-based work arrays for one fit of m parameters to n points, with unit weights and every
// parameter listed for fitting. The destructor frees with the same bounds as the allocation, which
// these offset arrays need.
struct Fit {
    explicit Fit(int n, int m)
        : ndata(n), ma(m), y(vector(1, n)), sig(vector(1, n)), a(vector(1, m)),
          lista(ivector(1, m)), covar(matrix(1, m, 1, m)), alpha(matrix(1, m, 1, m))
    {
        for (int i = 1; i <= n; ++i) sig[i] = 1.0f;
        for (int j = 1; j <= m; ++j) lista[j] = j;
    }
    ~Fit()
    {
        free_matrix(alpha, 1, ma, 1, ma);
        free_matrix(covar, 1, ma, 1, ma);
        free_ivector(lista, 1, ma);
        free_vector(a, 1, ma);
        free_vector(sig, 1, ndata);
        free_vector(y, 1, ndata);
    }
    // alamda carries the phase between calls: -1 starts a fit, the core then keeps its damping
    // there, and 0 asks for the closing call that fills covar.
    int Step(COptimize& o)
    {
        return o.Nonlin_least_squares(y, sig, ndata, a, ma, lista, ma, covar, alpha, &chisq,
                                      &alamda, CSize(1, 1));
    }
    int ndata, ma;
    float *y, *sig, *a;
    int* lista;
    float **covar, **alpha;
    float chisq = 0, alamda = -1;
};

TEST(OptimizeCore, FitsAnExponentialDecay)
{
    CurveFit model;
    // The cast turns a CurveFit member pointer into a base-class one; calling through it is
    // defined because the object itself is a CurveFit.
    model.SelectModel(static_cast<COptimize::ModelFn>(&CurveFit::Decay));
    Fit fit(20, 3);
    for (int i = 0; i < 20; ++i) {
        model.xs.push_back(0.25 * i);
        fit.y[i + 1] = float(2.5 * std::exp(-1.3 * 0.25 * i) + 0.5);
    }
    fit.a[1] = 1.0f;
    fit.a[2] = 0.5f;
    fit.a[3] = 0.0f;
    ASSERT_EQ(fit.Step(model), 1);
    const float firstChisq = fit.chisq;
    int failures = 0;
    // A single failure may just mean that the damping was too small, and the next call tries a
    // larger one; two in a row, or 200 calls, end the fit.
    for (int step = 0; step < 200 && failures < 2; ++step) {
        const float before = fit.chisq;
        fit.Step(model);
        failures = fit.chisq < before ? 0 : failures + 1;
    }
    // Copied first, since the closing call must be shown to leave them bit for bit.
    const float a[3] = {fit.a[1], fit.a[2], fit.a[3]};
    const float chisq = fit.chisq;
    fit.alamda = 0.0f;
    EXPECT_EQ(fit.Step(model), 1);
    // The finishing call touches neither the parameters nor chi-square.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(fit.a[j + 1], a[j]);
    EXPECT_EQ(fit.chisq, chisq);
    EXPECT_NEAR(a[0], 2.5, 1e-3);
    EXPECT_NEAR(a[1], 1.3, 1e-3);
    EXPECT_NEAR(a[2], 0.5, 1e-3);
    EXPECT_LT(chisq, 1e-8f * firstChisq + 1e-9f);
    // The covariance is spread over the parameters and symmetric.
    EXPECT_GT(fit.covar[2][2], 0.0f);
    EXPECT_EQ(fit.covar[1][3], fit.covar[3][1]);
}

TEST(OptimizeCore, AStepThatDoesNotLowerChiSquareRaisesTheDamping)
{
    CurveFit model;
    model.SelectModel(static_cast<COptimize::ModelFn>(&CurveFit::Flat));
    Fit fit(4, 3);
    fit.a[1] = 0.25f;
    // All-zero curvature: the damped diagonal is the damping itself, still solvable.
    ASSERT_EQ(fit.Step(model), 1);
    EXPECT_FLOAT_EQ(fit.alamda, 0.1f);  // the first step at 0.01 failed
    // Four points of unit weight with residuals of size 1 give 4.
    EXPECT_EQ(fit.chisq, 4.0f);
    fit.Step(model);
    // A rejected step multiplies the damping by ten: 0.01, 0.1, 1.0.
    EXPECT_FLOAT_EQ(fit.alamda, 1.0f);
    EXPECT_EQ(fit.a[1], 0.25f);
    fit.alamda = 0.0f;
    EXPECT_EQ(fit.Step(model), 1);
}

TEST(OptimizeCore, RefusesAnInvalidFitListBeforeAnyWork)
{
    struct Case {
        const char* name;
        int list[3];
    };
    const Case cases[] = {{"twice", {1, 1, 3}}, {"out of range", {1, 2, 7}}};
    CurveFit model;
    model.SelectModel(static_cast<COptimize::ModelFn>(&CurveFit::Flat));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fit fit(4, 3);
        // {1, 1, 3} names parameter 1 twice and omits 2; {1, 2, 7} goes past the three parameters.
        for (int j = 0; j < 3; ++j) fit.lista[j + 1] = c.list[j];
        EXPECT_EQ(fit.Step(model), 0);
        // Both values are still those Fit started with, so the refusal came before any state was
        // set up.
        EXPECT_EQ(fit.alamda, -1.0f);
        EXPECT_EQ(fit.chisq, 0.0f);
    }
    // A step without an initialised fit is refused too.
    Fit fit(4, 3);
    // A positive damping claims a fit in progress, though no call with a negative one came first.
    fit.alamda = 1.0f;
    EXPECT_EQ(fit.Step(model), 0);
}

TEST(OptimizeCore, RootFinderReportsFailureAsAStatus)
{
    // A single image tilted about x: its horizon function vanishes at h = -tan(tilt).
    struct Case {
        double tiltDeg;
        COptimize::RootStatus status;
    };
    // The roots are -0.087, 0.213 and -0.577; the last lies outside the interval searched, so no
    // sign change is seen.
    const Case cases[] = {{5.0, COptimize::ROOT_FOUND},
                          {-12.0, COptimize::ROOT_FOUND},
                          {30.0, COptimize::ROOT_NO_SIGN_CHANGE}};
    const rig::Cameras cams{CSize(64, 48), 1.0, {}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiltDeg);
        CParamBox r;
        // The horizon terms read the inverse transform, so the transposed tilt makes them see
        // Rx(tilt) itself, with v = -sin(tilt) - h cos(tilt).
        rig::SetWhole(r, rig::Transposed(rig::Rx(DEGtoRAD(c.tiltDeg))), cams);
        CParamBox* records[1] = {&r};
        COptimize o(records, &cams.focal, 2, 1, nullptr);
        // A mark for an unwritten output: a failed search must leave 42.
        double height = 42.0;
        EXPECT_EQ(o.GetOptimizeHor(&height), c.status);
        if (c.status == COptimize::ROOT_FOUND) {
            EXPECT_NEAR(height, -std::tan(DEGtoRAD(c.tiltDeg)), 0.01);
            // The least-squares form finds the same height.
            double lsq = 42.0;
            EXPECT_TRUE(o.GetOptimizeHor(CSize(64, 48), &lsq));
            EXPECT_NEAR(lsq, -std::tan(DEGtoRAD(c.tiltDeg)), 1e-3);
        } else {
            EXPECT_EQ(height, 42.0);
        }
    }
}

}  // namespace
