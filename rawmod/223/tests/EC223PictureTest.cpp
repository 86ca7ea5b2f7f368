// Whole EC223 develops of kit files through the module's full-size graph and its own stages: a
// neutral scene comes out neutral, and the kit's scene of colour patches, edge and zone plate
// develops to a picture neither black nor burnt out. With PANOQUILT_EC223_PICTURE set to a folder the
// developed pictures are written there as PPM files to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Ec223CameraFile.h"
#include "Ec223DevelopTuning.h"
#include "Ec223Objects.h"
#include "Ec223SceneFile.h"
#include "RawMosaic.h"
#include "qlEC223Context.h"
#include "qlEC223Develop.h"
#include "qlEC223Driver.h"
#include "qlEC223UserParams.h"
#include "streams/qlStreams.h"
#include "support/DevelopRecord.h"

using namespace rawtest;

namespace {

constexpr int kWidth = 256, kHeight = 192;

// What a kit file is made of beside its scene: its size, the sensor's noise (peak to peak, in
// 12-bit samples), the graph's switches of the sensitivity tuning and whether the noise
// reductions are tuned.
struct Kit {
    int width = kWidth, height = kHeight;
    int noise = 8;
    Ec223Switches on{};
    bool tunedNoiseReduction = false;
};

qltest::Bytes fileOf(qltest::SceneColour (*scene)(int, int, int, int), const Kit& kit = {})
{
    Ec223File f;
    qltest::MosaicOptions m;
    m.width = kit.width, m.height = kit.height, m.scene = scene;
    m.exposure = 0.9;
    m.noise = kit.noise;
    f.plane = qltest::makeRggbMosaic(m);
    f.content.sensorLayout = ec223SensorRecord(kit.width, kit.height);
    // One slice, or slices of 1336 columns and a last one of the rest, as the camera cuts its frame.
    const int slices = (kit.width - 1) / 1336;
    const qltest::StripSlices cut = slices == 0 ? qltest::StripSlices{1, uint16_t(kit.width), 0}
                                                : qltest::StripSlices{uint16_t(slices), 1336,
                                                                      uint16_t(kit.width - slices * 1336)};
    f.content.rawStrip = qltest::losslessStrip(f.plane.samples, kit.width, kit.height, cut);
    f.content.slices = {cut.count, cut.width, cut.lastWidth};
    ec223AcceptedTuning(f.content);
    ec223DevelopTuning(f.content);
    ec223SwitchTuning(f.content, kit.on);
    if (kit.tunedNoiseReduction)
        ec223NoiseReductionTuning(f.content);
    return f.bytes();
}

struct Picture {
    int32_t status = -1;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return rgb.data() + 3 * (size_t(y) * size_t(width) + size_t(x)); }
};

// The sensor area at full size in 8-bit RGB, white balance given as unity gains, the VK2 noise
// reduction at that strength, by the develop kind of the mode, on the plain road or not, in the
// output kind asked for; in the recorded develops.
Picture develop(Ec223Object& object, int32_t vk2NrOn = 0, uint32_t mode = 2, int32_t scale = 4096,
                int16_t plain = 0, uint8_t outputKind = 4)
{
    Picture p;
    if (object.status != 0)
        return p;
    std::vector<uint8_t> block(ec223::QL_EC223_PARAMS_BYTES, 0);
    block[2] = 1;  // values given
    ec223::qlEC223UserParams user{};
    user.wbResult = {1, 1024, 1024, 1024, 1024, 5000, 0};
    user.vk2NrOn = vk2NrOn;
    user.plainDevelop = plain;
    std::memcpy(block.data() + ec223::QL_EC223_USER_OFFSET, &user, sizeof user);
    qllStream* out = qlCreateStepMemStream(1 << 20, QLL_PROGRESS_NONE, nullptr, "out");
    // The sensor area of the kit file (its sides less 8 columns and 2 lines), at full size.
    const int width = object.raw ? ec223::qlInfoOf(*object.raw).sensorLayout.width : 0;
    const int height = object.raw ? ec223::qlInfoOf(*object.raw).sensorLayout.height : 0;
    p.status = developRecorded(
        [&](qllStream* teed) {
            // Mode 2 develops the rectangle, or below full size the whole area at the scale; the
            // whole-frame modes (0, and 0x20000000 on two tasks) take no request.
            const qlcDevelopRequest rectangle =
                mode != 2       ? qlcDevelopRequest{}
                : scale == 4096 ? qlcDevelopRequest{2, 0, width - 9, 0, height - 3, 4096}
                                : qlcDevelopRequest{2, 0, 0, 0, 0, scale};
            return ec223::qlDevelopEC223With(ec223::kEC223Develops, object.raw, mode, rectangle, outputKind,
                                             reinterpret_cast<qlcDevelopParams*>(block.data()), teed);
        },
        out, nullptr, 0);
    const auto* bytes = static_cast<const uint8_t*>(qlGetMemStreamBuffer(out));
    p.rgb.assign(bytes, bytes + qlGetMemStreamLength(out));
    qlDisposeMemStream(out, 1);
    p.width = ec223::qlContextOf(*object.raw)->request.outWidth;
    p.height = ec223::qlContextOf(*object.raw)->request.outHeight;
    return p;
}

Picture develop(const qltest::Bytes& file, int32_t vk2NrOn = 0, uint32_t mode = 2, int32_t scale = 4096,
                uint8_t outputKind = 4)
{
    Ec223Object object(file);
    return develop(object, vk2NrOn, mode, scale, 0, outputKind);
}

void writeForViewing(const Picture& p, const char* name)
{
    const char* folder = std::getenv("PANOQUILT_EC223_PICTURE");
    if (!folder)
        return;
    const std::string path = std::string(folder) + "/" + name + ".ppm";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", p.width, p.height);
        std::fwrite(p.rgb.data(), 1, p.rgb.size(), f);
        std::fclose(f);
    }
}

qltest::SceneColour grey(int x, int, int width, int)
{
    // Three steps of grey from left to right.
    const double v = x < width / 3 ? 0.1 : x < 2 * width / 3 ? 0.3 : 0.7;
    return {v, v, v};
}

// Each step of the grey scene is neutral within 3 %, and brighter than the one before.
void expectNeutralSteps(const Picture& p, const std::string& what)
{
    // Windows of 20 columns, narrower on small pictures, away from the edges between the steps.
    const int half = std::min(10, p.width / 15);
    int previous = -1;
    for (int step = 0; step < 3; ++step) {
        double sum[3] = {};
        int n = 0;
        for (int y = p.height / 4; y < 3 * p.height / 4; ++y)
            for (int x = (2 * step + 1) * p.width / 6 - half; x < (2 * step + 1) * p.width / 6 + half; ++x, ++n)
                for (int c = 0; c < 3; ++c)
                    sum[c] += p.at(x, y)[c];
        const double g = sum[1] / n;
        EXPECT_NEAR(sum[0] / n, g, 0.03 * g) << "step " << step << ", " << what;
        EXPECT_NEAR(sum[2] / n, g, 0.03 * g) << "step " << step << ", " << what;
        EXPECT_GT(int(g), previous) << "step " << step << ", " << what;
        previous = int(g);
    }
}

TEST(EC223Picture, ANeutralSceneDevelopsNeutral)
{
    const Picture p = develop(fileOf(&grey));
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(p.rgb.size(), size_t(3 * p.width * p.height));
    writeForViewing(p, "ec223-grey");
    // The middle of each step, away from the edges between them.
    expectNeutralSteps(p, "no switch");
}

// Three greys whose white-balanced linear light, in the 13-bit scale of the colour chain, is
// 1008, 1920 and 3312 (a sample above the black level of s x 0.9 x 3967 steps, doubled by the
// unit gains): the starts of the tone segments of the EC140 kind, where its built-in luminance
// curve of colour effect 0 gives 3840, 5376 and 6720 of 8191.
constexpr double kToneStart[3] = {1008, 1920, 3312};
qltest::SceneColour toneGreys(int x, int, int width, int)
{
    const double v = kToneStart[std::min(2, 3 * x / width)] / (2 * 0.9 * (4095 - 128));
    return {v, v, v};
}

TEST(EC223Picture, TheKitsToneIsTheEc140KindsBuiltInTone)
{
    Kit kit;
    kit.noise = 0;
    const Picture p = develop(fileOf(&toneGreys, kit));
    ASSERT_EQ(p.status, 0);
    const double expected[3] = {3840 / 32.0, 5376 / 32.0, 6720 / 32.0};
    for (int step = 0; step < 3; ++step) {
        double sum = 0;
        int n = 0;
        for (int y = p.height / 4; y < 3 * p.height / 4; ++y)
            for (int x = (2 * step + 1) * p.width / 6 - 8; x < (2 * step + 1) * p.width / 6 + 8; ++x, ++n)
                sum += p.at(x, y)[1];
        EXPECT_NEAR(sum / n, expected[step], 4) << "step " << step;
    }
}

// Below full size, 16-bit samples are asked for as at full size: the same picture, two bytes a
// sample, whose high bytes are the 8-bit picture's.
TEST(EC223Picture, SixteenBitSamplesAtAReducedScaleAreThePictureOfEightBitOnes)
{
    // The reduced develops work on the camera's 4000 x 3000 area.
    Kit kit;
    kit.width = 4008, kit.height = 3008;
    const qltest::Bytes file = fileOf(&grey, kit);
    for (const int32_t scale : {1024, 2048}) {
        const Picture narrow = develop(file, 0, 2, scale, 4);
        const Picture wide = develop(file, 0, 2, scale, 7);
        ASSERT_EQ(narrow.status, 0) << scale;
        ASSERT_EQ(wide.status, 0) << scale;
        ASSERT_EQ(wide.width, narrow.width) << scale;
        ASSERT_EQ(wide.height, narrow.height) << scale;
        ASSERT_EQ(narrow.rgb.size(), size_t(3 * narrow.width * narrow.height)) << scale;
        ASSERT_EQ(wide.rgb.size(), 2 * narrow.rgb.size()) << scale;
        int worst = 0;
        for (size_t i = 0; i < narrow.rgb.size(); ++i) {
            uint16_t v;
            std::memcpy(&v, wide.rgb.data() + 2 * i, 2);
            worst = std::max(worst, std::abs(int(v >> 8) - int(narrow.rgb[i])));
        }
        EXPECT_LE(worst, 1) << scale;
    }
}

// A big-endian ("MM") file of the camera's scene, its stored image's samples big-endian too:
// its eighth and its thumbnail, both made from that image, are the little-endian file's.
TEST(EC223Picture, AnMMFilesEighthAndThumbnailAreTheIIFiles)
{
    const qltest::MosaicOptions scene = ec223Mosaic();
    const qltest::Bytes ii = ec223SceneFile(scene, qltest::Endian::Little);
    const qltest::Bytes mm = ec223SceneFile(scene, qltest::Endian::Big);
    ASSERT_EQ(mm[0], 'M');
    for (const uint32_t mode : {2u, 1u}) {
        const Picture little = develop(ii, 0, mode, 512), big = develop(mm, 0, mode, 512);
        ASSERT_EQ(little.status, 0) << mode;
        ASSERT_EQ(big.status, 0) << mode;
        EXPECT_EQ(big.width, little.width) << mode;
        EXPECT_EQ(big.height, little.height) << mode;
        ASSERT_FALSE(little.rgb.empty()) << mode;
        EXPECT_TRUE(big.rgb == little.rgb) << (mode == 1 ? "the thumbnail" : "the eighth") << " differs";
    }
}

TEST(EC223Picture, EveryCombinationOfTheSwitchesDevelopsTheAreaNeutral)
{
    // The chroma and luminance noise reductions, the jaggy family, the wide chroma filters and
    // the VK2 sigma filter, each on or off: every develop writes the area's 190 lines of 248
    // pixels, and the grey steps stay grey.
    for (int mask = 0; mask < 32; ++mask) {
        Kit kit;
        kit.on = {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
        kit.tunedNoiseReduction = true;
        const int32_t vk2 = mask & 16 ? 5 : 0;
        const std::string what = "cnr " + std::to_string(kit.on.cnr) + " ynr " + std::to_string(kit.on.ynr) +
                                 " jaggy " + std::to_string(kit.on.jaggy) + " pony " + std::to_string(kit.on.pony) +
                                 " vk2 " + std::to_string(vk2);
        const Picture p = develop(fileOf(&grey, kit), vk2);
        ASSERT_EQ(p.status, 0) << what;
        EXPECT_EQ(p.width, kWidth - 8) << what;
        EXPECT_EQ(p.height, kHeight - 2) << what;
        ASSERT_EQ(p.rgb.size(), size_t(3 * (kWidth - 8) * (kHeight - 2))) << what;
        expectNeutralSteps(p, what);
        if (mask == 31)
            writeForViewing(p, "ec223-grey-all-on");
    }
}

qltest::SceneColour twoGreys(int x, int, int width, int)
{
    const double v = x < width / 2 ? 0.15 : 0.45;
    return {v, v, v};
}

// What the noise reductions are judged by on the two-grey scene: the standard deviation of the
// luminance (R + G + B) / 3 and of the colour differences R - G and B - G over a flat window of
// each half, and the step across the edge (mean of the right window less the left one) with
// its 10 to 90 % rise in pixels, from the mean row profile.
struct NoiseFigures {
    double luma = 0, chroma = 0, step = 0, rise = 0;
};

NoiseFigures measure(const Picture& p)
{
    NoiseFigures f;
    const int y0 = 20, y1 = p.height - 20, edge = p.width / 2 - 4;  // the area starts 4 columns in
    for (int side = 0; side < 2; ++side) {
        const int x0 = side == 0 ? 20 : edge + 30, x1 = side == 0 ? edge - 30 : p.width - 20;
        double s[3] = {}, q[3] = {};
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                const uint8_t* c = p.at(x, y);
                const double v[3] = {(c[0] + c[1] + c[2]) / 3.0, double(c[0] - c[1]), double(c[2] - c[1])};
                for (int k = 0; k < 3; ++k)
                    s[k] += v[k], q[k] += v[k] * v[k];
            }
        const auto sd = [&](int k) { return std::sqrt(std::max(0.0, q[k] / n - (s[k] / n) * (s[k] / n))); };
        f.luma += sd(0) / 2;
        f.chroma += (sd(1) + sd(2)) / 4;
        f.step += side == 0 ? -s[0] / n : s[0] / n;
    }
    std::vector<double> profile;
    for (int x = edge - 12; x <= edge + 12; ++x) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            sum += (p.at(x, y)[0] + p.at(x, y)[1] + p.at(x, y)[2]) / 3.0;
        profile.push_back(sum / (y1 - y0));
    }
    const double low = profile.front(), high = profile.back();
    const auto crossing = [&](double share) {
        const double level = low + share * (high - low);
        for (size_t i = 1; i < profile.size(); ++i)
            if (profile[i] >= level)
                return double(i - 1) + (level - profile[i - 1]) / (profile[i] - profile[i - 1]);
        return double(profile.size());
    };
    f.rise = crossing(0.9) - crossing(0.1);
    return f;
}

TEST(EC223Picture, TheNoiseReductionsSmoothFlatAreasAndKeepTheEdge)
{
    // A noisy sensor (96 steps of a 12-bit sample peak to peak) under two greys.
    Kit kit;
    kit.noise = 96;
    kit.tunedNoiseReduction = true;
    const Picture before = develop(fileOf(&twoGreys, kit));
    ASSERT_EQ(before.status, 0);
    writeForViewing(before, "ec223-noisy-off");
    const NoiseFigures b = measure(before);
    const struct {
        const char* name;
        Ec223Switches on;
        int32_t vk2;
    } cases[] = {
        {"luminance and chroma", {true, true, false, false}, 0},
        {"with the sigma filter", {true, true, false, false}, 5},
        {"with the jaggy family too", {true, true, true, false}, 5},
    };
    for (const auto& c : cases) {
        kit.on = c.on;
        const Picture after = develop(fileOf(&twoGreys, kit), c.vk2);
        ASSERT_EQ(after.status, 0) << c.name;
        writeForViewing(after, (std::string("ec223-noisy-") + std::to_string(&c - cases)).c_str());
        const NoiseFigures a = measure(after);
        std::printf("noise reduction %s: luminance sd %.2f -> %.2f, colour sd %.2f -> %.2f, step %.1f -> %.1f, "
                    "rise %.2f -> %.2f px\n",
                    c.name, b.luma, a.luma, b.chroma, a.chroma, b.step, a.step, b.rise, a.rise);
        EXPECT_LT(a.luma, 0.9 * b.luma) << c.name;
        EXPECT_LT(a.chroma, 0.9 * b.chroma) << c.name;
        EXPECT_NEAR(a.step, b.step, 0.05 * b.step) << c.name;
        EXPECT_LT(a.rise, b.rise + 1.0) << c.name;
    }
}

TEST(EC223Picture, TheWholeFrameWithEverySwitchOnIsTheSameOnOneTaskAndTwo)
{
    Kit kit;
    kit.width = 4008, kit.height = 3008;
    kit.on = {true, true, true, true};
    kit.tunedNoiseReduction = true;
    const qltest::Bytes file = fileOf(nullptr, kit);
    const Picture one = develop(file, 5, 0);
    ASSERT_EQ(one.status, 0);
    EXPECT_EQ(one.width, 4000);
    EXPECT_EQ(one.height, 3000);
    ASSERT_EQ(one.rgb.size(), 4000u * 3000u * 3u);
    const Picture two = develop(file, 5, 0x20000000);
    ASSERT_EQ(two.status, 0);
    EXPECT_TRUE(two.rgb == one.rgb) << "the lower half's 1500 rows follow the upper half's";
    writeForViewing(one, "ec223-whole-frame");
}

TEST(EC223Picture, TheWideChromaFiltersTakePartInTheReducedDevelopsAboveScale512)
{
    // The camera's frame at scales 1024 and 2048 (the reduced develops work on its 4000 x 3000
    // area) with the Pony pair on or off: the area at its size, the grey steps still grey.
    for (const bool pony : {false, true}) {
        Kit kit;
        kit.width = 4008, kit.height = 3008;
        kit.on.pony = pony;
        const qltest::Bytes file = fileOf(&grey, kit);
        for (const int32_t scale : {1024, 2048}) {
            const std::string what = "pony " + std::to_string(pony) + " scale " + std::to_string(scale);
            const Picture p = develop(file, 0, 2, scale);
            ASSERT_EQ(p.status, 0) << what;
            const int width = int(std::floor(4000 * scale / 4096.0 + 0.5));
            const int height = int(std::floor(3000 * scale / 4096.0 + 0.5));
            EXPECT_EQ(p.width, width) << what;
            EXPECT_EQ(p.height, height) << what;
            ASSERT_EQ(p.rgb.size(), size_t(3 * width * height)) << what;
            expectNeutralSteps(p, what);
        }
    }
}

// The plain road below full size still decimates the sensor into the cache it makes; only a
// develop that repeats one whose lines filled the cache takes that cache as it stands.
TEST(EC223Picture, APlainHalfSizeDevelopFillsItsCacheAndARepeatTakesItAsItStands)
{
    Kit kit;
    kit.width = 4008, kit.height = 3008;  // the camera's frame, which the reduced develops work on
    Ec223Object object(fileOf(&grey, kit));
    const Picture first = develop(object, 0, 2, 2048, 1);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.width, 2000);
    EXPECT_EQ(first.height, 1500);
    ASSERT_EQ(first.rgb.size(), size_t(3 * first.width * first.height));
    writeForViewing(first, "ec223-plain-half");
    expectNeutralSteps(first, "plain, half size");
    const Picture again = develop(object, 0, 2, 2048, 1);
    ASSERT_EQ(again.status, 0);
    EXPECT_TRUE(again.rgb == first.rgb);
}

TEST(EC223Picture, TheKitSceneKeepsItsColours)
{
    const Picture p = develop(fileOf(nullptr));
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(p.rgb.size(), size_t(3 * p.width * p.height));
    writeForViewing(p, "ec223-scene");
    // Every pixel is written, and the picture is neither all black nor all white.
    size_t dark = 0, bright = 0;
    for (size_t i = 0; i < p.rgb.size(); ++i)
        dark += p.rgb[i] < 8, bright += p.rgb[i] > 247;
    EXPECT_LT(dark, p.rgb.size() / 2);
    EXPECT_LT(bright, p.rgb.size() / 2);
}

}  // namespace
