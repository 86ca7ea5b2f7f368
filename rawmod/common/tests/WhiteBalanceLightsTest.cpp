// Every white-balance setting of the modules, walked under a warm and a cold light of the kit:
// the settings that measure the scene (automatic, a click on grey, the camera's white sample of
// a grey under the same light) make the scene's greys grey; a preset gives the colour of its own
// light whatever the scene's; a setting that cannot develop is refused with its status, never
// answered with a black picture and 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Ec223CameraFile.h"
#include "Ec223DevelopTuning.h"
#include "Ec223Objects.h"
#include "P01CameraFile.h"
#include "P02AwbTable.h"
#include "P03CameraFile.h"
#include "qlP04Profile.h"
#include "support/CompactCallerBlock.h"
#include "support/WholeDevelop.h"
#include "P02CameraFile.h"
#include "VkfAwbTable.h"
#include "bundle/Bundle.h"
#include "qlP02Params.h"
#include "qlP02WhiteSample.h"
#include "support/ModuleExports.h"
#include "RawMosaic.h"
#include "SceneComparison.h"
#include "qlP01Module.h"
#include "qlP01Status.h"
#include "qlP01WbSamples.h"
#include "qlEC223Context.h"
#include "qlEC223Develop.h"
#include "qlEC223Driver.h"
#include "qlEC223UserParams.h"
#include "streams/qlStreams.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/DevelopScene.h"
#include "support/P01Block.h"
#include "support/RawFixtures.h"

namespace wb_lights_test {

using namespace rawtest;
using qltest::Bytes;

// What a setting is held to.
enum class Expect {
    Grey,     // it measures the scene: greys within 3 %
    Preset,   // the gains of its light, whatever the scene's light
    Refused,  // the develop answers the status
};

struct Setting {
    int32_t value;
    Expect expect;
    int presetLight = 0;     // Preset: the light of the preset in the module's plane
    int32_t status = 0;      // Refused: the status
};

// What one develop gave: its status, the picture and where it lies in the scene, and the gains
// it handed back in channel order R, G, B (the two greens' mean).
struct Developed {
    int32_t status = -1;
    std::vector<uint16_t> rgb;
    qltest::SceneFrame frame{};
    std::array<double, 4> gains{};  // in the module's channel order
    int shift = 0;                  // 8 for 16-bit samples
};

// The largest share by which the grey patches' channels lie from their mean.
double greyError(const Developed& d)
{
    return qltest::greyPatchOffset(d.rgb, d.frame);
}

// The grey patches not black: the largest channel mean of the two, in 1/255.
double brightestGreyChannel(const Developed& d)
{
    double most = 0;
    for (const int patch : qltest::kGreyPatches)
        for (const double v : qltest::scenePatchMean(d.rgb, d.frame, patch))
            most = std::max(most, v);
    return most;
}

// Holds a develop to its setting; presetColour checks a preset's gains against its light's.
void expectSetting(const std::string& what, const Setting& s, const Developed& d,
                   const std::function<void(const Developed&)>& presetColour)
{
    if (s.expect == Expect::Refused) {
        EXPECT_EQ(d.status, s.status) << what;
        return;
    }
    ASSERT_EQ(d.status, 0) << what;
    ASSERT_FALSE(d.rgb.empty()) << what;
    EXPECT_GT(brightestGreyChannel(d), 40.0) << what << ": the greys are black";
    if (std::getenv("PANOQUILT_WB_FIGURES"))
        std::printf("%s: grey error %.2f %%\n", what.c_str(), 100 * greyError(d));
    std::string name = what;
    std::replace(name.begin(), name.end(), ' ', '_');
    keepPicture(d.rgb, d.frame.width, d.frame.height, d.shift, "wb_" + name);
    if (s.expect == Expect::Grey)
        EXPECT_LT(greyError(d), 0.03) << what;
    else
        presetColour(d);
}

// --- EC404_301 ---

constexpr int kP01Warm = 400, kP01Cold = -300;

struct P01Camera {
    uint32_t model;
    int left, top, width, height;  // the active area
};
constexpr P01Camera kP01Cameras[] = {{0x04040000, 24, 15, 2048, 1536}, {0x03010000, 24, 13, 1856, 1392}};

// The camera's white sample: 8 x 8 samples of a grey card under the light, at the model's
// origin, as the sensor records them (black level 32, 10 bits).
std::array<uint16_t, 51> p01GreyCard(const P01FileLayout& l, const qltest::MosaicOptions& m)
{
    const uint16_t column = l.whiteSample[3], row = l.whiteSample[4];
    std::vector<uint16_t> samples(64);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int y = row + r, x = column + c;
            const int site = (y % 2 == 0 && x % 2 == 0) ? 0 : (y % 2 == 1 && x % 2 == 1) ? 2 : 1;
            const double v = 0.6 * m.response[site] * m.exposure;
            samples[size_t(r * 8 + c)] = uint16_t(32 + std::lround(v * (1023 - 32)));
        }
    const uint16_t black[4] = {32, 32, 32, 32};
    return p01WhiteSample(samples, column, row, black, p01::kWhiteSampleKey);
}

// The kit's scene under the light, as these cameras expose it (white at a third of the range,
// filters that overlap), with the camera's white sample of a grey card under the same light.
const Bytes& p01LitFile(uint32_t model, int light)
{
    static std::map<std::pair<uint32_t, int>, Bytes> files;
    auto it = files.find({model, light});
    if (it != files.end())
        return it->second;
    P01FileLayout l = p01FileLayout(model);
    qltest::MosaicOptions m = p01Mosaic(l);
    m.exposure = 0.35;
    m.crosstalk = 0.2;
    const std::array<double, 3> response = p01LightResponse(light);
    std::copy(response.begin(), response.end(), m.response);
    l.whiteSample = p01GreyCard(l, m);
    return files.emplace(std::pair{model, light}, p01CameraFile(l, qltest::makeRggbMosaic10(m))).first->second;
}

Developed p01Develop(const P01Camera& cam, int light, int32_t setting, bool half)
{
    const Bytes& file = p01LitFile(cam.model, light);
    BytesStream in(file);
    p01::qlcRawInfo* raw = nullptr;
    Developed d;
    d.status = p01::qlP01CreateRawObject(in.stream, &raw, &readInfoWithLinkedParse);
    if (d.status != 0)
        return d;
    p01test::P01Block b;
    b.put<int16_t>(2, 1);
    b.put<int16_t>(40, int16_t(setting));
    // A click in the middle of the grey patch 4 (columns 4/6 ... 5/6 of the sensor, top half),
    // relative to the active area.
    const int sensorWidth = cam.width + 2 * cam.left;
    b.put<int32_t>(44, int32_t(sensorWidth * 9 / 12 - cam.left));
    b.put<int32_t>(48, int32_t(cam.height / 4));
    CaptureStream out;
    // The develop's own reports count from 0, which the capture would answer as a cancel.
    out.cancelAt = 999;
    const qlcDevelopRequest request{2, 0, 0, 0, 0, half ? 2048 : 4096};
    d.status = developRecorded(
        [&](qllStream* teed) {
            return p01::qlP01Develop(raw, half ? 2 : 0, request, 4, b.bytes, teed, &readInfoWithLinkedParse);
        },
        out.stream(), b.bytes + 40, 116);
    p01::qlP01DisposeRawObject(raw);
    const P01FileLayout l = p01FileLayout(cam.model);
    const int step = half ? 2 : 1;
    d.frame = {l.sensor[1], l.sensor[2], cam.left, cam.top + step, cam.width / step, cam.height / step, double(step)};
    d.rgb.assign(out.bytes.begin(), out.bytes.end());
    // Gains of channels 3, 2, 0, 1 at 76, 80, 84, 88.
    d.gains = {double(b.get<int32_t>(84)), double(b.get<int32_t>(88)), double(b.get<int32_t>(80)),
               double(b.get<int32_t>(76))};
    return d;
}

// A preset keeps the scene's own balance between the channel pairs and moves the gains to its
// light along the engine's two coordinates of the channel values c = 2^20 / gain: x = c1 - c0
// within 16 of the light's; y = c3 - c2 keeps the scene's distance from the locus, which the
// final limit lets through up to 20 normalised steps (125): within 40 of the light's -x.
std::function<void(const Developed&)> p01PresetColour(const std::string& what, int light)
{
    return [what, light](const Developed& d) {
        double c[4];
        for (size_t i = 0; i < 4; ++i)
            c[i] = 1048576.0 / d.gains[i];
        EXPECT_NEAR(c[1] - c[0], light, 16) << what << ": x of the gains";
        EXPECT_NEAR(c[3] - c[2], -light, 40) << what << ": y of the gains";
    };
}

// Every setting of both cameras at half size, and the settings that measure the scene and the
// flash preset at full size, whose path is the other one.
TEST(WhiteBalanceLights, EC404AndEC301EverySetting)
{
    // Settings 0 ... 5 are automatic and the presets, -1 a click, 6 the white sample; any other
    // value is automatic.
    std::vector<Setting> settings = {{0, Expect::Grey}, {-1, Expect::Grey}, {6, Expect::Grey},
                                     {9, Expect::Grey}, {14, Expect::Grey}, {17, Expect::Grey}};
    for (int preset = 1; preset <= 5; ++preset)
        settings.push_back({preset, Expect::Preset, kP01PresetLights[preset - 1]});
    for (const P01Camera& cam : kP01Cameras)
        for (const int light : {kP01Warm, kP01Cold})
            for (const Setting& s : settings)
                for (const bool half : {true, false}) {
                    if (!half && (cam.model != kP01Cameras[0].model || (s.value != 0 && s.value != -1 && s.value != 5)))
                        continue;
                    const std::string what = (cam.model == 0x04040000 ? std::string("EC404") : std::string("EC301")) +
                                             (half ? " half" : " full") + " light " + std::to_string(light) +
                                             " setting " + std::to_string(s.value);
                    expectSetting(what, s, p01Develop(cam, light, s.value, half), p01PresetColour(what, s.presetLight));
                }
}

// A file whose table holds no gains at all (every gain of the camera's table 0) has nothing to
// develop a preset or the flash with: the develop refuses it rather than hand on black.
TEST(WhiteBalanceLights, EC404WithoutGainsIsRefused)
{
    P01FileLayout l = p01FileLayout(0x04040000);
    for (size_t at = 50; at < 146; ++at)
        l.wbAdjust[at] = 0;
    qltest::MosaicOptions m = p01Mosaic(l);
    m.exposure = 0.35;
    const Bytes file = p01CameraFile(l, qltest::makeRggbMosaic10(m));
    BytesStream in(file);
    p01::qlcRawInfo* raw = nullptr;
    ASSERT_EQ(p01::qlP01CreateRawObject(in.stream, &raw, &readInfoWithLinkedParse), 0);
    p01test::P01Block b;
    b.put<int16_t>(2, 1);
    b.put<int16_t>(40, 5);
    CaptureStream out;
    out.cancelAt = 999;
    EXPECT_EQ(p01::qlP01Develop(raw, 0, {2, 0, 0, 0, 0, 4096}, 4, b.bytes, out.stream(), &readInfoWithLinkedParse),
              P01_WB_FAILED);
    EXPECT_TRUE(out.bytes.empty());
    p01::qlP01DisposeRawObject(raw);
}

// --- The framework's modules: the EC140 kind, EC139, EC137, EC119_121, EC131_129 ---

// The kit's lights on the cameras' locus (VkfAwbTable.h): x 400 warm, -300 cold, at 2667 and
// 7000 K on the table's temperature scale.
struct KitLight {
    int x;
    int32_t kelvin;
};
constexpr KitLight kKitLights[] = {{400, 2667}, {-300, 7000}};
// Setting 5 without a fired flash takes the flash preset of light code 1, the gains of a grey
// under its light source (x -150, y 20).
constexpr int kFlashCodeOneX = -150, kFlashCodeOneY = 20;

// The scene under the light, exposed with room for its highlights, with the camera's white
// sample of a grey under the same light where the module reads the kit's white samples.
Bytes litVkfFile(const TestProfile& p, int light, bool whiteSample)
{
    qltest::MosaicOptions m = p.mosaic;
    m.exposure = 0.8;
    const std::array<double, 3> response = awbTestResponse(light, 0);
    std::copy(response.begin(), response.end(), m.response);
    qltest::VkfRawLayout desc = p.desc;
    if (whiteSample)
        p03PutWhiteSample(desc, m, 0.4);
    return qltest::buildVkfRawFile(desc, qltest::makeRggbMosaic(m));
}

// The framework modules' gains in the cell order: red, the two greens, blue; a preset's are the
// gains that make a grey under its light neutral.
std::function<void(const Developed&)> kitPresetColour(const std::string& what, int x, int y)
{
    return [what, x, y](const Developed& d) {
        const std::array<double, 4> level = awbTestLevels(x, y);
        const size_t channel[4] = {1, 0, 3, 2};  // of each cell sample
        double mean = 0, wantMean = 0;
        for (size_t k = 0; k < 4; ++k)
            mean += d.gains[k] / 4, wantMean += 1 / level[channel[k]] / 4;
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(d.gains[k] / mean, 1 / level[channel[k]] / wantMean, 0.01) << what << " gain " << k;
    };
}

struct FrameworkModule {
    std::string name;
    std::shared_ptr<TestProfile> profile;
    bool compactBlock;  // the later generation's 486-byte block
    bool whiteSample;   // the kit writes the module's white sample
    bool eighth;        // developed at an eighth (large sensors)
    bool knows17;       // setting 17 is one of the module's light sources
};

// A develop of the object with the setting, as a client changes the setting of an open picture.
Developed developFramework(const FrameworkModule& fm, qlcRawInfo* raw, int32_t setting, int32_t clickX,
                           int32_t clickY, int32_t kelvin)
{
    const TestProfile& p = *fm.profile;
    const qlcDevelopRequest request{2, 0, 0, 0, 0, fm.eighth ? 512 : 4096};
    const uint32_t mode = fm.eighth ? 2 : 0;
    Developed d;
    WholeDevelop w;
    CaptureStream out;
    if (fm.compactBlock) {
        CompactCallerBlock caller;
        caller.u16(2, 1);
        caller.u16(42, uint16_t(setting));
        caller.u32(46, uint32_t(clickX));
        caller.u16(50, uint16_t(clickY));
        w.status = develop(raw, mode, request, 7, caller.params(), out.stream());
        d.gains = {double(caller.s32At(60)), double(caller.s32At(64)), double(caller.s32At(68)),
                   double(caller.s32At(72))};
    } else {
        qlcDevelopParams params{};
        params.valuesGiven = 1;
        params.wbSetting = setting;
        const int32_t point = int32_t(uint32_t(clickX) << 16 | uint16_t(clickY));
        std::memcpy(params.unread32, &point, 4);
        std::memcpy(params.unread32 + 4, &kelvin, 4);
        w.status = develop(raw, mode, request, 7, &params, out.stream());
        d.gains = {double(params.wbGains[0]), double(params.wbGains[1]), double(params.wbGains[2]),
                   double(params.wbGains[3])};
    }
    w.bytes = out.bytes;
    d.status = w.status;
    d.rgb = samples16(w.bytes);
    d.shift = 8;
    const int step = fm.eighth ? 8 : 1;
    d.frame = {p.desc.sensor[1],         p.desc.sensor[2],         p.desc.sensor[5], p.desc.sensor[6],
               int(p.desc.imageWidth) / step, int(p.desc.imageHeight) / step, double(step)};
    return d;
}

const std::vector<FrameworkModule>& frameworkModules()
{
    static const std::vector<FrameworkModule> modules = {
        {"EC140 kind", profileOfSensor("WbLights424x264", {34, 424, 264, 1, 1, 16, 4, 399, 243, 4, 4, 7, 243, 0, 0, 0, 0}),
         false, true, false, true},
        {"EC139", ec139Profile(), false, true, true, true},
        {"EC137", ec137Profile(), false, false, false, false},
        {"EC119", p03Profile(0x1190000), true, true, true, false},
        {"EC131", p04Profile(p04::kEC131), true, true, true, false},
    };
    return modules;
}

TEST(WhiteBalanceLights, FrameworkModulesEverySetting)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    for (const FrameworkModule& fm : frameworkModules())
        for (const KitLight& light : kKitLights) {
            const TestProfile& p = *fm.profile;
            const Bytes file = litVkfFile(p, light.x, fm.whiteSample);
            CreatedRawObject object(p, file);
            ASSERT_EQ(object.status, 0) << fm.name;
            // A click in the middle of the grey patch 4, relative to the active area.
            const int32_t clickX = p.desc.sensor[1] * 9 / 12 - p.desc.sensor[5];
            const int32_t clickY = p.desc.sensor[2] / 4 - p.desc.sensor[6];
            // Auto, the presets (which the kit's tables bound as widely as auto, so that they
            // measure the scene), a click; the white sample where the kit writes one; the
            // colour temperature of the light on the first generation's block; setting 5 the
            // flash preset; a setting the modules do not know is refused.
            std::vector<Setting> settings = {{0, Expect::Grey},  {1, Expect::Grey},  {2, Expect::Grey},
                                             {3, Expect::Grey},  {4, Expect::Grey},  {14, Expect::Grey},
                                             {-1, Expect::Grey}, {5, Expect::Preset}, {7, Expect::Refused, 0, 96},
                                             {13, Expect::Refused, 0, 96}};
            if (fm.whiteSample)
                for (const int32_t custom : {6, 15, 16})
                    settings.push_back({custom, Expect::Grey});
            settings.push_back(fm.compactBlock ? Setting{9, Expect::Refused, 0, 96} : Setting{9, Expect::Grey});
            settings.push_back(fm.knows17 ? Setting{17, Expect::Grey} : Setting{17, Expect::Refused, 0, 96});
            for (const Setting& s : settings) {
                const std::string what = fm.name + " light " + std::to_string(light.x) + " setting " +
                                         std::to_string(s.value);
                expectSetting(what, s, developFramework(fm, object.raw, s.value, clickX, clickY, light.kelvin),
                              kitPresetColour(what, kFlashCodeOneX, kFlashCodeOneY));
            }
        }
}

// A click on the picture's last pixel develops on every module: its patch, which would leave
// the sensor plane (EC139 takes the click as the patch's top-left corner), is moved onto it.
TEST(WhiteBalanceLights, AClickOnThePicturesLastPixelDevelops)
{
    for (const FrameworkModule& fm : frameworkModules()) {
        const TestProfile& p = *fm.profile;
        const Bytes file = litVkfFile(p, kKitLights[0].x, false);
        CreatedRawObject object(p, file);
        ASSERT_EQ(object.status, 0) << fm.name;
        const Developed d = developFramework(fm, object.raw, -1, int32_t(p.desc.imageWidth) - 1,
                                             int32_t(p.desc.imageHeight) - 1, 5500);
        EXPECT_EQ(d.status, 0) << fm.name;
    }
}

// --- 110_111_112 ---

// The kit's lights on the camera's locus (VkfAwbTable.h): x 400 warm, -300 cold.
constexpr int kP02Warm = 400, kP02Cold = -300;

// The kit's scene under the light as these cameras expose it (white at 35 % of the range), with
// the camera's white sample of a grey card under the same light.
const Bytes& p02LitFile(uint32_t codec, int light)
{
    static std::map<std::pair<uint32_t, int>, Bytes> files;
    auto it = files.find({codec, light});
    if (it != files.end())
        return it->second;
    P02FileLayout layout = p02FileLayout(codec);
    layout.awbBlock = p02DevelopAwbTable();
    qltest::MosaicOptions m = p02Mosaic(layout);
    m.exposure = 0.35;
    const std::array<double, 3> response = awbTestResponse(light, 0);
    std::copy(response.begin(), response.end(), m.response);
    layout.sampleKey = p02::kWhiteSampleKey;
    std::fill(layout.sampleBlack, layout.sampleBlack + 4, uint16_t(32));
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int y = layout.sample[4] + r, x = layout.sample[3] + c;
            const int site = (y % 2 == 0 && x % 2 == 0) ? 0 : (y % 2 == 1 && x % 2 == 1) ? 2 : 1;
            layout.samples[8 * r + c] = uint16_t(32 + std::lround(0.6 * m.response[site] * m.exposure * (1023 - 32)));
        }
    return files.emplace(std::pair{codec, light}, p02CameraFile(layout, qltest::makeRggbMosaic10(m)))
        .first->second;
}

Developed p02Develop(const ModuleExports& e, uint32_t codec, int light, int32_t setting)
{
    const P02FileLayout layout = p02FileLayout(codec);
    BytesStream in(p02LitFile(codec, light));
    qlcRawInfo* raw = nullptr;
    Developed d;
    d.status = e.create(in.stream, &raw);
    if (d.status != 0)
        return d;
    uint8_t block[p02::kCallerBlockBytes] = {};
    const auto put = [&block](size_t at, auto v) { std::memcpy(block + at, &v, sizeof v); };
    put(2, uint16_t(1));
    put(40, setting);
    // A click in the middle of the grey patch 4, relative to the active area.
    put(44, int32_t(layout.sensor[1] * 9 / 12 - layout.sensor[5]));
    put(48, int32_t(layout.sensor[2] / 4 - layout.sensor[6]));
    CaptureStream out;
    // An eighth: the white balance is that of the whole plane at every size.
    d.status = developRecorded(
        [&](qllStream* teed) {
            return e.develop(raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 512}, 4,
                             reinterpret_cast<qlcDevelopParams*>(block), teed);
        },
        out.stream(), block + 52, 22);
    e.dispose(raw);
    // The gains handed back, in the cell's raster order: red, the two greens, blue.
    int32_t g[4];
    std::memcpy(g, block + 58, sizeof g);
    d.gains = {double(g[0]), double(g[1]), double(g[2]), double(g[3])};
    d.rgb.assign(out.bytes.begin(), out.bytes.end());
    d.frame = {layout.sensor[1],         layout.sensor[2],         layout.sensor[5], layout.sensor[6],
               int(layout.imageWidth) / 8, int(layout.imageHeight) / 8, 8.0};
    return d;
}

TEST(WhiteBalanceLights, P02EverySetting)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    platform::Bundle bundle;
    ASSERT_EQ(platform::Bundle::OpenByName(PANOQUILT_PLUGINS_DIR, "rawmodP02", bundle), 0);
    ModuleExports e;
    ASSERT_TRUE(e.bind(bundle, "110_111_112"));
    // 0 automatic; the presets 1 ... 4 and 14, which the kit's table bounds as widely as the
    // automatic setting, so that they measure the scene too; 5 the flash preset of the light code,
    // which the kit's cameras hold as 1.0 on every channel; -1 a click; 6, 15 and 16 the white
    // sample; 9 and any value without a mode are refused.
    const std::vector<Setting> settings = {
        {0, Expect::Grey},  {1, Expect::Grey},  {2, Expect::Grey},  {3, Expect::Grey},  {4, Expect::Grey},
        {5, Expect::Preset}, {14, Expect::Grey}, {-1, Expect::Grey}, {6, Expect::Grey},  {15, Expect::Grey},
        {16, Expect::Grey}, {9, Expect::Refused, 0, 96}, {7, Expect::Refused, 0, 96},
    };
    for (const uint32_t codec : {0x1100000u, 0x1120000u})
        for (const int light : {kP02Warm, kP02Cold})
            for (const Setting& s : settings) {
                const std::string what = "codec " + std::to_string(codec >> 16) + " light " + std::to_string(light) +
                                         " setting " + std::to_string(s.value);
                expectSetting(what, s, p02Develop(e, codec, light, s.value), [&what](const Developed& d) {
                    for (const size_t c : {0, 2, 3})
                        EXPECT_NEAR(d.gains[c] / d.gains[1], 1.0, 0.01) << what << " gain " << c;
                });
            }
}

// --- EC223 ---

// The kit camera's lights (Ec223DevelopTuning.h): a warm one near 2900 K, a cold one near 9000 K.
constexpr int kEc223Warm = 1000, kEc223Cold = -600;
constexpr int kEc223Width = 256, kEc223Height = 192;

// The kit's scene under the light with the camera's records, the shot's white balance that of
// the light (what the camera measured).
const Bytes& ec223LitFile(int light)
{
    static std::map<int, Bytes> files;
    auto it = files.find(light);
    if (it != files.end())
        return it->second;
    Ec223File f;
    qltest::MosaicOptions m;
    m.width = kEc223Width, m.height = kEc223Height;
    m.exposure = 0.9;
    const std::array<double, 3> response = ec223LightResponse(light);
    std::copy(response.begin(), response.end(), m.response);
    f.plane = qltest::makeRggbMosaic(m);
    f.content.sensorLayout = ec223SensorRecord(kEc223Width, kEc223Height);
    f.content.rawStrip = qltest::losslessStrip(f.plane.samples, kEc223Width, kEc223Height, {1, kEc223Width, 0});
    f.content.slices = {1, kEc223Width, 0};
    ec223AcceptedTuning(f.content);
    ec223DevelopTuning(f.content);
    ec223ShotLight(f.content, light);
    return files.emplace(light, f.bytes()).first->second;
}

// The temperature of the light at x along the record's temperature points.
int ec223KelvinOf(int x)
{
    for (int i = 0; i < 5; ++i)
        if (x <= kEc223KelvinX[i] && x >= kEc223KelvinX[i + 1])
            return kEc223Kelvin[i] + (kEc223Kelvin[i + 1] - kEc223Kelvin[i]) * (kEc223KelvinX[i] - x) /
                                         (kEc223KelvinX[i] - kEc223KelvinX[i + 1]);
    return x > kEc223KelvinX[0] ? kEc223Kelvin[0] : kEc223Kelvin[5];
}

Developed ec223Develop(int light, int32_t mode, int32_t kelvin = 5500, int32_t clickX = -1)
{
    Ec223Object object(ec223LitFile(light));
    Developed d;
    d.status = object.status;
    if (object.status != 0)
        return d;
    std::vector<uint8_t> block(ec223::QL_EC223_PARAMS_BYTES, 0);
    block[2] = 1;  // values given
    ec223::qlEC223UserParams user{};
    user.wbMode = mode;
    user.colourTemp = kelvin;
    user.levelC = 5;
    // A click in the middle of the grey patch 4, relative to the sensor area (from column 4,
    // line 1), or at clickX on the patch's lines.
    const int x = clickX >= 0 ? clickX : kEc223Width * 9 / 12 - 4;
    user.wbClickPoint = int32_t(uint32_t(x) << 16 | uint32_t(kEc223Height / 4 - 1));
    std::memcpy(block.data() + ec223::QL_EC223_USER_OFFSET, &user, sizeof user);
    qllStream* out = qlCreateStepMemStream(1 << 20, QLL_PROGRESS_NONE, nullptr, "out");
    const int width = ec223::qlInfoOf(*object.raw).sensorLayout.width;
    const int height = ec223::qlInfoOf(*object.raw).sensorLayout.height;
    d.status = developRecorded(
        [&](qllStream* teed) {
            return ec223::qlDevelopEC223With(ec223::kEC223Develops, object.raw, 2,
                                             qlcDevelopRequest{2, 0, width - 9, 0, height - 3, 4096}, 4,
                                             reinterpret_cast<qlcDevelopParams*>(block.data()), teed);
        },
        out, nullptr, 0);
    const auto* bytes = static_cast<const uint8_t*>(qlGetMemStreamBuffer(out));
    d.rgb.assign(bytes, bytes + qlGetMemStreamLength(out));
    qlDisposeMemStream(out, 1);
    d.frame = {kEc223Width, kEc223Height, 4, 1, ec223::qlContextOf(*object.raw)->request.outWidth,
               ec223::qlContextOf(*object.raw)->request.outHeight};
    // The gains, as a client asks for them: a white balance only develop of the same settings.
    std::memcpy(block.data() + ec223::QL_EC223_USER_OFFSET, &user, sizeof user);
    ec223::qlDevelopEC223With(ec223::kEC223Develops, object.raw, 7, qlcDevelopRequest{}, 4,
                              reinterpret_cast<qlcDevelopParams*>(block.data()), nullptr);
    std::memcpy(&user, block.data() + ec223::QL_EC223_USER_OFFSET, sizeof user);
    d.gains = {double(user.wbResult.wbGainR), double(user.wbResult.wbGainG1), double(user.wbResult.wbGainG2),
               double(user.wbResult.wbGainB)};
    return d;
}

// A preset's gains are its entry's: its light's, R and B to the greens.
std::function<void(const Developed&)> ec223PresetColour(const std::string& what, int light)
{
    return [what, light](const Developed& d) {
        const std::array<int32_t, 3> want = ec223LightGains(light);
        EXPECT_EQ(d.gains[0], want[0]) << what;
        EXPECT_EQ(d.gains[1], want[1]) << what;
        EXPECT_EQ(d.gains[2], want[1]) << what;
        EXPECT_EQ(d.gains[3], want[2]) << what;
    };
}

TEST(WhiteBalanceLights, EC223EverySetting)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    // Modes 0 (the camera's automatic balance at the shot) and 6 (as shot, which was 0) take the
    // shot's entry; -1 a click; 9 the light's own temperature; the presets their entries; a mode
    // without a source is refused.
    constexpr int kPresetModes[9] = {1, 2, 3, 4, 14, 17, 5, 15, 16};
    std::vector<Setting> settings = {{0, Expect::Grey}, {6, Expect::Grey}, {-1, Expect::Grey}, {9, Expect::Grey},
                                     {7, Expect::Refused, 0, 96}, {8, Expect::Refused, 0, 96}};
    for (int k = 0; k < 9; ++k)
        settings.push_back({kPresetModes[k], Expect::Preset, kEc223PresetLights[k]});
    for (const int light : {kEc223Warm, kEc223Cold})
        for (const Setting& s : settings) {
            const std::string what = "EC223 light " + std::to_string(light) + " mode " + std::to_string(s.value);
            expectSetting(what, s, ec223Develop(light, s.value, ec223KelvinOf(light)),
                          ec223PresetColour(what, s.presetLight));
        }
}

// The settings that make grey grey make it one brightness: the camera's own entry for the shot,
// a click on the grey and the light's temperature carry gains on one scale.
TEST(WhiteBalanceLights, EC223GreyIsOneBrightnessUnderEverySettingThatMakesItGrey)
{
    for (const int light : {kEc223Warm, kEc223Cold}) {
        const Developed clicked = ec223Develop(light, -1, ec223KelvinOf(light));
        ASSERT_EQ(clicked.status, 0) << light;
        const double level = qltest::scenePatchMean(clicked.rgb, clicked.frame, 4)[1];
        for (const int32_t mode : {0, 6, 9}) {
            const Developed d = ec223Develop(light, mode, ec223KelvinOf(light));
            ASSERT_EQ(d.status, 0) << light << " mode " << mode;
            EXPECT_NEAR(qltest::scenePatchMean(d.rgb, d.frame, 4)[1], level, 0.02 * level)
                << "light " << light << " mode " << mode;
        }
    }
}

// The temperature setting is the temperature of the light to make grey: a higher one makes the
// picture warmer (red over blue), as on the first-line modules.
TEST(WhiteBalanceLights, EC223AHigherTemperatureGivesAWarmerPicture)
{
    double previous = 0;
    for (const int kelvin : {2500, 4000, 5500, 7000, 9000}) {
        const Developed d = ec223Develop(0, 9, kelvin);
        ASSERT_EQ(d.status, 0) << kelvin;
        const std::array<double, 3> grey = qltest::scenePatchMean(d.rgb, d.frame, 4);
        const double warmth = grey[0] / grey[2];
        EXPECT_GT(warmth, previous) << kelvin;
        previous = warmth;
    }
}

// A click on the picture's last columns and lines develops: the patch is moved onto the plane.
TEST(WhiteBalanceLights, EC223AClickAtThePicturesEdgeDevelops)
{
    const Developed d = ec223Develop(kEc223Warm, -1, 5500, kEc223Width - 9);
    EXPECT_EQ(d.status, 0);
}

}  // namespace wb_lights_test
