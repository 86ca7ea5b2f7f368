// Whole develops through every stage, sharpening and noise reduction included: the synthetic
// scene of the fixture kit (patches, a slanted edge, a zone plate) in every develop mode and
// output kind, with the line counts and sizes the geometry gives, sharper with sharpening on the
// zone plate and smoother with noise reduction on the flat patches. Set PANOQUILT_PICTURES to a
// folder to have the developed images written there as PPM files to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "module/qlRawModule.h"
#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"
#include "support/DevelopScene.h"

using namespace rawtest;

namespace {

const std::vector<uint16_t> kSensor = {34, 424, 264, 1, 1, 16, 4, 399, 243, 4, 4, 7, 243, 0, 0, 0, 0};
constexpr int kWidth = 384, kHeight = 240, kLeft = 16, kTop = 4;
constexpr int16_t kPlainShootingCode = 15;

struct Settings {
    uint32_t mode = 0;
    qlcDevelopRequest request{2, 0, 0, 0, 0, 4096};
    uint8_t kind = 7;
    int16_t bypass = 0;
    int16_t detail = 1;
    int32_t noiseReduction = 0;
    int32_t sharpness = 5;
    int32_t effect = 0;
    int noise = 0;
};

struct Developed {
    int32_t status = -1;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> writes;
    int bytesPerSample = 1;
    // The 8-bit or 16-bit sample of channel c at (x, y) of an image w pixels wide.
    int at(int w, int x, int y, int c) const
    {
        const size_t i = ((size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)) * size_t(bytesPerSample);
        return bytesPerSample == 1 ? bytes[i] : bytes[i] | (bytes[i + 1] << 8);
    }
};

Developed develop(const Settings& s)
{
    auto profile = profileOfSensor("Scene424x264", kSensor);
    profile->desc.shootingCode = kPlainShootingCode;
    qltest::MosaicOptions m = profile->mosaic;
    m.noise = s.noise;
    const qltest::Bytes file = qltest::buildVkfRawFile(profile->desc, qltest::makeRggbMosaic(m));
    qlcDevelopParams params{};
    params.valuesGiven = 1;
    params.skip = s.bypass;
    params.detail = s.detail;
    params.wbGiven = 1;
    for (int32_t& g : params.wbGains)
        g = 1024;
    params.chromaMedian = 1;
    params.noiseReduction = s.noiseReduction;
    params.sharpness = s.sharpness;
    params.effect = s.effect;
    // A whole frame must show the scene; regions and thumbnails are held to their bytes alone.
    std::optional<ExpectScene> scene;
    if (s.mode != 1 && s.mode != 3 && s.request.right == 0) {
        const double step = 4096.0 / s.request.scale;
        scene.emplace(qltest::SceneFrame{424, 264, kLeft, kTop, int(kWidth / step), int(kHeight / step), step},
                      s.kind == 7 ? 2 : 1);
    }
    WholeDevelop out = developWhole(*profile, file, s.mode, s.request, s.kind, &params);
    Developed d;
    d.status = out.status;
    d.bytes = std::move(out.bytes);
    d.writes = std::move(out.writeSizes);
    d.bytesPerSample = s.kind == 7 ? 2 : 1;
    return d;
}

void keepPicture(const Developed& d, int w, int h, const std::string& name)
{
    const char* folder = std::getenv("PANOQUILT_PICTURES");
    if (!folder || d.status != 0)
        return;
    std::ofstream f(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                f.put(char(d.bytesPerSample == 1 ? d.at(w, x, y, c) : d.at(w, x, y, c) >> 8));
}

// The mean absolute Laplacian of green over a region: how much fine detail the picture holds.
double detailEnergy(const Developed& d, int w, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            sum += std::abs(4 * d.at(w, x, y, 1) - d.at(w, x - 1, y, 1) - d.at(w, x + 1, y, 1) -
                            d.at(w, x, y - 1, 1) - d.at(w, x, y + 1, 1));
    return sum / n;
}

// The standard deviation of green over a region.
double spread(const Developed& d, int w, int x0, int y0, int x1, int y1)
{
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const double v = d.at(w, x, y, 1);
            sum += v;
            squares += v * v;
        }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

// Full-size image coordinates of the scene's parts (see the fixture kit's scene).
constexpr int kZoneX0 = 212 - kLeft - 30, kZoneY0 = 132 - kTop + 4, kZoneX1 = 212 - kLeft + 30, kZoneY1 = kZoneY0 + 30;
// Inside the second patch, away from its borders.
constexpr int kPatchX0 = 424 / 6 + 12 - kLeft, kPatchX1 = 2 * 424 / 6 - 12 - kLeft, kPatchY0 = 12, kPatchY1 = 112;

// Two full-size develops, the second with one setting changed, and a measure of a region of
// each: the develops kept as pictures, the measures recorded as <property>_before and _after.
struct Comparison {
    Developed a, b;
    double before = 0, after = 0;
};
using Measure = double (*)(const Developed&, int w, int x0, int y0, int x1, int y1);
void compare(const Settings& first, const Settings& second, const std::string& pictureA, const std::string& pictureB,
             Measure measure, const int (&region)[4], const std::string& property, Comparison* c)
{
    c->a = develop(first);
    c->b = develop(second);
    ASSERT_EQ(c->a.status, 0);
    ASSERT_EQ(c->b.status, 0);
    keepPicture(c->a, kWidth, kHeight, pictureA);
    keepPicture(c->b, kWidth, kHeight, pictureB);
    c->before = measure(c->a, kWidth, region[0], region[1], region[2], region[3]);
    c->after = measure(c->b, kWidth, region[0], region[1], region[2], region[3]);
    ::testing::Test::RecordProperty(property + "_before", std::to_string(c->before));
    ::testing::Test::RecordProperty(property + "_after", std::to_string(c->after));
}

TEST(DetailDevelop, EveryModeWritesTheLinesOfItsGeometry)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    struct Case {
        const char* name;
        uint32_t mode;
        qlcDevelopRequest request;
        int width, height;
    };
    const Case cases[] = {
        {"full", 0, {2, 0, 0, 0, 0, 4096}, kWidth, kHeight},
        {"scaled-half", 2, {2, 0, 0, 0, 0, 2048}, kWidth / 2, kHeight / 2},
        {"scaled-region", 2, {2, 10, 89, 20, 59, 2048}, 80, 40},
        {"scaled-eighth", 2, {2, 0, 0, 0, 0, 512}, kWidth / 8, kHeight / 8},
        {"thumbnail", 1, {2, 0, 0, 0, 0, 4096}, 160, 120},
        {"preview-thumbnail", 3, {2, 0, 0, 0, 0, 4096}, 160, 120},
    };
    for (const Case& c : cases)
        for (uint8_t kind : {uint8_t(4), uint8_t(7)}) {
            const bool thumbnail = c.mode == 1 || c.mode == 3;
            Settings s;
            s.mode = c.mode;
            s.request = c.request;
            s.kind = kind;
            s.noiseReduction = 4;
            const Developed d = develop(s);
            if (thumbnail && kind == 7) {
                EXPECT_EQ(d.status, 96) << c.name << ": the thumbnail is made of 8-bit pixels only";
                EXPECT_TRUE(d.writes.empty()) << c.name;
                continue;
            }
            ASSERT_EQ(d.status, 0) << c.name << " kind " << int(kind);
            ASSERT_EQ(d.writes.size(), size_t(c.height)) << c.name << " kind " << int(kind);
            EXPECT_EQ(d.writes[0], uint32_t(c.width * 3 * (kind == 7 ? 2 : 1))) << c.name << " kind " << int(kind);
            keepPicture(d, c.width, c.height, std::string(c.name) + (kind == 7 ? "-16" : "-8"));
        }
}

TEST(DetailDevelop, SharpeningAddsDetailToTheZonePlate)
{
    // The same tone processing, the weakest and the strongest sharpness setting (colour effect 6
    // keeps the setting as given).
    Settings plain;
    plain.effect = 6;
    plain.sharpness = 0;
    Settings sharpened = plain;
    sharpened.sharpness = 10;
    Comparison c;
    ASSERT_NO_FATAL_FAILURE(compare(plain, sharpened, "zone-sharpness0", "zone-sharpness10", &detailEnergy,
                                    {kZoneX0, kZoneY0, kZoneX1, kZoneY1}, "zone_detail", &c));
    EXPECT_GT(c.after, c.before * 1.1);
}

TEST(DetailDevelop, NoiseReductionSmoothsFlatPatchesAndKeepsTheEdge)
{
    Settings noisy;
    noisy.noise = 160;
    Settings reduced = noisy;
    reduced.noiseReduction = 10;
    Comparison c;
    ASSERT_NO_FATAL_FAILURE(compare(noisy, reduced, "noise-level0", "noise-level10", &spread,
                                    {kPatchX0, kPatchY0, kPatchX1, kPatchY1}, "patch_spread", &c));
    EXPECT_LT(c.after, c.before * 0.9);
    const Developed& a = c.a;
    const Developed& b = c.b;
    // Across the patch border the step stays as steep: no smearing of the edge.
    const int y = (kPatchY0 + kPatchY1) / 2, border = 2 * 424 / 6 - kLeft;
    const int stepBefore = std::abs(a.at(kWidth, border + 3, y, 1) - a.at(kWidth, border - 4, y, 1));
    const int stepAfter = std::abs(b.at(kWidth, border + 3, y, 1) - b.at(kWidth, border - 4, y, 1));
    EXPECT_GT(stepAfter, stepBefore * 0.8);
}

// The mean of channel c over the image pixels [x0, x1) x [y0, y1) of a picture w pixels wide.
double regionMean(const Developed& d, int w, int c, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += d.at(w, x, y, c);
    return sum / (double(x1 - x0) * double(y1 - y0));
}

TEST(DetailDevelop, EighthScaleKeepsTheLevelsOfTheFullDevelop)
{
    // Each 1/8 pixel stands for the 8 x 8 image pixels it was summed from, so over a flat patch
    // the small develop must give what plain averaging of the full develop gives: the same
    // black, grey and white and the same colours. Regions in full-size image pixels, on the 8
    // pixel grid, kept clear of the patch borders. Both develops run with the bypass word 0, as
    // a scaled request always does: one with it set would leave out the tone curve.
    struct Patch {
        const char* name;
        int x0, y0, x1, y1;
    };
    const Patch patches[] = {
        {"red", 8, 16, 48, 112},       {"green", 64, 16, 120, 112}, {"blue", 136, 16, 192, 112},
        {"yellow", 200, 16, 264, 112}, {"grey", 272, 16, 328, 112}, {"white", 344, 16, 376, 112},
        {"black", 8, 144, 72, 232},
    };
    for (const uint8_t kind : {uint8_t(4), uint8_t(7)}) {
        Settings full;
        full.kind = kind;
        Settings eighth = full;
        eighth.mode = 2;
        eighth.request.scale = 512;
        const Developed big = develop(full), small = develop(eighth);
        ASSERT_EQ(big.status, 0);
        ASSERT_EQ(small.status, 0);
        ASSERT_EQ(small.bytes.size(), size_t(kWidth / 8) * (kHeight / 8) * 3 * big.bytesPerSample);
        keepPicture(small, kWidth / 8, kHeight / 8, kind == 7 ? "eighth-levels-16" : "eighth-levels-8");
        // A level of the 8-bit scale, in the samples of this output kind.
        const double level = kind == 7 ? 257.0 : 1.0;
        for (const Patch& p : patches)
            for (int c = 0; c < 3; ++c) {
                const double averaged = regionMean(big, kWidth, c, p.x0, p.y0, p.x1, p.y1);
                const double reduced = regionMean(small, kWidth / 8, c, p.x0 / 8, p.y0 / 8, p.x1 / 8, p.y1 / 8);
                EXPECT_NEAR(reduced / level, averaged / level, 3.0)
                    << p.name << " channel " << c << " kind " << int(kind);
            }
    }
}

TEST(DetailDevelop, TheSameDevelopTwiceGivesTheSameBytes)
{
    Settings s;
    s.noise = 160;
    s.noiseReduction = 10;
    const Developed a = develop(s), b = develop(s);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.bytes, b.bytes);
}

}  // namespace
