// How far apart two photos show the same detail, measured for a whole seam band at once:
// against the displacement the fixture gave them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "renderers/SeamApartField.h"
#include "SeamTexture.h"

namespace {

using seamtexture::Texture;

void OneByOne(int count, const std::function<void(int)>& f)
{
    for (int i = 0; i < count; ++i)
        f(i);
}

const int kLeft = 40, kTop = 0, kWidth = 150, kRows = 120;
const double kSmooth = 1.0;

// The earlier layer over the whole strip, the later one showing it (dx, dy) further on;
// the texture's lattice 6 px apart, as a photo's finest detail a misfit doubles.
SeamStrip Shifted(double dx, double dy)
{
    const double scale = 1.5;
    SeamStrip strip;
    strip.Resize(kLeft, kTop, kWidth, kRows);
    for (int y = kTop; y < kTop + kRows; ++y)
        for (int x = kLeft; x < kLeft + kWidth; ++x) {
            strip.Earlier(x, y) = Texture(x / scale, y / scale);
            strip.Later(x, y) = Texture((x - dx) / scale, (y - dy) / scale);
        }
    return strip;
}

struct Shift {
    double dx, dy;
};

// Every measured centre of the middle rows against the shift's length. A misfit is never
// taken for a fit (a fade there would show the double); a fit is placed to a fraction of
// a pixel, though the reduced copies, which may alias a fine texture into a match a few
// pixels off, make a few centres count as apart (only a fade is given up there).
TEST(SeamApartField, EachPatchIsAsFarApartAsThePhotosAre)
{
    const Shift shifts[] = {{0, 0}, {0.6, 0}, {-1.2, 0.5}, {0, 1.4}, {3, 0},
                            {-2.5, 2}, {6, 1}, {-9, -4}, {14, 3}};
    const std::vector<int> rows{45, 60, 75};
    for (const Shift& s : shifts) {
        const SeamStrip strip = Shifted(s.dx, s.dy);
        const double truth = std::hypot(s.dx, s.dy);
        const auto apart = seamapart::Measure(strip, rows, 100, 150, kSmooth, OneByOne);
        int measured = 0, placed = 0;
        for (size_t k = 0; k < rows.size(); ++k)
            for (int x = 100; x < 150; x += 2) {
                const float a = apart[k][size_t(x - kLeft)];
                ASSERT_GE(a, 0) << s.dx << ", " << s.dy << " at " << x;
                ++measured;
                if (truth > 1.5) {
                    EXPECT_GT(a, 1.5) << s.dx << ", " << s.dy << " at " << x;
                } else {
                    EXPECT_GT(a, truth - 0.5) << s.dx << ", " << s.dy << " at " << x;
                    placed += std::abs(a - truth) <= 0.5;
                }
            }
        EXPECT_EQ(measured, 75) << s.dx << ", " << s.dy;
        if (truth <= 1.5)
            EXPECT_GE(placed, 70) << s.dx << ", " << s.dy;
        // Outside the columns asked for nothing is measured.
        EXPECT_EQ(apart[0][size_t(90 - kLeft)], seamapart::kUnknown);
    }
}

TEST(SeamApartField, TheFullSizeCheckTellsANearFitFromAMisfit)
{
    // Within a pixel and a half: how far, to a fraction of a pixel; farther: more than
    // a fade may blend.
    for (const Shift& s : {Shift{0.4, 0}, Shift{0, -1.0}, Shift{0.8, 0.8}, Shift{3, 0},
                           Shift{-2.6, 1}, Shift{7, -5}}) {
        const float full = seamapart::NearApart(Shifted(s.dx, s.dy), 120, 60, kSmooth);
        const double truth = std::hypot(s.dx, s.dy);
        if (truth <= 1.5)
            EXPECT_NEAR(full, truth, 0.3) << s.dx << ", " << s.dy;
        else
            EXPECT_GT(full, 1.5) << s.dx << ", " << s.dy;
    }
}

TEST(SeamApartField, NothingToCompareIsUnknown)
{
    // A smooth ramp in both layers, and a textured earlier layer the later one does
    // not cover.
    SeamStrip smooth;
    smooth.Resize(kLeft, kTop, kWidth, kRows);
    for (int y = kTop; y < kTop + kRows; ++y)
        for (int x = kLeft; x < kLeft + kWidth; ++x) {
            smooth.Earlier(x, y) = float(100 + 0.1 * x);
            smooth.Later(x, y) = float(105 + 0.1 * (x - 6));
        }
    SeamStrip uncovered = Shifted(0, 0);
    std::fill(uncovered.later.begin(), uncovered.later.end(), -1.0f);
    for (const SeamStrip* strip : {&smooth, &uncovered}) {
        const auto apart = seamapart::Measure(*strip, {60}, 100, 150, kSmooth, OneByOne);
        for (int x = 100; x < 150; x += 2)
            EXPECT_EQ(apart[0][size_t(x - kLeft)], seamapart::kUnknown) << x;
        EXPECT_EQ(seamapart::NearApart(*strip, 120, 60, kSmooth), seamapart::kUnknown);
    }
}

// The summed-area shortcut tells a patch's detail as summing its pixels one by one does:
// the gradient products of every pixel whose four neighbours are covered, the patch
// passed over where any of its pixels lacks them or where its weaker direction of change
// (the smaller eigenvalue of the mean structure tensor) stays below 0.9. Over texture, a
// straight edge (strong one way only), a ramp and a hole, every patch well clear of that
// limit is told alike.
TEST(SeamApartField, PatchDetailMatchesPatchSumsTakenPixelByPixel)
{
    SeamStrip strip = Shifted(0.5, 0);
    for (int y = kTop; y < kTop + kRows; ++y)
        for (int x = kLeft; x < kLeft + kWidth; ++x) {
            if (y >= 40 && y < 80)
                strip.Earlier(x, y) = x < 110 ? 60.0f : 180.0f;
            if (y >= 80)
                strip.Earlier(x, y) = float(100 + 0.1 * x + 0.05 * y);
            if (y >= 100 && x >= 120 && x < 124)
                strip.Earlier(x, y) = -1;
        }
    const seamapart::PatchDetail detail(strip);
    const int p = seamapart::kPatch;
    auto covered = [&](int x, int y) { return strip.Inside(x, y) && strip.Earlier(x, y) >= 0; };
    int told = 0, passed = 0;
    for (int y = kTop + p + 1; y + p + 1 < kTop + kRows; ++y)
        for (int x = kLeft + p + 1; x + p + 1 < kLeft + kWidth; ++x) {
            double xx = 0, yy = 0, xy = 0;
            bool whole = true;
            for (int v = y - p; v <= y + p; ++v)
                for (int u = x - p; u <= x + p; ++u) {
                    if (!covered(u, v) || !covered(u - 1, v) || !covered(u + 1, v) ||
                        !covered(u, v - 1) || !covered(u, v + 1)) {
                        whole = false;
                        continue;
                    }
                    const double gx = (strip.Earlier(u + 1, v) - strip.Earlier(u - 1, v)) / 2.0;
                    const double gy = (strip.Earlier(u, v + 1) - strip.Earlier(u, v - 1)) / 2.0;
                    xx += gx * gx, yy += gy * gy, xy += gx * gy;
                }
            const double n = (2 * p + 1) * (2 * p + 1);
            const double a = xx / n, b = yy / n, c = xy / n;
            const double weaker = (a + b) / 2 - std::sqrt((a - b) * (a - b) / 4 + c * c);
            if (whole && std::abs(weaker - 0.9) < 1e-6)
                continue;
            const bool expected = whole && weaker >= 0.9;
            ASSERT_EQ(detail.MayHaveDetail(x, y), expected) << x << ", " << y;
            ++told;
            passed += expected ? 0 : 1;
        }
    // Both answers occur, so that neither a table always empty nor one always full passes.
    EXPECT_GT(passed, 0);
    EXPECT_LT(passed, told);
}

// The summed-area shortcut leaves out only patches the full-size check itself finds
// nothing in: over a strip of texture, a straight edge, a smooth ramp and a hole in the
// earlier layer, every patch it passes over NearApart calls unknown, and it passes over
// the plain texture's.
TEST(SeamApartField, PatchesPassedOverHaveNothingToCompare)
{
    SeamStrip strip = Shifted(0.5, 0);
    for (int y = kTop; y < kTop + kRows; ++y)
        for (int x = kLeft; x < kLeft + kWidth; ++x) {
            if (y >= 40 && y < 80)
                strip.Earlier(x, y) = strip.Later(x, y) = x < 110 ? 60.0f : 180.0f;
            if (y >= 80)
                strip.Earlier(x, y) = strip.Later(x, y) = float(100 + 0.1 * x + 0.05 * y);
            if (y >= 100 && x >= 120 && x < 124)
                strip.Earlier(x, y) = -1;
        }
    const seamapart::PatchDetail detail(strip);
    for (int y = kTop; y < kTop + kRows; y += 3)
        for (int x = kLeft; x < kLeft + kWidth; x += 2) {
            if (!detail.MayHaveDetail(x, y)) {
                EXPECT_EQ(seamapart::NearApart(strip, x, y, kSmooth), seamapart::kUnknown)
                    << x << ", " << y;
            }
        }
    EXPECT_TRUE(detail.MayHaveDetail(100, 15));
    EXPECT_FALSE(detail.MayHaveDetail(100, 90));
}

}  // namespace
