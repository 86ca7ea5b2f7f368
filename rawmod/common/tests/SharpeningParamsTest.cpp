// Sharpening parameter sets, gain curves, amounts and brightness gain tables, against values
// worked out from their definitions and the module's built-in table.
#include <gtest/gtest.h>

#include <cstring>

#include "colour/qlApcParams.h"
#include "colour/qlBrightnessGainTable.h"
#include "stages/qlcImgData.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

// Checks the parameter side of sharpening without running any stage: which set a shot selects, how
// a curve record becomes a table, how that table is applied to a line, and how amounts and
// brightness gains are derived. Cases are rows of inputs and results passed through the function
// in turn. Refusals are checked together with their outputs, which are filled with a marker first
// to show that nothing was written.
TEST(SharpeningSets, SetFollowsShootingCodeEffectAndSharpness)
{
    // Set numbers run four to a group, so 4 and 12 are variant 0 of groups 1 and 3. With effect
    // 100, going from sharpness 7 to 8 moves from variant 0 to 1. The rows with -1 step just
    // outside the sharpness, effect and code ranges.
    const struct {
        int32_t effect, sharpness, code, set;
    } cases[] = {
        {3, 5, 0, 0},  {3, 5, 16, 3},  {0, 5, 17, 4},   {4, 5, 19, 12}, {100, 7, 15, 0}, {100, 8, 15, 1},
        {6, 10, 18, 9}, {100, 11, 15, -1}, {6, -1, 15, -1}, {7, 5, 15, -1}, {-1, 5, 15, -1}, {0, 5, 14, -1},
        {0, 5, 20, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qlApcSetIndex(c.effect, c.sharpness, c.code), c.set)
            << c.effect << "/" << c.sharpness << "/" << c.code;
}

TEST(SharpeningSets, TheSelectedSetLiesInTheModuleTable)
{
    ColourRig rig;
    // Entry 16 of the camera settings is the shooting code; 17 leads to group 1.
    rig.raw->info.cameraSettings[16] = 17;
    const qlApcParamSet* set = qlSelectApcParams(rig.raw.get());
    ASSERT_NE(set, nullptr);
    // Set 4 (group 1, variant 0): initial first amount 128 - 16, second amount default 32 + 10.
    EXPECT_EQ(set->words[62], 112);
    EXPECT_EQ(set->words[87], 42);
    EXPECT_EQ(set->words[50], 550);
    // An effect without a set gives a null pointer, which callers have to check before reading
    // words.
    rig.block.effect = 9;
    EXPECT_EQ(qlSelectApcParams(rig.raw.get()), nullptr);
}

TEST(SharpeningCurves, TablesOfTheBuiltInCurves)
{
    std::vector<int32_t> table(QL_APC_CURVE_ENTRIES);
    const qlApcGainCurve horizontal = {5, 4, 10, 5, 5, 45, 8, 27};
    ASSERT_EQ(qlMakeApcGainCurve(&horizontal, table.data(), QL_APC_CURVE_ENTRIES), 0);
    // Traced: 100 x 4 / 32 = 12. The second segment starts at 10 x 128 = 1280 from its own base 5
    // x 32 = 160 and reaches 160 + 4479 x 5 / 32 = 859. The third starts at 45 x 128 = 5760 from
    // 27 x 32 = 864, so the table may jump between segments. The coring word leaves no trace here.
    const std::pair<int, int32_t> points[] = {{0, 0}, {100, 12}, {1279, 159}, {1280, 160}, {5759, 859}, {5760, 864}, {65535, 893}};
    for (const auto& [i, v] : points)
        EXPECT_EQ(table[size_t(i)], v) << i;
    const qlApcGainCurve aFilter = {3, 8, 4, 4, 0, 4, 0, 4};
    ASSERT_EQ(qlMakeApcGainCurve(&aFilter, table.data(), QL_APC_CURVE_ENTRIES), 0);
    EXPECT_EQ(table[100], 25);
    EXPECT_EQ(table[511], 127);
    EXPECT_EQ(table[512], 128);
    EXPECT_EQ(table[65535], 128);
    // Too short a destination is refused before the first write, so the -1 stays.
    std::vector<int32_t> small(1000, -1);
    EXPECT_EQ(qlMakeApcGainCurve(&horizontal, small.data(), 1000), 96);
    EXPECT_EQ(small[0], -1);
}

TEST(SharpeningCurves, ApplicationScalesByBrightnessAndCores)
{
    ColourRig rig;
    // With table[i] = i the output is the scaled and cored magnitude itself, with the sign of the
    // input.
    std::vector<int32_t> identity(QL_APC_CURVE_ENTRIES);
    for (int i = 0; i < QL_APC_CURVE_ENTRIES; ++i)
        identity[size_t(i)] = i;
    qlcImgData source("", 4, 4), level("", 4, 4), out("", 4, 4);
    for (qlcImgData* d : {&source, &level, &out})
        ASSERT_EQ(d->AllocLines(1), 0);
    const struct {
        int32_t p, d, v;
        int16_t coring;
        int32_t expected;
    } cases[] = {
        {0, 100, 0, 0, 100},          // multiplier 32 / 32
        {64, 100, 0, 0, 200},         // the detail gain stops at 2
        {-64, 100, 0, 0, 25},
        {0, 1000, 15, 64, 1000},      // a level below 16 cores nothing
        {0, 1000, 1024, 1, 1000 - 32 * 4},
        {64, 1000, 1024, 1, 2000 - 128 * 4},   // the coring factor keeps growing to 128
        {0, -70000, 0, 0, -65535},    // magnitude 65536, clamped to the last entry
        {0, -100, 0, 0, -100},
    };
    for (const auto& c : cases) {
        rig.block.exposure = c.p;
        // Only column 1 carries data, for the detail and for its level alike.
        source.GetLineData(0)[1] = c.d;
        level.GetLineData(0)[1] = c.v;
        ASSERT_EQ(qlApplyApcGainCurve(0, 0, 1, 1, identity.data(), &source, &out, &level, 1, c.coring, rig.raw.get()), 0);
        EXPECT_EQ(out.GetLineData(0)[1], c.expected) << "p " << c.p << " d " << c.d;
    }
    // 64 is the last brightness accepted, as the rows above show; one more is refused.
    rig.block.exposure = 65;
    EXPECT_EQ(qlApplyApcGainCurve(0, 0, 1, 1, identity.data(), &source, &out, &level, 1, 0, rig.raw.get()), 96);
}

TEST(SharpeningAmounts, AmountsBySettingCodeAndScale)
{
    const struct {
        int32_t sharpness, code, scale;
        int32_t status, first, second;
    } cases[] = {
        {1, 19, 4096, 0, 5, 62},   {2, 19, 4096, 0, 10, 62},  {10, 19, 4096, 0, 139, 62},
        {7, 15, 3072, 0, 115, 32}, {7, 15, 256, 0, 9, 16},    {7, 15, 512, 0, 19, 32},
        {5, 15, 4096, 0, 96, 32},  {0, 0, 4096, 96, -1, -1},  {11, 15, 4096, 96, -1, -1},
        {7, 0, 512, 0, 19, 32},    // below 1024 the shooting code does not matter
    };
    for (const auto& c : cases) {
        // A new rig for each row, so that no setting carries over from the row before.
        ColourRig rig;
        rig.block.sharpness = c.sharpness;
        rig.raw->info.cameraSettings[16] = uint16_t(c.code);
        rig.request.scale = c.scale;
        // The -1 also serves as the expected value of the refused rows: on status 96 both outputs
        // stay as the caller left them.
        int32_t first = -1, second = -1;
        EXPECT_EQ(qlGetSharpnessAmount(&first, &second, rig.raw.get()), c.status);
        EXPECT_EQ(first, c.first) << c.sharpness << "/" << c.code << "/" << c.scale;
        EXPECT_EQ(second, c.second) << c.sharpness << "/" << c.code << "/" << c.scale;
    }
}

TEST(BrightnessGainTables, SegmentsAndRampsOfARecord)
{
    const qlBrightnessGainRecord record = {440, 27, 7, 2, 1, 3, 0, 200, 95, 15, 0, 0, 128};
    const qlBrightnessGainShape shape = qlDecodeBrightnessGain(record);
    EXPECT_EQ(shape.break1, 144);
    EXPECT_EQ(shape.break2, 384);
    EXPECT_EQ(shape.lowStep, 16);
    EXPECT_EQ(shape.highStep, 1);
    EXPECT_EQ(shape.highStart, 1024);
    std::vector<uint16_t> table(QL_BRIGHTNESS_GAIN_ENTRIES);
    ASSERT_EQ(qlFillBrightnessGainTable(record, 256, table.data()), 0);
    // The low ramp climbs 16 an entry from 0. The second segment starts at 200 and ends at 200 -
    // trunc(7 x 239 / 16) = 96. The high ramp brings the last entries down to 0.
    const std::pair<int, int> points[] = {{0, 0}, {1, 16}, {2, 32}, {143, 199}, {144, 200}, {383, 96},
                                          {384, 95}, {1020, 1}, {1021, 0}, {1023, 0}};
    for (const auto& [i, v] : points)
        EXPECT_EQ(table[size_t(i)], v) << i;
    qlBrightnessGainRecord beyond = record;
    // The second break would lie past the 1024 entries, so the record is refused before anything
    // is written and the 7 stays.
    beyond.break2Code = 40;   // 32 x 40 - 128 = 1152
    table[5] = 7;
    EXPECT_EQ(qlFillBrightnessGainTable(beyond, 256, table.data()), 96);
    EXPECT_EQ(table[5], 7);
    // A damaged record: the first break far below the table (32 x -32768 + 160) under the
    // steepest slope, so that the level at entry 383 is past 32 bits.
    qlBrightnessGainRecord damaged = record;
    damaged.break1Code = -32768;
    damaged.slopeB = -32768;
    // Without ramps entry 383 shows the plain segment value.
    damaged.lowRampCode = damaged.highRampCode = 0;
    ASSERT_EQ(qlFillBrightnessGainTable(damaged, 256, table.data()), 0);
    // Worked in 64 bits: 200 + 2048 x 1048799 = 2147940552, just past the 32-bit maximum of
    // 2147483647. The table keeps its low 16 bits, 63688.
    const int64_t level = 200 + int64_t(32768) * (383 + 1048416) / 16;
    EXPECT_EQ(table[383], uint16_t(level % 65536));
}

}  // namespace
