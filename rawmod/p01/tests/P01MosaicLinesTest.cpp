// The mosaic and colour line routines of the EC404_301 develop: planes separated and interpolated
// bilinearly (exact on a linear scene; at a grey edge the fill computed directly, and the colour
// its same-row differences take there), the directional interpolation against a direct evaluation
// of its metric and blend, the 5 x 5 median against a full sort (at widths around the sixteen
// columns its wide path takes at a time), the colour conversions at their
// edge values, and the table step against the tables its records describe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "memory/qlHandleMemory.h"
#include "qlP01ColourLines.h"
#include "qlP01MosaicPlanes.h"

namespace p01_mosaic_lines_test {

using namespace p01;

constexpr uint16_t kWidth = 24;

// A queue of N lines holding the given lines, pushed in order.
struct Queue {
    Queue(uint16_t n, const std::vector<std::vector<uint16_t>>& lines)
    {
        int32_t status = 0;
        VkfPlay_CreateLineQueue(&queue, uint16_t(lines.empty() ? kWidth : lines[0].size()), &block, n, &status);
        for (const auto& l : lines)
            VkfPlay_PushLine(&queue, reinterpret_cast<const int16_t*>(l.data()));
    }
    ~Queue() { qlFreeMem(block); }
    VkfPlay_LineQueue queue{};
    void* block = nullptr;
};

TEST(P01MosaicPlanes, MaskingKeepsOneChannelOfTheMosaic)
{
    std::vector<uint16_t> line = {10, 20, 30, 40};
    VkfPlay_MaskPlane(line.data(), 4, 2, 0);
    EXPECT_EQ(line, (std::vector<uint16_t>{10, 0, 30, 0}));
    line = {10, 20, 30, 40};
    VkfPlay_MaskPlane(line.data(), 4, 2, 1);
    EXPECT_EQ(line, (std::vector<uint16_t>{0, 0, 0, 0}));
    line = {10, 20, 30, 40};
    VkfPlay_MaskPlane(line.data(), 4, 7, 0);
    EXPECT_EQ(line, (std::vector<uint16_t>{10, 20, 30, 40}));
    // The map: even rows 2, 3; odd rows 1, 0.
    const int map[2][2] = {{2, 3}, {1, 0}};
    for (int16_t channel = 0; channel < 4; ++channel)
        for (uint16_t row : {0, 1, 8, 13}) {
            std::vector<uint16_t> l(8, 5);
            VkfPlay_MaskPlane(l.data(), 8, channel, row);
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(l[size_t(x)], map[row % 2][x % 2] == channel ? 5 : 0) << channel << " " << row << " " << x;
        }
}

TEST(P01MosaicPlanes, SeparatedPlanesInterpolateALinearSceneExactly)
{
    // Channel c's samples follow f(x, y) = 40 + 6x + 10y at its sites; each pushed mosaic line is
    // masked to the channel, and the window's centre line interpolated: exact at every interior
    // column, since averages of a linear function are the function.
    const auto f = [](int x, int y) { return uint16_t(40 + 6 * x + 10 * y); };
    for (int16_t channel : {3, 2, 0, 1}) {
        Queue q(5, {});
        std::vector<uint16_t> plane(kWidth);
        uint16_t* out = plane.data();
        for (int y = 0; y < 12; ++y) {
            std::vector<uint16_t> mosaic(kWidth);
            for (int x = 0; x < kWidth; ++x)
                mosaic[size_t(x)] = f(x, y);
            VkfPlay_PushLine(&q.queue, reinterpret_cast<const int16_t*>(mosaic.data()));
            std::vector<uint16_t> masked(kWidth);
            uint16_t* m = masked.data();
            VkfPlay_MaskNewestLine(&q.queue, &m, kWidth, channel);
            if (y < 4)
                continue;
            VkfPlay_InterpolateWindow(&q.queue, &out, kWidth);
            const int centre = y - 2;
            for (int x = 1; x + 1 < kWidth; ++x)
                EXPECT_EQ(plane[size_t(x)], f(x, centre)) << "channel " << channel << " line " << centre << " column " << x;
        }
    }
}

TEST(P01MosaicPlanes, TheKernelWeighsAboveCentreAndBelow)
{
    std::vector<uint16_t> zero(kWidth, 0), single(kWidth, 0);
    single[7] = 100;
    std::vector<uint16_t> out(kWidth);
    uint16_t* o = out.data();
    const uint16_t* centre[5] = {zero.data(), zero.data(), single.data(), zero.data(), zero.data()};
    VkfPlay_Interpolate3x3(centre, &o, kWidth);
    EXPECT_EQ(out[7], 100);
    EXPECT_EQ(out[6], 50);
    EXPECT_EQ(out[8], 50);
    const uint16_t* above[5] = {zero.data(), single.data(), zero.data(), zero.data(), zero.data()};
    VkfPlay_Interpolate3x3(above, &o, kWidth);
    EXPECT_EQ(out[7], 50);
    EXPECT_EQ(out[6], 25);
    // The end columns are the mean of the lines above and below, whatever the centre holds.
    std::vector<uint16_t> edge(kWidth, 0), a(kWidth, 30), b(kWidth, 70);
    edge[0] = 500;
    const uint16_t* ends[5] = {zero.data(), a.data(), edge.data(), b.data(), zero.data()};
    VkfPlay_Interpolate3x3(ends, &o, kWidth);
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(out[kWidth - 1], 50);
}

// The channel of a mosaic site: even rows 2, 3; odd rows 1, 0.
int siteChannel(int x, int y)
{
    static const int map[4] = {2, 3, 1, 0};
    return map[(y & 1) * 2 + (x & 1)];
}

// What the bilinear fill makes of channel c at (x, y), straight from its description: the sample
// where the site is the channel's, else the mean of the channel's nearest sites around it (two
// beside or above and below, or four on the diagonals).
int bilinear(const std::vector<std::vector<uint16_t>>& mosaic, int c, int x, int y)
{
    if (siteChannel(x, y) == c)
        return mosaic[size_t(y)][size_t(x)];
    int sum = 0, n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && siteChannel(x + dx, y + dy) == c) {
                sum += mosaic[size_t(y + dy)][size_t(x + dx)];
                ++n;
            }
    return sum / n;
}

TEST(P01MosaicPlanes, AGreyEdgeAcrossTheRowsTakesAColourThatFlipsWithItsColumn)
{
    // A grey scene, 100 left of column e and 500 from it on, run through the four plane queues as
    // the full-size path runs every mosaic line. Each plane matches the fill computed directly;
    // the same-row colour differences (channel 2 minus 3, channel 0 minus 1) pair sites a column
    // apart, so at the edge they are +200 where e is even and -200 where it is odd: a slanted
    // edge alternates between the two colours each time it steps a column. The 5 x 5 median of
    // the colour differences leaves none of it.
    constexpr int kRows = 12;
    const int16_t channels[4] = {3, 2, 0, 1};
    for (const int e : {10, 11}) {
        std::vector<std::vector<uint16_t>> mosaic(kRows, std::vector<uint16_t>(kWidth));
        for (auto& row : mosaic)
            for (int x = 0; x < kWidth; ++x)
                row[size_t(x)] = x < e ? 100 : 500;
        std::vector<std::unique_ptr<Queue>> queues;
        for (int k = 0; k < 4; ++k)
            queues.push_back(std::make_unique<Queue>(5, std::vector<std::vector<uint16_t>>{}));
        std::vector<std::vector<uint16_t>> planes(4, std::vector<uint16_t>(kWidth));
        std::vector<std::vector<int16_t>> redDifference, blueDifference;
        for (int y = 0; y < kRows; ++y) {
            for (int k = 0; k < 4; ++k) {
                VkfPlay_PushLine(&queues[size_t(k)]->queue, reinterpret_cast<const int16_t*>(mosaic[size_t(y)].data()));
                std::vector<uint16_t> masked(kWidth);
                uint16_t* m = masked.data();
                VkfPlay_MaskNewestLine(&queues[size_t(k)]->queue, &m, kWidth, channels[k]);
                uint16_t* out = planes[size_t(k)].data();
                VkfPlay_InterpolateWindow(&queues[size_t(k)]->queue, &out, kWidth);
            }
            const int centre = y - 2;
            if (centre < 2)
                continue;
            for (int k = 0; k < 4; ++k)
                for (int x = 1; x + 1 < kWidth; ++x)
                    ASSERT_EQ(planes[size_t(k)][size_t(x)], bilinear(mosaic, channels[k], x, centre))
                        << "channel " << channels[k] << " row " << centre << " column " << x;
            std::vector<int16_t> red(kWidth), blue(kWidth);
            for (int x = 0; x < kWidth; ++x) {
                red[size_t(x)] = int16_t(planes[1][size_t(x)] - planes[0][size_t(x)]);
                blue[size_t(x)] = int16_t(planes[2][size_t(x)] - planes[3][size_t(x)]);
            }
            const int sign = e % 2 == 0 ? 1 : -1;
            for (int x = 1; x + 1 < kWidth; ++x) {
                const int expected = x == e - 1 || x == e ? 200 * sign : 0;
                EXPECT_EQ(red[size_t(x)], expected) << "edge " << e << " row " << centre << " column " << x;
                EXPECT_EQ(blue[size_t(x)], -expected) << "edge " << e << " row " << centre << " column " << x;
            }
            redDifference.push_back(red);
            blueDifference.push_back(blue);
        }
        for (const auto* lines : {&redDifference, &blueDifference}) {
            const int16_t* w[5] = {(*lines)[0].data(), (*lines)[1].data(), (*lines)[2].data(), (*lines)[3].data(),
                                   (*lines)[4].data()};
            std::vector<int16_t> cleaned(kWidth);
            VkfPlay_Median(w, cleaned.data(), kWidth, 5, 5, 1);
            for (int x = 2; x + 2 < kWidth; ++x)
                EXPECT_EQ(cleaned[size_t(x)], 0) << "edge " << e << " column " << x;
        }
    }
}

// The directional step at one column, as the routine describes it.
int16_t directional(const std::vector<uint16_t>* l, int x, int16_t gain, int16_t shift, int oddLine, int16_t* metric)
{
    const auto& a2 = l[0];
    const auto& a1 = l[1];
    const auto& c = l[2];
    const auto& b1 = l[3];
    const auto& b2 = l[4];
    const int h = std::abs(c[x - 1] - c[x + 1]) + std::abs(2 * c[x] - c[x - 2] - c[x + 2]);
    const int v = std::abs(a1[x] - b1[x]) + std::abs(2 * c[x] - a2[x] - b2[x]);
    const int m = std::clamp(h - v, -32767, 32767);
    *metric = int16_t(m);
    if ((x & 1) != oddLine)
        return int16_t(c[x]);
    const int t = (1 << (shift - 3)) / gain;
    if (-t < m && m < t) {
        const int64_t scaled = int64_t(m) * gain * 2;
        const int64_t w = (scaled >= 0 ? scaled / (1 << (shift - 11)) : -((-scaled + (1 << (shift - 11)) - 1) / (1 << (shift - 11)))) + 512;
        const int64_t blended = (1024 - w) * (c[x - 1] + c[x + 1]) + w * (a1[x] + b1[x]);
        return int16_t(blended / 2048);
    }
    if (m < 0)
        return int16_t((c[x - 1] + 1 + c[x + 1]) / 2);
    if (m == 0)
        return int16_t((a1[x] + b1[x] + c[x - 1] + c[x + 1] + 2) / 4);
    return int16_t((a1[x] + 1 + b1[x]) / 2);
}

TEST(P01DirectionalInterpolation, EachMissingSampleFollowsTheSmootherDirection)
{
    std::mt19937 rng(3);
    const VkfPlay_DirectionalParams p{1, 7, 14, 256};
    for (int trial = 0; trial < 20; ++trial) {
        // Small differences keep many metrics inside the blend band, large ones outside.
        std::uniform_int_distribution<int> d(0, trial % 2 ? 300 : 3000);
        std::vector<uint16_t> lines[5];
        for (auto& l : lines) {
            l.resize(kWidth);
            for (uint16_t& s : l)
                s = uint16_t(1000 + d(rng));
        }
        for (int16_t centreLine : {int16_t(6), int16_t(9)}) {
            std::vector<int16_t> dst(kWidth, -1), metric(kWidth, -1);
            VkfPlay_InterpolateDirectional(lines[0].data(), lines[1].data(), lines[2].data(), lines[3].data(),
                                           lines[4].data(), dst.data(), metric.data(), kWidth, centreLine, p);
            for (int x = 0; x < kWidth; ++x) {
                if (x < 2 || x + 2 >= kWidth) {
                    EXPECT_EQ(dst[size_t(x)], lines[2][size_t(x)]);
                    EXPECT_EQ(metric[size_t(x)], 0);
                    continue;
                }
                int16_t m = 0;
                EXPECT_EQ(dst[size_t(x)], directional(lines, x, 7, 14, centreLine & 1, &m)) << trial << " " << x;
                EXPECT_EQ(metric[size_t(x)], m);
            }
        }
    }
    // A negative centre line copies the centre and clears the metric.
    std::vector<uint16_t> c(kWidth, 77);
    std::vector<int16_t> dst(kWidth), metric(kWidth, 5);
    VkfPlay_InterpolateDirectional(c.data(), c.data(), c.data(), c.data(), c.data(), dst.data(), metric.data(), kWidth,
                                   -1, p);
    EXPECT_EQ(dst, std::vector<int16_t>(kWidth, 77));
    EXPECT_EQ(metric, std::vector<int16_t>(kWidth, 0));
}

TEST(P01DirectionalInterpolation, TheBlendBandIsOpenAndAFilesZeroGainTakesTheBuiltInOne)
{
    // With gain 7 and shift 14 the band is |m| < 292 and the weight runs from 2 to 1021.
    const VkfPlay_DirectionalParams p{1, 7, 14, 256};
    std::vector<uint16_t> above(3, 0), centre = {100, 0, 300}, below(3, 0);
    for (const auto& [m, want] : {std::pair{-291, (1022 * 400 + 2 * 0) / 2048}, std::pair{291, (3 * 400) / 2048},
                                  std::pair{292, 0}, std::pair{-292, 200}}) {
        std::vector<int16_t> metric(3, 0), dst(3, -1);
        metric[1] = int16_t(m);
        VkfPlay_DirectionalSample(nullptr, above.data(), centre.data(), below.data(), nullptr, dst.data(),
                                  metric.data(), 1, 292, p);
        EXPECT_EQ(dst[1], want) << m;
    }
    std::vector<uint16_t> flat(kWidth, 500);
    std::vector<int16_t> dst(kWidth), metric(kWidth);
    const VkfPlay_DirectionalParams zeroGain{1, 0, 14, 256};
    VkfPlay_InterpolateDirectional(flat.data(), flat.data(), flat.data(), flat.data(), flat.data(), dst.data(),
                                   metric.data(), kWidth, 4, zeroGain);
    EXPECT_EQ(dst, std::vector<int16_t>(kWidth, 500));
}

TEST(P01Median, TheFiveByFiveMedianOfEveryInnerColumn)
{
    // Widths around the sixteen columns the wide path takes at a time, over samples of a small
    // range (many equal ones), of the develop's range and of the whole 16-bit range.
    std::mt19937 rng(5);
    std::vector<int16_t> dst;
    for (const int width : {24, 5, 6, 19, 20, 21, 37, 53, 200})
        for (const int range : {3, 4095, 32767}) {
            SCOPED_TRACE(testing::Message() << width << " columns, samples within " << range);
            std::uniform_int_distribution<int> d(range == 32767 ? -32768 : -range, range);
            std::vector<std::vector<int16_t>> lines(5, std::vector<int16_t>(size_t(width)));
            for (auto& l : lines)
                for (int16_t& s : l)
                    s = int16_t(d(rng));
            const int16_t* w[5] = {lines[0].data(), lines[1].data(), lines[2].data(), lines[3].data(),
                                   lines[4].data()};
            dst.assign(size_t(width), 0);
            VkfPlay_Median(w, dst.data(), uint16_t(width), 5, 5, 1);
            for (int x = 0; x < width; ++x) {
                if (x < 2 || x + 2 >= width) {
                    EXPECT_EQ(dst[size_t(x)], lines[2][size_t(x)]);
                    continue;
                }
                std::vector<int16_t> all;
                for (const auto& l : lines)
                    for (int k = -2; k <= 2; ++k)
                        all.push_back(l[size_t(x + k)]);
                std::sort(all.begin(), all.end());
                EXPECT_EQ(dst[size_t(x)], all[12]) << x;
            }
            VkfPlay_Median(w, dst.data(), uint16_t(width), 5, 5, 0);
            EXPECT_EQ(dst, lines[2]) << "mode 0 copies the centre line";
        }
    dst.assign(kWidth, 0);

    // Twelve of -5 and thirteen of 9 give 9; a single outlier in a flat area goes.
    std::vector<std::vector<int16_t>> mixed(5, std::vector<int16_t>(5, 9));
    for (int i = 0; i < 12; ++i)
        mixed[size_t(i / 5)][size_t(i % 5)] = -5;
    const int16_t* mw[5] = {mixed[0].data(), mixed[1].data(), mixed[2].data(), mixed[3].data(), mixed[4].data()};
    std::vector<int16_t> one(5);
    VkfPlay_Median(mw, one.data(), 5, 5, 5, 1);
    EXPECT_EQ(one[2], 9);
    std::vector<std::vector<uint16_t>> flat(5, std::vector<uint16_t>(kWidth, 40));
    flat[4][10] = 4000;
    Queue q(5, flat);
    VkfPlay_MedianWindow(&q.queue, dst.data(), kWidth, 1);
    EXPECT_EQ(dst, std::vector<int16_t>(kWidth, 40));
}

TEST(P01ColourLines, ConversionsAtTheirEdgeValues)
{
    const int16_t r[] = {4095, 0, 1000, -300}, g[] = {0, 4095, 1000, 200}, b[] = {0, 0, 1000, 9000};
    int16_t cr[4], cb[4];
    VkfPlay_RgbToCrCb(r, g, b, cr, cb, 4);
    EXPECT_EQ(cr[0], 2047);
    EXPECT_EQ(cb[0], -687);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cr[i], std::clamp((512 * r[i] - 429 * g[i] - 83 * b[i]) / 1024, -4095, 4095));
        EXPECT_EQ(cb[i], std::clamp((512 * b[i] - 172 * r[i] - 340 * g[i]) / 1024, -4095, 4095));
    }
    const uint16_t y0[] = {0, 1000, 32000};
    const int16_t crs[] = {-1, 0, 4000}, cbs[] = {0, 0, 4000};
    uint16_t ro[3], go[3], bo[3];
    VkfPlay_YCrCbToRgb(y0, crs, cbs, ro, go, bo, 3);
    EXPECT_EQ(ro[0], 0);
    EXPECT_EQ(go[0], 0);
    EXPECT_EQ(bo[0], 0);
    EXPECT_EQ(ro[1], 1000);
    EXPECT_EQ(ro[2], 32767) << "clamped";
    EXPECT_EQ(bo[2], 32767);
    EXPECT_EQ(go[2], (1024 * 32000 - 352 * 4000 - 731 * 4000) / 1024);

    const uint16_t y1[] = {1000, 2000};
    const int16_t ry[] = {0, 300}, by[] = {0, -200};
    int16_t rr[2], gg[2], bb[2];
    VkfPlay_YDiffToRgb(y1, ry, by, rr, gg, bb, 2);
    EXPECT_EQ(rr[0], 1000);
    EXPECT_EQ(gg[0], 1000);
    EXPECT_EQ(bb[0], 1000);
    EXPECT_EQ(gg[1], (1024 * 2000 - 307 * 2300 - 113 * 1800) / 604);

    uint16_t y2[] = {500, 500, 65000};
    const int16_t cr2[] = {96, 100, 4000}, cb2[] = {0, 200, 4000};
    VkfPlay_AddChromaExcess(y2, cr2, cb2, 3, 256, 512, 3);
    EXPECT_EQ(y2[0], 500) << "chroma equal to the threshold adds nothing";
    EXPECT_EQ(y2[1], (1024 * 500 + 4 * 256 + 104 * 512) / 1024);
    EXPECT_EQ(y2[2], 65535);

    int16_t a[] = {1, 2, 3}, bl[] = {7, 8, 9};
    const int16_t mask[] = {5, 20, -40};
    VkfPlay_SwapByMask(a, bl, mask, 3, 10, 0);
    EXPECT_EQ(std::vector<int16_t>(a, a + 3), (std::vector<int16_t>{1, 8, 3}));
    VkfPlay_SwapByMask(a, bl, mask, 3, 10, 1);
    EXPECT_EQ(std::vector<int16_t>(a, a + 3), (std::vector<int16_t>{7, 2, 9}));
}

TEST(P01ColourLines, TheMosaicLuminanceOfAFlatMosaicIsItsValue)
{
    for (int16_t centre : {int16_t(4), int16_t(5)}) {
        std::vector<uint16_t> flat(kWidth, 2000);
        const uint16_t* w[5] = {flat.data(), flat.data(), flat.data(), flat.data(), flat.data()};
        std::vector<int16_t> dst(kWidth);
        VkfPlay_MosaicLuma(w, w, dst.data(), kWidth, centre);
        EXPECT_EQ(dst, std::vector<int16_t>(kWidth, 2000)) << centre;
    }
    // Interior columns: the weights of P, g and Q, as the routine states them.
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> d(0, 4000);
    std::vector<std::vector<uint16_t>> la(5, std::vector<uint16_t>(kWidth)), lb = la;
    for (auto* set : {&la, &lb})
        for (auto& l : *set)
            for (uint16_t& s : l)
                s = uint16_t(d(rng));
    const uint16_t* wa[5] = {la[0].data(), la[1].data(), la[2].data(), la[3].data(), la[4].data()};
    const uint16_t* wb[5] = {lb[0].data(), lb[1].data(), lb[2].data(), lb[3].data(), lb[4].data()};
    for (int16_t centre : {int16_t(4), int16_t(5)}) {
        std::vector<int16_t> dst(kWidth);
        VkfPlay_MosaicLuma(wa, wb, dst.data(), kWidth, centre);
        for (int x = 2; x + 2 < kWidth; ++x) {
            const auto A = [&](int e, int dx) { return int(la[size_t(e)][size_t(x + dx)]); };
            const auto B = [&](int e, int dx) { return int(lb[size_t(e)][size_t(x + dx)]); };
            const int g = 4 * A(1, 0);
            const int h = B(3, -1) - A(1, -1) + B(3, 1) - A(1, 1);
            const int v = B(2, 0) - A(0, 0) + B(4, 0) - A(2, 0);
            const int dd = B(2, -1) - A(0, -1) + B(2, 1) - A(0, 1) + B(4, -1) - A(2, -1) + B(4, 1) - A(2, 1);
            int P, Q;
            if (centre % 2 == 0)
                (x % 2 == 0) ? (P = 4 * B(3, 0), Q = g + dd) : (P = g + 2 * h + 2, Q = g + 2 * v + 2);
            else
                (x % 2 == 1) ? (Q = 4 * B(3, 0), P = g + dd) : (Q = g + 2 * h + 2, P = g + 2 * v + 2);
            const int e = std::clamp((308 * P + 604 * g + 112 * Q) / 1024, -131068, 131068);
            EXPECT_EQ(dst[size_t(x)], int16_t(e >= 0 ? e / 4 : -((-e + 3) / 4))) << centre << " " << x;
        }
    }
}

TEST(P01ColourLines, TheTableStepBuildsEachTableFromItsRecord)
{
    VkfPlay_CameraParams table;
    VkfPlay_DefaultCameraParams(&table);
    const int16_t settings[4] = {};
    VkfPlay_CameraRecord record{};
    VkfPlay_WorkParams work{};
    ASSERT_EQ(VkfPlay_DeriveWorkParams(&work, &table, settings, record), 0);
    std::vector<uint16_t> lum(8192);
    std::vector<int16_t> rgb(8192), limit(8192), d4(8192), d3(8192), d1(8192), d2(8192), level(1024), high(1024);
    uint16_t* pl = lum.data();
    int16_t *pr = rgb.data(), *pc = limit.data(), *p4 = d4.data(), *p3 = d3.data(), *p1 = d1.data(),
            *p2 = d2.data(), *pg = level.data(), *ph = high.data();
    EXPECT_EQ(VkfPlay_BuildTables(&pl, &pr, &pc, &p4, &p3, &p1, &p2, &pg, &ph, work), 0);
    // The built-in middle records: level gain 192 1 1 7, highlight 3 3 7 4 16 96, detail 2 (R
    // words 7-14) 12 21 5 1 5 -6 0 10, chroma limit 128 14 14 255 128.
    for (int i = 0; i < 1024; ++i) {
        EXPECT_EQ(level[size_t(i)], i < 48 ? 64 * i : i < 800 ? 3072 : i < 992 ? 16 * (992 - i) : 0);
        EXPECT_EQ(high[size_t(i)], i <= 16 ? 64 * i : i <= 512 ? 1024 : i <= 768 ? 1536 - i : 3072 - 3 * i);
    }
    for (int i = 0; i < 8192; i += 7)
        EXPECT_EQ(d2[size_t(i)], int16_t(i <= 48 ? 0 : i <= 96 ? 0.5 * i - 24 : i <= 168 ? 0.25 * i : i / 1024.0 + 40));
    EXPECT_EQ(limit[8161], 1023);
    EXPECT_EQ(lum[367], 1796);
    EXPECT_EQ(rgb[4096], 7232);
    // Details 1 and 4 (R words 31-38 and 15-22): 16 33 5 1 5 -8 0 16, and 0 0 3 3 3 0 0 0.
    EXPECT_EQ(d1[64], 0);
    EXPECT_EQ(d1[100], int16_t(0.5 * 100 - 32));
    EXPECT_EQ(d1[200], int16_t(0.25 * 200));
    EXPECT_EQ(std::count(d4.begin(), d4.end(), 0), 8192);
}

}  // namespace p01_mosaic_lines_test
