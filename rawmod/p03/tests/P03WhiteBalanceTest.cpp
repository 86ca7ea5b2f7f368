// Whole develops of the kit's EC119 and EC121 files with the module's own white balance: the
// scene under a warm light comes out grey in every mode without gains from the caller, under
// the auto setting, the presets, a click on grey and the camera's white sample.
#include <gtest/gtest.h>

#include <cstring>

#include "P03CameraFile.h"
#include "SceneComparison.h"
#include "VkfAwbTable.h"
#include "qlCompactParams.h"
#include "support/CompactCallerBlock.h"
#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"
#include "support/DevelopScene.h"

// Fields of packed records are compared by value (+field): a reference to one may be misaligned.

namespace p03wb {

using namespace rawtest;
using qltest::Bytes;

constexpr int kWidth = 2272, kHeight = 1704;

// The kit's scene under a warm light, so that only the white balance makes its greys grey.
const Bytes& castFile(uint32_t codec)
{
    static const auto make = [](uint32_t c) {
        const TestProfile& p = *p03Profile(c);
        return qltest::buildVkfRawFile(p.desc, qltest::makeRggbMosaic(warmMosaic(p)));
    };
    static const Bytes ec119 = make(0x1190000), ec121 = make(0x1210000);
    return codec == 0x1210000 ? ec121 : ec119;
}

using CallerBlock = CompactCallerBlock;

// The frame of the sensor record (2376 x 1728, the area from column 32 and row 14).
constexpr qltest::SceneFrame kFull{2376, 1728, 32, 14, kWidth, kHeight};

TEST(P03WhiteBalance, EveryModeDevelopsWithTheLibrarysGainsAndTheGreysGrey)
{
    struct Case {
        const char* name;
        uint32_t mode;
        qlcDevelopRequest request;
        uint8_t kind;
        size_t writes, writeBytes;
    } const cases[] = {
        {"full size, 16 bits", 0, {2, 0, 0, 0, 0, 4096}, 7, kHeight, kWidth * 6},
        {"half size", 2, {2, 0, 0, 0, 0, 2048}, 4, kHeight / 2, kWidth / 2 * 3},
        {"an eighth", 2, {2, 0, 0, 0, 0, 512}, 0x87, 213, 284 * 3},
        {"thumbnail", 1, {2, 0, 0, 0, 0, 4096}, 4, 120, 480},
        {"thumbnail of the values at capture", 3, {2, 0, 0, 0, 0, 2048}, 4, 120, 480},
        {"values only", 7, {2, 0, 0, 0, 0, 4096}, 4, 0, 0},
    };
    for (uint32_t codec : {0x1190000u, 0x1210000u}) {
        const TestProfile& p = *p03Profile(codec);
        for (const Case& c : cases) {
            CallerBlock caller;
            caller.u16(2, 1);
            const WholeDevelop d = developWhole(p, castFile(codec), c.mode, c.request, c.kind, caller.params());
            ASSERT_EQ(+d.status, 0) << p.name << ' ' << c.name;
            EXPECT_EQ(caller.u16At(54), 1) << p.name << ' ' << c.name;
            ASSERT_EQ(d.writeSizes.size(), c.writes) << p.name << ' ' << c.name;
            for (const size_t n : d.writeSizes)
                ASSERT_EQ(n, c.writeBytes) << p.name << ' ' << c.name;
            if (c.mode == 0) {
                const std::vector<uint16_t> rgb = samples16(d.bytes);
                EXPECT_LT(qltest::greyPatchOffset(rgb, kFull), 0.03) << p.name << ' ' << c.name;
                keepPicture(rgb, kWidth, kHeight, 8, std::string("p03_auto_") + p.name);
            } else if (c.mode == 2 && c.request.scale == 2048) {
                const qltest::SceneFrame half{2376, 1728, 32, 14, kWidth / 2, kHeight / 2, 2.0};
                EXPECT_LT(qltest::greyPatchOffset(widen(d.bytes), half), 0.03) << p.name << ' ' << c.name;
            }
        }
    }
}

// The file of castFile with the camera's white sample of a grey under the same light.
const Bytes& castFileWithWhiteSample()
{
    static const Bytes file = [] {
        const TestProfile& p = *p03Profile(0x1190000);
        const qltest::MosaicOptions m = warmMosaic(p);
        qltest::VkfRawLayout desc = p.desc;
        p03PutWhiteSample(desc, m, 0.4);
        return qltest::buildVkfRawFile(desc, qltest::makeRggbMosaic(m));
    }();
    return file;
}

// Each setting's gains: auto, a click on the grey patch and the white sample make the scene's
// greys grey; so do the presets, whose zones the kit's table bounds as widely as auto's; setting
// 5 without a fired flash takes the flash preset of light code 1 (the gains that make a grey
// under its light neutral).
TEST(P03WhiteBalance, EachSettingGivesItsGains)
{
    const TestProfile& p = *p03Profile(0x1190000);
    // The grey patch 4 lies in the top half of the frame at 4/6 ... 5/6 of its width.
    const int32_t click = (1780 - 32) << 16 | (400 - 14);
    struct Case {
        int32_t setting;
        int presetX, presetY;  // the preset's light source; neutral: the scene's greys grey
        bool neutral;
    } const cases[] = {
        {0, 0, 0, true}, {-1, 0, 0, true}, {6, 0, 0, true}, {15, 0, 0, true}, {16, 0, 0, true},
        {1, 0, 0, true}, {2, 0, 0, true},  {3, 0, 0, true}, {4, 0, 0, true},  {14, 0, 0, true},
        {5, -150, 20, false},
    };
    for (const Case& c : cases) {
        CallerBlock caller;
        caller.u16(2, 1);
        caller.u16(42, uint16_t(c.setting));
        caller.u32(46, uint32_t(click) >> 16);
        caller.u16(50, uint16_t(click & 0xFFFF));
        const WholeDevelop d = developWhole(p, castFileWithWhiteSample(), 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096},
                                            7, caller.params());
        ASSERT_EQ(+d.status, 0) << "setting " << c.setting;
        ASSERT_EQ(caller.u16At(54), 1) << "setting " << c.setting;
        // The gains come back in the cell order: channels 1 (red), 0, 3 (greens), 2 (blue).
        const double g[4] = {double(caller.s32At(64)), double(caller.s32At(60)), double(caller.s32At(72)),
                             double(caller.s32At(68))};
        if (c.neutral) {
            EXPECT_LT(qltest::greyPatchOffset(samples16(d.bytes), kFull), 0.03) << "setting " << c.setting;
            continue;
        }
        const std::array<double, 4> level = awbTestLevels(c.presetX, c.presetY);
        const double mean = (g[0] + g[1] + g[2] + g[3]) / 4;
        double want[4], wantMean = 0;
        for (int k = 0; k < 4; ++k)
            wantMean += (want[k] = 1 / level[size_t(k)]) / 4;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(g[k] / mean, want[k] / wantMean, 0.01) << "setting " << c.setting << " channel " << k;
    }
}

// A block that comes with its result keeps its gains; settings without a mode leave it as it is.
TEST(P03WhiteBalance, GivenGainsAreKeptAndUnknownSettingsLeaveTheBlock)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *p03Profile(0x1210000);
    CallerBlock given;
    given.u16(2, 1);
    given.u16(54, 1);
    const int32_t gains[4] = {1500, 1024, 1030, 2100};
    for (int k = 0; k < 4; ++k)
        given.u32(60 + 4 * size_t(k), uint32_t(gains[k]));
    const WholeDevelop d = developWhole(p, castFile(0x1210000), 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4,
                                        given.params());
    ASSERT_EQ(+d.status, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(given.s32At(60 + 4 * size_t(k)), gains[k]);
    for (int32_t setting : {9, 17}) {
        CallerBlock caller;
        caller.u16(2, 1);
        caller.u16(42, uint16_t(setting));
        const WholeDevelop r = developWhole(p, castFile(0x1210000), 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4,
                                            caller.params());
        EXPECT_EQ(+r.status, 96) << setting;
        EXPECT_EQ(caller.u16At(54), 0) << setting;
        EXPECT_EQ(caller.s32At(60), 0) << setting;
    }
}

}  // namespace p03wb
