/*
 * Checks the polynomial fit against samples of known polynomials, then its limits on degree and
 * point count, and its result for a singular system. Coefficients run from the constant term
 * upwards, so the array needs m + 1 entries.
 */
#include "numerics/Lstsq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(PolynomialFit, LineThroughThreePoints) {
    double x[] = {0, 1, 2};
    double y[] = {1, 3, 5};
    double coef[2] = {};
    ASSERT_EQ(lstsq(x, y, 3, 1, coef), 1);
    EXPECT_NEAR(coef[0], 1, 1e-12);
    EXPECT_NEAR(coef[1], 2, 1e-12);
}

TEST(PolynomialFit, RecoversAQuadraticFromNoiselessSamples) {
    std::vector<double> x, y;
    for (int i = -3; i <= 4; ++i) {
        x.push_back(i * 0.5);
        y.push_back(1.5 - 2 * x.back() + 0.25 * x.back() * x.back());
    }
    const double expected[] = {1.5, -2, 0.25, 0};
    // Degree 3 must find the cubic term absent.
    for (int m : {2, 3}) {
        // The 9s are wrong for every coefficient, so an entry the fit failed to write would be
        // noticed.
        double coef[4] = {9, 9, 9, 9};
        ASSERT_EQ(lstsq(x.data(), y.data(), static_cast<int>(x.size()), m, coef), 1) << m;
        for (int i = 0; i <= m; ++i) EXPECT_NEAR(coef[i], expected[i], 1e-10) << m << ": " << i;
    }
}

TEST(PolynomialFit, RefusesDegreesOutsideOneToTwentyOrNotBelowThePointCount) {
    std::vector<double> x(30), y(30);
    for (int i = 0; i < 30; ++i) x[i] = y[i] = i;
    const struct { int n, m; } refused[] = {{3, 3}, {3, 4}, {30, 21}, {30, 0}, {30, -1}};
    for (const auto& c : refused) {
        // The 7 must survive a refusal, showing that coef is not touched.
        double coef[32] = {7};
        EXPECT_EQ(lstsq(x.data(), y.data(), c.n, c.m, coef), 0) << c.n << ", " << c.m;
        EXPECT_EQ(coef[0], 7);
    }
    double coef[21] = {};
    // Degree 20 is the highest accepted. Only the return value is checked, not the coefficients.
    EXPECT_EQ(lstsq(x.data(), y.data(), 30, 20, coef), 1);
}

TEST(PolynomialFit, SingularSystemYieldsNonNumbersRatherThanARefusal) {
    // All x equal: the normal equations are singular and there is no pivot test.
    double x[] = {2, 2, 2};
    double y[] = {1, 2, 3};
    double coef[2] = {};
    EXPECT_EQ(lstsq(x, y, 3, 1, coef), 1);
    // The sums for x = 2 are 3, 6 and 12, so elimination leaves 12 - 6 * 6 / 3 = 0 as a divisor. A
    // return of 1 therefore does not promise finite coefficients.
    EXPECT_FALSE(std::isfinite(coef[0]) && std::isfinite(coef[1]));
}
