// Every white-balance setting of the develop parameters, walked through whole develops of one
// fixture-kit file: the settings the module knows develop with gains of their own (flash, 5,
// through the flash point of the kit's AWB table), the others are refused before anything is
// written, and so are colour temperatures and tints outside the develop library's settings.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "module/qlRawModule.h"
#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"
#include "support/DevelopScene.h"
#include "VkfAwbTable.h"

using namespace rawtest;

namespace {

const std::vector<uint16_t> kSensor = {34, 424, 264, 1, 1, 16, 4, 399, 243, 4, 4, 7, 243, 0, 0, 0, 0};
constexpr int kWidth = 384, kHeight = 240;

struct Outcome {
    int32_t status;
    qlcDevelopParams params;
    size_t bytes;
};

Outcome develop(int32_t setting, int32_t temperature = 5200, int32_t tint = 0)
{
    static const auto profile = profileOfSensor("Balance424x264", kSensor);
    static const qltest::Bytes file = [] {
        qltest::MosaicOptions m = profile->mosaic;
        m.noise = 0;
        return qltest::buildVkfRawFile(profile->desc, qltest::makeRggbMosaic(m));
    }();
    qlcDevelopParams params{};
    params.valuesGiven = 1;
    params.detail = 1;
    params.wbSetting = setting;
    params.sharpness = 5;
    params.chromaMedian = 1;
    const int32_t click = (kWidth * 5 / 6 + 10) << 16 | 30;  // inside the lighter grey patch
    std::memcpy(reinterpret_cast<uint8_t*>(&params) + 32, &click, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&params) + 36, &temperature, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&params) + 40, &tint, 4);
    // Every setting's picture keeps the scene's tones and colours; the greys are grey only for
    // the settings that measure them (a click on the lighter grey patch, the automatic one).
    const ExpectScene scene(qltest::SceneFrame{424, 264, 16, 4, kWidth, kHeight}, 1, setting == -1 || setting == 0);
    const WholeDevelop out =
        developWhole(*profile, file, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params);
    return {out.status, params, out.bytes.size()};
}

// The gains that make a grey under the light at (x, y) of the kit camera's plane neutral, in cell
// order (red, green, green, blue) at the mean of 1280 the gain sets are handed out with: the
// reciprocals of the channel levels the point stands for.
std::array<double, 4> gainsOfPoint(int x, int y)
{
    const std::array<double, 4> level = awbTestLevels(x, y);  // channels: green, red, blue, green
    const double cell[4] = {1 / level[1], 1 / level[0], 1 / level[3], 1 / level[2]};
    const double mean = (cell[0] + cell[1] + cell[2] + cell[3]) / 4;
    return {1280 * cell[0] / mean, 1280 * cell[1] / mean, 1280 * cell[2] / mean, 1280 * cell[3] / mean};
}

// The x of a colour temperature: the line through the two temperature points of its segment.
int temperatureX(int t)
{
    using namespace awbtestcamera;
    int k = 0;
    while (k < 4 && t >= kTemperatures[k + 1])
        ++k;
    return kTemperatureX[k] + (t - kTemperatures[k]) * (kTemperatureX[k + 1] - kTemperatureX[k]) /
                                  (kTemperatures[k + 1] - kTemperatures[k]);
}

// Within half a per cent and a unit: the library's integer steps, no more.
void expectGainsNear(const int32_t (&gains)[4], const std::array<double, 4>& want, const char* what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(gains[c], want[size_t(c)], 1 + want[size_t(c)] / 200) << what << ", cell " << c;
}

TEST(WhiteBalanceSettings, EverySettingOfTheModuleDevelopsAndTheOthersAreRefused)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    for (int32_t setting : {-1, 0, 1, 2, 3, 4, 5, 6, 9, 14, 15, 16, 17}) {
        const Outcome o = develop(setting);
        ASSERT_EQ(o.status, 0) << "setting " << setting;
        EXPECT_EQ(o.params.wbGiven, 1) << "setting " << setting;
        const int32_t* g = o.params.wbGains;
        // The kit's two green sites record alike, so every way gives them one gain; every gain set
        // is handed out at a mean of 1280 times the final scaling's exposure factor (1 to 1.2).
        EXPECT_EQ(g[1], g[2]) << "setting " << setting;
        const double mean = (g[0] + g[1] + g[2] + g[3]) / 4.0;
        EXPECT_GE(mean, 1276) << "setting " << setting;
        EXPECT_LE(mean, 1537) << "setting " << setting;
        if (setting == -1) {
            // The clicked grey patch is grey under the kit's neutral light.
            for (int c = 1; c < 4; ++c)
                EXPECT_NEAR(g[c], g[0], 1) << "click, cell " << c;
        } else if (setting == 5) {
            // Flash without a light code of the shot: the preset of light code 1.
            for (const AwbTestLightSource& s : awbTestLightSources())
                if (s.record == 88)
                    expectGainsNear(o.params.wbGains, gainsOfPoint(s.x, s.y), "flash");
        } else if (setting == 9) {
            // 5200 K without tint: the locus point of that temperature.
            expectGainsNear(o.params.wbGains, gainsOfPoint(temperatureX(5200), 0), "5200 K");
        }
        EXPECT_EQ(o.bytes, size_t(kWidth) * kHeight * 3) << "setting " << setting;
    }
    for (int32_t setting : {-2, 7, 8, 10, 11, 12, 13, 18, 100}) {
        const Outcome o = develop(setting);
        EXPECT_EQ(o.status, 96) << "setting " << setting;
        EXPECT_EQ(o.bytes, 0u) << "setting " << setting;
    }
}

TEST(WhiteBalanceSettings, ColourTemperaturesAndTintsOutsideTheSettingsAreRefused)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const struct {
        int32_t temperature, tint, status;
    } cases[] = {{2000, 0, 0},    {10000, 0, 0},   {5200, -100, 0}, {5200, 100, 0}, {0, 0, 96},
                 {1999, 0, 96},   {10001, 0, 96},  {5200, -101, 96}, {5200, 101, 96}};
    for (const auto& c : cases) {
        const Outcome o = develop(9, c.temperature, c.tint);
        EXPECT_EQ(o.status, c.status) << c.temperature << " K, tint " << c.tint;
        if (c.status != 0)
            EXPECT_EQ(o.bytes, 0u);
    }
    // Warmer light needs less red and more blue: the gains of the locus points of 3000 K (a
    // temperature point) and 8000 K (a third of the way from 7000 K to 10000 K).
    const Outcome warm = develop(9, 3000), cool = develop(9, 8000);
    EXPECT_GT(warm.params.wbGains[3], cool.params.wbGains[3]);
    EXPECT_LT(warm.params.wbGains[0], cool.params.wbGains[0]);
    EXPECT_EQ(temperatureX(3000), 300);
    EXPECT_EQ(temperatureX(8000), -400);
    expectGainsNear(warm.params.wbGains, gainsOfPoint(300, 0), "3000 K");
    expectGainsNear(cool.params.wbGains, gainsOfPoint(-400, 0), "8000 K");
}

}  // namespace
