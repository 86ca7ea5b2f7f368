// Develops of the EC131_129 module: the request set-up of each mode with this module's rules,
// and whole develops of the kit's EC131 and EC129 files with the white-balance gains their
// caller gives (P04WhiteBalanceTest develops them with the module's own).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "P04CameraFile.h"
#include "SceneComparison.h"
#include "develop/qlDevelopGeometry.h"
#include "qlCompactParams.h"
#include "qlP04DevelopSteps.h"
#include "qlP04Profile.h"
#include "support/CompactCallerBlock.h"
#include "support/RawFixtures.h"
#include "support/DevelopRecord.h"
#include "support/WholeDevelop.h"
#include "support/DevelopScene.h"

// Fields of packed records are compared by value (+field): a reference to one may be misaligned.

namespace p04develop {

using namespace rawtest;
using qltest::Bytes;

constexpr uint32_t kEC131 = 0x1310000, kEC129 = 0x1290000;
constexpr int kWidth = 2592, kHeight = 1944;

using CallerBlock = CompactCallerBlock;

int32_t setRequest(qlcRawInfo& raw, int32_t mode, qlcDevelopParams& block, qlcDevelopRequest& r)
{
    return p04::kDevelopSteps.setRequest(raw, mode, &block, &r, nullptr);
}

// With the file's values a develop starts with the luminance detail chain; each mode then
// switches what its path does not run.
TEST(P04DevelopEntry, EachModeSetsUpItsRequestAndSwitchesFromTheFilesValues)
{
    const TestProfile& p = *p04Profile(kEC131);
    CreatedRawObject o(p, rawFileOf(p).bytes);
    ASSERT_EQ(+o.status, 0);
    struct Case {
        int32_t mode;
        int32_t scale;
        int16_t kind, detail, median;
        bool wholeArea;
    } const cases[] = {
        {0, 1024, 0, 0, 1, true},  {1, 1024, 1, 0, 0, true},  {2, 4096, 0, 1, 1, false},
        {2, 4095, 1, 0, 1, false}, {3, 4096, 1, 0, 0, true},  {9, 1024, 2, 1, 1, false},
    };
    for (const Case& c : cases) {
        qlcDevelopParams block{};
        qlcDevelopRequest r{0, 10, 200, 20, 300, c.scale};
        ASSERT_EQ(setRequest(*o.raw, c.mode, block, r), 0);
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        EXPECT_EQ(+r.kind, c.kind);
        EXPECT_EQ(+block.detail, c.detail);
        EXPECT_EQ(+block.chromaMedian, c.median);
        EXPECT_EQ(+block.noiseReduction, 0);
        EXPECT_EQ(+block.skip, 0);
        if (c.wholeArea) {
            EXPECT_EQ(r.left + r.right + r.top + r.bottom, 0);
            EXPECT_EQ(+r.scale, 4096);
        } else {
            EXPECT_EQ(+r.right, 200);
            EXPECT_EQ(+r.scale, c.scale);
        }
    }
}

TEST(P04DevelopEntry, TheExposureIsScaledByThreePointTwoRoundedAwayFromZeroAndDroppedWhenPlain)
{
    const TestProfile& p = *p04Profile(kEC129);
    CreatedRawObject o(p, rawFileOf(p).bytes);
    ASSERT_EQ(+o.status, 0);
    const std::tuple<int32_t, int16_t, int32_t> cases[] = {{-5, 0, -16}, {5, 0, 16}, {1, 0, 3}, {-1, 0, -3},
                                                           {20, 0, 64}, {5, 1, 0},   {0, 0, 0}};
    for (const auto& [given, plain, want] : cases) {
        qlcDevelopParams block{};
        block.valuesGiven = 1;
        block.skip = plain;
        block.exposure = given;
        qlcDevelopRequest r{0, 0, 0, 0, 0, 4096};
        ASSERT_EQ(setRequest(*o.raw, 7, block, r), 0);
        EXPECT_EQ(+block.exposure, want) << given << " plain " << plain;
    }
}

// The stage columns of a full-size develop: widened by 8 for full scale, then mode 0 opens the
// right edge by 12 more and starts at column 8.
TEST(P04DevelopEntry, FullSizeStageColumnsOfModes0And2)
{
    for (const auto& [mode, left, right] : {std::tuple{0u, 8, 2635}, std::tuple{2u, 16, 2623}}) {
        qlcDevelopRequest r{0, 0, 0, 0, 0, 4096};
        qlDevelopGeometry g;
        ASSERT_EQ(qlComputeDevelopGeometry(p04::kSensor, mode, r, g), 0);
        EXPECT_EQ(+g.processing.left, left) << "mode " << mode;
        EXPECT_EQ(+g.processing.right, right) << "mode " << mode;
        EXPECT_EQ(+g.output.left, 24);
        EXPECT_EQ(+g.output.right, 2615);
        EXPECT_EQ(+g.output.top, 14);
        EXPECT_EQ(+g.output.bottom, 1957);
    }
}

// Whole develops with the caller's gains: each mode writes the lines its geometry gives for the
// 2592 x 1944 area.
TEST(P04Develop, EveryModeWritesItsLinesForBothCodecs)
{
    struct Case {
        uint32_t mode;
        qlcDevelopRequest request;
        uint8_t kind;
        size_t writes, writeBytes;
    } const cases[] = {
        {0, {2, 0, 0, 0, 0, 4096}, 4, kHeight, kWidth * 3},
        {0, {2, 0, 0, 0, 0, 4096}, 7, kHeight, kWidth * 6},
        {2, {2, 0, 0, 0, 0, 4096}, 4, kHeight, kWidth * 3},
        {2, {2, 0, 1295, 0, 971, 2048}, 4, 972, 1296 * 3},
        {2, {2, 0, 0, 0, 0, 1024}, 7, 486, 648 * 6},
        {2, {2, 0, 0, 0, 0, 512}, 0x87, 243, 324 * 3},
        {1, {2, 0, 0, 0, 0, 4096}, 4, 120, 480},
        {3, {2, 0, 0, 0, 0, 2048}, 4, 120, 480},
        {7, {2, 0, 0, 0, 0, 4096}, 4, 0, 0},
    };
    for (uint32_t codec : {kEC131, kEC129}) {
        const TestProfile& p = *p04Profile(codec);
        for (const Case& c : cases) {
            CallerBlock caller;
            caller.u16(2, 1);
            caller.giveGains(1024, 1024, 1024, 1024);
            // The whole frame at full and reduced sizes, in R, G, B order, must show the scene.
            std::optional<ExpectScene> scene;
            if ((c.mode == 0 || c.mode == 2) && c.kind != 0x87) {
                const double step = 4096.0 / c.request.scale;
                scene.emplace(qltest::SceneFrame{kP04Sensor[1], kP04Sensor[2], kP04Sensor[5], kP04Sensor[6],
                                                 int(c.writeBytes / (c.kind == 7 ? 6 : 3)), int(c.writes), step},
                              c.kind == 7 ? 2 : 1);
            }
            const WholeDevelop d = developWhole(p, rawFileOf(p).bytes, c.mode, c.request, c.kind, caller.params());
            SCOPED_TRACE(::testing::Message() << p.name << " mode " << c.mode << " scale " << +c.request.scale);
            ASSERT_EQ(+d.status, 0);
            EXPECT_EQ(d.writeSizes.size(), c.writes);
            if (!d.writeSizes.empty()) {
                EXPECT_EQ(d.writeSizes.front(), c.writeBytes);
                EXPECT_EQ(d.writeSizes.back(), c.writeBytes);
            }
            EXPECT_EQ(caller.u16At(54), 1) << "the result goes back";
            EXPECT_EQ(caller.s32At(60), 1024);
        }
    }
}

// A camera table (of another version, so taken as it is) whose first sharpening record's
// horizontal curve breaks beyond its table: the full-size develop that would sharpen through
// it is refused; the reduced one, which does not use it, develops.
TEST(P04Develop, ASharpeningCurveBeyondItsTableRefusesTheFullSizeDevelop)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *p04Profile(kEC131);
    qltest::VkfRawLayout desc = p.desc;
    desc.tableVersion = 2;
    desc.tableWords.push_back({(74 + 20 + 4) / 2, 600});  // break 1 at 32 x 600 entries
    const Bytes file = qltest::buildVkfRawFile(desc, rawFileOf(p).plane);
    for (const auto& [mode, scale, status] : {std::tuple{0u, 4096, 96}, std::tuple{2u, 1024, 0}}) {
        CallerBlock caller;
        caller.u16(2, 1);
        caller.giveGains(1024, 1024, 1024, 1024);
        const WholeDevelop d = developWhole(p, file, mode, qlcDevelopRequest{2, 0, 0, 0, 0, scale}, 4, caller.params());
        EXPECT_EQ(+d.status, status) << "mode " << mode;
    }
}

TEST(P04Develop, WhiteBalanceSettingsTheLibraryDoesNotKnowAreRefusedWith96)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *p04Profile(kEC131);
    const std::pair<int32_t, bool> settings[] = {{-1, true}, {0, true}, {5, true}, {6, true}, {14, true},
                                                 {16, true}, {-2, false}, {7, false}, {13, false}, {17, false}};
    for (const auto& [setting, known] : settings) {
        CallerBlock caller;
        caller.u16(2, 1);
        caller.u16(42, uint16_t(setting));
        caller.giveGains(1024, 1024, 1024, 1024);
        const WholeDevelop d =
            developWhole(p, rawFileOf(p).bytes, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 256}, 4, caller.params());
        EXPECT_EQ(+d.status, known ? 0 : 96) << "setting " << setting;
        EXPECT_EQ(d.writeSizes.empty(), !known) << "setting " << setting;
    }
}

// The kit's scene exposed with room for its highlights, developed at full size and 16 bits, and
// at a quarter.
TEST(P04Develop, TheSceneComesOutGreyAndFaithfulWithNeutralGains)
{
    for (uint32_t codec : {kEC131, kEC129}) {
        const TestProfile& p = *p04Profile(codec);
        qltest::MosaicOptions m = p.mosaic;
        m.exposure = 0.8;
        const Bytes file = qltest::buildVkfRawFile(p.desc, qltest::makeRggbMosaic(m));
        for (const auto& [scale, width, height] : {std::tuple{4096, kWidth, kHeight}, std::tuple{1024, 648, 486}}) {
            CallerBlock caller;
            caller.u16(2, 1);
            caller.giveGains(1024, 1024, 1024, 1024);
            const WholeDevelop d = developWhole(p, file, scale == 4096 ? 0 : 2,
                                                qlcDevelopRequest{2, 0, 0, 0, 0, scale}, 7, caller.params());
            SCOPED_TRACE(::testing::Message() << p.name << " scale " << scale);
            ASSERT_EQ(+d.status, 0);
            const std::vector<uint16_t> rgb = samples16(d.bytes);
            ASSERT_EQ(rgb.size(), size_t(width) * height * 3);
            keepPicture(rgb, width, height, 8, p.name + "-" + std::to_string(scale));
            qltest::SceneFrame frame{kP04Sensor[1], kP04Sensor[2], kP04Sensor[5], kP04Sensor[6], width, height};
            frame.step = 4096.0 / scale;
            EXPECT_LT(qltest::greyPatchOffset(rgb, frame), 0.03);
            if (!judgesPictures())
                continue;
            const double psnr = qltest::fittedPsnr(rgb, frame);
            RecordProperty("psnr_dB_" + std::to_string(scale), std::to_string(psnr));
            EXPECT_GT(psnr, 30.0);
        }
    }
}

}  // namespace p04develop
