// The module's develop table, its aperture gain tables and the stages that sharpen and finish
// the luminance, against the values their description gives and plain computations of them:
// the table's telling rows, the three-segment gain curve and its application, the choice of the
// reduced path's set and amount, the detail kernels' impulse responses, and the final luminance.
#include <gtest/gtest.h>

#include <cstring>

#include "qlP02TarnAperture.h"
#include "qlP02TarnGainTable.h"
#include "qlP02TarnLuminance.h"
#include "support/P02TarnRig.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace p02_tarn_detail_test {

int16_t tableWord(const qlcRawInfo* raw, int byte)
{
    return int16_t(raw->context.developTable[byte / 2]);
}

TEST(P02DevelopTable, HoldsTheReferenceTableOfIdThreeHundredTwelve)
{
    P02TarnRig r;
    std::memset(r.raw->context.developTable, 0xA5, sizeof r.raw->context.developTable);
    EXPECT_EQ(p02::qlMakeDevelopTable(*r.raw), 0);
    const qlcRawInfo* raw = r.raw;
    const int16_t header[4] = {312, 1, 5788, 3};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(tableWord(raw, 2 * k), header[k]);
    // The gain words of the sixteen sharpening sets and the second form of every group's third.
    for (int k = 0; k < 16; ++k) {
        const int set = 74 + 184 * k, g = k / 4, j = k % 4;
        const int gain = (j == 0 ? 128 : j == 1 ? 166 : 96) - 16 * g;
        EXPECT_EQ(tableWord(raw, set + 124), gain) << "set " << k;
        EXPECT_EQ(tableWord(raw, set + 150), gain) << "set " << k;
        EXPECT_EQ(tableWord(raw, set + 174), 32 + 10 * g) << "set " << k;
        const int16_t common[8] = {15, 2, 28, 7, 2, 36, 8, 9}, second[8] = {42, 0, 20, 0, 0, 37, 0, 0};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(tableWord(raw, set + 68 + 2 * i), j == 2 ? second[i] : common[i]) << "set " << k;
        EXPECT_EQ(tableWord(raw, set + 36), j == 2 ? 3 : 8) << "set " << k;
    }
    const int16_t curve[9] = {42, 12, 115, 87, 5, 7, 15, 15, 32};
    const int16_t lumaGain[13] = {480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0, 128};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(tableWord(raw, 74 + 184 * k + 158 + 2 * i), curve[i]) << "set " << k;
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(tableWord(raw, 74 + 126 + 2 * i), lumaGain[i]);
    const int16_t amounts[11][4] = {{20, 16, 5, 3},     {36, 28, 9, 5},     {50, 40, 12, 8},    {68, 54, 16, 10},
                                    {82, 65, 20, 12},   {96, 76, 23, 14},   {112, 89, 27, 17},  {128, 102, 31, 19},
                                    {147, 117, 35, 22}, {166, 132, 40, 25}, {187, 149, 45, 28}};
    for (int level = 0; level < 11; ++level)
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(tableWord(raw, 5576 + 16 * level + 4 * i), amounts[level][i]) << "level " << level;
            EXPECT_EQ(tableWord(raw, 5576 + 16 * level + 4 * i + 2), 32) << "level " << level;
        }
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(tableWord(raw, 5754 + 4 * k), k < 7 ? 0 : k == 7 ? 8 : 32);
    for (int byte = 4838; byte < 4846; byte += 2)
        EXPECT_EQ(tableWord(raw, byte), 0) << byte;
    for (int byte = 4946; byte < 5138; byte += 2)
        EXPECT_EQ(tableWord(raw, byte), 0) << byte;
}

// Segment 1 rises by 0.5 from 1, segment 2 by 0.125 from 10, segment 3 by 0.09375 / 512 from 100;
// every entry is 8 times its segment's value.
TEST(P02TarnGainTable, ItsThreeSegmentsAndWhatTheTableCannotHold)
{
    std::vector<int16_t> t(p02::kTarnGainEntries, -7);
    const p02::qlTarnGainCurve curve = {2, 4, {9, 1, 0}, {1, 10, 100}};
    ASSERT_EQ(p02::qlMakeTarnGainTable(&curve, t.data(), p02::kTarnGainEntries), 0);
    struct Entry {
        int i;
        int16_t value;
    };
    for (const Entry& e : std::initializer_list<Entry>{{0, 8}, {1, 12}, {7, 36}, {8, 88}, {15, 95}, {16, 800}, {683, 801}, {8191, 811}})
        EXPECT_EQ(t[size_t(e.i)], e.value) << "entry " << e.i;

    // Breaks of 0: segment 3 alone; a second break below the first: segment 3 from there on;
    // the flat code 3; a negative value, or one whose low 16 bits are negative, holds 0.
    struct Case {
        const char* name;
        p02::qlTarnGainCurve curve;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {"segment 3 alone", {0, 0, {9, 9, 11}, {50, 60, 2}}, {{0, 16}, {683, 24}, {8191, 111}}},
        {"second break below the first", {10, 5, {3, 3, 3}, {1, 2, 3}}, {{19, 8}, {20, 24}, {39, 24}, {8191, 24}}},
        {"flat code and a code beyond the list", {1000, 2000, {3, 12, 3}, {-5, 7, 9}}, {{0, 0}, {3999, 0}, {4000, 56}, {8000, 72}}},
        {"low 16 bits", {2048, 2048, {3, 3, 3}, {4200, 0, 0}}, {{0, 0}, {8191, 0}}},
        {"low 16 bits positive again", {2048, 2048, {3, 3, 3}, {8200, 0, 0}}, {{0, 64}, {8191, 64}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(p02::qlMakeTarnGainTable(&c.curve, t.data(), p02::kTarnGainEntries), 0) << c.name;
        for (const Entry& e : c.entries)
            EXPECT_EQ(t[size_t(e.i)], e.value) << c.name << ", entry " << e.i;
    }
    for (const p02::qlTarnGainCurve bad : {p02::qlTarnGainCurve{2049, 0, {}, {}}, p02::qlTarnGainCurve{0, -1, {}, {}}}) {
        std::vector<int16_t> untouched(p02::kTarnGainEntries, -7);
        EXPECT_EQ(p02::qlMakeTarnGainTable(&bad, untouched.data(), p02::kTarnGainEntries), 96);
        EXPECT_EQ(untouched, std::vector<int16_t>(p02::kTarnGainEntries, -7));
    }
}

TEST(P02TarnGainTable, AppliedTheDetailsMagnitudeGoesThroughTheTableAndKeepsItsSign)
{
    std::vector<int16_t> t(p02::kTarnGainEntries);
    for (int i = 0; i < p02::kTarnGainEntries; ++i)
        t[size_t(i)] = int16_t(i % 1000 + 1);
    qlcImgData plane("", 16, 4);
    ASSERT_EQ(plane.AllocLines(1), 0);
    int32_t* line = plane.GetLineData(0);
    const int32_t values[8] = {0, 15, 16, -35, 16 * 8191, 16 * 9000, -16 * 9000, 33};
    std::memcpy(line + 4, values, sizeof values);
    line[3] = 999;
    EXPECT_EQ(p02::qlApplyTarnGainTable(0, 0, 4, 11, t.data(), &plane, 16), 0);
    const int32_t expected[8] = {1, 1, 2, -3, 192, 192, -192, 3};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(line[4 + k], expected[k]) << "value " << values[k];
    EXPECT_EQ(line[3], 999) << "outside the columns";
}

// The eight columns at a time against their plain twin: details of both signs around every
// entry, at the table's first entry and past its end, for each divisor the stages use and one
// that is not a power of two, over a run of columns no multiple of eight.
TEST(P02TarnGainTable, AppliedEightAtATimeGivesThePlainTwinsValues)
{
    std::vector<int16_t> t(p02::kTarnGainEntries);
    for (int i = 0; i < p02::kTarnGainEntries; ++i)
        t[size_t(i)] = int16_t((i * 37) % 3001 + (i == 0 ? 5000 : 0));
    constexpr int32_t kColumns = 203;
    uint32_t seed = 12345;
    for (const int32_t divisor : {1, 2, 8, 16, 3}) {
        qlcImgData wide("", kColumns + 8, 2), plain("", kColumns + 8, 2);
        ASSERT_EQ(wide.AllocLines(2), 0);
        ASSERT_EQ(plain.AllocLines(2), 0);
        for (int32_t l = 0; l < 2; ++l)
            for (int32_t x = 0; x < kColumns + 8; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int32_t magnitude = x % 5 == 0 ? int32_t(seed >> 28) : int32_t(seed >> 14) % (divisor * 9000);
                const int32_t v = (seed & 1) ? -magnitude : magnitude;
                wide.GetLineData(l)[x] = plain.GetLineData(l)[x] = v;
            }
        EXPECT_EQ(p02::qlApplyTarnGainTable(0, 1, 3, kColumns + 2, t.data(), &wide, divisor), 0);
        EXPECT_EQ(p02::qlApplyTarnGainTablePlain(0, 1, 3, kColumns + 2, t.data(), &plain, divisor), 0);
        for (int32_t l = 0; l < 2; ++l)
            for (int32_t x = 0; x < kColumns + 8; ++x)
                ASSERT_EQ(wide.GetLineData(l)[x], plain.GetLineData(l)[x])
                    << "divisor " << divisor << ", line " << l << ", column " << x;
    }
}

TEST(P02TarnSelection, TheReducedPathsSetAndAmountFollowTheSharpness)
{
    P02TarnRig r;
    const auto* table = reinterpret_cast<const uint8_t*>(r.raw->context.developTable);
    for (auto [sharpness, offset] : {std::pair{0, 74}, std::pair{1, 258}, std::pair{-1, 442}}) {
        r.set<int32_t>(56, sharpness);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(p02::qlSelectApcParamsTarn(r.raw)), table + offset) << sharpness;
    }
    // Record 7 (of sharpness 0) made to show its interpolation between the scales.
    const int16_t record[8] = {0, 100, 0, 60, 0, 40, 0, 20};
    std::memcpy(reinterpret_cast<uint8_t*>(r.raw->context.developTable) + 5688, record, sizeof record);
    r.set<int32_t>(56, 0);
    for (auto [scale, amount] : {std::pair{4096, 100}, std::pair{3072, 80}, std::pair{2048, 60}, std::pair{1536, 50},
                                 std::pair{768, 30}, std::pair{256, 10}}) {
        r.request.scale = scale;
        int32_t a = -1;
        EXPECT_EQ(p02::qlGetSharpnessAmountTarn(r.raw, &a), 0);
        EXPECT_EQ(a, amount) << "scale " << scale;
    }
    // Records 2, 8 and 9 and their neighbours given amounts of their own, so that a setting that
    // reads the record beside its own is seen.
    for (int record : {1, 2, 3, 6, 8, 9, 10}) {
        const int16_t own[8] = {0, int16_t(1000 + record), 0, 0, 0, 0, 0, 0};
        std::memcpy(reinterpret_cast<uint8_t*>(r.raw->context.developTable) + 5576 + 16 * record, own, sizeof own);
    }
    r.request.scale = 4096;
    for (auto [sharpness, amount] : {std::pair{1, 1009}, std::pair{-1, 1002}, std::pair{0, 100}}) {
        r.set<int32_t>(56, sharpness);
        int32_t a = -1;
        EXPECT_EQ(p02::qlGetSharpnessAmountTarn(r.raw, &a), 0);
        EXPECT_EQ(a, amount) << sharpness;
    }
    // Another sharpness chooses nothing, and is refused rather than taken for success.
    r.set<int32_t>(56, 2);
    EXPECT_EQ(p02::qlSelectApcParamsTarn(r.raw), nullptr);
    int32_t a = -1;
    EXPECT_EQ(p02::qlGetSharpnessAmountTarn(r.raw, &a), 96);
    EXPECT_EQ(a, -1);
}

// The aperture set of sharpness 0 (tuning offset 182) with gain curves that map a quotient onto
// itself: slope 0.125 from 0 over the whole table.
void identityCurves(P02TarnRig& r)
{
    for (int curve : {20, 36, 52, 68})
        r.tune(182 + curve, {2048, 2048, 1, 1, 1, 0, 0, 0});
}

// An impulse of 320 in the sharpened green: the near detail 160 at it and -80 two columns away,
// the wide one 160, -20, -80, 20 at distances 0 to 3; both divided by 16 through the table.
TEST(P02TarnAperture, HorizontalDetailsOfAnImpulse)
{
    P02TarnRig r;
    identityCurves(r);
    r.tune(182 + 4, 32);
    const qlcImgLayout l = layoutOf(40, 4, 3, 30);
    FunctionStage mix(70, l, [](int x, int) { return x == 16 ? 320 : 0; }, 2, 0);
    p02::qlcHAPC_ProcsTarn stage("", l, 4);
    stage.AddInput(&mix);
    int32_t status = -1;
    const auto near = pullLines(stage, 0, 0, 0, &status, r.raw);
    ASSERT_EQ(status, 0);
    const std::vector<int32_t> wide(stage.GetLineData(0, 1), stage.GetLineData(0, 1) + 40);
    for (int x = 2; x <= 32; ++x) {
        const int d = x - 16;
        EXPECT_EQ(near[0][size_t(x)], d == 0 ? 10 : (d == 2 || d == -2) ? -5 : 0) << x;
        const int w = d == 0 ? 10 : (d == 1 || d == -1) ? -1 : (d == 2 || d == -2) ? -5 : (d == 3 || d == -3) ? 1 : 0;
        EXPECT_EQ(wide[size_t(x)], w) << x;
    }
}

TEST(P02TarnAperture, VerticalDetailOfAnImpulseAndItsSmoothing)
{
    P02TarnRig r;
    identityCurves(r);
    r.tune(182 + 8, 6);
    const qlcImgLayout l = layoutOf(32, 20, 2, 25);
    {
        // Code 5: a line impulse of 16 gives 16, -2, -8, 2 at distances 0 to 3, halved.
        r.tune(182 + 6, 5);
        FunctionStage in(32, l, [](int, int y) { return y == 10 ? 16 : 0; });
        p02::qlcVAPC_ProcsTarn stage("", l, 4);
        stage.AddInput(&in);
        int32_t status = -1;
        const auto lines = pullLines(stage, 5, 15, 0, &status, r.raw);
        ASSERT_EQ(status, 0);
        const int expected[11] = {0, 0, 1, -4, -1, 8, -1, -4, 1, 0, 0};
        for (int y = 0; y < 11; ++y)
            for (int x = 2; x <= 26; ++x)
                EXPECT_EQ(lines[size_t(y)][size_t(x)], expected[y]) << "line " << y + 5 << " column " << x;
    }
    {
        // Code 0 on a vertical ramp gives 0; a point of 32 gives 1, 4, 6, 4, 1 after the [1 4 6 4 1]
        // smoothing and the halving.
        r.tune(182 + 6, 0);
        FunctionStage in(32, l, [](int x, int y) { return 10 * y + (x == 12 && y == 10 ? 32 : 0); });
        p02::qlcVAPC_ProcsTarn stage("", l, 4);
        stage.AddInput(&in);
        int32_t status = -1;
        const auto lines = pullLines(stage, 10, 10, 0, &status, r.raw);
        ASSERT_EQ(status, 0);
        const int around[5] = {1, 4, 6, 4, 1};
        for (int x = 4; x <= 24; ++x)
            EXPECT_EQ(lines[0][size_t(x)], x >= 10 && x <= 14 ? around[x - 10] : 0) << x;
    }
}

// Flat input: every smoothing keeps sixteen times the level, so the detail is 0 for every code
// pair and blend weight away from the ends; a point shows the narrow smoothing minus the first (weight 0).
TEST(P02TarnAperture, BandDetailIsZeroOnFlatInputForEveryCode)
{
    const qlcImgLayout l = layoutOf(32, 20, 2, 25);
    for (int16_t code0 : {0, 2, 3})
        for (int16_t code1 : {0, 1, 2})
            for (int16_t weight : {0, 4, 8}) {
                P02TarnRig r;
                identityCurves(r);
                r.tune(182 + 12, {code0, code1, weight});
                FunctionStage in(32, l, [](int, int) { return 77; });
                p02::qlcRAPC_ProcsTarn stage("", l, 4);
                stage.AddInput(&in);
                int32_t status = -1;
                const auto lines = pullLines(stage, 8, 8, 0, &status, r.raw);
                ASSERT_EQ(status, code1 == 1 ? 96 : 0) << code0 << " " << code1;
                if (status)
                    continue;
                // Away from the two columns at each end that some codes leave unsmoothed.
                for (int x = 4; x <= 24; ++x)
                    EXPECT_EQ(lines[0][size_t(x)], 0) << code0 << " " << code1 << " " << weight << " column " << x;
                EXPECT_EQ(stage.GetLineData(0, 2)[10], 16 * 77);
            }
    P02TarnRig r;
    identityCurves(r);
    r.tune(182 + 12, {3, 2, 0});
    FunctionStage in(32, l, [](int x, int y) { return x == 12 && y == 8 ? 512 : 0; });
    p02::qlcRAPC_ProcsTarn stage("", l, 4);
    stage.AddInput(&in);
    int32_t status = -1;
    const auto lines = pullLines(stage, 8, 8, 0, &status, r.raw);
    ASSERT_EQ(status, 0);
    // Narrow: 8 x 512 at the point; first: 6 x 512 / 4 vertically, then 6 / 4 of it across.
    EXPECT_EQ(lines[0][12], (8 * 8 * 512 - 8 * (6 * (6 * 512 / 4) / 4)) / 8 / 8);
}

TEST(P02TarnAperture, RefusesCodesSettingsAndCurvesItCannotUse)
{
    const qlcImgLayout l = layoutOf(32, 20, 2, 25);
    struct Case {
        const char* name;
        int stage;  // 0 horizontal, 1 vertical, 2 band
        int tuneAt;
        int16_t value;
        int32_t sharpness;
        int32_t status;
    };
    const Case cases[] = {
        {"horizontal filter code 31", 0, 4, 31, 0, 1},
        {"smoothing code 5", 1, 8, 5, 0, 1},
        {"band horizontal code 1", 2, 12, 1, 0, 96},
        {"band plane-1 code 3", 2, 14, 3, 0, 1},
        {"negative blend weight", 2, 16, -1, 0, 1},
        {"sharpness 2", 0, 4, 32, 2, 96},
        {"sharpness -2", 1, 8, 6, -2, 96},
        {"sharpness 2", 2, 12, 3, 2, 96},
        // A gain curve whose break lies beyond the table is refused, not left to map every
        // detail to 0 while the develop reports success.
        {"near curve beyond the table", 0, 20, 2049, 0, 96},
        {"wide curve beyond the table", 0, 36 + 2, 2049, 0, 96},
        {"vertical curve beyond the table", 1, 52, -1, 0, 96},
        {"band curve beyond the table", 2, 68 + 2, 4000, 0, 96},
    };
    for (const Case& c : cases) {
        P02TarnRig r;
        identityCurves(r);
        r.tune(182 + 4, 32);
        r.tune(182 + 8, 6);
        r.tune(182 + 12, {3, 2, 4});
        r.tune(182 + c.tuneAt, c.value);
        r.set<int32_t>(56, c.sharpness);
        FunctionStage in(c.stage == 0 ? 70 : 32, l, [](int x, int y) { return x * y; }, 2);
        std::unique_ptr<qlcImgProc> stage;
        if (c.stage == 0)
            stage = std::make_unique<p02::qlcHAPC_ProcsTarn>("", l, 4);
        else if (c.stage == 1)
            stage = std::make_unique<p02::qlcVAPC_ProcsTarn>("", l, 4);
        else
            stage = std::make_unique<p02::qlcRAPC_ProcsTarn>("", l, 4);
        stage->AddInput(&in);
        int32_t status = -1;
        pullLines(*stage, 8, 8, 0, &status, r.raw);
        EXPECT_EQ(status, c.status) << c.name;
    }
    // Plain luminance asked for: nothing to do and nothing refused, even without an input.
    P02TarnRig r;
    r.set<int16_t>(6, 1);
    r.set<int32_t>(56, 2);
    p02::qlcRAPC_ProcsTarn stage("", l, 4);
    int32_t status = -1;
    pullLines(stage, 8, 8, 0, &status, r.raw);
    EXPECT_EQ(status, 0);
}

// The final luminance of flat inputs: the mixed luminance, the four detail planes and the colour
// end's Cr and Cb (its planes 1 and 2).
struct LuminanceRig {
    LuminanceRig(int32_t y, int32_t detail, int32_t cr = 0, int32_t cb = 0, int16_t option = 0)
        : mix(70, l, [y](int, int) { return y; }, 2, 0),
          colour(66, l, [cr, cb](int, int) { return 2 * cr - cb; }, 3, cb - cr),
          near(67, l, [detail](int, int) { return detail; }, 2, 0),
          band(68, l, [detail](int, int) { return detail; }),
          vertical(69, l, [detail](int, int) { return detail; }),
          stage("", l, 4, option)
    {
        for (qlcImgProc* in : std::initializer_list<qlcImgProc*>{&mix, &colour, &near, &band, &vertical})
            stage.AddInput(in);
    }
    // The value of the first line at a column inside the area, and the status.
    int32_t run(qlcRawInfo* raw, int32_t* status)
    {
        const auto lines = pullLines(stage, 0, 0, 0, status, raw);
        return lines.empty() ? -1 : lines[0][10];
    }
    qlcImgLayout l = layoutOf(24, 4, 2, 20);
    FunctionStage mix, colour, near, band, vertical;
    p02::qlcYMainProcsTarn stage;
};

// The gain record of sharpness 0: plateau 64 + 64 (the kit's two develop-info words are 0),
// no rise or fall: 16 x 128 everywhere but the last entry.
void flatGain(P02TarnRig& r)
{
    r.tune(182 + 100, {64, 0, 0, 0});
}

TEST(P02TarnLuminance, DetailIsAddedByTheBrightnessGainAndUndershootIsCut)
{
    struct Case {
        const char* name;
        int32_t detail;
        int16_t group, step;
        int32_t expected;
    };
    // Y 8000; S = 2048 x 4 d / 128 = 64 d, cut to U / 1024 of itself below 0.
    const Case cases[] = {
        {"no detail", 0, 0, 0, 1000},
        {"positive detail", 10, 0, 0, 1080},
        {"negative detail, no undershoot", -10, 0, 0, 1000},
        {"negative detail, 576 / 1024 of it", -10, 1, 3, 955},
        {"negative detail, 768 / 1024 of it", -10, 7, 2, 940},
    };
    for (const Case& c : cases) {
        P02TarnRig r;
        flatGain(r);
        r.tune(182 + 110, {c.group, c.step});
        LuminanceRig rig(8000, c.detail, 0, 0, 1);
        int32_t status = -1;
        EXPECT_EQ(rig.run(r.raw, &status), c.expected) << c.name;
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_EQ(rig.stage.GainTable()[1022], 2048) << c.name;
    }
    for (auto [group, step] : {std::pair{int16_t(0), int16_t(3)}, std::pair{int16_t(2), int16_t(3)}, std::pair{int16_t(0), int16_t(4)}}) {
        P02TarnRig r;
        flatGain(r);
        r.tune(182 + 110, {group, step});
        LuminanceRig rig(8000, 10, 0, 0, 1);
        int32_t status = -1;
        rig.run(r.raw, &status);
        EXPECT_EQ(status, 96) << "undershoot " << group << " " << step;
    }
    // A gain record code outside its table: refused, and the table not kept.
    P02TarnRig r;
    r.tune(182 + 100, {64, 4, 0, 0});
    LuminanceRig rig(8000, 10, 0, 0, 1);
    int32_t status = -1;
    rig.run(r.raw, &status);
    EXPECT_EQ(status, 96);
    EXPECT_EQ(rig.stage.GainTable(), nullptr);
}

TEST(P02TarnLuminance, PlainLuminanceIsAnEighthLimitedTo13Bits)
{
    for (auto [y, expected] : {std::pair{-80, 0}, std::pair{800, 100}, std::pair{70000, 8191}}) {
        P02TarnRig r;
        r.set<int16_t>(6, 1);
        r.set<int32_t>(48, 2);  // neither the tone table nor the chroma reduction is asked for
        LuminanceRig rig(y, 50, 900, 900);
        int32_t status = -1;
        EXPECT_EQ(rig.run(r.raw, &status), expected) << y;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(rig.stage.ToneTable(), nullptr);
    }
}

// A tone record whose segments show their own origins, shifts and levels, and a chroma record
// that lowers the luminance where Cr lies above 32.
TEST(P02TarnLuminance, ToneTableAndChromaReduction)
{
    P02TarnRig r;
    flatGain(r);
    const int at = 474;  // the record of tone setting 0
    r.tune(at, 10);                        // segment A below 40: f 0, h 64
    r.tune(at + 2, {0, 64, 0, 0, 0});
    r.tune(at + 12, {5, 128, 512, 1, 1});  // B: (d^2 + 128 d) >> 9, plus 160
    r.tune(at + 54, {300, 0, 0, 0, 0});     // F from 0 (p26 = 0): 9600, limited
    r.tune(954, {0, 3, 0, 3, 0, 1});        // T 32, A = B = 32
    LuminanceRig rig(8000, 0, 132, 32);
    int32_t status = -1;
    rig.run(r.raw, &status);
    ASSERT_EQ(status, 0);
    const uint16_t* t = rig.stage.ToneTable();
    for (auto [i, v] : {std::pair{0, 0}, std::pair{39, 39}, std::pair{40, 160}, std::pair{100, 182}, std::pair{1008, 0},
                        std::pair{3312, 8191}, std::pair{8191, 8191}})
        EXPECT_EQ(t[i], v) << "entry " << i;
    // Y 1000 through the table (segment B: (960^2 + 128 x 960) >> 9 + 160), less (132 - 32) x 32 / 32.
    const int32_t toned = ((960 * 960 + 128 * 960) >> 9) + 160;
    EXPECT_EQ(rig.stage.GetLineData(0, 0)[10], toned - 100);

    P02TarnRig identity;
    flatGain(identity);
    identity.tune(954, {0, 3, 0, 3, 0, 1});
    LuminanceRig optioned(8000, 0, 132, 32, 1);
    EXPECT_EQ(optioned.run(identity.raw, &status), 1000) << "the option: identity, no reduction";
}

}  // namespace p02_tarn_detail_test
