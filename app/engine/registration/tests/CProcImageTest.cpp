#include "registration/CProcImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "MatchFixtures.h"
#include "geometry/Mapping.h"
#include "port/CRgn.h"

using matchtest::At;
using matchtest::Fill;

namespace {

// Green carries the pattern; blue and red differ, so a wrong channel shows.
samples::RgbImage Pattern(int width, int height)
{
    samples::RgbImage image;
    image.width = width;
    image.height = height;
    image.bgr.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[1] = uint8_t((x * 7 + y * 13 + (x * y) % 11) % 256);
            p[0] = uint8_t(255 - p[1]);
            p[2] = uint8_t(x + y);
        }
    return image;
}

int MeanGreen(const samples::RgbImage& image, int x0, int x1, int y0, int y1)
{
    int sum = 0, n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x, ++n)
            sum += image.pixel(x, y)[1];
    return sum / n;
}

// A reduction of a photo's green into c.cx x c.cy boxes of (2 halfX + 1) x (2 halfY + 1)
// pixels, spread so that the last box ends on the last pixel.
struct BoxCase {
    int width, height, cx, cy, halfX, halfY;
};

void ExpectBoxMeans(const samples::RgbImage& photo, const BoxCase& c)
{
    CDib dib;
    dib.SetDibHandle(testsupport::MakeDibHandle(photo));
    CProcImage image;
    ASSERT_TRUE(image.Create(dib, CSize(c.cx, c.cy)));
    EXPECT_EQ(image.GetRect(), CRect(0, 0, c.cx, c.cy));
    const double dx = c.cx > 1 ? double(c.width - 2 * c.halfX - 1) / (c.cx - 1) : 0;
    const double dy = c.cy > 1 ? double(c.height - 2 * c.halfY - 1) / (c.cy - 1) : 0;
    for (int i = 0; i < c.cy; ++i)
        for (int j = 0; j < c.cx; ++j) {
            const int x = int(j * dx + c.halfX), y = int(i * dy + c.halfY);
            ASSERT_EQ(At(image, j, i),
                      MeanGreen(photo, x - c.halfX, x + c.halfX, y - c.halfY, y + c.halfY))
                << "at " << j << "," << i;
        }
}

}  // namespace

TEST(CProcImageFromDib, ReducesWithBoxesSpreadSoTheLastEndsOnTheLastPixel)
{
    // The search copies' sizes: boxes that tile the photo, that overlap, and that differ
    // between the axes.
    const BoxCase cases[] = {{640, 480, 64, 48, 5, 5},
                             {400, 300, 160, 120, 1, 1},
                             {400, 300, 80, 60, 2, 2},
                             {401, 300, 80, 120, 2, 1}};
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.cx << "x" << c.cy);
        ExpectBoxMeans(Pattern(c.width, c.height), c);
    }
}

TEST(CProcImageFromDib, FullSizeIsTheGreenChannelRowsFromTheTop)
{
    // An odd width pads every DIB row; the DIB stores rows bottom-up.
    const samples::RgbImage photo = Pattern(37, 5);
    CProcImage image;
    ASSERT_TRUE(matchtest::FromPhoto(image, photo));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(At(image, x, y), photo.pixel(x, y)[1]) << x << "," << y;
}

TEST(CProcImageFromDib, RefusesSizesItCannotServe)
{
    const samples::RgbImage photo = Pattern(6, 4);
    struct Case {
        CSize size;
        bool made;
    } cases[] = {
        {{1, 1}, true},  {{2, 2}, true},   {{6, 4}, true},  {{0, 3}, false},
        {{3, -1}, false}, {{7, 4}, false}, {{6, 5}, false},
    };
    for (const Case& c : cases) {
        CDib dib;
        dib.SetDibHandle(testsupport::MakeDibHandle(photo));
        CProcImage image;
        EXPECT_EQ(image.Create(dib, c.size), c.made) << c.size.cx << "x" << c.size.cy;
        EXPECT_EQ(image.m_hImage != 0, c.made);
    }

    // One pixel: the box of the whole odd extent, centred (columns 0..4, rows 0..2).
    CDib dib;
    dib.SetDibHandle(testsupport::MakeDibHandle(photo));
    CProcImage image;
    ASSERT_TRUE(image.Create(dib, CSize(1, 1)));
    EXPECT_EQ(At(image, 0, 0), MeanGreen(photo, 0, 4, 0, 2));
}

TEST(CProcImageFromDib, OutOfMemoryLeavesItEmpty)
{
    CDib dib;
    dib.SetDibHandle(testsupport::MakeDibHandle(Pattern(8, 8)));
    CProcImage image;
    GlobalAllocFailAfter(1);
    EXPECT_FALSE(image.Create(dib, CSize(4, 4)));
    GlobalAllocFailAfter(0);
    EXPECT_EQ(image.m_hImage, 0u);
    EXPECT_EQ(image.m_nWidth, 0);
    EXPECT_EQ(image.LockProcImgHandle(), nullptr);
    EXPECT_FALSE(image.UnlockProcImgHandle());
}

TEST(CProcImageThroughGeometry, CapsSampledWhiteAndMarksOutsideWith255)
{
    CProcImage source;
    Fill(source, 10, 8, [](int, int) { return 255; });
    matchtest::ShiftGeometry g(CSize(10, 8), 0, 0);
    CProcImage image;
    ASSERT_TRUE(image.Create2(&g.geometry, &source, CRect(-3, 0, 13, 8)));
    EXPECT_EQ(image.GetRect(), CRect(-3, 0, 13, 8));
    for (int c = 0; c < 16; ++c) {
        const int x = c - 3;
        EXPECT_EQ(At(image, c, 4), (x >= 0 && x < 10) ? 254 : 255) << "column " << x;
    }
    EXPECT_EQ(source.m_pBits, nullptr);  // the source's cached pointer is released
}

TEST(CProcImageThroughGeometry, InterpolatesJustLeftOfTheFirstColumn)
{
    // Frame column 0 samples x = -0.5: it truncates to column 0 and extrapolates.
    CProcImage source;
    Fill(source, 10, 8, [](int x, int) { return 100 + 20 * x; });
    matchtest::ShiftGeometry g(CSize(10, 8), -0.5, 0);
    CProcImage image;
    ASSERT_TRUE(image.Create2(&g.geometry, &source, CRect(0, 0, 4, 8)));
    EXPECT_EQ(At(image, 0, 3), 90);
    EXPECT_EQ(At(image, 1, 3), 110);
    EXPECT_EQ(At(image, 2, 3), 130);
}

TEST(CProcImageThroughGeometry, SourceRectangleSetsFrameAndOutline)
{
    CProcImage source;
    Fill(source, 20, 8, [](int x, int y) { return 10 * y + x; });
    matchtest::ShiftGeometry g(CSize(20, 8), 5, 0);  // frame p shows source p + 5
    CProcImage image;
    ASSERT_TRUE(image.Create(&g.geometry, &source, CRect(5, 0, 15, 8)));
    EXPECT_EQ(image.GetRect(), CRect(0, 0, 10, 8));
    ASSERT_NE(image.m_pPoints, nullptr);
    const CPoint expected[4] = {{0, 0}, {0, 8}, {10, 8}, {10, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CPoint(image.m_pPoints[i]), expected[i]) << i;
    EXPECT_EQ(At(image, 0, 2), 25);
    EXPECT_EQ(At(image, 9, 6), 74);
}

TEST(CProcImageThroughGeometry, AbsurdGeometriesGiveOutsidePixelsOnly)
{
    CProcImage source;
    Fill(source, 10, 8, [](int x, int y) { return x + y; });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double dx;
        double p5;  // added to the depth; -focal puts every ray in the image plane
    } cases[] = {
        {"huge shift", 1e12, 0}, {"minus huge shift", -1e12, 0}, {"NaN shift", nan, 0},
        {"zero depth", 0, -1.2},
    };
    for (const Case& c : cases) {
        matchtest::ShiftGeometry g(CSize(10, 8), c.dx, 0);
        g.geometry.SetParamAt(5, c.p5);
        CProcImage image;
        ASSERT_TRUE(image.Create2(&g.geometry, &source, CRect(-2, -2, 12, 10))) << c.name;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 14; ++x)
                ASSERT_EQ(At(image, x, y), 255) << c.name << " at " << x << "," << y;
    }
}

TEST(CProcImageThroughGeometry, GeometryLargerThanSourceNeverReadsBeyondIt)
{
    CProcImage source;
    Fill(source, 10, 8, [](int, int) { return 40; });
    matchtest::ShiftGeometry g(CSize(200, 160), 0, 0);
    CProcImage image;
    ASSERT_TRUE(image.Create2(&g.geometry, &source, CRect(0, 0, 30, 30)));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(At(image, x, y), (x < 10 && y < 8) ? 40 : 255) << x << "," << y;
}

TEST(CProcImageThroughGeometry, OutOfMemoryKeepsOutlineButNoPixels)
{
    CProcImage source;
    Fill(source, 10, 8, [](int, int) { return 1; });
    matchtest::ShiftGeometry g(CSize(10, 8), 0, 0);
    CProcImage image;
    GlobalAllocFailAfter(1);
    EXPECT_FALSE(image.Create2(&g.geometry, &source, CRect(0, 0, 10, 8)));
    GlobalAllocFailAfter(0);
    EXPECT_EQ(image.m_hImage, 0u);
    EXPECT_EQ(image.m_nWidth, 0);
    EXPECT_NE(image.m_pRgn, nullptr);
    EXPECT_NE(image.m_pPoints, nullptr);
}

TEST(CProcImageRegion, CornersTestHalfOpenEdges)
{
    CProcImage source;
    Fill(source, 20, 16, [](int, int) { return 1; });
    matchtest::ShiftGeometry g(CSize(20, 16), 0, 0);
    CProcImage image;
    ASSERT_TRUE(image.Create2(&g.geometry, &source, CRect(0, 0, 20, 16)));

    struct Case {
        CRect rect;
        CRect bounds;
        bool inRegion;
        bool inBoth;
    } cases[] = {
        {{2, 2, 10, 10}, {0, 0, 20, 16}, true, true},
        {{0, 0, 19, 15}, {0, 0, 20, 16}, true, true},
        {{2, 2, 20, 10}, {0, 0, 21, 17}, false, false},  // right edge on the outline
        {{2, 2, 10, 16}, {0, 0, 21, 17}, false, false},  // bottom edge on the outline
        {{-1, 2, 10, 10}, {-5, 0, 20, 16}, false, false},
        {{2, 2, 10, 10}, {0, 0, 10, 16}, true, false},  // right edge on the bounds
        {{2, 2, 10, 10}, {0, 0, 20, 10}, true, false},  // bottom edge on the bounds
        {{2, 2, 10, 10}, {3, 0, 20, 16}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image.RectInRegion(c.rect), c.inRegion)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
        EXPECT_EQ(image.RectInRegion(c.rect, c.bounds), c.inBoth)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }

    CProcImage plain;  // made from a DIB: no region at all
    Fill(plain, 20, 16, [](int, int) { return 1; });
    EXPECT_FALSE(plain.RectInRegion(CRect(2, 2, 10, 10)));
}

TEST(CProcImageLifecycle, EmptyingKeepsThePosition)
{
    CProcImage source;
    Fill(source, 10, 8, [](int, int) { return 7; });
    matchtest::ShiftGeometry g(CSize(10, 8), 0, 0);
    CProcImage image;
    ASSERT_TRUE(image.Create2(&g.geometry, &source, CRect(3, 2, 8, 6)));
    ASSERT_NE(image.LockProcImgHandle(), nullptr);
    EXPECT_EQ(image.LockProcImgHandle(), image.m_pBits);
    EXPECT_TRUE(image.UnlockProcImgHandle());
    EXPECT_EQ(image.m_pBits, nullptr);

    image.EmptyProcImage();
    EXPECT_EQ(image.m_hImage, 0u);
    EXPECT_EQ(image.m_pPoints, nullptr);
    EXPECT_EQ(image.m_pRgn, nullptr);
    EXPECT_EQ(image.GetRect(), CRect(3, 2, 3, 2));
}

namespace {

// Bytes with no pattern a wrong stride, channel or window edge could still match.
samples::RgbImage Noise(int width, int height, unsigned seed)
{
    samples::RgbImage image;
    image.width = width;
    image.height = height;
    image.bgr.resize(size_t(width) * height * 3);
    std::mt19937 random(seed);
    for (uint8_t& byte : image.bgr)
        byte = uint8_t(random());
    return image;
}

// Bilinear at (x, y) as the resampling's rule has it: the pixel itself on the last column
// or row, truncation toward zero (so that (-1, 0) weighs column or row 0 from the left),
// 255 beyond the image and 254 for a white inside.
int Bilinear(CProcImage& source, double x, double y)
{
    const int w = source.m_nWidth, h = source.m_nHeight;
    if (!(x > -1.0 && x < w && y > -1.0 && y < h))
        return 255;
    const int ix = int(x), iy = int(y);
    if (ix == w - 1 || iy == h - 1) {
        const int v = At(source, ix, iy);
        return v == 255 ? 254 : v;
    }
    const double fx = x - ix, fy = y - iy;
    const double v = At(source, ix, iy) * (1 - fx) * (1 - fy) + At(source, ix + 1, iy) * fx * (1 - fy) +
                     At(source, ix, iy + 1) * (1 - fx) * fy + At(source, ix + 1, iy + 1) * fx * fy;
    return std::clamp(int(v + 0.5), 0, 254);
}

}  // namespace

TEST(CProcImageFromDib, ReducesRandomBytesToTheBoxMeansOfEveryShape)
{
    // Boxes wider than high and the reverse, one-pixel boxes spaced wider than a pixel,
    // single rows and columns, a box as tall as nearly the whole photo, odd widths whose
    // rows are padded.
    const BoxCase cases[] = {{37, 23, 5, 3, 4, 6},      {400, 300, 399, 299, 0, 0}, {401, 301, 267, 201, 1, 1},
                             {9, 1000, 9, 2, 0, 499},   {1000, 1, 3, 1, 250, 0},    {31, 17, 1, 1, 15, 8},
                             {640, 480, 80, 60, 4, 4}};
    unsigned seed = 1;
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.cx << "x" << c.cy);
        ExpectBoxMeans(Noise(c.width, c.height, seed++), c);
    }
}

TEST(CProcImageThroughGeometry, SamplesWhereTheGeometryPutsEveryFramePixel)
{
    // A roll and a depth term mix a pixel's column and row into both source coordinates,
    // which a plain shift never shows; the frame reaches past the source on every side.
    CProcImage source;
    std::mt19937 random(7);
    Fill(source, 40, 30, [&](int, int) { return uint8_t(random()); });
    matchtest::ShiftGeometry g(CSize(40, 30), 3.25, -2.5);
    g.geometry.SetParamAt(2, 0.09);
    g.geometry.SetParamAt(5, 0.03);
    g.geometry.SetTransform(nullptr);
    const CRect frame(-6, -5, 47, 36);
    CProcImage image;
    ASSERT_TRUE(image.Create2(&g.geometry, &source, frame));
    int inside = 0;
    for (int Y = frame.top; Y < frame.bottom; ++Y)
        for (int X = frame.left; X < frame.right; ++X) {
            CDoublePoint q;
            ASSERT_EQ(g.geometry.GetPoint(CDoublePoint(X, Y), &q, MAPPING_PLANE), 1);
            // The geometry's own mapping may round apart from the resampling's in the last
            // bit: a pixel that close to an edge of the rule is not judged.
            const double nearX = std::min(std::abs(q.x - std::round(q.x)), std::abs(q.x + 1));
            const double nearY = std::min(std::abs(q.y - std::round(q.y)), std::abs(q.y + 1));
            if (nearX < 1e-9 || nearY < 1e-9)
                continue;
            const int expected = Bilinear(source, q.x, q.y);
            const int got = At(image, X - frame.left, Y - frame.top);
            inside += expected != 255;
            if (expected == 255)
                ASSERT_EQ(got, 255) << X << "," << Y;
            else
                ASSERT_NEAR(got, expected, 1) << X << "," << Y;
        }
    EXPECT_GT(inside, 40 * 30 / 2);
}
