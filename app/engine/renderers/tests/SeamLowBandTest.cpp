// A cut seam between photos exposed differently: where both are smooth the average
// difference passes over the usual fade's width instead of stepping at the cut; where
// they show detail nothing is added.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "renderers/SeamLowBand.h"

namespace {

const int kLeft = 0, kWidth = 120, kRows = 60, kLimit = 60, kWide = 25;

// Earlier layer grey + texture(x, y), the later one 24 levels brighter, both over the
// whole strip.
SeamStrip Strip(double (*texture)(int, int))
{
    SeamStrip strip;
    strip.Resize(kLeft, 0, kWidth, kRows);
    strip.earlierColour.assign(3 * strip.earlier.size(), 0);
    strip.laterColour.assign(3 * strip.later.size(), 0);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float e = float(100 + texture(x, y)), l = e + 24;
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

TEST(SeamLowBand, AnExposureStepAcrossACutInASmoothAreaBecomesARamp)
{
    const SeamStrip strip = Strip(Flat);
    const SeamLowBand band = SeamLowBand::Make(strip, kWide);
    ASSERT_FALSE(band.Empty());
    EXPECT_NEAR(band.Difference(kLimit, kRows / 2, 1), 24, 0.01);
    const std::vector<int> row = CutRow(strip, band, kRows / 2);
    // The earlier photo's level far left, the later one's far right, and between them
    // a rise of about 24 / 50 levels a pixel, never a step.
    EXPECT_EQ(row[kLimit - kWide - 5], 100);
    EXPECT_EQ(row[kLimit + kWide + 5], 124);
    for (int x = 1; x < kWidth; ++x) {
        EXPECT_GE(row[size_t(x)], row[size_t(x - 1)]) << x;
        EXPECT_LE(row[size_t(x)] - row[size_t(x - 1)], 1) << x;
    }
}

TEST(SeamLowBand, DetailKeepsItsCut)
{
    const SeamStrip strip = Strip(Checker);
    const SeamLowBand band = SeamLowBand::Make(strip, kWide);
    for (int x : {kLimit - 20, kLimit, kLimit + 20})
        EXPECT_EQ(band.Difference(x, kRows / 2, 0), 0) << x;
    const std::vector<int> row = CutRow(strip, band, kRows / 2);
    for (int x = 0; x < kWidth; ++x)
        EXPECT_EQ(row[size_t(x)], int(100 + Checker(x, kRows / 2) + (x > kLimit ? 24 : 0))) << x;
}

}  // namespace
