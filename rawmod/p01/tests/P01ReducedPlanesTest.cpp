// The one-sixth colour planes of the EC404_301 module: a flat plane of the larger sensor fills
// exactly the rows and columns the builder writes, and a small random plane matches a direct
// evaluation of its grid, box and final kernel, channel by channel in the cache's order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "qlP01ReducedPlanes.h"
#include "streams/qlStreams.h"

namespace p01_reduced_planes_test {

using namespace p01;

qlAwbGeometry sized(int w, int h)
{
    // Value-initialised, so every geometry field other than the two sizes is zero when it reaches
    // the builder.
    qlAwbGeometry g{};
    g.sensorWidth = uint16_t(w);
    g.sensorHeight = uint16_t(h);
    return g;
}

TEST(P01ReducedPlanes, AFlatPlaneOfTheLargerSensorFillsTheWrittenArea)
{
    const int W = 2144, H = 1560;
    std::vector<uint16_t> samples(size_t(W) * H, 100);
    // The length is in bytes, two per sample: 2144 x 1560 samples make 6,689,280 bytes.
    qllStream* plane = qlCreateMemStreamOnBuffer(uint32_t(samples.size() * 2), samples.data(), QLL_PROGRESS_NONE, nullptr);
    qlAwbGeometry full = sized(W, H), reduced{};
    VkfPlay_ReduceGeometry(&full, &reduced);
    ASSERT_EQ(reduced.sensorWidth, 356);
    ASSERT_EQ(reduced.sensorHeight, 260);
    // Zero-filled so that a row the builder leaves alone still reads 0, which is what the check on
    // row 259 relies on.
    std::vector<uint16_t> cache(size_t(4) * 356 * 260, 0);
    ASSERT_EQ(VkfPlay_ReducePlanes(plane, full, reduced, cache.data()), 0);
    // Each stage's weights are divided out by their sum, so 100 stays 100 and the check is purely
    // about coverage. The step of 5 still reaches the last column, 355.
    for (int k = 0; k < 4; ++k)
        for (int r = 0; r < 260; ++r)
            for (int c = 0; c < 356; c += 5)
                ASSERT_EQ(cache[size_t(k) * 356 * 260 + size_t(r) * 356 + size_t(c)], r < 259 ? 100 : 0) << k << " " << r;
    qlDisposeMemStream(plane, 1);
}

// The plane of a channel straight from the description: samples of the channel's position, the
// 3/4 grid's weights, the 2 x 2 box and the (1, 3, 3, 1) kernel, with divisions in place of shifts.
std::vector<int> reference(const std::vector<uint16_t>& p, int W, int H, int channel, int stride, int rows)
{
    const int n = W / 6, m = H / 6;
    // Row and column offset of the channel inside each 2 x 2 mosaic cell: channel 2 at (0, 0), 3
    // at (0, 1), 1 at (1, 0), 0 at (1, 1).
    const int ro = channel == 1 || channel == 0 ? 1 : 0, co = channel == 3 || channel == 0 ? 1 : 0;
    // Four grid points span three same-channel samples, at 0, 0.75, 1.5 and 2.25. vs is the first
    // of the two samples used and vw their weights: 0.75 takes samples 0 and 1 as 1:3, 2.25 takes
    // samples 2 and 3 as 3:1.
    const int vw[4][2] = {{1, 0}, {1, 3}, {1, 1}, {3, 1}}, vs[4] = {0, 0, 1, 2};
    std::vector<std::vector<int>> t(size_t(2 * m), std::vector<int>(size_t(2 * n)));
    for (int k = 0; k < m; ++k) {
        const auto s = [&](int j, int x) {
            // Position 3 reads sample 3, the first of the next block. In the last block that index
            // runs into the next row or past the end, where 0 is returned. Neither reaches the
            // result, because the loops below stop before the last row and column of t.
            const size_t at = size_t(6 * k + ro) * W + size_t(co) + size_t(2 * j) * W + size_t(2 * x);
            return at < p.size() ? int(p[at]) : 0;
        };
        std::vector<std::vector<int>> grid(4, std::vector<int>(size_t(4 * n)));
        for (int row = 0; row < 4; ++row)
            for (int i = 0; i < 4 * n; ++i) {
                const int g = i / 4, pos = i % 4, x0 = 3 * g + vs[pos];
                int sum = 0, total = 0;
                for (int a = 0; a < 2; ++a)
                    for (int b = 0; b < 2; ++b) {
                        // The total is a product of 1, 2 or 4 with 1, 2 or 4, hence a power of two
                        // up to 16, so dividing these non-negative sums equals a shift.
                        const int w = vw[row][a] * vw[pos][b];
                        if (w) {
                            sum += w * s(vs[row] + a, x0 + b);
                            total += w;
                        }
                    }
                // Truncated here and again after the box and the kernel; merging the stages into
                // one division would change the low bits.
                grid[size_t(row)][size_t(i)] = sum / total;
            }
        for (int half = 0; half < 2; ++half)
            for (int i = 0; i < 2 * n; ++i)
                t[size_t(2 * k + half)][size_t(i)] = (grid[size_t(2 * half)][size_t(2 * i)] + grid[size_t(2 * half)][size_t(2 * i + 1)] +
                                                      grid[size_t(2 * half + 1)][size_t(2 * i)] + grid[size_t(2 * half + 1)][size_t(2 * i + 1)]) /
                                                     4;
    }
    std::vector<int> out(size_t(stride) * rows, 0);
    // Row 0 has no line above for the four-row kernel, so it is the plain mean of its 2 x 2 cell.
    for (int i = 0; i + 1 < n; ++i)
        out[size_t(i)] = (t[0][size_t(2 * i)] + t[0][size_t(2 * i + 1)] + t[1][size_t(2 * i)] + t[1][size_t(2 * i + 1)]) / 4;
    const int kernel[4] = {1, 3, 3, 1};
    for (int r = 1; r + 1 < m; ++r) {
        const auto U = [&](int y, int x) { return t[size_t(2 * r - 1 + y)][size_t(x)]; };
        // Column 0 has no left neighbour: the kernel is applied vertically over two columns, with
        // weights adding up to 2 x 8 = 16.
        out[size_t(r) * stride] = (U(0, 0) + U(0, 1) + 3 * (U(1, 0) + U(1, 1) + U(2, 0) + U(2, 1)) + U(3, 0) + U(3, 1)) / 16;
        for (int i = 1; i + 1 < n; ++i) {
            int sum = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    sum += kernel[y] * kernel[x] * U(y, 2 * i - 1 + x);
            // The kernel sums to 8 each way, hence 64.
            out[size_t(r) * stride + size_t(i)] = sum / 64;
        }
    }
    return out;
}

TEST(P01ReducedPlanes, EachChannelFollowsItsGridBoxAndKernel)
{
    const int W = 48, H = 36;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> d(0, 1023);
    std::vector<uint16_t> samples(size_t(W) * H);
    for (uint16_t& v : samples)
        v = uint16_t(d(rng));
    qllStream* plane = qlCreateMemStreamOnBuffer(uint32_t(samples.size() * 2), samples.data(), QLL_PROGRESS_NONE, nullptr);
    qlAwbGeometry full = sized(W, H), reduced{};
    VkfPlay_ReduceGeometry(&full, &reduced);
    const int stride = reduced.sensorWidth, rows = reduced.sensorHeight;
    std::vector<uint16_t> cache(size_t(4) * stride * rows, 0);
    ASSERT_EQ(VkfPlay_ReducePlanes(plane, full, reduced, cache.data()), 0);
    // The cache holds its planes in this channel order, so plane k is compared with channel
    // order[k].
    const int order[4] = {3, 2, 0, 1};
    for (int k = 0; k < 4; ++k) {
        const std::vector<int> want = reference(samples, W, H, order[k], stride, rows);
        for (int i = 0; i < stride * rows; ++i)
            EXPECT_EQ(cache[size_t(k * stride * rows + i)], want[size_t(i)]) << "channel " << order[k] << " sample " << i;
    }
    qlDisposeMemStream(plane, 1);

    const uint16_t r0[4] = {1, 3, 5, 7}, r1[4] = {3, 5, 7, 9};
    const uint16_t* rowsIn[2] = {r0, r1};
    uint16_t out[2];
    // The first output is (1 + 3 + 3 + 5) / 4 = 3, the second (5 + 7 + 7 + 9) / 4 = 7.
    VkfPlay_Box2x2(rowsIn, out, 4, 2);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 7);
}

}  // namespace p01_reduced_planes_test
