// A cut seam between photos exposed differently: the average difference passes over the
// usual fade's width instead of stepping at the cut, over smooth areas and detail alike,
// while each side keeps its own photo's detail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "renderers/SeamLowBand.h"

namespace {

const int kLeft = 0, kWidth = 120, kRows = 60, kLimit = 60, kWide = 25;

// Both layers over the whole strip, grey, from the given levels.
SeamStrip StripOf(const std::function<double(int, int)>& earlier,
                  const std::function<double(int, int)>& later)
{
    SeamStrip strip;
    strip.Resize(kLeft, 0, kWidth, kRows);
    strip.earlierColour.assign(3 * strip.earlier.size(), 0);
    strip.laterColour.assign(3 * strip.later.size(), 0);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float e = float(earlier(x, y)), l = float(later(x, y));
            const size_t i = size_t(y) * kWidth + size_t(x);
            strip.earlier[i] = e;
            strip.later[i] = l;
            for (size_t k = 0; k < 3; ++k) {
                strip.earlierColour[3 * i + k] = e;
                strip.laterColour[3 * i + k] = l;
            }
        }
    return strip;
}

// Earlier layer grey + texture(x, y), the later one 24 levels brighter.
SeamStrip Strip(double (*texture)(int, int))
{
    return StripOf([&](int x, int y) { return 100 + texture(x, y); },
                   [&](int x, int y) { return 124 + texture(x, y); });
}

double Flat(int, int) { return 0; }
// Detail both ways: a checker of 4 px squares, 40 levels deep.
double Checker(int x, int y) { return ((x / 4 + y / 4) % 2) * 40.0; }

// Row y drawn with a cut at kLimit, then spread; the bytes of its blue channel.
std::vector<int> CutRow(const SeamStrip& strip, const SeamLowBand& band, int y)
{
    std::vector<unsigned char> row(3 * kWidth);
    for (int x = 0; x < kWidth; ++x) {
        const size_t i = size_t(y) * kWidth + size_t(x);
        const float v = x > kLimit ? strip.later[i] : strip.earlier[i];
        for (int k = 0; k < 3; ++k)
            row[3 * size_t(x) + size_t(k)] = (unsigned char)v;
    }
    band.Spread(y, kLimit, kWide, SeamLine{0, kSeamCut}, 0, kWidth, row.data());
    std::vector<int> blue(kWidth);
    for (int x = 0; x < kWidth; ++x)
        blue[size_t(x)] = row[3 * size_t(x)];
    return blue;
}

struct Surface {
    const char* name;
    double (*texture)(int, int);
};

class SeamLowBandOver : public ::testing::TestWithParam<Surface> {};

// Whatever the surface, the row minus its own photo's texture (the earlier one's up to
// the cut, the later one's past it) rises from the earlier photo's level far left to
// the later one's far right by about 24 / 50 levels a pixel, never in a step: the
// brightness is handed over, the detail is left as each photo has it.
TEST_P(SeamLowBandOver, AnExposureStepAcrossACutBecomesARamp)
{
    const SeamStrip strip = Strip(GetParam().texture);
    const SeamLowBand band = SeamLowBand::Make(strip, kWide);
    ASSERT_FALSE(band.Empty());
    for (int x : {kLimit - 20, kLimit, kLimit + 20})
        EXPECT_NEAR(band.Difference(x, kRows / 2, 1), 24, 0.01) << x;
    const int y = kRows / 2;
    const std::vector<int> row = CutRow(strip, band, y);
    std::vector<int> lift(kWidth);
    for (int x = 0; x < kWidth; ++x)
        lift[size_t(x)] = row[size_t(x)] - int(100 + GetParam().texture(x, y));
    EXPECT_EQ(lift[kLimit - kWide - 5], 0);
    EXPECT_EQ(lift[kLimit + kWide + 5], 24);
    for (int x = 1; x < kWidth; ++x) {
        EXPECT_GE(lift[size_t(x)], lift[size_t(x - 1)]) << x;
        EXPECT_LE(lift[size_t(x)] - lift[size_t(x - 1)], 1) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, SeamLowBandOver,
                         ::testing::Values(Surface{"flat", Flat}, Surface{"checker", Checker}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ridge, sky (200) above and ground (50) below, that the later photo, 24 levels
// brighter, shows 6 rows lower: between the two edges one photo shows sky where the
// other shows ground. That misfit is no exposure difference: the sky and the ground
// each still pass about 24 levels (a plain average over the window takes 35 to 51).
TEST(SeamLowBand, AMisfitBesideAnEdgeDoesNotPassForAnExposureDifference)
{
    auto ridge = [](int edge, double lift) {
        return [=](int, int y) { return (y < edge ? 200.0 : 50.0) + lift; };
    };
    const SeamLowBand band = SeamLowBand::Make(StripOf(ridge(30, 0), ridge(36, 24)), kWide);
    for (int y : {6, 10, 50, 54})
        EXPECT_NEAR(band.Difference(kLimit, y, 1), 24, 5) << y;
}

// A bright strip of water (150), 16 rows tall, between dark shores (50), which the later
// photo's haze shows 10 levels darker and the shores 10 levels brighter: cut across, the
// strip passes its own 10 levels over the usual width, with no step at the cut, and so do
// the shores theirs, though an average over the window would take the two together.
TEST(SeamLowBand, AStripPassesItsOwnDifferenceNotItsSurroundings)
{
    auto scene = [](bool later) {
        return [=](int, int y) {
            const bool water = y >= 22 && y < 38;
            return water ? (later ? 140.0 : 150.0) : (later ? 60.0 : 50.0);
        };
    };
    const SeamStrip strip = StripOf(scene(false), scene(true));
    const SeamLowBand band = SeamLowBand::Make(strip, kWide);
    for (const auto& [y, own] : {std::pair{30, -10}, std::pair{8, 10}, std::pair{52, 10}}) {
        SCOPED_TRACE(y);
        const std::vector<int> row = CutRow(strip, band, y);
        const int earlier = int(strip.Earlier(0, y));
        std::vector<int> lift(kWidth);
        for (int x = 0; x < kWidth; ++x)
            lift[size_t(x)] = row[size_t(x)] - earlier;
        EXPECT_EQ(lift[kLimit - kWide - 5], 0);
        EXPECT_NEAR(lift[kLimit + kWide + 5], own, 1);
        for (int x = 1; x < kWidth; ++x)
            EXPECT_LE(std::abs(lift[size_t(x)] - lift[size_t(x - 1)]), 1) << x;
    }
}

}  // namespace
