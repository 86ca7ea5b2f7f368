// The sensitivity-dependent refinement of an EC223 develop's parameters and the adjustment pass
// around it: the interpolation rules, the Pony switch's thresholds, the channel level codes,
// the refinements of the automatic sensitivities, and the pass's order and scale rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "qlEC223AdjustmentPass.h"
#include "qlEC223DevelopParams.h"
#include "qlEC223SensitivityParams.h"
#include "support/Ec223Words.h"

using namespace ec223;
using rawtest::putWord;
using rawtest::getWord;

namespace {

// Both rules hold the end values outside the keys and agree from the second key on: x = 25 lies
// halfway between 20 and 30 and gives 250. They part in the first interval, where rule A
// interpolates (15 gives 150) and rule B stays at the first value, 100.
TEST(EC223SensitivityParams, InterpolationRules)
{
    const int32_t k[6] = {10, 20, 30, 40, 50, 60}, e[6] = {100, 200, 300, 400, 500, 600};
    const struct {
        int32_t x, a, b;
    } cases[] = {{5, 100, 100}, {10, 100, 100}, {15, 150, 100}, {25, 250, 250}, {59, 590, 590}, {60, 600, 600},
                 {70, 600, 600}};
    for (const auto& c : cases) {
        EXPECT_EQ(qlInterpRuleA(k, e, c.x), c.a) << c.x;
        EXPECT_EQ(qlInterpRuleB(k, e, 6, c.x), c.b) << c.x;
    }
}

TEST(EC223SensitivityParams, ThePonySwitchsThresholds)
{
    const struct {
        int16_t code;
        int32_t levelSum, kind, status, on;
    } cases[] = {
        {14, 651, 0, 0, 1}, {14, 650, 0, 0, 0}, {14, 603, 1, 0, 1}, {15, 603, 0, 0, 1}, {15, 602, 0, 0, 0},
        {16584, 555, 2, 0, 1}, {17984, 554, 1, 0, 0}, {0, 900, 0, 96, -1}, {16584, 900, 3, 96, -1},
    };
    // Starting from -1 tells a written 0 from no answer: with status 96, for code 0 or kind 3, the
    // switch must still read -1.
    for (const auto& c : cases) {
        int32_t on = -1;
        EXPECT_EQ(qlTestLevelThreshold(c.code, c.levelSum, c.kind, &on), c.status) << c.code << " " << c.levelSum;
        EXPECT_EQ(on, c.on) << c.code << " " << c.levelSum;
    }
}

TEST(EC223SensitivityParams, GreensLevelCodeForEachChannel)
{
    // Green code (1, 0, 20): 512 + (16 + 5120) / 32 = 672.
    EXPECT_EQ(qlDecodeLevel(1, 0, 20), 672);
    std::vector<int32_t> p(QL_EC223_DEVELOP_PARAMS, 0);
    // Green's own code is the input from which the other two channels are derived, so it has to be
    // in place before the call.
    p[238] = 1, p[239] = 0, p[240] = 20;
    ASSERT_EQ(qlEncodeChannelLevels({1, 2048, 1024, 1024, 4096, 0, 0}, p.data()), 0);
    // Red 2048: r 1344 (range 2), d 320, 40. Green 1024: r 672 (range 1), d 160, 20.
    // Blue 4096: r 2688 (range 3), d 640: 80 is above 62, so step 1: 40.
    const int32_t codes[9] = {2, 0, 40, 1, 0, 20, 3, 1, 40};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(p[size_t(235 + i)], codes[i]) << 235 + i;
    // These three words fall as the gain rises, 128 x 1024 / gain: 2048 gives 64, 1024 gives 128
    // and 4096 gives 32.
    EXPECT_EQ(p[222], 64);
    EXPECT_EQ(p[223], 128);
    EXPECT_EQ(p[224], 32);

    p[238] = 4;
    EXPECT_EQ(qlEncodeChannelLevels({1, 1024, 1024, 1024, 1024, 0, 0}, p.data()), 96);
    // Green's range goes back to a valid 1, so that the zero in front of the gains is the sole
    // cause of the second 96.
    p[238] = 1;
    EXPECT_EQ(qlEncodeChannelLevels({0, 1024, 1024, 1024, 1024, 0, 0}, p.data()), 96);
}

// tuningA with the tables of the refinement: sensitivity value s = 35 in the colour record,
// offsets o1 10, o2 20, o3 -1000; the switches' keys 10 ... 50 (j = 3); every rule-B table's
// keys 0, so that each gives its last value.
struct Refinement {
    std::unique_ptr<qlVK2developInfo> info = std::make_unique<qlVK2developInfo>();
    qlEC223UserParams user{};
    // The record is just long enough for the word at byte 688, the last one the fixtures write.
    std::vector<uint8_t> wb = std::vector<uint8_t>(692, 0);
    std::vector<int32_t> p = std::vector<int32_t>(QL_EC223_DEVELOP_PARAMS, 0);

    // The code picks the path: the tests use 14 as an automatic sensitivity and 16584 as a fixed
    // one.
    Refinement(int16_t isoCode)
    {
        std::memset(info.get(), 0, sizeof *info);
        info->cameraSettings[16] = uint16_t(isoCode);
        uint8_t* t = info->tuningA;
        for (uint32_t i = 0; i < 6; ++i) {
            // The offset tables hold one value throughout, so 35 gives the same offset wherever it
            // falls among the keys. The switch tables differ from entry to entry and so show which
            // one was picked.
            putWord(t, 2390 + i, int32_t(10 * i));
            putWord(t, 2396 + i, 10);
            putWord(t, 2402 + i, 20);
            putWord(t, 2408 + i, -1000);
            putWord(t, 2795 + i, int32_t(100 + i));
            putWord(t, 2801 + i, int32_t(200 + i));
            putWord(t, 2807 + i, int32_t(300 + i));
        }
        // Five keys divide the values into six ranges, one for each switch entry. 35 has passed
        // 10, 20 and 30, so entry 3 is taken: 103, 203 and 303.
        for (uint32_t i = 0; i < 5; ++i)
            putWord(t, 2789 + i, int32_t(10 * (i + 1)));
        putWord(t, 2596, 55);   // the 33 parameters' first table, last value: element 175
        putWord(t, 2824, 44);   // ponyLevel
        putWord(t, 2319, 5);    // p1
        putWord(t, 2332, 6);    // p2
        putWord(t, 2370, 7);    // q1
        putWord(t, 2389, 8);    // q2
        putWord(t, 2449 + 5, 9);   // l1 at level 5
        putWord(t, 2460 + 5, 10);  // l2
        putWord(t, 2581, 1);
        putWord(t, 2583, 77);
        putWord(t, 2582, 0);
        putWord(t, 2584, 66);
        putWord(wb.data(), 656 / 4, 35);
        user.levelC = 5;
        user.wbResult = {1, 1024, 1024, 1024, 1024, 0, 0};
        p[238] = 1, p[239] = 0, p[240] = 20;
        p[125] = 100;  // apcGainScale
        p[30] = 50;    // lgGainLevel
        p[47] = 500;
        // No table holds -1, so a switch that still reads -1 was left alone by the refinement.
        p[209] = p[210] = p[260] = -1;
    }
    int32_t apply(int32_t levelSum) { return qlApplySensitivityParams(wb.data(), user, *info, levelSum, p.data()); }
};

TEST(EC223SensitivityParams, AutomaticSensitivitiesTakeTheTablesOfTheColourRecordsValue)
{
    Refinement r(14);
    ASSERT_EQ(r.apply(700), 0);
    EXPECT_EQ(r.p[382], 1) << "700 reaches 651";
    EXPECT_EQ(r.p[171], 77);
    EXPECT_EQ(r.p[209], 103);
    EXPECT_EQ(r.p[210], 203);
    EXPECT_EQ(r.p[260], 303);
    EXPECT_EQ(r.p[175], 55);
    EXPECT_EQ(r.p[351], 44);
    // The terms are p1, q1, o1 and l1 in that order, 131 in all; the next line adds p2, q2, o2 and
    // l2 to 50 in the same way, 94 in all.
    EXPECT_EQ(r.p[125], 100 + 5 + 7 + 10 + 9);
    EXPECT_EQ(r.p[30], 50 + 6 + 8 + 20 + 10);
    // 500 with o3 added is -500, which is below the floor.
    EXPECT_EQ(r.p[47], 0) << "raised to 0";

    Refinement fixed(16584);
    ASSERT_EQ(fixed.apply(500), 0);
    EXPECT_EQ(fixed.p[382], 0);
    EXPECT_EQ(fixed.p[171], 66);
    EXPECT_EQ(fixed.p[209], -1) << "a fixed sensitivity keeps the column's switches";
    EXPECT_EQ(fixed.p[175], 0);
    // The same sum as for code 14 but without o1, since the offsets belong to the automatic
    // sensitivities; word 47 likewise keeps its 500 because o3 is not added.
    EXPECT_EQ(fixed.p[125], 100 + 5 + 7 + 9);
    EXPECT_EQ(fixed.p[47], 500);

    Refinement forced(16584);
    // This word makes a fixed code take the switch tables after all, so entry 3 is expected again.
    forced.info->block27[2] = 1;
    ASSERT_EQ(forced.apply(500), 0);
    EXPECT_EQ(forced.p[209], 103);

    Refinement unknown(0);
    unknown.p[382] = 7;
    // The threshold lookup alone answers 96 for code 0, yet the refinement succeeds and leaves the
    // switch at the 7 it had.
    ASSERT_EQ(unknown.apply(900), 0);
    EXPECT_EQ(unknown.p[382], 7) << "code 0 is not in the threshold table";
}

TEST(EC223SensitivityParams, TheGainScaleStaysInsideItsRangeAndANegativeShotWordFails)
{
    // p1 is added to the gain scale, so these values push the sum far past either end and it must
    // stop at 255 or 0.
    for (int32_t p1 : {100000, -100000}) {
        Refinement r(16584);
        putWord(r.info->tuningA, 2319, p1);
        ASSERT_EQ(r.apply(0), 0);
        EXPECT_EQ(r.p[125], p1 > 0 ? 255 : 0);
    }
    Refinement r(16584);
    // The word is stored unsigned but read as signed: 65535 counts as -1.
    r.info->shotInfo[21] = uint16_t(-1);
    EXPECT_EQ(r.apply(0), 96);
}

// A whole tuning the adjustment pass can run over: ascending keys everywhere, a ratio divisor,
// the light sum's rows.
struct Pass : Refinement {
    std::vector<int32_t> colour = std::vector<int32_t>(29, 0);

    // The base constructor fills tuningA and the parameters first; this body adds tuningC and
    // replaces the base's unity gains.
    Pass() : Refinement(16584)
    {
        uint8_t* c = info->tuningC;
        for (uint32_t i = 0; i < 6; ++i)
            putWord(c, 1384 + i, int32_t(1000 * (i + 1)));
        for (uint32_t i = 0; i < 5; ++i)
            putWord(c, 1390 + i, int32_t(7000 + 1000 * i));
        putWord(c, 1395, -100), putWord(c, 1396, -80), putWord(c, 1397, -50), putWord(c, 1398, 50);
        for (uint32_t j = 0; j < 6; ++j) {
            putWord(c, 1812 + j, int32_t(100 * (j + 1)));
            putWord(c, 7148 / 4 + j, int32_t(100 * (j + 1)));
        }
        for (uint32_t row = 0; row < 13; ++row)
            putWord(c, 6740 / 4 + 6 * row, int32_t(row));
        putWord(c, 1763, -15);  // record 3 + 4u - 15 + 15
        // Numbered from 7000, these words show in the result where each came from: 7012 is word 12
        // and 7022 the last, word 22.
        for (uint32_t i = 0; i < 23; ++i)
            putWord(c, 5308 / 4 + i, int32_t(7000 + i));
        putWord(wb.data(), 688 / 4, 1024);
        user.wbResult = {1, 800, 1024, 1024, 400, 0, 0};
        user.colourEffect = 0;
        // Well above 4, the level at small scales, so that a lowered level can be told from an
        // untouched one.
        p[kPonyLevel] = 20;
    }
    int32_t run(int32_t kind, int32_t scale)
    {
        return qlComputeDevelopParams(wb.data(), user, qlParamSourceOf(*info), *info, kind, scale, p.data(),
                                      colour.data());
    }
};

TEST(EC223AdjustmentPass, HeadroomReachesTheFixedWordsAndTheMonochromeMatrixWins)
{
    Pass plain;
    ASSERT_EQ(plain.run(0, 4096), 0);
    EXPECT_EQ(plain.p[547], 8);
    EXPECT_EQ(plain.p[548], 0);
    EXPECT_EQ(plain.p[549], 31);
    EXPECT_EQ(plain.p[kEffectLevels + 4], 130) << "the plain effect's floor";

    Pass mono;
    mono.user.colourEffect = 4;
    ASSERT_EQ(mono.run(0, 4096), 0);
    EXPECT_EQ(mono.colour[12], 7012) << "the fixed matrix over the offsets";
    EXPECT_EQ(mono.colour[25], 7022);

    // Without a finished white balance the whole pass stops with the status that the channel level
    // coding gives for it.
    Pass unbalanced;
    unbalanced.user.wbResult.wbDone = 0;
    EXPECT_EQ(unbalanced.run(0, 4096), 96);
}

// For kind 2 the level is 4 below scale 1024, climbs in a straight line and is back at the tuned
// 20 from 3072 on. Scale 2048 is halfway: 16 x 1024 / 2048 + 4 = 12. Kind 0 keeps 20 even at 512.
TEST(EC223AdjustmentPass, ThePonyLevelFollowsTheScaleOfASmallerDevelop)
{
    const struct {
        int32_t kind, scale, ponyLevel;
    } cases[] = {{2, 512, 4}, {2, 1023, 4}, {2, 2048, (20 - 4) * 1024 / 2048 + 4}, {2, 3072, 20}, {2, 4096, 20},
                 {0, 512, 20}};
    for (const auto& c : cases) {
        // The pass rewrites the level in place, so a fixture used twice would start from an
        // already scaled value.
        Pass pass;
        ASSERT_EQ(pass.run(c.kind, c.scale), 0) << c.scale;
        EXPECT_EQ(pass.p[kPonyLevel], c.ponyLevel) << c.kind << " " << c.scale;
    }
}

}  // namespace
