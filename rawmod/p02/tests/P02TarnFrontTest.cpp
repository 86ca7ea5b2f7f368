// The front of the module's own stage family against plain computations: the integer white
// balance without a limit, the direction map and interpolation with the tuned green exchange,
// the colour differences against the better green estimate, the A-filter's tuned weight ramp
// and the luminance mix.
#include <gtest/gtest.h>

#include "qlP02TarnAFilter.h"
#include "qlP02TarnDemosaic.h"
#include "qlP02TarnLuminanceMix.h"
#include "qlP02TarnWhiteBalance.h"
#include "support/P02TarnRig.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace p02_tarn_front_test {

constexpr int32_t kSourceKind = 6;

TEST(P02TarnWhiteBalance, MultipliesIn256thsWithoutALimitByTheCellOfTheAbsoluteLine)
{
    P02TarnRig r;
    // The word at 10 says whether gains are given; the next test sets it to 0 and gets 96. The
    // gains follow from 12 on, 32 bits each: even line first, and even column before odd within a
    // line.
    r.set<int16_t>(10, 1);
    const int32_t gains[4] = {1024, 256, 512, 300};
    for (int k = 0; k < 4; ++k)
        r.set<int32_t>(12 + 4 * k, gains[k]);
    // Area 3 ... 9: the stage starts at column 2 and writes up to column 8 + 3.
    const qlcImgLayout l = layoutOf(16, 8, 3, 9);
    // Three columns carry special values: a large one that a limit would cut, a negative one that
    // must come out below the added 128, and one outside the written range that must not reach the
    // output.
    FunctionStage source(kSourceKind, l, [](int x, int) { return x == 2 ? 4095 : x == 3 ? -1 : x == 12 ? 77 : 10 * x; });
    p02::qlcWBProcTarn stage("", l, 4);
    stage.AddInput(&source);
    int32_t status = -1;
    const auto lines = pullLines(stage, 4, 5, 0, &status, r.raw);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines[0][2], 4095 * 1024 / 256 + 128) << "no limit at 4095: 16508";
    EXPECT_EQ(lines[0][3], 127) << "-1 / 256 truncates to 0";
    for (int x = 4; x <= 11; ++x) {
        // The division drops the fraction before 128 is added: column 5 of the odd line gives 50 *
        // 300 / 256 = 58, so 186.
        EXPECT_EQ(lines[0][size_t(x)], 10 * x * gains[x & 1] / 256 + 128) << "even line, column " << x;
        EXPECT_EQ(lines[1][size_t(x)], 10 * x * gains[2 + (x & 1)] / 256 + 128) << "odd line, column " << x;
    }
    EXPECT_EQ(lines[0][12], 0) << "beyond the last column written";

    // Line 0 of a stage standing at line 5 takes the odd line's gains.
    p02::qlcWBProcTarn late("", l, 4);
    late.AddInput(&source);
    const auto odd = pullLines(late, 5, 5, 0, &status, r.raw);
    // An index counted from the stage's own first line would pick gain 1024 and give 288 instead
    // of 208.
    EXPECT_EQ(odd[0][4], 40 * 512 / 256 + 128);
}

TEST(P02TarnWhiteBalance, RefusesMissingGainsAndAnotherFirstInput)
{
    const qlcImgLayout l = layoutOf(16, 8, 2, 9);
    FunctionStage source(kSourceKind, l, [](int, int) { return 1; });
    FunctionStage other(30, l, [](int, int) { return 1; });
    // Each row breaks one condition: first the flag is 0 with the right source, then the flag is 1
    // with a source of kind 30.
    for (auto [given, input, status] : {std::tuple{0, &source, 96}, std::tuple{1, &other, 98}}) {
        P02TarnRig r;
        r.set<int16_t>(10, int16_t(given));
        p02::qlcWBProcTarn stage("", l, 4);
        stage.AddInput(input);
        int32_t s = -1;
        pullLines(stage, 0, 0, 0, &s, r.raw);
        EXPECT_EQ(s, status);
    }
}

// A mosaic of one value per phase: A 100, B 60 (even lines), C 80, D 50 (odd lines).
int32_t phases(int x, int y)
{
    return y % 2 == 0 ? (x % 2 == 0 ? 100 : 60) : (x % 2 == 0 ? 80 : 50);
}

struct Demosaic {
    explicit Demosaic(std::function<int32_t(int, int)> direction, std::function<int32_t(int, int)> mosaic = phases)
        : wb(p02::kTarnWhiteBalanceKind, l, std::move(mosaic)), map(p02::kTarnDirectionKind, l, std::move(direction))
    {
        // The two stages take the same sources in opposite order: white balance first for the
        // interpolation, direction map first for the differences.
        interpolation.AddInput(&wb);
        interpolation.AddInput(&map);
        differences.AddInput(&map);
        differences.AddInput(&wb);
    }
    // Has to be declared before the sources and stages: members are initialised in declaration
    // order, whatever the constructor's list says, and each of them is built from this layout.
    qlcImgLayout l = layoutOf(24, 12, 2, 17);
    FunctionStage wb, map;
    p02::qlcHokan_VHTarn interpolation{"", l, 4};
    p02::qlcHokanProcTarn differences{"", l, 4};
};

// Planes after the interpolation are four times their phase (away from the ends); greens are
// exchanged only where the direction map lies below minus the threshold of the sharpness.
TEST(P02TarnDemosaic, TheGreensAreExchangedBelowMinusTheTunedThreshold)
{
    for (int32_t sharpness : {-1, 0, 1}) {
        P02TarnRig r;
        r.set<int32_t>(56, sharpness);
        // Each sharpness has a threshold word of its own, at index 26, 42 or 58 for -1, 0 and 1.
        // Only the current one is set to 300, so reading a neighbour's word would miss it.
        r.tune(42 + 16 * sharpness, 300);
        // Puts both sides of the comparison on one line: -300 equals minus the threshold and keeps
        // the greens, -301 is the first value that exchanges them.
        Demosaic d([](int x, int) { return x < 10 ? -300 : -301; });
        int32_t status = -1;
        pullLines(d.interpolation, 4, 4, 0, &status, r.raw);
        ASSERT_EQ(status, 0) << sharpness;
        for (int x = 4; x <= 16; ++x) {
            const bool exchanged = x >= 10;
            EXPECT_EQ(d.interpolation.GetLineData(0, 0)[x], 400);
            // Without the exchange plane 1 is 4 * 60 and plane 2 is 4 * 80; with it the two swap,
            // while planes 0 and 3 stay the same along the line.
            EXPECT_EQ(d.interpolation.GetLineData(0, 1)[x], exchanged ? 320 : 240) << sharpness << " " << x;
            EXPECT_EQ(d.interpolation.GetLineData(0, 2)[x], exchanged ? 240 : 320) << sharpness << " " << x;
            EXPECT_EQ(d.interpolation.GetLineData(0, 3)[x], 200);
        }
    }
}

// a 400, b 240, c 320, d 200: against the mean green (280) the differences 120 and -80 are
// smaller than a - b, d - c (160, -120); against the exchanged greens (80, -40) smaller still.
TEST(P02TarnDemosaic, ColourDifferencesTakeTheGreenThatGivesTheSmallerOnes)
{
    struct Case {
        const char* name;
        int16_t flag;
        int32_t direction;
        int32_t d0, d3;
    };
    // The exchange pairs a with c and d with b: 400 - 320 = 80 and 200 - 240 = -40. The last two
    // rows each withhold one condition for it, the flag or a direction below minus the threshold,
    // and fall back to the mean green.
    const Case cases[] = {
        {"mean green", 1, 0, 120, -80},
        {"exchanged greens", 1, -301, 80, -40},
        {"exchange flag off", 0, -301, 120, -80},
        {"at minus the threshold", 1, -300, 120, -80},
    };
    for (const Case& c : cases) {
        P02TarnRig r;
        r.tune(16, c.flag);
        r.tune(42, 300);
        Demosaic d([&c](int, int) { return c.direction; });
        int32_t status = -1;
        pullLines(d.differences, 4, 4, 0, &status, r.raw);
        ASSERT_EQ(status, 0) << c.name;
        for (int x = 4; x <= 16; ++x) {
            EXPECT_EQ(d.differences.GetLineData(0, 0)[x], c.d0) << c.name << " " << x;
            EXPECT_EQ(d.differences.GetLineData(0, 3)[x], c.d3) << c.name << " " << x;
            // Holds in the exchanged row too: here the exchange only decides which green the
            // differences use, while the interpolation stage turns the same plane to 320.
            EXPECT_EQ(d.differences.GetLineData(0, 1)[x], 240) << "greens as interpolated";
        }
    }
}

TEST(P02TarnDemosaic, AFlatMosaicHasNoDirectionAndNoColourDifference)
{
    P02TarnRig r;
    r.tune(16, 1);
    const qlcImgLayout l = layoutOf(24, 12, 2, 17);
    FunctionStage wb(p02::kTarnWhiteBalanceKind, l, [](int, int) { return 333; });
    // A real map stage replaces the function used above, so one pull of the differences also fills
    // the map's line, which is read back below.
    p02::qlcMakeVHDiffProcTarn map("", l, 4);
    map.AddInput(&wb);
    p02::qlcHokanProcTarn differences("", l, 4);
    differences.AddInput(&map);
    differences.AddInput(&wb);
    int32_t status = -1;
    pullLines(differences, 4, 6, 0, &status, r.raw);
    ASSERT_EQ(status, 0);
    for (int x = 4; x <= 16; ++x) {
        EXPECT_EQ(map.GetLineData(0, 0)[x], 0);
        EXPECT_EQ(differences.GetLineData(0, 0)[x], 0);
        EXPECT_EQ(differences.GetLineData(0, 1)[x], 4 * 333);
        EXPECT_EQ(differences.GetLineData(0, 3)[x], 0);
    }
    // The sharpness the family cannot use, and the direction map missing.
    for (int32_t sharpness : {2, -2}) {
        r.set<int32_t>(56, sharpness);
        p02::qlcMakeVHDiffProcTarn refused("", l, 4);
        refused.AddInput(&wb);
        pullLines(refused, 4, 4, 0, &status, r.raw);
        EXPECT_EQ(status, 96);
    }
    // Back to a usable sharpness, so that the 98 below comes from the missing second input and not
    // from the setting, which answers 96.
    r.set<int32_t>(56, 0);
    p02::qlcHokan_VHTarn alone("", l, 4);
    alone.AddInput(&wb);
    pullLines(alone, 4, 4, 0, &status, r.raw);
    EXPECT_EQ(status, 98);
}

// The A-filter with vertical low-pass 8, horizontal interpolation 4 and no horizontal filter: the
// high-pass is 32 on both sides, so each column shows the weight of its direction strength.
TEST(P02TarnAFilter, TheWeightRampOfTheTunedShiftAndThreshold)
{
    struct Case {
        int16_t shift, threshold;
        std::vector<std::pair<int, int>> weights;  // strength, weight
    };
    // The expected weights follow 32 * (|strength| - threshold) >> shift, held to 0 ... 32. With
    // shift 3 and threshold 16, strength 17 gives 32 >> 3 = 4, 23 gives 224 >> 3 = 28 and 24
    // reaches 32. Shift 0 makes the ramp a step between 10 and 11.
    const Case cases[] = {
        {0, 10, {{0, 0}, {9, 0}, {10, 0}, {11, 32}, {200, 32}}},
        {3, 16, {{15, 0}, {16, 0}, {17, 4}, {23, 28}, {24, 32}, {255, 32}, {256, 32}, {-256, 32}, {-17, 4}}},
    };
    for (const Case& c : cases)
        for (const auto& [strength, weight] : c.weights) {
            P02TarnRig r;
            r.set<int32_t>(56, 1);
            // The pair for sharpness 1 sits at index 54; the next test uses 38 without setting a
            // sharpness, the same step of 16 as for the direction threshold.
            r.tune(54, {c.shift, c.threshold});
            const qlcImgLayout l = layoutOf(16, 4, 2, 9);
            // The initialised capture is needed because C++17 does not let a lambda capture a
            // structured binding by its plain name.
            FunctionStage direction(61, l, [strength = strength](int, int) { return strength; });
            FunctionStage vertical(31, l, [](int, int) { return 8; });
            FunctionStage filter(3, l, [](int, int) { return 0; });
            FunctionStage horizontal(32, l, [](int, int) { return 4; });
            p02::qlcAFilterProcTarn stage("", l, 4);
            for (qlcImgProc* in : std::initializer_list<qlcImgProc*>{&direction, &vertical, &filter, &horizontal})
                stage.AddInput(in);
            int32_t status = -1;
            const auto lines = pullLines(stage, 0, 0, 0, &status, r.raw);
            ASSERT_EQ(status, 0);
            for (int x = 2; x <= 10; ++x)
                EXPECT_EQ(lines[0][size_t(x)], weight) << "shift " << c.shift << " strength " << strength << " column " << x;
        }
}

TEST(P02TarnAFilter, RefusesItsInputsAndRampsItCannotUse)
{
    const qlcImgLayout l = layoutOf(16, 4, 2, 9);
    // With shift 0 and threshold 0 a strength of -5 is past the ramp, so the accepted row gets the
    // full weight.
    FunctionStage direction(61, l, [](int, int) { return -5; });
    FunctionStage vertical(31, l, [](int, int) { return 0; });
    FunctionStage filter(3, l, [](int, int) { return 33; });
    FunctionStage horizontal(32, l, [](int, int) { return 4; });
    FunctionStage foreign(30, l, [](int, int) { return 4; });
    struct Case {
        const char* name;
        std::vector<qlcImgProc*> inputs;
        int16_t shift, threshold;
        int32_t status;
    };
    // The first row shows that inputs are found by kind and not by position. The last takes shift
    // 8 and threshold 255, each one below the value refused in the two rows before it.
    const Case cases[] = {
        {"the four in another order", {&horizontal, &filter, &direction, &vertical}, 0, 0, 0},
        {"a foreign kind", {&direction, &vertical, &filter, &foreign}, 0, 0, 96},
        {"a kind twice", {&direction, &vertical, &filter, &filter}, 0, 0, 96},
        {"three inputs", {&direction, &vertical, &filter}, 0, 0, 96},
        {"shift 9", {&direction, &vertical, &filter, &horizontal}, 9, 0, 96},
        {"threshold 256", {&direction, &vertical, &filter, &horizontal}, 0, 256, 96},
        {"ramp end 256", {&direction, &vertical, &filter, &horizontal}, 8, 255, 96},
    };
    for (const Case& c : cases) {
        P02TarnRig r;
        r.tune(38, {c.shift, c.threshold});
        p02::qlcAFilterProcTarn stage("", l, 4);
        for (qlcImgProc* in : c.inputs)
            stage.AddInput(in);
        int32_t status = -1;
        const auto lines = pullLines(stage, 0, 0, 0, &status, r.raw);
        EXPECT_EQ(status, c.status) << c.name;
        if (status == 0) {
            EXPECT_EQ(lines[0][4], -33) << "weight 32 of the vertical side's -33, truncated toward zero";
        }
    }
}

TEST(P02TarnLuminanceMix, SharpenedGreenAndLuminanceOfBothPaths)
{
    const qlcImgLayout l = layoutOf(16, 4, 2, 9);
    {
        // Full path: kA = kB = 3, A-filter 5, filter 1000; all the weight on green, t = -3.
        P02TarnRig r;
        r.tune(44, {3, 3});
        r.tune(932, -3);
        r.raw->wbResult[23] = 0, r.raw->wbResult[24] = 256, r.raw->wbResult[25] = 0;
        FunctionStage filter(3, l, [](int, int) { return 1000; });
        FunctionStage afilter(73, l, [](int, int) { return 5; });
        // Far from both expected results, so that a value leaking from these planes into green or
        // luminance would show.
        FunctionStage planes(62, l, [](int, int) { return 7777; }, 4);
        p02::qlcRamen2YMixProcsTarn stage("", l, 4);
        for (qlcImgProc* in : std::initializer_list<qlcImgProc*>{&afilter, &filter, &planes})
            stage.AddInput(in);
        int32_t status = -1;
        const auto y = pullLines(stage, 0, 0, 0, &status, r.raw);
        ASSERT_EQ(status, 0);
        for (int x = 2; x <= 9; ++x) {
            // 3 * 5 = 15 and 15 / 8 drops to 1, so the sharpened green is 1001. It is read from
            // plane 1, while the pull itself hands back the luminance.
            EXPECT_EQ(stage.GetLineData(0, 1)[x], 1000 + 15 / 8) << x;
            EXPECT_EQ(y[0][size_t(x)], 1000 + 8) << "the green alone, less an offset of -8, column " << x;
        }
    }
    {
        // Reduced path: equal weights of 64 give 3 s at the ends and between them.
        P02TarnRig r;
        r.reduced();
        for (int k = 23; k <= 25; ++k)
            r.raw->wbResult[k] = 64;
        // The reduced path runs on this one input. The expected 3 * 400 = 1200 means that a weight
        // of 64 counts as one.
        FunctionStage balance(46, l, [](int, int) { return 400; }, 5, 0);
        p02::qlcRamen2YMixProcsTarn stage("", l, 4);
        stage.AddInput(&balance);
        int32_t status = -1;
        const auto y = pullLines(stage, 0, 0, 0, &status, r.raw);
        ASSERT_EQ(status, 0);
        for (int x = 2; x <= 9; ++x)
            EXPECT_EQ(y[0][size_t(x)], 1200) << x;
    }
    // Missing inputs: 96 on the full path, 98 on the reduced one.
    for (bool reduced : {false, true}) {
        P02TarnRig r;
        if (reduced)
            r.reduced();
        p02::qlcRamen2YMixProcsTarn stage("", l, 4);
        int32_t status = -1;
        pullLines(stage, 0, 0, 0, &status, r.raw);
        EXPECT_EQ(status, reduced ? 98 : 96);
    }
}

}  // namespace p02_tarn_front_test
