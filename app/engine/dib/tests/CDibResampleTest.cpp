#include "dib/CDib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dib/DibPick.h"
#include "dib/tests/DibTestSupport.h"
#include "dib/DibRows.h"
#include "GlobalMemory.h"
#include "threads/LinePool.h"

using namespace dibtest;

namespace {

uint8_t Noise(int x, int y, int c)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(c + 1) * 83492791u;
    return uint8_t(h ^ h >> 13);
}

struct ResizeCase {
    int ws, hs, w, h;
    int hx, hy;  // the half windows, worked out by hand
};

// The window centre of target pixel i: centres spread evenly from the first half window
// to the last pixel, truncated; one target pixel is centred on the source.
int WindowCentre(int i, int source, int target, int half)
{
    if (target == 1)
        return half;
    const double step = double(source - 2 * half - 1) / double(target - 1);
    return int(std::floor(double(i) * step + double(half)));
}

// The mean of each channel over the window around the centres the resize defines,
// summed the slow way.
void ExpectBoxAverages(CDib& source, CDib& target, const ResizeCase& c)
{
    const uint32_t count = uint32_t((2 * c.hx + 1) * (2 * c.hy + 1));
    for (int r = 0; r < c.h; ++r) {
        const int cy = WindowCentre(r, c.hs, c.h, c.hy);
        ASSERT_GE(cy - c.hy, 0);
        ASSERT_LT(cy + c.hy, c.hs);
        for (int col = 0; col < c.w; ++col) {
            const int cx = WindowCentre(col, c.ws, c.w, c.hx);
            ASSERT_GE(cx - c.hx, 0);
            ASSERT_LT(cx + c.hx, c.ws);
            for (int k = 0; k < 3; ++k) {
                uint32_t sum = 0;
                for (int y = cy - c.hy; y <= cy + c.hy; ++y)
                    for (int x = cx - c.hx; x <= cx + c.hx; ++x)
                        sum += BlockPixel(source.m_hDib, x, y, k);
                ASSERT_EQ(BlockPixel(target.m_hDib, col, r, k), sum / count)
                    << "target " << col << "," << r << " channel " << k;
            }
        }
    }
}

TEST(DibResize, AveragesBoxWindowsOfTheSource)
{
    const ResizeCase cases[] = {
        {1000, 800, 500, 400, 1, 1},  // 3 x 3 windows, two source pixels apart
        {7, 5, 3, 2, 2, 2},
        {3, 3, 3, 3, 1, 1},      // 3 / 2 + 0.5 is exactly 2
        {4, 6, 2, 2, 1, 2},      // two pixels: the windows are narrowed to fit
        {5, 3, 9, 7, 0, 0},      // enlarging picks single pixels
        {2000, 150, 1998, 149, 0, 0},  // a pixel or two smaller also picks single pixels
        {6, 5, 1, 1, 2, 2},      // one pixel averages the whole, centred
        {6, 4, 1, 3, 2, 1},
        {9, 1, 4, 1, 1, 0},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ws << "x" << c.hs << " -> " << c.w << "x" << c.h);
        CDib source, target;
        FillDib(source, c.ws, c.hs, Noise);
        ASSERT_TRUE(target.Create(source, CSize(c.w, c.h)));
        EXPECT_EQ(target.GetDimensions(), CSize(c.w, c.h));
        EXPECT_EQ(target.m_dwWidth, uint32_t(c.w));
        EXPECT_EQ(target.m_dwHeight, uint32_t(c.h));
        EXPECT_EQ(target.m_rectPlace, CRect(0, 0, c.w, c.h));
        EXPECT_EQ(source.m_lpbi, nullptr);
        ExpectBoxAverages(source, target, c);
    }
}

// A resize whose windows are single pixels is a pick: seen through it, the source shows
// exactly the resized image; any other resize averages and is no pick. A pick that
// enlarges names some pixels twice; one that keeps or reduces the size names each once.
TEST(DibResize, APickShowsWhatASinglePixelResizeCopies)
{
    const ResizeCase cases[] = {
        {5, 3, 9, 7, 0, 0},       {2000, 150, 1998, 149, 0, 0}, {1998, 149, 2000, 150, 0, 0},
        {8, 6, 8, 6, 0, 0},       {1000, 800, 500, 400, 1, 1},  {9, 1, 4, 1, 1, 0},
        {2000, 150, 1998, 60, 0, 1},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ws << "x" << c.hs << " -> " << c.w << "x" << c.h);
        CDib source, target;
        FillDib(source, c.ws, c.hs, Noise);
        DibPick pick;
        const bool picks = SinglePixelPick(CSize(c.ws, c.hs), CSize(c.w, c.h), &pick);
        ASSERT_EQ(picks, c.hx == 0 && c.hy == 0);
        if (!picks)
            continue;
        EXPECT_EQ(PickRepeats(pick), c.w > c.ws || c.h > c.hs);
        ASSERT_TRUE(target.Create(source, CSize(c.w, c.h)));
        DibRows rows = LockDibRows(source);
        DibView view;
        ASSERT_TRUE(view.Open(rows.Row(0), rows.stride, rows.width, rows.height, &pick));
        ASSERT_EQ(view.width, c.w);
        ASSERT_EQ(view.height, c.h);
        for (int r = 0; r < c.h; ++r)
            for (int col = 0; col < c.w; ++col)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(view.Pixel(col, r)[k], BlockPixel(target.m_hDib, col, r, k))
                        << col << "," << r;
        source.UnlockDibHandle();
    }
}

// A pick that names a pixel outside the image opens no view.
TEST(DibResize, APickOutsideTheImageOpensNoView)
{
    unsigned char pixels[2 * 2 * 3] = {};
    DibPick pick;
    pick.columns = {0, 2};
    pick.rows = {0, 1};
    DibView view;
    EXPECT_FALSE(view.Open(pixels + 6, 6, 2, 2, &pick));
    pick.columns = {0, 1};
    pick.rows = {-1, 1};
    EXPECT_FALSE(view.Open(pixels + 6, 6, 2, 2, &pick));
    EXPECT_EQ(view.width, 0);
    pick.rows = {1, 1, 0};
    ASSERT_TRUE(view.Open(pixels + 6, 6, 2, 2, &pick));
    EXPECT_EQ(view.Pixel(1, 2), pixels + 6 + 3);
    EXPECT_EQ(view.Pixel(0, 0), pixels);
}

// The rows of a large resize are shared among threads; one thread or four, every row
// must be the same box average.
TEST(DibResize, RowsAreTheSameOnOneThreadAndOnFour)
{
    struct Restore {
        ~Restore() { platform::LinePool::SetThreadCount(0); }
    } restore;
    const ResizeCase c{1203, 901, 401, 300, 1, 1};
    CDib source;
    FillDib(source, c.ws, c.hs, Noise);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        platform::LinePool::SetThreadCount(threads);
        CDib target;
        ASSERT_TRUE(target.Create(source, CSize(c.w, c.h)));
        ExpectBoxAverages(source, target, c);
    }
}

// The first window starts on the source's first pixel and the last one ends on its last,
// whatever the ratio: the resize spans the source edge to edge.
TEST(DibResize, WindowsSpanTheSourceFromEdgeToEdge)
{
    const CSize cases[][2] = {
        {{255, 4}, {100, 2}},
        {{240, 4}, {150, 2}},  // a preview's 1.6
        {{250, 4}, {125, 2}},
        {{200, 4}, {7, 2}},
    };
    for (const auto& c : cases) {
        const CSize from = c[0], to = c[1];
        SCOPED_TRACE(testing::Message() << from.cx << " -> " << to.cx);
        CDib source, target;
        // Channel 1 holds the column, so a window's mean is its centre column.
        FillDib(source, from.cx, from.cy,
                [](int x, int, int k) { return uint8_t(k == 1 ? x : 0); });
        ASSERT_TRUE(target.Create(source, to));
        const int half = int(double(from.cx) / (to.cx - 1) + 0.5) / 2;
        EXPECT_EQ(BlockPixel(target.m_hDib, 0, 0, 1), half);
        // Up to the rounding of the product of step and index, which may lose a pixel.
        EXPECT_NEAR(BlockPixel(target.m_hDib, to.cx - 1, 0, 1), from.cx - 1 - half, 1);
        for (int col = 1; col < to.cx; ++col)
            EXPECT_GT(BlockPixel(target.m_hDib, col, 0, 1), BlockPixel(target.m_hDib, col - 1, 0, 1));
    }
}

TEST(DibResize, SameSizeCopiesThePixels)
{
    CDib source, target;
    FillDib(source, 8, 6, Noise);
    ASSERT_TRUE(target.Create(source, CSize(8, 6)));
    EXPECT_EQ(std::memcmp(Block(target.m_hDib), Block(source.m_hDib), 40 + 24 * 6), 0);
}

TEST(DibResize, RefusesEmptyTargetsAndUnsuitableSources)
{
    CDib source, target, empty, grey;
    FillDib(source, 4, 4, Noise);
    ASSERT_TRUE(grey.Create(CSize(4, 4), 8));
    for (CSize size : {CSize(0, 3), CSize(3, 0), CSize(-2, 3)})
        EXPECT_FALSE(target.Create(source, size)) << size.cx << "x" << size.cy;
    EXPECT_FALSE(target.Create(empty, CSize(2, 2)));
    EXPECT_FALSE(target.Create(grey, CSize(2, 2)));
    EXPECT_FALSE(source.Create(source, CSize(2, 2)));
}

TEST(DibCopy, CopiesAreDeepAndAssignmentTakesPlacement)
{
    CDib source;
    FillDib(source, 3, 2, Noise);
    source.m_rectPlace = CRect(5, 6, 8, 8);

    unsigned long copy = source.CopyDIB();
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, source.m_hDib);
    ASSERT_EQ(GlobalSize(copy), GlobalSize(source.m_hDib));
    EXPECT_EQ(std::memcmp(Block(copy), Block(source.m_hDib), GlobalSize(copy)), 0);
    GlobalFree(copy);

    CDib target;
    ASSERT_TRUE(target.Create(CSize(9, 9), 24));  // replaced by the copy
    target = source;
    ASSERT_NE(target.m_hDib, 0u);
    EXPECT_NE(target.m_hDib, source.m_hDib);
    EXPECT_EQ(target.m_nBitsOffset, 40);
    EXPECT_EQ(target.m_rectPlace, CRect(5, 6, 8, 8));
    EXPECT_EQ(target.m_dwWidth, 0u) << "sizes are not copied";
    BlockPixel(target.m_hDib, 1, 1, 1) ^= 0xFF;
    EXPECT_EQ(BlockPixel(source.m_hDib, 1, 1, 1), Noise(1, 1, 1));

    unsigned long before = target.m_hDib;
    CDib& self = target;
    target = self;
    EXPECT_EQ(target.m_hDib, before);

    CDib empty;
    EXPECT_EQ(empty.CopyDIB(), 0u);
    target = empty;
    EXPECT_EQ(target.m_hDib, 0u);
}

TEST(DibAvgPixel, WindowIsMovedInsideTheImage)
{
    struct Case {
        int x, y, w, h;
        int left, top, right, bottom;  // the window averaged, inclusive
    };
    const Case cases[] = {
        {3, 2, 3, 3, 2, 1, 4, 3},
        {0, 0, 5, 5, 0, 0, 4, 4},
        {6, 5, 5, 5, 2, 1, 6, 5},    // bottom-right pixel
        {3, 3, 4, 4, 2, 2, 4, 4},    // even: one narrower inside
        {0, 0, 4, 4, 0, 0, 3, 3},    // even: full width at an edge
        {3, 2, 9, 3, 0, 1, 6, 3},    // wider than the image
        {6, 0, 9, 1, 0, 0, 6, 0},
        {-3, 10, 3, 3, 0, 3, 2, 5},  // outside: moved in
    };
    CDib dib;
    FillDib(dib, 7, 6, Noise);
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            int sum = 0;
            for (int y = c.top; y <= c.bottom; ++y)
                for (int x = c.left; x <= c.right; ++x)
                    sum += Noise(x, y, k);
            int expected = sum / ((c.right - c.left + 1) * (c.bottom - c.top + 1));
            EXPECT_EQ(dib.GetAvgPixel(c.x, c.y, CSize(c.w, c.h), k), expected)
                << "at " << c.x << "," << c.y << " window " << c.w << "x" << c.h << " channel " << k;
        }
    }
    EXPECT_EQ(dib.GetAvgPixel(-1, -1, CSize(0, 0), 0), 0) << "an empty window has no mean";
    EXPECT_EQ(dib.GetAvgPixel(9, 9, CSize(0, 0), 0), 0);
    CDib empty;
    EXPECT_EQ(empty.GetAvgPixel(0, 0, CSize(3, 3), 0), 0);
}

TEST(DibCorValue, ScoresNormalisedCorrelationOfOneChannel)
{
    struct Case {
        int a[3], b[3];
        int expected;
    };
    const Case cases[] = {
        {{9, 9, 9}, {9, 9, 9}, 100},
        {{3, 0, 4}, {6, 0, 8}, 100},        // brightness does not matter
        {{1, 0, 0}, {1, 1, 0}, 70},         // 1 / sqrt 2
        {{0, 5, 0}, {3, 4, 0}, 80},
        {{4, 0, 0}, {0, 0, 7}, 0},
        {{0, 0, 0}, {1, 2, 3}, 0},          // nothing to correlate with
    };
    for (const Case& c : cases) {
        // The compared values sit in channel 2; the other channels disagree.
        CDib a, b;
        FillDib(a, 3, 1, [&](int x, int, int k) { return k == 2 ? c.a[x] : 50 + x; });
        FillDib(b, 3, 1, [&](int x, int, int k) { return k == 2 ? c.b[x] : 90 - 40 * x; });
        EXPECT_EQ(b.GetCorValue(&a, CPoint(1, 0), CPoint(1, 0), CSize(3, 1), 2), c.expected)
            << c.a[0] << "," << c.a[1] << "," << c.a[2] << " against " << c.b[0] << ","
            << c.b[1] << "," << c.b[2];
    }
}

TEST(DibCorValue, WindowsMustLieInsideBothImages)
{
    CDib a, b;
    FillDib(a, 20, 20, Noise);
    FillDib(b, 20, 20, Noise);
    const CSize window(9, 9);
    EXPECT_GE(b.GetCorValue(&a, CPoint(10, 10), CPoint(10, 10), window, 0), 99);
    EXPECT_GT(b.GetCorValue(&a, CPoint(4, 10), CPoint(10, 15), window, 1), 0);
    for (CPoint edge : {CPoint(3, 10), CPoint(10, 3), CPoint(16, 10), CPoint(10, 16)}) {
        EXPECT_EQ(b.GetCorValue(&a, edge, CPoint(10, 10), window, 0), 0);
        EXPECT_EQ(b.GetCorValue(&a, CPoint(10, 10), edge, window, 0), 0);
    }
    EXPECT_EQ(b.GetCorValue(nullptr, CPoint(10, 10), CPoint(10, 10), window, 0), 0);
}

// The correlation in percent rounded down, from whole numbers alone: the largest v with
// v * sqrt(saa * sbb) <= 100 * sab.
int ExactPercent(uint64_t sab, uint64_t saa, uint64_t sbb)
{
    if (saa == 0 || sbb == 0)
        return 0;
    int v = 0;
    while (uint64_t(v + 1) * uint64_t(v + 1) * saa * sbb <= 10000 * sab * sab)
        ++v;
    return v;
}

TEST(DibCorValue, EveryChannelIsScoredOnItsOwnWindowPair)
{
    // Two unrelated noise images, so that every channel scores differently, at windows
    // that touch the images' edges and at ones in the middle.
    CDib a, b;
    FillDib(a, 23, 17, Noise);
    FillDib(b, 19, 21, [](int x, int y, int k) { return Noise(y + 3, x + 1, (k + 1) % 3); });
    const CSize windows[] = {CSize(9, 9), CSize(5, 3), CSize(1, 7)};
    const CPoint pairs[][2] = {{{4, 4}, {4, 4}},   {{18, 12}, {14, 16}}, {{11, 8}, {9, 10}},
                               {{4, 12}, {14, 4}}, {{2, 1}, {2, 3}}};
    for (const CSize& window : windows)
        for (const auto& pair : pairs) {
            const CPoint pa = pair[0], pb = pair[1];
            const int ax = (window.cx - 1) / 2, ay = (window.cy - 1) / 2;
            const bool fits = pa.x - ax >= 0 && pa.x + ax < 23 && pa.y - ay >= 0 && pa.y + ay < 17 &&
                              pb.x - ax >= 0 && pb.x + ax < 19 && pb.y - ay >= 0 && pb.y + ay < 21;
            for (int k = 0; k < 3; ++k) {
                uint64_t sab = 0, saa = 0, sbb = 0;
                for (int dy = -ay; fits && dy <= ay; ++dy)
                    for (int dx = -ax; dx <= ax; ++dx) {
                        const uint64_t va = Noise(pa.x + dx, pa.y + dy, k);
                        const uint64_t vb = Noise(pb.y + dy + 3, pb.x + dx + 1, (k + 1) % 3);
                        sab += va * vb;
                        saa += va * va;
                        sbb += vb * vb;
                    }
                EXPECT_EQ(b.GetCorValue(&a, pa, pb, window, k), ExactPercent(sab, saa, sbb))
                    << window.cx << "x" << window.cy << " at " << pa.x << "," << pa.y << " and "
                    << pb.x << "," << pb.y << " channel " << k;
            }
        }
}

}  // namespace
