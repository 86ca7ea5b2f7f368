// The focal length a pair's matches show: points of a scene seen by a camera turned between
// two shots, at a known focal length, stitched at that focal length and at others.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "registration/FocalFit.h"

namespace {

const CSize kSize(400, 300);

struct Matches {
    std::vector<CDoublePoint> first, second;
};

// A grid of points over the right part of the first photo, and where a camera of focal length
// f (pixels) panned by `panDeg` and tilted by `tiltDeg` sees them; every point is off by up to
// `scatter` pixels this way or that (uneven depth, a lens's distortion), and every seventh is
// `outlier` pixels off (a moving figure).
Matches Panned(double f, double panDeg, double tiltDeg, double scatter = 0, double outlier = 0)
{
    const double p = panDeg * M_PI / 180, t = tiltDeg * M_PI / 180;
    Matches m;
    int k = 0;
    for (double y = 20; y <= 280; y += 20)
        for (double x = 250; x <= 390; x += 20, ++k) {
            // The ray of (x, y), turned about the vertical axis, then about the horizontal one.
            const double dx = x - 200, dy = y - 150;
            const double ax = std::cos(p) * dx - std::sin(p) * f, az = std::sin(p) * dx + std::cos(p) * f;
            const double by = std::cos(t) * dy - std::sin(t) * az, bz = std::sin(t) * dy + std::cos(t) * az;
            CDoublePoint second(f * ax / bz + 200, f * by / bz + 150);
            second.x += scatter * std::sin(2.3 * k);
            second.y += scatter * std::cos(1.7 * k);
            if (k % 7 == 0)
                second.y += outlier;
            m.first.emplace_back(x, y);
            m.second.push_back(second);
        }
    return m;
}

TEST(FocalFit, FindsTheFocalLengthThePointsWereSeenAt)
{
    const double f = 480;
    struct Case {
        double used;  // times f
        bool wrong;
    };
    for (const Case c : {Case{1.0, false}, Case{0.5, true}, Case{2.0, true}, Case{0.7, true}, Case{1.1, false}}) {
        SCOPED_TRACE(c.used);
        const Matches m = Panned(f, 30, 4);
        const FocalFit fit = FitFocalLength(m.first, m.second, kSize, c.used * f);
        ASSERT_TRUE(fit.measured);
        EXPECT_NEAR(fit.factor * c.used, 1.0, 0.01);
        EXPECT_LT(fit.apartBest, 0.05);
        EXPECT_EQ(ShowsWrongFocal(fit, 2.0), c.wrong) << fit.apartUsed << " px at the focal length used";
    }
}

// Photos that stay apart for something no focal length mends are not said to be at the wrong
// one; a few matches of a moving figure do not hide a wrong one.
TEST(FocalFit, ApartForAnotherReasonIsNoWrongFocalLength)
{
    const double f = 480;
    const Matches near = Panned(f, 30, 0, 4.0);
    FocalFit fit = FitFocalLength(near.first, near.second, kSize, f);
    ASSERT_TRUE(fit.measured);
    EXPECT_GT(fit.apartUsed, 2.0);
    EXPECT_FALSE(ShowsWrongFocal(fit, 2.0));

    const Matches moving = Panned(f, 30, 0, 0, 25.0);
    fit = FitFocalLength(moving.first, moving.second, kSize, 0.5 * f);
    EXPECT_NEAR(fit.factor * 0.5, 1.0, 0.01);
    EXPECT_TRUE(ShowsWrongFocal(fit, 2.0));

    // Too few matches tell nothing.
    Matches few = Panned(f, 30, 0);
    few.first.resize(8);
    few.second.resize(8);
    EXPECT_FALSE(FitFocalLength(few.first, few.second, kSize, 0.5 * f).measured);
}

}  // namespace
