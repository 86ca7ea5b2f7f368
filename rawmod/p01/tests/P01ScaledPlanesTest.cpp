// The request-scaled colour planes of the EC404_301 module: the mosaic interpolated into four
// planes by site (checked against the neighbour means of each site), sampled at the request's
// scale with halves rounded up, copied into the cache in channel order 3, 2, 0, 1, with the
// develop's running count as progress.
#include <gtest/gtest.h>

#include <vector>

#include "qlP01ScaledPlanes.h"
#include "qlP01Status.h"
#include "streams/qlStreams.h"
#include "support/CaptureStream.h"

namespace p01_scaled_planes_test {

using namespace p01;

constexpr int kW = 12, kH = 8;

struct Mosaic {
    Mosaic()
    {
        samples.resize(kW * kH);
        for (int i = 0; i < kW * kH; ++i)
            samples[size_t(i)] = uint16_t((i * 37) % 500 + 10);
        stream = qlCreateMemStreamOnBuffer(uint32_t(samples.size() * 2), samples.data(), QLL_PROGRESS_NONE, nullptr);
    }
    ~Mosaic() { qlDisposeMemStream(stream, 1); }
    int at(int y, int x) const { return samples[size_t(y * kW + x)]; }
    std::vector<uint16_t> samples;
    qllStream* stream;
};

qlAwbGeometry sized(int w, int h)
{
    qlAwbGeometry g{};
    g.sensorWidth = uint16_t(w);
    g.sensorHeight = uint16_t(h);
    return g;
}

TEST(P01ScaledPlanes, EachSiteKeepsItsSampleAndTakesItsNeighboursMeansForTheOthers)
{
    Mosaic m;
    std::vector<std::vector<uint16_t>> planes(4, std::vector<uint16_t>(kW * kH, 0));
    uint16_t* p[4] = {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data()};
    ASSERT_EQ(VkfPlay_DemosaicPlanes(m.stream, sized(kW, kH), p, nullptr), 0);
    // Plane k holds the colour of channel 3, 2, 0, 1; the site's channel by the mosaic map.
    const int planeOfChannel[4] = {2, 3, 1, 0};
    const int map[2][2] = {{2, 3}, {1, 0}};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (y == 0 || x == 0 || y == kH - 1 || x == kW - 1) {
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(planes[size_t(k)][size_t(y * kW + x)], 0);
                continue;
            }
            const int h = (m.at(y, x - 1) + m.at(y, x + 1)) / 2;
            const int v = (m.at(y - 1, x) + m.at(y + 1, x)) / 2;
            const int d = (m.at(y - 1, x - 1) + m.at(y - 1, x + 1) + m.at(y + 1, x - 1) + m.at(y + 1, x + 1)) / 4;
            const int own = map[y % 2][x % 2];
            // The same-row other colour is h, the same-column one v, the diagonal one d.
            const int sameRow = map[y % 2][(x + 1) % 2], sameColumn = map[(y + 1) % 2][x % 2];
            for (int ch = 0; ch < 4; ++ch) {
                const int want = ch == own ? m.at(y, x) : ch == sameRow ? h : ch == sameColumn ? v : d;
                EXPECT_EQ(planes[size_t(planeOfChannel[ch])][size_t(y * kW + x)], want) << y << " " << x << " " << ch;
            }
        }
}

TEST(P01ScaledPlanes, RequestsSampleTheNearestSourceAndFillTheCacheInOrder)
{
    Mosaic m;
    std::vector<std::vector<uint16_t>> full(4, std::vector<uint16_t>(kW * kH, 0));
    {
        uint16_t* p[4] = {full[0].data(), full[1].data(), full[2].data(), full[3].data()};
        ASSERT_EQ(VkfPlay_DemosaicPlanes(m.stream, sized(kW, kH), p, nullptr), 0);
    }
    for (const int32_t scale : {2048, 3000, 4096}) {
        const int w = (kW * scale + 2048) >> 12, h = (kH * scale + 2048) >> 12;
        std::vector<uint16_t> cache(size_t(4 * w * h), 0xFFFF);
        ASSERT_EQ(VkfPlay_MakeScaledPlanes(m.stream, sized(kW, kH), sized(w, h), cache.data(),
                                           qlcDevelopRequest{2, 0, 0, 0, 0, scale}, nullptr),
                  0)
            << scale;
        for (int k = 0; k < 4; ++k)
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) {
                    // 4096 x index / scale to the nearest, halves up.
                    const int sr = std::min(kH - 1, int((int64_t(4096) * r * 2 + scale) / (2 * scale)));
                    const int sc = std::min(kW - 1, int((int64_t(4096) * c * 2 + scale) / (2 * scale)));
                    EXPECT_EQ(cache[size_t(k * w * h + r * w + c)], full[size_t(k)][size_t(sr * kW + sc)])
                        << scale << " plane " << k << " " << r << " " << c;
                }
    }
    std::vector<uint16_t> cache(4 * 24 * 16);
    EXPECT_EQ(VkfPlay_MakeScaledPlanes(m.stream, sized(kW, kH), sized(24, 16), cache.data(),
                                       qlcDevelopRequest{2, 0, 0, 0, 0, 8192}, nullptr),
              P01_BAD_ARGUMENT)
        << "an enlargement is refused";
}

TEST(P01ScaledPlanes, ProgressIsTheRunningCountAndStopsTheBuild)
{
    // A plane of 802 rows reports before rows 400 and 800 of the interpolation and row 0 of the
    // resampling.
    std::vector<uint16_t> tall(size_t(8) * 802, 100);
    qllStream* plane = qlCreateMemStreamOnBuffer(uint32_t(tall.size() * 2), tall.data(), QLL_PROGRESS_NONE, nullptr);
    rawtest::CaptureStream out(QLL_PROGRESS_EVERY_STEP);
    out.cancelAt = 999;
    VkfPlay_Progress progress{out.stream(), 0};
    std::vector<uint16_t> cache(size_t(4) * 4 * 401);
    ASSERT_EQ(VkfPlay_MakeScaledPlanes(plane, sized(8, 802), sized(4, 401), cache.data(),
                                       qlcDevelopRequest{2, 0, 0, 0, 0, 2048}, &progress),
              0);
    EXPECT_EQ(out.reports, (std::vector<uint16_t>{0, 1, 2, 3}));
    rawtest::CaptureStream stopper(QLL_PROGRESS_EVERY_STEP);
    stopper.cancelAt = 1;
    VkfPlay_Progress stopping{stopper.stream(), 0};
    EXPECT_EQ(VkfPlay_MakeScaledPlanes(plane, sized(8, 802), sized(4, 401), cache.data(),
                                       qlcDevelopRequest{2, 0, 0, 0, 0, 2048}, &stopping),
              stopper.cancelStatus);
    qlDisposeMemStream(plane, 1);
}

}  // namespace p01_scaled_planes_test
