// The caches of an EC223 RAW object: 40 margin lines on every plane cache, the decoded plane
// laid out line for line from the buffer's start, and the module's own choice of reduced-scale
// builder, each checked against sums and sites taken straight from the sensor samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Ec223CameraFile.h"
#include "Ec223Objects.h"
#include "cache/qlcCash.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"

using namespace rawtest;

namespace {

constexpr int kWidth = 64, kHeight = 40;

// A kit file of a 64 x 40 sensor (area 4 ... 59 x 1 ... 38) whose samples are f(x, y).
struct PlaneObject {
    explicit PlaneObject(const std::function<uint16_t(int, int)>& f)
        : plane(planeOf(f)), object(fileOf(plane))
    {
        EXPECT_EQ(object.status, 0);
    }
    static qltest::SensorPlane planeOf(const std::function<uint16_t(int, int)>& f)
    {
        qltest::SensorPlane p;
        p.width = kWidth;
        p.height = kHeight;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                p.samples.push_back(f(x, y));
        return p;
    }
    static qltest::Bytes fileOf(const qltest::SensorPlane& p)
    {
        Ec223File file = ec223File(kWidth, kHeight, {1, kWidth, 0});
        file.content.rawStrip = qltest::losslessStrip(p.samples, kWidth, kHeight, {1, kWidth, 0});
        return file.bytes();
    }
    int at(int x, int y) const { return plane.samples[size_t(y) * kWidth + size_t(x)]; }
    qlcCash& cash() { return *object.raw->cash; }

    qltest::SensorPlane plane;
    Ec223Object object;
};

qlcImgLayout areaOf(int width, int height, int left, int right, int top, int bottom)
{
    return {34, uint16_t(width), uint16_t(height), 0, 0, uint16_t(left), uint16_t(top), uint16_t(right),
            uint16_t(bottom), 0, 0, 0, 0, {0, 0, 0, 0}};
}

// Within the cameras' 12 bits over the whole sensor.
uint16_t distinct(int x, int y)
{
    return uint16_t(16 * x + 64 * y + (x * y) % 7);
}

TEST(EC223Cash, EveryPlaneCacheKeepsFortyLinesAboveAndBelowItsArea)
{
    PlaneObject p(distinct);
    const std::unique_ptr<qlcRG1G2B_DataCash> made = p.cash().NewRG1G2B(1024, areaOf(16, 10, 3, 10, 0, 9));
    ASSERT_TRUE(made->IsValid());
    for (qlcPlaneCash* plane : {&made->R(), &made->G(), &made->B()}) {
        EXPECT_EQ(plane->LineCount(), 90) << "10 lines and 40 on each side";
        qllStream* s = plane->GetStream();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(plane->GetBuffer() - static_cast<uint16_t*>(qlGetMemStreamBuffer(s)), 320);
        plane->SetLine(0);
        EXPECT_NE(plane->GetLine(-40), nullptr);
        EXPECT_NE(plane->GetLine(49), nullptr);
        EXPECT_EQ(plane->GetLine(-41), nullptr);
        EXPECT_EQ(plane->GetLine(50), nullptr);
    }

    // The decoded plane: sensor line y at buffer line y, then twice the margin in zero lines.
    int32_t status = -1;
    qllStream* stream = p.cash().GetPlaneStream(nullptr, &status);
    ASSERT_NE(stream, nullptr) << status;
    const qlcPlaneCash* decoded = p.cash().DecodedPlane();
    EXPECT_EQ(decoded->LineCount(), kHeight + 80);
    const auto* samples = static_cast<const uint16_t*>(qlGetMemStreamBuffer(stream));
    size_t wrong = 0;
    for (int y = 0; y < kHeight + 80; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += samples[size_t(y) * kWidth + size_t(x)] != (y < kHeight ? p.at(x, y) : 0);
    EXPECT_EQ(wrong, 0u);
}

TEST(EC223Cash, ScalesWithoutABuilderBuildNothing)
{
    const struct {
        int32_t scale;
        int32_t status;
    } cases[] = {{512, 0}, {300, 2}, {511, 2}, {5000, 0}, {4097, 0}};
    for (const auto& c : cases) {
        PlaneObject p(distinct);
        EXPECT_EQ(p.cash().MakeCash(c.scale, areaOf(16, 10, 1, 14, 0, 9), nullptr, 0), c.status) << c.scale;
        EXPECT_EQ(p.cash().RG1G2B(), nullptr) << c.scale;
        EXPECT_EQ(p.cash().Eighth(), nullptr) << c.scale;
        EXPECT_EQ(p.cash().DecodedPlane(), nullptr) << c.scale << ": nothing decoded";
    }
}

// Up to 1365 the colours are interpolated and smoothed: on a ramp of 8 a column every colour
// stays on the ramp, so a cache sample (4 x 4 block of quarter values from column c) is
// 4 x 8 x (c + 1.5).
TEST(EC223Cash, UpTo1365TheCacheIsFiltered)
{
    for (const int32_t scale : {1024, 1365}) {
        PlaneObject p([](int x, int) { return uint16_t(8 * x); });
        // In image coordinates: the area starts at sensor column 4 x 4096 / scale.
        const int right = 12, bottom = 7;
        ASSERT_EQ(p.cash().MakeCash(scale, areaOf(16, 10, 1, right, 1, bottom), nullptr, 1), 0) << scale;
        qlcRG1G2B_DataCash* cache = p.cash().RG1G2B();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->complete, 1);
        EXPECT_EQ(cache->R().Scale(), scale);
        const int x0 = 1 * 4096 / scale;
        for (qlcPlaneCash* plane : {&cache->R(), &cache->G(), &cache->B()})
            for (int i = 1; i < bottom; ++i) {
                plane->SetLine(i);
                // Clear of the mirrored ends on both sides.
                for (int j = 2; j < right - 1; ++j) {
                    const int column = x0 + ((j - 1) * 4096 + scale / 2) / scale;
                    ASSERT_EQ(plane->GetLine(0)[j], 32 * column + 48) << scale << " line " << i << " column " << j;
                }
            }
    }
}

// From 1366 up every cache pixel is the Bayer cell at its source position: red from its even
// line and column, blue from the odd ones, green the two others summed; each 4 x the sensor.
TEST(EC223Cash, From1366UpTheCacheSamplesTheCellsAtTheScaledPositions)
{
    const struct {
        int32_t scale;
        int16_t crop;
        qlcImgLayout area;
    } cases[] = {
        {1366, 0, areaOf(21, 13, 1, 18, 0, 11)},
        {2048, 0, areaOf(32, 20, 2, 29, 1, 18)},
        {2048, 1, areaOf(32, 20, 3, 28, 1, 17)},
        {3000, 1, areaOf(47, 29, 5, 40, 2, 26)},
        {4096, 0, areaOf(64, 40, 4, 59, 1, 38)},
    };
    for (const auto& c : cases) {
        PlaneObject p(distinct);
        ASSERT_EQ(p.cash().MakeCash(c.scale, c.area, nullptr, c.crop), 0) << c.scale;
        qlcRG1G2B_DataCash* cache = p.cash().RG1G2B();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->complete, 1);
        const qlcImgLayout& a = c.area;
        // Sensor area 4 ... 59 x 1 ... 38.
        const int x0 = c.crop ? a.left * 4096 / c.scale : 4, y0 = c.crop ? a.top * 4096 / c.scale : 1;
        size_t wrong = 0;
        for (int i = a.top; i <= a.bottom; ++i)
            for (int j = a.left; j <= a.right; ++j) {
                int x = std::min(x0 + (j - a.left) * 4096 / c.scale, 58), y = std::min(y0 + (i - a.top) * 4096 / c.scale, 37);
                x -= x % 2, y -= y % 2;
                const size_t o = size_t(i - a.top) * size_t(a.right - a.left + 1) + size_t(j - a.left);
                wrong += cache->R().GetBuffer()[o] != 4 * p.at(x, y);
                wrong += cache->G().GetBuffer()[o] != 2 * (p.at(x + 1, y) + p.at(x, y + 1));
                wrong += cache->B().GetBuffer()[o] != 4 * p.at(x + 1, y + 1);
            }
        EXPECT_EQ(wrong, 0u) << c.scale << " crop " << c.crop;
    }
}

TEST(EC223Cash, ACoveringCompleteCacheIsKeptAndAnotherScaleIsBuiltAnew)
{
    PlaneObject p(distinct);
    const qlcImgLayout whole = areaOf(32, 20, 2, 29, 1, 18);
    ASSERT_EQ(p.cash().MakeCash(2048, whole, nullptr, 0), 0);
    const qlcRG1G2B_DataCash* first = p.cash().RG1G2B();
    ASSERT_EQ(p.cash().MakeCash(2048, areaOf(32, 20, 4, 20, 2, 10), nullptr, 0), 0);
    EXPECT_EQ(p.cash().RG1G2B(), first) << "an area inside the cache's";
    ASSERT_EQ(p.cash().MakeCash(1024, areaOf(16, 10, 1, 12, 1, 7), nullptr, 1), 0);
    ASSERT_NE(p.cash().RG1G2B(), nullptr);
    EXPECT_EQ(p.cash().RG1G2B()->R().Scale(), 1024);
}

}  // namespace
