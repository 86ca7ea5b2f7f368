// The column projection four columns at a time gives the plain loop's doubles bit for bit.
#include "renderers/ColumnProjection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(ColumnProjection, FourAtATimeGivesThePlainLoopsValues)
{
    // The fixed seed repeats the same 200 cases on each run, so a failing trial number can be
    // reproduced.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> any(-2.0, 2.0), offset(-500.0, 500.0);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        RenderGeometry g;
        for (double& t : g.T)
            t = any(random);
        // Keeps f between 0.2 and 1.8, so it never reaches zero or turns negative.
        g.f = 1 + any(random) * 0.4;
        g.diag = 1000 + offset(random);
        g.t3 = any(random), g.t4 = any(random), g.t5 = any(random);
        const ProjectionScale s{1, 1, 1, 1, offset(random), offset(random)};
        const int count = 1 + int(random() % 40);
        std::vector<double> terms(size_t(count) * kColumnTerms);
        for (double& t : terms)
            t = any(random);
        const int first = int(random() % size_t(count));
        // Both ends are inclusive: with count 10 and first 7, last falls in 7 to 9, so the range
        // is never empty and may start or end off a multiple of four.
        const int last = first + int(random() % size_t(count - first + 1));
        const double vy = any(random), c12 = any(random);
        const size_t n = size_t(last - first) + 1;
        // The same filler in both pairs makes an element that just one routine writes show up as a
        // difference, unless the result is exactly -7.
        std::vector<double> plainX(n, -7), plainY(n, -7), wideX(n, -7), wideY(n, -7);
        ProjectColumnsPlain(g, s, vy, c12, terms.data(), count, first, last, plainX.data(),
                            plainY.data());
        ProjectColumns(g, s, vy, c12, terms.data(), count, first, last, wideX.data(),
                       wideY.data());
        // Comparing bytes is stricter than ==: 0.0 and -0.0 differ here, while identical NaNs
        // match.
        EXPECT_EQ(std::memcmp(plainX.data(), wideX.data(), n * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(plainY.data(), wideY.data(), n * sizeof(double)), 0);
    }
}

}  // namespace
