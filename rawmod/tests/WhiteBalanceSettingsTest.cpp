// Every white-balance setting of the develop parameters, walked through whole develops of one
// fixture-kit file: the settings the module knows develop with gains of their own (flash, 5,
// through the flash point of the kit's AWB table), the others are refused before anything is
// written, and so are colour temperatures and tints outside the develop library's settings.
#include <gtest/gtest.h>

#include <cstring>

#include "module/qlRawModule.h"
#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"
#include "support/DevelopScene.h"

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

TEST(WhiteBalanceSettings, EverySettingOfTheModuleDevelopsAndTheOthersAreRefused)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    for (int32_t setting : {-1, 0, 1, 2, 3, 4, 5, 6, 9, 14, 15, 16, 17}) {
        const Outcome o = develop(setting);
        ASSERT_EQ(o.status, 0) << "setting " << setting;
        EXPECT_EQ(o.params.wbGiven, 1) << "setting " << setting;
        for (int32_t g : o.params.wbGains)
            EXPECT_GT(g, 256) << "setting " << setting;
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
    // Warmer light needs less red and more blue.
    const Outcome warm = develop(9, 3000), cool = develop(9, 8000);
    EXPECT_GT(warm.params.wbGains[3], cool.params.wbGains[3]);
    EXPECT_LT(warm.params.wbGains[0], cool.params.wbGains[0]);
}

}  // namespace
