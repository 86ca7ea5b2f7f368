// The develop export's checks and the set-up of the request and parameter body.
#include <gtest/gtest.h>

#include <cstring>

#include "develop/qlDevelopRequest.h"
#include "module/qlDevelopTable.h"
#include "support/DevelopRecord.h"
#include "support/RawFixtures.h"
#include "support/DevelopScene.h"

using namespace rawtest;

namespace {

// Each case appends its extra words to the small profile's table, builds a file around the
// unchanged plane and creates an object from it. The third case repeats the {2000, 1} of the
// second, so the added {1, 2} alone turns the result from 7 to 0.
TEST(DevelopTable, AFileTableWithTheReferenceHeaderMustMatchItByteForByte)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const TestProfile& p = *smallProfile();
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint16_t>> extra;
        uint16_t tableId;
        int32_t status;
    };
    const Case cases[] = {
        {"the reference table", {}, 312, 0},
        {"one tuning word differs", {{2000, 1}}, 312, 7},
        {"another version is taken unread", {{1, 2}, {2000, 1}}, 312, 0},
        {"a foreign table id", {}, 320, 7},
    };
    for (const Case& c : cases) {
        qltest::VkfRawLayout desc = p.desc;
        for (const auto& w : c.extra)
            desc.tableWords.push_back(w);
        desc.tableId = c.tableId;
        const qltest::Bytes file = qltest::buildVkfRawFile(desc, rawFileOf(p).plane);
        CreatedRawObject o(p, file);
        ASSERT_EQ(o.status, 0) << c.name << ": creation does not look at the table";
        EXPECT_EQ(qlCheckDevelopTable(o.raw->context, o.raw->info), c.status) << c.name;
        // The cases refused by the direct check must also fail with 7 through the develop call
        // itself, which shows that the export makes the check.
        if (c.status == 7) {
            BytesStream out(file);
            EXPECT_EQ(rawtest::develop(o.raw, 0, qlcDevelopRequest{}, 4, nullptr, out.stream), 7) << c.name;
        }
    }
}

// The calls run on one object, so each refusal must leave it fit for the next.
TEST(DevelopExport, RefusesBadArgumentsBeforeTouchingTheObject)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    // The test works on a copy because it removes the white balance. The fixedValues pointer is
    // set again from the copy p, not left as it came from smallProfile().
    TestProfile p = *smallProfile();
    p.profile.fixedValues = p.fixedValues;
    p.profile.whiteBalance = nullptr;
    CreatedRawObject o(p, rawFileOf(p).bytes);
    ASSERT_EQ(o.status, 0);
    BytesStream out(rawFileOf(p).bytes);
    const qlcDevelopRequest whole{2, 0, 0, 0, 0, 4096};
    EXPECT_EQ(rawtest::develop(nullptr, 0, whole, 4, nullptr, out.stream), 96);
    EXPECT_EQ(rawtest::develop(o.raw, 0, whole, 5, nullptr, out.stream), 96);
    EXPECT_EQ(rawtest::develop(o.raw, 0, whole, 4, nullptr, nullptr), 98);
    qlcDevelopParams params{};
    params.valuesGiven = 1;
    params.effect = 7;
    EXPECT_EQ(rawtest::develop(o.raw, 2, whole, 0x87, &params, out.stream), 96) << "effect code 7";
    EXPECT_EQ(o.raw->output, nullptr) << "the object keeps nothing of a refused develop";
    params.effect = 0;
    // Without a white-balance library no develop can prepare; it says so instead of writing.
    EXPECT_EQ(rawtest::develop(o.raw, 7, whole, 7, &params, nullptr), 7);
    // Preparation fails here later than the argument checks, yet no parameter body may stay on the
    // object either.
    EXPECT_EQ(o.raw->parameterBody, nullptr);
}

// The info is zeroed first, so every word not set below reads as 0. The unary plus in the checks
// gives EXPECT_EQ a plain value instead of a reference to the member.
TEST(DevelopParams, TheBodyFromTheFileAndTheExposureRounding)
{
    auto info = std::make_unique<qlDevelopInfo>();
    std::memset(info.get(), 0, sizeof *info);
    info->shot[7] = 3;
    // The settings are unsigned 16-bit words: -1 is stored as 65535 and must be read back as
    // signed, which the luminance of -1 confirms.
    info->cameraSettings[13] = uint16_t(-1);
    info->cameraSettings[14] = 1;
    info->cameraSettings[15] = uint16_t(-1);
    info->cameraSettings[40] = 2;
    qlcDevelopParams p{};
    // The request starts with kind 0, so the kind of 2 checked below must have been written by
    // qlFillBodyFromFile.
    qlcDevelopRequest r{0, 1, 2, 3, 4, 2048};
    ASSERT_EQ(qlFillBodyFromFile(p, r, *info), 0);
    EXPECT_EQ(+p.wbSetting, 3);
    EXPECT_EQ(+p.luminance, -1);
    EXPECT_EQ(+p.colour, 2);
    EXPECT_EQ(+p.sharpness, 2);
    EXPECT_EQ(+p.effect, 2);
    EXPECT_EQ(+p.chromaMedian, 1);
    EXPECT_EQ(+p.detail, 1);
    EXPECT_EQ(+r.kind, 2);
    // Changing word 15 alone from -1 to 2 makes the same call fail with 96: the setting is
    // range-checked, not clamped.
    info->cameraSettings[15] = 2;
    EXPECT_EQ(qlFillBodyFromFile(p, r, *info), 96);

    // The pairs fit a factor of 32/10 with the fraction dropped towards zero: 1 gives 3.2 and
    // becomes 3, and -1 becomes -3, where rounding down would give -4.
    for (auto [given, want] : {std::pair{10, 32}, std::pair{-10, -32}, std::pair{1, 3}, std::pair{-1, -3}, std::pair{0, 0}}) {
        qlcDevelopParams q{};
        q.exposure = given;
        ASSERT_EQ(qlApplyEffectAndExposure(q), 0);
        EXPECT_EQ(+q.exposure, want) << given;
    }
    // With skip set, the exposure of 10 that gave 32 above is cleared to 0.
    qlcDevelopParams skip{};
    skip.skip = 1;
    skip.exposure = 10;
    qlApplyEffectAndExposure(skip);
    EXPECT_EQ(+skip.exposure, 0);
    qlcDevelopParams effect{};
    effect.effect = 5;
    effect.wbGiven = 1;
    effect.wbSetting = 9;
    ASSERT_EQ(qlApplyEffectAndExposure(effect), 0);
    EXPECT_EQ(+effect.wbGiven, 0) << "effect 5 computes white balance afresh";
    EXPECT_EQ(+effect.wbSetting, 0);
    EXPECT_EQ(+effect.sharpness, 7);
    // The same body is used again: effect 3 must replace the sharpness of 7 left by effect 5, not
    // add to it.
    effect.effect = 3;
    qlApplyEffectAndExposure(effect);
    EXPECT_EQ(+effect.sharpness, 5);
}

// Every case starts from kind 2 with a rectangle whose left is 5. Only mode 2 keeps the rectangle,
// and there the scale picks the kind: 4096 gives 0 and 2048 gives 1.
TEST(DevelopParams, TheModeDecidesTheRequestOfKindTwo)
{
    struct Case {
        uint32_t mode;
        int32_t scale;
        int16_t kind;
        int16_t detail;
        int32_t keptLeft;
    };
    const Case cases[] = {
        {0, 1024, 0, 1, 0}, {1, 1024, 1, 0, 0}, {2, 4096, 0, 1, 5}, {2, 2048, 1, 0, 5}, {3, 2048, 1, 0, 0},
    };
    for (const Case& c : cases) {
        qlcDevelopParams p{};
        // The switches start at 1, so that a 0 afterwards proves the call cleared them.
        p.detail = 1;
        p.chromaMedian = 1;
        p.noiseReduction = 1;
        qlcDevelopRequest r{2, 5, 99, 0, 49, c.scale};
        qlDeriveRequestFromMode(c.mode, p, r);
        EXPECT_EQ(+r.kind, c.kind) << c.mode;
        EXPECT_EQ(+p.detail, c.detail) << c.mode;
        EXPECT_EQ(+r.left, c.keptLeft) << c.mode;
        // The median follows the derived kind, not the mode: mode 2 keeps it at scale 4096 and
        // loses it at 2048.
        EXPECT_EQ(+p.chromaMedian, c.kind == 1 ? 0 : 1) << c.mode;
    }
    EXPECT_FALSE(qlRequestHasRectangle(qlcDevelopRequest{0, 7, 7, 0, 9, 4096})) << "left = right is no rectangle";
    EXPECT_TRUE(qlRequestHasRectangle(qlcDevelopRequest{0, 0, 99, 0, 49, 2048}));
}

}  // namespace
