// The tests' own module (support/TestModuleProfile.h) developed through the framework: its
// record, its derived graph, its switch and its decoder each take part.
#include <gtest/gtest.h>

#include <cstring>

#include "develop/qlDevelopGeometry.h"
#include "module/qlDevelopTable.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/TestModuleProfile.h"
#include "support/WholeDevelop.h"
#include "support/DevelopScene.h"

using namespace rawtest;

namespace {

// The small sensor's file with a plain shooting code, which the sharpening parameters follow.
const qltest::Bytes& plainFile()
{
    // Built on the first call and kept, so the returned reference stays valid for all tests.
    static const qltest::Bytes file = [] {
        qltest::VkfRawLayout desc = smallProfile()->desc;
        desc.shootingCode = 15;
        return qltest::buildVkfRawFile(desc, rawFileOf(*smallProfile()).plane);
    }();
    return file;
}

// Sharpening is switched by two fields that move together: the bypass word and the detail flag.
// The result comes by value because a develop takes its parameters through a mutable pointer and
// may write to them, so each run needs a block of its own.
qlcDevelopParams givenGains(bool sharpen)
{
    qlcDevelopParams params{};
    params.valuesGiven = 1;
    params.skip = sharpen ? 0 : 1;
    params.detail = sharpen ? 1 : 0;
    // Given, equal gains keep white balance the same in every develop compared, so a difference in
    // the output has to come from elsewhere.
    params.wbGiven = 1;
    for (int32_t& g : params.wbGains)
        g = 1024;
    params.chromaMedian = 1;
    return params;
}

TEST(TestModule, ItsLongerRecordIsReadThroughItsOwnLayout)
{
    const qltest::Bytes& file = rawFileOf(*smallProfile()).bytes;
    CreatedRawObject reference(*smallProfile(), file);
    CreatedRawObject module(*testModuleProfile(), file);
    ASSERT_EQ(reference.status, 0);
    ASSERT_EQ(module.status, 0);
    EXPECT_EQ(reference.raw->record.size(), 10856u);
    // The module's record is the reference record with the lead in front, so every slot lies that
    // many bytes further on.
    ASSERT_EQ(module.raw->record.size(), 10856u + kTestModuleLead);
    EXPECT_EQ(std::memcmp(module.raw->record.data() + kTestModuleLead, reference.raw->record.data(), 10856), 0)
        << "every slot moved by the lead, unscrambled alike";
    EXPECT_EQ(std::memcmp(&module.raw->info, &reference.raw->info, sizeof module.raw->info), 0)
        << "the framework reads the same fields out of both";
    // A fixed value is looked for at its slot in this record: moved back to EC140's, it misses.
    TestProfile misplaced = *testModuleProfile();
    misplaced.fixedValues[0].slot = uint16_t(misplaced.fixedValues[0].slot - kTestModuleLead);
    // The profile reaches its fixed values through a member of its own, so it has to be pointed at
    // the edited table for the change to count.
    misplaced.profile.fixedValues = misplaced.fixedValues;
    // The mismatch already stops the creation of the object, with status 45.
    EXPECT_EQ(CreatedRawObject(misplaced, file).status, 45);
}

TEST(TestModule, DevelopsWithItsDecoderAndDiffersOnlyWhereItsGraphDoes)
{
    const qltest::Bytes& file = plainFile();
    const qlcDevelopRequest whole{2, 0, 0, 0, 0, 4096};
    // The counts are shared by the whole program, so what earlier tests left has to go first.
    testModuleCounts() = {};
    for (bool sharpen : {false, true}) {
        // Two equal blocks, one for each develop, so that values handed back by the first cannot
        // reach the second.
        qlcDevelopParams a = givenGains(sharpen), b = givenGains(sharpen);
        const WholeDevelop reference = developWhole(*smallProfile(), file, 0, whole, 7, &a);
        const WholeDevelop module = developWhole(*testModuleProfile(), file, 0, whole, 7, &b);
        ASSERT_EQ(reference.status, 0);
        ASSERT_EQ(module.status, 0) << "sharpen " << sharpen;
        // A size difference ends the test here, before the byte comparison, which for the
        // sharpened pair expects the outputs to differ.
        ASSERT_EQ(module.bytes.size(), reference.bytes.size());
        // Without sharpening no aperture stage runs: the module's develop is EC140's.
        EXPECT_EQ(module.bytes == reference.bytes, !sharpen) << "sharpen " << sharpen;
    }
    EXPECT_EQ(testModuleCounts().decodes, 2) << "one decode for each RAW object, by the module's decoder";
    // The stage is built in the bypassed develop too, which is why the count is 2 and not 1.
    EXPECT_EQ(testModuleCounts().flatStages, 2) << "its A-filter aperture stage, in each develop";
}

TEST(TestModule, ItsSwitchLeavesAShotAmountAloneThatTheEC140ModuleRefuses)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    const qltest::Bytes& file = plainFile();
    for (const auto& [profile, status] : {std::pair{smallProfile(), 96}, std::pair{testModuleProfile(), 0}}) {
        CreatedRawObject o(*profile, file);
        ASSERT_EQ(o.status, 0);
        // Changed after the object has been created, so parsing the file is the same for both
        // profiles and only the develop meets the unusual amount.
        o.raw->info.shot[10] = 9;
        qlcDevelopParams params = givenGains(true);
        CaptureStream out;
        EXPECT_EQ(rawtest::develop(o.raw, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 7, &params, out.stream()),
                  status)
            << profile->name;
    }
}

// Steps of a module's own, each counted: its parameter step always takes the processing bypass,
// the others are the framework's.
struct StepCalls {
    // One counter for each entry of the step table below, in the same order.
    int check = 0, take = 0, set = 0, give = 0, geometry = 0, lines = 0;
};
// The steps capture nothing, so their counts have to go through a global; a test resets it before
// use.
StepCalls g_steps;

// The module's own state in a RAW object: the develops it has seen.
struct DevelopCount : qlModuleState {
    // Owned by the RAW object through its moduleState pointer. The check step casts it back
    // without a test, which holds because that step is also the one that creates it.
    int develops = 0;
};

// The entries are matched by position, so their order must follow the members of qlDevelopSteps:
// check, take, set, give, geometry, lines.
const qlDevelopSteps kCountedSteps = {
    [](qlcRawInfo& raw) {
        ++g_steps.check;
        // Created at the first develop only; making it anew each time would start the count over.
        if (!raw.moduleState)
            raw.moduleState = std::make_unique<DevelopCount>();
        ++static_cast<DevelopCount&>(*raw.moduleState).develops;
        return qlCheckDevelopTable(raw.context, raw.info);
    },
    [](const qlcDevelopParams* given, qlcDevelopParams& block) {
        ++g_steps.take;
        // A caller may pass no parameters, and the block then keeps what it holds. Otherwise just
        // the leading QL_PARAMS_READ_BYTES are copied.
        if (given)
            std::memcpy(&block, given, QL_PARAMS_READ_BYTES);
        // Set after the copy, which would otherwise bring the caller's own sharpening choice back.
        block.skip = 1;
        block.detail = 0;
    },
    [](qlcRawInfo& raw, int32_t mode, qlcDevelopParams* block, qlcDevelopRequest* request, qllStream* out) {
        ++g_steps.set;
        return raw.SetDevelopRequest(mode, block, request, out);
    },
    [](const qlcDevelopParams& block, qlcDevelopParams& given) {
        ++g_steps.give;
        // The one field this step hands back to the caller.
        given.wbGiven = block.wbGiven;
    },
    [](const qlcImgLayout& sensor, uint32_t mode, qlcDevelopRequest& request, qlDevelopGeometry& g) {
        ++g_steps.geometry;
        return qlComputeDevelopGeometry(sensor, mode, request, g);
    },
    [](qlcRawInfo& raw, uint8_t kind, qllStream* out) {
        ++g_steps.lines;
        return raw.DevelopLines(kind, out);
    },
};

TEST(TestModule, AModulesOwnDevelopStepsTakeThePlaceOfTheFrameworks)
{
    // A copy, so that the step table does not reach the shared small profile that other tests use.
    TestProfile stepped = *smallProfile();
    stepped.profile.steps = &kCountedSteps;
    const qlcDevelopRequest whole{2, 0, 0, 0, 0, 4096};
    // The stepped module is asked to sharpen and the reference to bypass; equal bytes therefore
    // show that the take step overrode the request.
    qlcDevelopParams sharpened = givenGains(true), bypass = givenGains(false);
    g_steps = {};
    const WholeDevelop own = developWhole(stepped, plainFile(), 0, whole, 7, &sharpened);
    const WholeDevelop reference = developWhole(*smallProfile(), plainFile(), 0, whole, 7, &bypass);
    ASSERT_EQ(own.status, 0);
    EXPECT_EQ(own.bytes, reference.bytes) << "the module's parameter step took the bypass";
    // Only the stepped develop counts here, since the reference runs without this table. One
    // develop calls each step once.
    EXPECT_EQ(g_steps.check, 1);
    EXPECT_EQ(g_steps.take, 1);
    EXPECT_EQ(g_steps.set, 1);
    EXPECT_EQ(g_steps.give, 1);
    EXPECT_EQ(g_steps.geometry, 1);
    EXPECT_EQ(g_steps.lines, 1);

    // The module's state lives with the RAW object from develop to develop.
    BytesStream in(plainFile());
    qlcRawInfo* raw = nullptr;
    ASSERT_EQ(qlCreateRawObject(stepped.profile, &readInfoWithLinkedParse, in.stream, &raw), 0);
    // Parameters and output stream are new in each round; only the RAW object lasts, so a count of
    // 2 can only have been kept there.
    for (int n = 0; n < 2; ++n) {
        qlcDevelopParams params = givenGains(false);
        CaptureStream out;
        ASSERT_EQ(rawtest::develop(raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 512}, 7, &params, out.stream()), 0);
    }
    ASSERT_NE(raw->moduleState, nullptr);
    // The earlier whole develop had a RAW object of its own and so does not add to this count.
    EXPECT_EQ(static_cast<DevelopCount&>(*raw->moduleState).develops, 2);
    // The state is read before this, since it goes away with the object that owns it.
    qlDisposeRawObject(raw);
}

}  // namespace
