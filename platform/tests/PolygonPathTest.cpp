#include "path/PolygonPath.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::PolygonPath;

TEST(PolygonPath, RectangleContainsInteriorAndReportsBounds)
{
    PolygonPath path;
    path.appendRect(10, 20, 30, 40);
    EXPECT_TRUE(path.contains(11, 21));
    EXPECT_TRUE(path.contains(39.5, 59.5));
    EXPECT_FALSE(path.contains(9, 30));
    EXPECT_FALSE(path.contains(41, 30));
    EXPECT_FALSE(path.contains(20, 61));
    auto b = path.bounds();
    EXPECT_EQ(b.x, 10);
    EXPECT_EQ(b.y, 20);
    EXPECT_EQ(b.width, 30);
    EXPECT_EQ(b.height, 40);
}

TEST(PolygonPath, OpenSubpathIsTestedAsClosed)
{
    PolygonPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(0, 10);  // no closePath: the test closes it itself
    EXPECT_TRUE(path.contains(2, 2));
    EXPECT_FALSE(path.contains(8, 8));
}

TEST(PolygonPath, NonZeroWindingKeepsOverlapInside)
{
    // Two rectangles wound the same way: their overlap has winding 2, still inside.
    PolygonPath path;
    path.appendRect(0, 0, 10, 10);
    path.appendRect(5, 5, 10, 10);
    EXPECT_TRUE(path.contains(7, 7));
    EXPECT_TRUE(path.contains(2, 2));
    EXPECT_TRUE(path.contains(12, 12));
    EXPECT_FALSE(path.contains(12, 2));
}

TEST(PolygonPath, ManyEdgesUseTheBandIndexCorrectly)
{
    // A regular 720-gon of radius 100 around (200, 200): the band index must give the
    // same answers as the circle.
    PolygonPath path;
    const int n = 720;
    for (int i = 0; i < n; ++i) {
        double t = 2 * 3.141592653589793 * i / n;
        double x = 200 + 100 * std::cos(t), y = 200 + 100 * std::sin(t);
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    path.closePath();
    for (int y = 90; y <= 310; y += 7) {
        for (int x = 90; x <= 310; x += 7) {
            double r2 = (x - 200.0) * (x - 200.0) + (y - 200.0) * (y - 200.0);
            if (std::abs(std::sqrt(r2) - 100) < 0.5)
                continue;  // too near the boundary to say
            EXPECT_EQ(path.contains(x, y), r2 < 100 * 100) << x << "," << y;
        }
    }
}

TEST(PolygonPath, EmptyAfterRemoveAll)
{
    PolygonPath path;
    path.appendRect(0, 0, 5, 5);
    path.removeAllPoints();
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(path.contains(1, 1));
    auto b = path.bounds();
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
}
