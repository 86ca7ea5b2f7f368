// Develops of the EC119_121 module: the caller's block turned into the module's and the result
// given back, the request set-up of each mode, and whole develops of the kit's EC119 and EC121
// files with the white-balance gains their caller gives.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "P03CameraFile.h"
#include "SceneComparison.h"
#include "qlCompactParams.h"
#include "qlCompactRequest.h"
#include "qlCompactWbSetting.h"
#include "qlP03Profile.h"
#include "support/CompactCallerBlock.h"
#include "support/RawFixtures.h"
#include "support/DevelopRecord.h"
#include "support/WholeDevelop.h"
#include "support/DevelopScene.h"

// Fields of packed records are compared by value (+field): a reference to one may be misaligned.

namespace p03develop {

using namespace rawtest;
using qltest::Bytes;

constexpr int kWidth = 2272, kHeight = 1704;

using CallerBlock = CompactCallerBlock;

template <class T>
T at(const qlcDevelopParams& block, size_t offset)
{
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&block) + offset, sizeof v);
    return v;
}

TEST(P03DevelopEntry, TheCallersBlockBecomesTheModulesFieldByField)
{
    CallerBlock c;
    for (size_t i = 0; i < sizeof c.bytes; ++i)
        c.bytes[i] = uint8_t(0xA0 + i % 7);  // every byte the translation must not read is noise
    c.u16(0, 11);
    c.u16(2, 1);
    c.u16(4, 13);
    c.u16(6, 1);
    c.u16(8, uint16_t(-1));
    c.u16(10, 1);
    c.u16(12, 0);
    c.u16(14, 6);
    c.u16(42, uint16_t(-1));
    c.u32(46, 0x12340123);  // only the low half is the x of the click point
    c.u16(50, 0x0456);
    c.giveGains(1100, -1, 1300, 1400);
    for (int i = 0; i < 200; ++i)
        c.bytes[286 + i] = uint8_t(i);
    qlcDevelopParams block;
    std::memset(&block, 0x55, sizeof block);
    qlCompactTakeParams(c.params(), block);
    const auto* b = reinterpret_cast<const uint8_t*>(&block);
    EXPECT_EQ(at<uint16_t>(block, 0), 11);
    EXPECT_EQ(at<uint16_t>(block, 2), 1);
    EXPECT_EQ(at<uint16_t>(block, 4), 13);
    EXPECT_EQ(at<uint16_t>(block, 6), 1);
    EXPECT_EQ(at<uint16_t>(block, 8), 0) << "the detail switch stays off";
    EXPECT_EQ(at<uint16_t>(block, 10), 1);
    EXPECT_EQ(at<int32_t>(block, 12), 1100);
    EXPECT_EQ(at<int32_t>(block, 16), -1);
    EXPECT_EQ(at<int32_t>(block, 20), 1300);
    EXPECT_EQ(at<int32_t>(block, 24), 1400);
    EXPECT_EQ(at<int32_t>(block, 28), -1) << "sign-extended";
    EXPECT_EQ(at<uint32_t>(block, 32), 0x01230456u);
    EXPECT_EQ(at<int32_t>(block, 44), 6);
    EXPECT_EQ(at<int32_t>(block, 48), -1);
    EXPECT_EQ(at<int32_t>(block, 52), 1);
    EXPECT_EQ(at<int32_t>(block, 56), 0);
    EXPECT_EQ(at<int32_t>(block, 60), 1);
    EXPECT_EQ(at<int32_t>(block, 64), 0);
    EXPECT_EQ(at<uint16_t>(block, 68), 1);
    EXPECT_EQ(at<int32_t>(block, 70), 0) << "no noise reduction";
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(b[74 + i], uint8_t(i)) << "tone curves, byte " << i;
    for (size_t i : {36, 40, 274, 300, 305})
        EXPECT_EQ(b[i], 0) << "byte " << i;

    qlCompactTakeParams(nullptr, block);
    for (size_t i = 0; i < 306; ++i)
        ASSERT_EQ(b[i], 0) << "byte " << i << " without a caller's block";
}

TEST(P03DevelopEntry, TheResultGoesBackToOffsets54And58To75Only)
{
    qlcDevelopParams block{};
    block.wbGiven = 1;
    block.wbGains[0] = 900;
    block.wbGains[1] = 1024;
    block.wbGains[2] = 1024;
    block.wbGains[3] = 1700;
    CallerBlock c;
    std::memset(c.bytes, 0x33, sizeof c.bytes);
    const CallerBlock before = c;
    qlCompactGiveResult(block, *c.params());
    EXPECT_EQ(c.u16At(54), 1);
    EXPECT_EQ(c.u16At(58), 1);
    EXPECT_EQ(c.s32At(60), 900);
    EXPECT_EQ(c.s32At(72), 1700);
    for (size_t i = 0; i < sizeof c.bytes; ++i)
        if (i < 54 || (i >= 56 && i < 58) || i >= 76) {
            ASSERT_EQ(c.bytes[i], before.bytes[i]) << "byte " << i;
        }
}

// The request set-up on a RAW object of the kit's EC119 file, for each mode.
TEST(P03DevelopEntry, EachModeSetsUpItsRequestAndSwitches)
{
    const TestProfile& p = *p03Profile(0x1190000);
    CreatedRawObject o(p, rawFileOf(p).bytes);
    ASSERT_EQ(+o.status, 0);
    static constexpr qlCompactRequestRules rules = {0};
    struct Case {
        uint32_t mode;
        int32_t scale;
        int16_t kind;
        bool wholeArea;
        int16_t median;
    } const cases[] = {
        {0, 1024, 0, true, 1},    {1, 1024, 1, true, 0},    {2, 4096, 0, false, 1},
        {2, 4095, 1, false, 1},   {3, 4096, 1, true, 0},    {9, 1024, 2, false, 1},
    };
    for (const Case& c : cases) {
        CallerBlock caller;
        caller.u16(2, 1);
        caller.u16(6, 1);
        qlcDevelopParams block;
        qlCompactTakeParams(caller.params(), block);
        qlcDevelopRequest r{2, 10, 200, 20, 300, c.scale};
        ASSERT_EQ(qlCompactSetDevelopRequest(rules, *o.raw, int32_t(c.mode), &block, &r, nullptr), 0);
        EXPECT_EQ(+r.kind, c.kind) << "mode " << c.mode;
        if (c.wholeArea) {
            EXPECT_EQ(r.left + r.right + r.top + r.bottom, 0) << "mode " << c.mode;
            EXPECT_EQ(+r.scale, 4096) << "mode " << c.mode;
        } else {
            EXPECT_EQ(+r.right, 200) << "mode " << c.mode;
            EXPECT_EQ(+r.scale, c.scale) << "mode " << c.mode;
        }
        EXPECT_EQ(+block.chromaMedian, c.median) << "mode " << c.mode;
        EXPECT_EQ(+block.detail, 0) << "mode " << c.mode;
        EXPECT_EQ(+block.noiseReduction, 0) << "mode " << c.mode;
        EXPECT_EQ(+block.skip, c.mode == 2 || c.mode == 3 ? 0 : 1) << "mode " << c.mode;
    }
}

TEST(P03DevelopEntry, WithoutValuesTheFilesSettingsAreTakenAsTheyAreAndEffects4And5DropTheResult)
{
    qltest::VkfRawLayout desc = p03FileLayout(0x1190000);
    desc.shotWhiteBalance = 3;
    desc.luminance = -1;
    desc.colour = 1;
    desc.sharpness = 5;  // outside -1 ... 1: no mapping, no refusal here
    desc.effect = 2;
    const Bytes file = qltest::buildVkfRawFile(desc, rawFileOf(*p03Profile(0x1190000)).plane);
    CreatedRawObject o(*p03Profile(0x1190000), file);
    ASSERT_EQ(+o.status, 0);
    static constexpr qlCompactRequestRules rules = {0};
    qlcDevelopParams block{};
    qlcDevelopRequest r{0, 0, 0, 0, 0, 4096};
    ASSERT_EQ(qlCompactSetDevelopRequest(rules, *o.raw, 0, &block, &r, nullptr), 0);
    EXPECT_EQ(+block.wbSetting, 3);
    EXPECT_EQ(+block.luminance, -1);
    EXPECT_EQ(+block.colour, 1);
    EXPECT_EQ(+block.sharpness, 5);
    EXPECT_EQ(+block.effect, 2);
    EXPECT_EQ(+block.matrixOption, 0);
    EXPECT_EQ(+block.chromaMedian, 1);
    EXPECT_EQ(+block.wbGiven, 0);
    EXPECT_EQ(+r.kind, 0) << "a request of kind 2 is derived from the mode";

    for (int32_t effect : {4, 5, 7}) {
        CallerBlock caller;
        caller.u16(2, 1);
        caller.u16(14, uint16_t(effect));
        caller.u16(42, 2);
        caller.giveGains(1000, 1024, 1024, 1500);
        qlcDevelopParams b;
        qlCompactTakeParams(caller.params(), b);
        qlcDevelopRequest rr{2, 0, 0, 0, 0, 4096};
        ASSERT_EQ(qlCompactSetDevelopRequest(rules, *o.raw, 0, &b, &rr, nullptr), 0) << "effect " << effect;
        const bool drops = effect != 7;
        EXPECT_EQ(+b.wbSetting, drops ? 0 : 2) << "effect " << effect;
        EXPECT_EQ(+b.wbGiven, drops ? 0 : 1) << "effect " << effect;
    }
}

// Whole develops with the caller's gains: each mode writes the lines its geometry gives for the
// 2272 x 1704 area.
TEST(P03Develop, EveryModeWritesItsLinesForBothCodecs)
{
    struct Case {
        uint32_t mode;
        qlcDevelopRequest request;
        uint8_t kind;
        size_t writes, writeBytes;
    } const cases[] = {
        {0, {2, 0, 0, 0, 0, 4096}, 4, kHeight, kWidth * 3},
        {0, {2, 0, 0, 0, 0, 4096}, 7, kHeight, kWidth * 6},
        {2, {2, 0, 1135, 0, 851, 2048}, 4, 852, 1136 * 3},
        {2, {2, 0, 0, 0, 0, 512}, 0x87, 213, 284 * 3},
        {1, {2, 0, 0, 0, 0, 4096}, 4, 120, 480},
        {3, {2, 0, 0, 0, 0, 2048}, 4, 120, 480},
        {7, {2, 0, 0, 0, 0, 4096}, 4, 0, 0},
    };
    for (uint32_t codec : {0x1190000u, 0x1210000u}) {
        const TestProfile& p = *p03Profile(codec);
        for (const Case& c : cases) {
            CallerBlock caller;
            caller.u16(2, 1);
            caller.giveGains(1024, 1024, 1024, 1024);
            // The whole frame at full and half size, in R, G, B order, must show the scene.
            std::optional<ExpectScene> scene;
            if ((c.mode == 0 || c.mode == 2) && c.kind != 0x87) {
                const double step = 4096.0 / c.request.scale;
                scene.emplace(qltest::SceneFrame{kP03Sensor[1], kP03Sensor[2], kP03Sensor[5], kP03Sensor[6],
                                                 int(c.writeBytes / (c.kind == 7 ? 6 : 3)), int(c.writes), step},
                              c.kind == 7 ? 2 : 1);
            }
            const WholeDevelop d = developWhole(p, rawFileOf(p).bytes, c.mode, c.request, c.kind, caller.params());
            ASSERT_EQ(+d.status, 0) << p.name << " mode " << c.mode;
            EXPECT_EQ(d.writeSizes.size(), c.writes) << p.name << " mode " << c.mode;
            if (!d.writeSizes.empty()) {
                EXPECT_EQ(d.writeSizes.front(), c.writeBytes) << p.name << " mode " << c.mode;
                EXPECT_EQ(d.writeSizes.back(), c.writeBytes) << p.name << " mode " << c.mode;
            }
            EXPECT_EQ(caller.u16At(54), 1) << "the result goes back, mode " << c.mode;
            EXPECT_EQ(caller.s32At(60), 1024);
        }
    }
}

TEST(P03Develop, ARectangleBeyondTheFrameIsRefusedBeforeAnyLine)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *p03Profile(0x1190000);
    for (const qlcDevelopRequest& r : {qlcDevelopRequest{2, 0, 2400, 0, 100, 4096},
                                       qlcDevelopRequest{2, 0, 100, 0, 1800, 4096},
                                       qlcDevelopRequest{2, 0, 1200, 0, 100, 2048}}) {
        CallerBlock caller;
        caller.u16(2, 1);
        caller.giveGains(1024, 1024, 1024, 1024);
        const WholeDevelop d = developWhole(p, rawFileOf(p).bytes, 2, r, 4, caller.params());
        EXPECT_EQ(+d.status, 96) << r.right << " x " << r.bottom << " at " << r.scale;
        EXPECT_TRUE(d.writeSizes.empty());
    }
}

// The settings the white-balance library knows develop; any other is refused before a line.
TEST(P03Develop, WhiteBalanceSettingsTheLibraryDoesNotKnowAreRefusedWith96)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *p03Profile(0x1190000);
    const std::pair<int32_t, bool> settings[] = {{-1, true},  {0, true},  {1, true},  {5, true},  {6, true},
                                                 {14, true},  {15, true}, {16, true}, {-2, false}, {7, false},
                                                 {8, false},  {9, false}, {13, false}, {17, false}, {100, false}};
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
    const std::pair<int32_t, int32_t> codes[] = {{-1, 0}, {0, 0}, {3, 3}, {6, 6}, {15, 6}, {16, 6}, {14, 7}};
    for (const auto& [setting, want] : codes) {
        int32_t code = -5;
        ASSERT_TRUE(qlCompactLightCodeOf(setting, &code));
        EXPECT_EQ(code, want) << "setting " << setting;
    }
}

// The kit's scene exposed with room for its highlights, developed at full size and 16 bits.
TEST(P03Develop, TheSceneComesOutGreyAndFaithfulWithNeutralGains)
{
    const TestProfile& p = *p03Profile(0x1210000);
    qltest::MosaicOptions m = p.mosaic;
    m.exposure = 0.8;
    const Bytes file = qltest::buildVkfRawFile(p.desc, qltest::makeRggbMosaic(m));
    CallerBlock caller;
    caller.u16(2, 1);
    caller.giveGains(1024, 1024, 1024, 1024);
    const WholeDevelop d = developWhole(p, file, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 7, caller.params());
    ASSERT_EQ(+d.status, 0);
    const std::vector<uint16_t> rgb = samples16(d.bytes);
    ASSERT_EQ(rgb.size(), size_t(kWidth) * kHeight * 3);
    const qltest::SceneFrame frame{kP03Sensor[1], kP03Sensor[2], kP03Sensor[5], kP03Sensor[6], kWidth, kHeight};
    EXPECT_LT(qltest::greyPatchOffset(rgb, frame), 0.03);
    if (!judgesPictures())
        return;
    const double psnr = qltest::fittedPsnr(rgb, frame);
    RecordProperty("psnr_dB", std::to_string(psnr));
    EXPECT_GT(psnr, 30.0);
}

// Sharpened develops (the full path's aperture stages, and the reduced path's at a half and an
// eighth) of the kit's scene: the grey patches stay grey and the scene stays faithful.
TEST(P03Develop, SharpenedFullAndReducedDevelopsStayGreyAndFaithful)
{
    const TestProfile& p = *p03Profile(0x1190000);
    qltest::MosaicOptions m = p.mosaic;
    m.exposure = 0.8;
    const Bytes file = qltest::buildVkfRawFile(p.desc, qltest::makeRggbMosaic(m));
    const struct {
        int32_t scale;
        uint8_t kind;
        int width, height;
        double minPsnr;
        const char* picture;
    } cases[] = {
        {4096, 7, kWidth, kHeight, 30.0, "p03_sharpened_full"},
        // The half-size picture averages its samples two by two: the slanted edge's colour
        // fringe of a pixel and the finest reproducible rings cost it a few dB (with the colour
        // result of the module's own white balance, 26.9).
        {2048, 7, 1136, 852, 26.5, "p03_sharpened_half"},
        {512, 4, 284, 213, 25.0, "p03_sharpened_eighth"},
    };
    for (const auto& c : cases) {
        CallerBlock caller;
        caller.u16(2, 1);
        caller.giveGains(1024, 1024, 1024, 1024);
        const WholeDevelop d = developWhole(p, file, 2, qlcDevelopRequest{2, 0, 0, 0, 0, c.scale}, c.kind,
                                            caller.params());
        ASSERT_EQ(+d.status, 0) << c.scale;
        const std::vector<uint16_t> rgb = c.kind == 7 ? samples16(d.bytes) : widen(d.bytes);
        ASSERT_EQ(rgb.size(), size_t(c.width) * c.height * 3) << c.scale;
        keepPicture(rgb, c.width, c.height, c.kind == 7 ? 8 : 0, c.picture);
        const double step = 4096.0 / c.scale;
        const qltest::SceneFrame frame{kP03Sensor[1], kP03Sensor[2], kP03Sensor[5], kP03Sensor[6], c.width, c.height,
                                       step};
        EXPECT_LT(qltest::greyPatchOffset(rgb, frame), 0.03) << c.scale;
        if (c.kind == 7 && judgesPictures()) {
            const double psnr = qltest::fittedPsnr(rgb, frame);
            RecordProperty(std::string("psnr_dB_") + std::to_string(c.scale), std::to_string(psnr));
            EXPECT_GT(psnr, c.minPsnr) << c.scale;
        }
    }
}

// A file whose sharpening code (0) selects a set but has no amounts from a quarter of full size
// up: the full develop keeps its tables' own gains, the half-size one stops where its
// sharpening asks for the amount, and an eighth (where the code is not asked for) develops.
TEST(P03Develop, ACodeWithoutAmountsDevelopsAtFullSizeAndStopsTheHalfSizeDevelopWith96)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *p03Profile(0x1190000);
    qltest::VkfRawLayout desc = p.desc;
    desc.shootingCode = 0;
    const Bytes file = qltest::buildVkfRawFile(desc, rawFileOf(p).plane);
    const struct {
        int32_t scale, status;
        size_t lines;
    } cases[] = {{4096, 0, kHeight}, {2048, 96, 0}, {512, 0, 213}};
    for (const auto& [scale, status, lines] : cases) {
        CallerBlock caller;
        caller.u16(2, 1);
        caller.giveGains(1024, 1024, 1024, 1024);
        const WholeDevelop d =
            developWhole(p, file, 2, qlcDevelopRequest{2, 0, 0, 0, 0, scale}, 4, caller.params());
        EXPECT_EQ(+d.status, status) << scale;
        EXPECT_EQ(d.writeSizes.size(), lines) << scale;
    }
}

}  // namespace p03develop
