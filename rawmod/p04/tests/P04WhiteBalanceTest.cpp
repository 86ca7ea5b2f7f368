// Whole develops of the kit's EC131 and EC129 files with the module's own white balance: the
// scene under a warm light comes out grey in every mode, and under every setting the module
// knows, without gains from the caller.
#include <gtest/gtest.h>

#include "P03CameraFile.h"
#include "P04CameraFile.h"
#include "SceneComparison.h"
#include "VkfAwbTable.h"
#include "qlP04Profile.h"
#include "support/CompactCallerBlock.h"
#include "support/RawFixtures.h"
#include "support/DevelopRecord.h"
#include "support/WholeDevelop.h"
#include "support/DevelopScene.h"

// Fields of packed records are compared by value (+field): a reference to one may be misaligned.

namespace p04wb {

using namespace rawtest;
using qltest::Bytes;

constexpr int kWidth = 2592, kHeight = 1944;

// The frame of the sensor record (2672 x 1968, the area from column 24 and row 14).
constexpr qltest::SceneFrame kFull{2672, 1968, 24, 14, kWidth, kHeight};

// The kit's scene under a warm light (x 400 on the kit camera's locus), with the camera's white
// sample of a grey under the same light, so that only the white balance makes its greys grey.
const Bytes& warmFile(uint32_t codec)
{
    static const auto make = [](uint32_t c) {
        const TestProfile& p = *p04Profile(c);
        const qltest::MosaicOptions m = warmMosaic(p);
        qltest::VkfRawLayout desc = p.desc;
        p03PutWhiteSample(desc, m, 0.4);
        return qltest::buildVkfRawFile(desc, qltest::makeRggbMosaic(m));
    };
    static const Bytes ec131 = make(p04::kEC131), ec129 = make(p04::kEC129);
    return codec == p04::kEC129 ? ec129 : ec131;
}

// Auto white balance in every mode, for both codecs: the lines of each mode, the result back in
// the caller's block, and grey greys at full and half size.
TEST(P04WhiteBalance, EveryModeDevelopsWithTheLibrarysGainsAndTheGreysGrey)
{
    struct Case {
        const char* name;
        uint32_t mode;
        qlcDevelopRequest request;
        uint8_t kind;
        size_t writes, writeBytes;
        double step;  // the scale of a picture to look at; 0 for none
    } const cases[] = {
        {"full size, 16 bits", 0, {2, 0, 0, 0, 0, 4096}, 7, kHeight, kWidth * 6, 1.0},
        {"half size, 16 bits", 2, {2, 0, 0, 0, 0, 2048}, 7, kHeight / 2, kWidth / 2 * 6, 2.0},
        {"an eighth", 2, {2, 0, 0, 0, 0, 512}, 0x87, 243, 324 * 3, 0},
        {"thumbnail", 1, {2, 0, 0, 0, 0, 4096}, 4, 120, 480, 0},
        {"thumbnail of the values at capture", 3, {2, 0, 0, 0, 0, 2048}, 4, 120, 480, 0},
        {"values only", 7, {2, 0, 0, 0, 0, 4096}, 4, 0, 0, 0},
    };
    for (uint32_t codec : {p04::kEC131, p04::kEC129}) {
        const TestProfile& p = *p04Profile(codec);
        for (const Case& c : cases) {
            SCOPED_TRACE(p.name + ' ' + c.name);
            CompactCallerBlock caller;
            caller.u16(2, 1);
            const WholeDevelop d = developWhole(p, warmFile(codec), c.mode, c.request, c.kind, caller.params());
            ASSERT_EQ(+d.status, 0);
            EXPECT_EQ(caller.u16At(54), 1);
            ASSERT_EQ(d.writeSizes.size(), c.writes);
            for (const size_t n : d.writeSizes)
                ASSERT_EQ(n, c.writeBytes);
            if (c.step == 0)
                continue;
            const std::vector<uint16_t> rgb = samples16(d.bytes);
            qltest::SceneFrame frame = kFull;
            frame.width = int(kWidth / c.step), frame.height = int(kHeight / c.step), frame.step = c.step;
            EXPECT_LT(qltest::greyPatchOffset(rgb, frame), 0.03);
            if (c.mode == 0 && judgesPictures()) {
                keepPicture(rgb, kWidth, kHeight, 8, std::string("p04_auto_") + p.name);
                EXPECT_GT(qltest::fittedPsnr(rgb, frame), 30.0);
            }
        }
    }
}

// Each setting's gains: auto, a click on the grey patch, the white sample and the presets, whose
// zones the kit's table bounds as widely as auto's, make the scene's greys grey; setting 5
// without a fired flash takes the flash preset of light code 1.
TEST(P04WhiteBalance, EachSettingGivesItsGains)
{
    // The grey patch 4 lies in the top half of the frame at 4/6 ... 5/6 of its width.
    const int32_t click = 1994 << 16 | 440;
    struct Case {
        int32_t setting;
        bool neutral;  // else the gains of the flash preset's light source
    } const cases[] = {{0, true}, {-1, true}, {6, true}, {15, true}, {16, true}, {1, true},
                       {2, true}, {3, true},  {4, true}, {14, true}, {5, false}};
    for (uint32_t codec : {p04::kEC131, p04::kEC129})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << std::hex << codec << std::dec << " setting " << c.setting);
            CompactCallerBlock caller;
            caller.u16(2, 1);
            caller.u16(42, uint16_t(c.setting));
            caller.u32(46, uint32_t(click) >> 16);
            caller.u16(50, uint16_t(click & 0xFFFF));
            const WholeDevelop d = developWhole(*p04Profile(codec), warmFile(codec), 2,
                                                qlcDevelopRequest{2, 0, 0, 0, 0, 2048}, 7, caller.params());
            ASSERT_EQ(+d.status, 0);
            ASSERT_EQ(caller.u16At(54), 1);
            if (c.neutral) {
                const qltest::SceneFrame half{2672, 1968, 24, 14, kWidth / 2, kHeight / 2, 2.0};
                EXPECT_LT(qltest::greyPatchOffset(samples16(d.bytes), half), 0.03);
                continue;
            }
            // The gains come back in the cell order: channels 1 (red), 0, 3 (greens), 2 (blue).
            const double g[4] = {double(caller.s32At(64)), double(caller.s32At(60)), double(caller.s32At(72)),
                                 double(caller.s32At(68))};
            const std::array<double, 4> level = awbTestLevels(-150, 20);
            double mean = 0, wantMean = 0;
            for (int k = 0; k < 4; ++k)
                mean += g[k] / 4, wantMean += 1 / level[size_t(k)] / 4;
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(g[k] / mean, 1 / level[size_t(k)] / wantMean, 0.01) << "channel " << k;
        }
}

// Settings the library does not know are refused before anything is written, whether or not the
// caller gives its gains; a caller's valid result passes through unchanged.
TEST(P04WhiteBalance, UnknownSettingsAreRefusedAndGivenGainsKept)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *p04Profile(p04::kEC129);
    for (const bool given : {false, true})
        for (int32_t setting : {-2, 7, 9, 13, 17}) {
            CompactCallerBlock caller;
            caller.u16(2, 1);
            caller.u16(42, uint16_t(setting));
            if (given)
                caller.giveGains(1500, 1024, 1030, 2100);
            const WholeDevelop d =
                developWhole(p, warmFile(p04::kEC129), 2, qlcDevelopRequest{2, 0, 0, 0, 0, 512}, 4, caller.params());
            EXPECT_EQ(+d.status, 96) << setting << (given ? " given" : "");
            EXPECT_TRUE(d.writeSizes.empty()) << setting;
        }
    CompactCallerBlock caller;
    caller.u16(2, 1);
    caller.giveGains(1500, 1024, 1030, 2100);
    const WholeDevelop d = developWhole(p, warmFile(p04::kEC129), 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4,
                                        caller.params());
    ASSERT_EQ(+d.status, 0);
    const int32_t want[4] = {1500, 1024, 1030, 2100};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(caller.s32At(60 + 4 * size_t(k)), want[k]);
}

}  // namespace p04wb
