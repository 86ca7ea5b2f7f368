// The develop-parameter block of an EC223 develop from the file's tuning records: where each
// record lands, which record a colour effect and the shot select, and the adjustments of the
// effect levels, brightness and sharpening, against values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "qlEC223DevelopParams.h"
#include "support/Ec223Words.h"

using namespace ec223;
using rawtest::putWord;
using rawtest::getWord;

namespace {

// Tuning records whose every word tells where it stands: A word i = i, B word i = 200000 + i,
// C word i = 100000 + i.
struct Tuned {
    std::unique_ptr<qlVK2developInfo> info = std::make_unique<qlVK2developInfo>();
    qlEC223UserParams user{};
    // Prefilled with -7, a value that neither the tuning pattern nor the expected constants take,
    // so an element that no call has written still shows it.
    std::vector<int32_t> p = std::vector<int32_t>(QL_EC223_DEVELOP_PARAMS, -7);

    Tuned()
    {
        // Everything outside the three tuning records starts at zero, so a test sets only the
        // settings it is about. Sensitivity code 0 then selects column 0.
        std::memset(info.get(), 0, sizeof *info);
        // The ranges of the three records lie 100000 apart, so a value read back tells both its
        // record and its word: 100122 is word 122 of tuningC.
        for (uint32_t i = 0; i < sizeof info->tuningA / 4; ++i)
            putWord(info->tuningA, i, int32_t(i));
        for (uint32_t i = 0; i < sizeof info->tuningB / 4; ++i)
            putWord(info->tuningB, i, int32_t(200000 + i));
        for (uint32_t i = 0; i < sizeof info->tuningC / 4; ++i)
            putWord(info->tuningC, i, int32_t(100000 + i));
    }
    // Runs the base pass on the fixture's own records. The pass also writes into info (word 2351
    // of tuningA ends up as 768), so afterwards the plain pattern no longer holds everywhere.
    int32_t base() { return qlBuildBaseDevelopParams(user, qlParamSourceOf(*info), *info, p.data()); }
};

TEST(EC223DevelopParams, TheBasePassLaysTheRecordsOut)
{
    Tuned t;
    t.info->cameraSettings[16] = 16584;  // column 2
    ASSERT_EQ(t.base(), 0);
    // Column-driven elements come from rows of six words that start at word 2 of tuningA: element
    // e is word 2 + 6e + column. With column 2, element 1 is 2 + 6 + 2 = 10 and element 260 is
    // 1564.
    EXPECT_EQ(t.p[0], 4);
    EXPECT_EQ(t.p[1], 10);
    EXPECT_EQ(t.p[260], 2 + 6 * 260 + 2);
    EXPECT_EQ(t.p[382], 2 + 6 * 382 + 2);
    // Elements whose value does not follow from the row formula. Element 283 stands among them as
    // one that does, with 1702, which shows that the fixed values around it leave it alone.
    const std::pair<int, int32_t> constants[] = {{261, 0}, {267, 0}, {272, 0}, {281, 2048}, {282, 2048}, {283, 2 + 6 * 283 + 2},
                                                 {286, 2048}, {314, 2}, {632, 3}, {633, 1}, {634, 0}, {635, 0},
                                                 {606, 88}, {612, 64}, {618, 896}, {619, 88}, {631, 896},
                                                 {558, 0}, {560, 0}};
    for (const auto& [element, value] : constants)
        EXPECT_EQ(t.p[size_t(element)], value) << element;
    EXPECT_EQ(getWord(t.info->tuningA, 2351), 768) << "the context's copy keeps the last breakpoint";
    // Effect 0: records 0. 32-byte record 0 at byte 8 (word 2), 188-byte record 0 at byte 488
    // (word 122), 48-byte at 4060 (1015), 240-byte at 4780 (1195), 24-byte at 5260 (1315), the
    // fixed words at 5400 (1350).
    const std::pair<int, int32_t> records[] = {{383, 100002}, {390, 100009}, {391, 100122}, {437, 100168},
                                               {438, 101015}, {449, 101026}, {450, 101195}, {509, 101254},
                                               {510, 101315}, {515, 101320}, {516, 101350}, {549, 101383}};
    // Each two pairs give the first and last word of a run, which pins its length as well: 188
    // bytes are 47 words, so elements 391 to 437 hold words 122 to 168. The runs join without a
    // gap from 383 to 549.
    for (const auto& [element, value] : records)
        EXPECT_EQ(t.p[size_t(element)], value) << element;
    // tuningB words 2 ... 9, then the picks of the 85 words from word 75.
    EXPECT_EQ(t.p[550], 200002);
    EXPECT_EQ(t.p[557], 200009);
    // The steps of six take just the first word of a six-column table. Picks 18, 24, 30 and 36 are
    // words 93, 99, 105 and 111, four of the tables whose elements qlSetBrightnessParams fills
    // with the shot's own column.
    const int32_t picks[45] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 24, 30, 36, 42,
                               43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 66, 72, 78, 84};
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(t.p[size_t(561 + i)], 200075 + picks[i]) << 561 + i;
}

TEST(EC223DevelopParams, ColourEffectsSelectTheirRecords)
{
    const struct {
        const char* what;
        int32_t effect, stepA, stepB;
        // c numbers the 32-byte record, b both the 188-byte and the 48-byte one, and s both the
        // 240-byte and the 24-byte one. Status 96 marks an effect or step that is refused.
        int32_t status, c, b, s;
    } cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 0},
        {"effect 1", 1, 0, 0, 0, 11, 11, 0},
        {"effect 4", 4, 0, 0, 0, 13, 13, 1},
        {"effect 5", 5, 0, 0, 0, 14, 14, 0},
        {"a style of steps -2 and +3", 15, -2, 3, 0, 3, 7, 0},
        {"a style of steps +5 and -5", 100, 5, -5, 0, 10, 1, 0},
        {"a step beyond 5", 15, 6, 0, 96, 0, 0, 0},
        {"effect 3", 3, 0, 0, 96, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Tuned t;
        t.user.colourEffect = c.effect;
        t.user.stepA = c.stepA;
        t.user.stepB = c.stepB;
        ASSERT_EQ(t.base(), c.status) << c.what;
        if (c.status)
            continue;
        // Record 3 starts at byte 8 + 32 x 3 = 104, which is word 26, so the style of steps -2 and
        // +3 expects 100026 here.
        EXPECT_EQ(t.p[383], 100000 + (8 + 32 * c.c) / 4) << c.what;
        EXPECT_EQ(t.p[391], 100000 + (488 + 188 * c.b) / 4) << c.what;
        EXPECT_EQ(t.p[450], 100000 + (4780 + 240 * c.s) / 4) << c.what;
        EXPECT_EQ(t.p[510], 100000 + (5260 + 24 * c.s) / 4) << c.what;
        // Effects 4 and 5 number their b record 13 and 14. The 188-byte record is taken as usual,
        // but element 438 is zero instead of the word at 4060 + 48 x b.
        const bool noRecordB = c.b == 13 || c.b == 14;
        EXPECT_EQ(t.p[438], noRecordB ? 0 : 100000 + (4060 + 48 * c.b) / 4) << c.what;
    }
}

// Codes are matched exactly and not by range: 16584 is column 2 while 16585 is refused with 96. A
// block27[2] of 1 means column 0 whatever the code is, so even 123 passes with it.
TEST(EC223DevelopParams, TheSensitivityColumnAndTheBasePassesRefusals)
{
    const struct {
        int16_t code;
        uint16_t fixedColumn;
        int32_t status, column;
    } cases[] = {{16464, 0, 0, 0}, {16484, 0, 0, 1}, {16584, 0, 0, 2}, {16784, 0, 0, 3}, {17184, 0, 0, 4},
                 {17984, 0, 0, 5}, {0, 0, 0, 0},     {14, 0, 0, 0},     {15, 0, 0, 0},     {17984, 1, 0, 0},
                 {123, 1, 0, 0},   {123, 0, 96, 0},  {16585, 0, 96, 0}};
    for (const auto& c : cases) {
        Tuned t;
        t.info->cameraSettings[16] = uint16_t(c.code);
        t.info->block27[2] = c.fixedColumn;
        ASSERT_EQ(t.base(), c.status) << c.code;
        if (!c.status) {
            EXPECT_EQ(t.p[0], 2 + c.column) << c.code;
        }
    }
    Tuned missing;
    qlParamSource source = qlParamSourceOf(*missing.info);
    // A record pointer that is null ends the pass with status 98.
    source.tuningC = nullptr;
    EXPECT_EQ(qlBuildBaseDevelopParams(missing.user, source, *missing.info, missing.p.data()), 98);
    uint8_t small[4] = {};
    // A null source gives 98, and four bytes for a destination of three give 100, so a caller can
    // tell the two refusals apart.
    EXPECT_EQ(qlCopyChecked(small, 4, nullptr, 4), 98);
    EXPECT_EQ(qlCopyChecked(small, 3, "abcd", 4), 100);
}

// The luminance-mix table of tuningC (13 rows of key and five values from byte 6740), keys
// 0, 10, ... 120; row 10 holds values 3 ... 5 of 150, 120, 80 and row 20 of 50, 40, 20. The
// record number's base (word 1763) is -19, so that i = 4u + t - 4.
struct LumaMix : Tuned {
    std::vector<uint8_t> wb = std::vector<uint8_t>(692, 0);

    LumaMix()
    {
        for (uint32_t row = 0; row < 13; ++row) {
            // A row is six words with the key first, so values 3 to 5 are words 3 to 5 of the row.
            // Thirteen rows from word 1685 end right before word 1763, which holds the record
            // number's base.
            const uint32_t w = 6740 / 4 + 6 * row;
            putWord(t(), w, int32_t(10 * row));
            const int32_t values[3] = {row == 2 ? 50 : 150, row == 2 ? 40 : 120, row == 2 ? 20 : 80};
            for (uint32_t k = 0; k < 3; ++k)
                putWord(t(), w + 3 + k, values[k]);
        }
        putWord(t(), 1763, -19);
        // The divisor is kept in units of 1024: 2048 halves the 200 stored at byte 676.
        put(688, 2048);  // the ratio's divisor: 2
        put(676, 200);   // q = 100
    }
    uint8_t* t() { return info->tuningC; }
    void put(uint32_t at, int32_t v) { std::memcpy(wb.data() + at, &v, 4); }
    // No base pass runs before the selection, so element 391 stays at -7 unless the selection
    // itself writes it.
    int32_t select(int32_t levelSum) { return qlSelectLumaMixRecord(wb.data(), levelSum, user, *info, p.data()); }
};

// The level sums give u = 1 at 400, 2 at 460, 4 at 746 and 5 at 747, so the first two cases stand
// on either side of a step. t is 2 when q is above the row's last value alone and 1 when it is
// above the last two. Being equal is not being above: between the rows q 100 meets a value of 100
// and t stays 1.
TEST(EC223DevelopParams, TheLuminanceMixRecordFollowsTheShotAndTheLight)
{
    const struct {
        const char* what;
        uint16_t sensitivity;
        int32_t levelSum, status, record;
    } cases[] = {
        // Row 10 exactly: q 100 is above value 5 (80) only: t = 2.
        {"a key's own row", 10, 746, 0, 4 * 4 + 2 - 4},
        {"more light", 10, 747, 0, 4 * 5 + 2 - 4},
        // Halfway between rows 10 and 20: values 100, 80, 50; q 100 is above 80: t = 1.
        {"between two rows", 15, 460, 0, 4 * 2 + 1 - 4},
        {"below the first key", 0, 400, 0, 4 * 1 + 2 - 4},
        {"above the last key", 121, 400, 96, -1},
    };
    for (const auto& c : cases) {
        LumaMix m;
        m.info->shotInfo[10] = c.sensitivity;
        const int32_t status = m.select(c.levelSum);
        EXPECT_EQ(status, c.status) << c.what;
        // For record 14, the first case, the start is byte 488 + 188 x 14 = 3120, word 780, so
        // element 391 must be 100780.
        if (c.record >= 0 && !status) {
            EXPECT_EQ(m.p[391], 100000 + (488 + 188 * c.record) / 4) << c.what;
        }
    }

    // With colour effect 2 the call succeeds without choosing a record, so the choice made by the
    // effect is kept.
    LumaMix styled;
    styled.user.colourEffect = 2;
    styled.info->shotInfo[10] = 10;
    EXPECT_EQ(styled.select(400), 0);
    EXPECT_EQ(styled.p[391], -7) << "the base pass's record stays";

    // A divisor of 1 leaves q at -200, and a negative q is refused.
    LumaMix negative;
    negative.info->shotInfo[10] = 10;
    negative.put(688, 1024);
    negative.put(676, -200);
    EXPECT_EQ(negative.select(400), 96);

    // With a base of 0 instead of -19 the number rises by 19, so u = 1 and t = 2 give 21. The
    // 188-byte table runs from byte 488 to 4060, which is records 0 to 18, and a higher number
    // would read into the next table.
    LumaMix outOfRange;
    outOfRange.info->shotInfo[10] = 10;
    putWord(outOfRange.t(), 1763, 0);
    EXPECT_EQ(outOfRange.select(400), 96) << "record 21";
}

TEST(EC223DevelopParams, EffectLevelsFollowTheLightAndKeepTheirFloors)
{
    Tuned t;
    // Six ascending breakpoints with a value table for each of the two levels. A level sum of 250
    // lies halfway between 200 and 300, so it gives 15, halfway between 10 and 20. Beyond either
    // end the end value holds: 0 below 100 and 50 above 600.
    const int32_t k[6] = {100, 200, 300, 400, 500, 600};
    for (uint32_t j = 0; j < 6; ++j) {
        putWord(t.info->tuningC, 7148 / 4 + j, k[j]);
        putWord(t.info->tuningC, 7180 / 4 + j, int32_t(10 * j));
        putWord(t.info->tuningC, 7212 / 4 + j, -int32_t(10 * j));
    }
    const struct {
        int32_t levelSum, a;
    } cases[] = {{250, 15}, {50, 0}, {100, 0}, {600, 50}, {700, 50}, {450, 35}};
    for (const auto& c : cases) {
        // The levels are adjusted in place, so each case starts from fresh ones. The table at byte
        // 7180 is added to level 4 and the one at 7212, of opposite sign, to level 0.
        int32_t levels[8] = {1000, 0, 0, 0, 2000, 0, 0, 0};
        ASSERT_EQ(qlAdjustEffectLevels(t.info->tuningC, c.levelSum, levels), 0) << c.levelSum;
        EXPECT_EQ(levels[4], 2000 + c.a) << c.levelSum;
        EXPECT_EQ(levels[0], 1000 - c.a) << c.levelSum;
    }
    // A first breakpoint of 700 breaks the ascending order, which is refused instead of
    // interpolated.
    putWord(t.info->tuningC, 7148 / 4, 700);
    int32_t levels[8] = {};
    EXPECT_EQ(qlAdjustEffectLevels(t.info->tuningC, 250, levels), 96);

    // The floor is 130 for effect 0, 170 for effect 1 and 0 for effect 5. Level 4 is raised to the
    // floor, and level 0 to the larger of the floor and level 4, so 100 beside 200 becomes 200. A
    // level that is already higher stays, as 500 does.
    const struct {
        int32_t effect, stepB, level0, level4, status, out0, out4;
    } floors[] = {
        {0, 0, 50, 60, 0, 130, 130},
        {1, 0, 50, 60, 0, 170, 170},
        {15, 2, 100, 200, 0, 200, 200},  // the style's floor 170 lies below level 4
        {4, 0, 500, 10, 0, 500, 130},
        {5, 0, -5, -9, 0, 0, 0},
        {15, 6, 0, 0, 96, 0, 0},
        {6, 0, 0, 0, 96, 0, 0},
    };
    for (const auto& f : floors) {
        qlEC223UserParams user{};
        user.colourEffect = f.effect;
        user.stepB = f.stepB;
        int32_t l[8] = {f.level0, 0, 0, 0, f.level4, 0, 0, 0};
        ASSERT_EQ(qlClampEffectLevels(user, l), f.status) << f.effect;
        if (f.status)
            continue;
        EXPECT_EQ(l[0], f.out0) << f.effect;
        EXPECT_EQ(l[4], f.out4) << f.effect;
    }
}

TEST(EC223DevelopParams, BrightnessTablesByColumnOrByTheShotsBrightness)
{
    Tuned t;
    const uint32_t tables[8] = {93, 99, 105, 111, 135, 141, 147, 153};
    for (uint32_t i = 0; i < 8; ++i)
        for (uint32_t col = 0; col < 6; ++col)
            putWord(t.info->tuningB, tables[i] + col, int32_t(1000 * i + 100 * col));
    // Codes 0, 14 and 15 go by the sum of shotInfo words 2 and 1, interpolated between columns and
    // truncated. 155 lies 6 past 149 on the way to 160, so 600 / 11 gives 54. 200 lies 8 past 192
    // on the way to 224, so column 2 gives 200 + 25.
    const struct {
        int16_t code, shot2, shot1;
        int32_t status, value;  // of the first table; the others lie 1000 further each
    } cases[] = {
        {16784, 0, 0, 0, 300},
        {16464, 100, 55, 0, 0},    // a fixed code takes its column, not the brightness
        {0, 100, 55, 0, 54},       // 155: 100 x 6 / 11 past column 0
        {14, 100, 49, 0, 0},       // 149
        {15, 200, 0, 0, 225},      // 200: 100 x 8 / 32 past column 2
        {0, 300, 0, 0, 400},       // past 256: column 4
        {123, 0, 0, 96, 0},
    };
    for (const auto& c : cases) {
        t.info->cameraSettings[16] = uint16_t(c.code);
        t.info->shotInfo[2] = uint16_t(c.shot2);
        t.info->shotInfo[1] = uint16_t(c.shot1);
        ASSERT_EQ(qlSetBrightnessParams(t.info->tuningB, *t.info, t.p.data()), c.status) << c.code;
        if (c.status)
            continue;
        // Tables 0 to 3 land in elements 579 to 582 and tables 4 to 7 in 601 to 604. The first and
        // last of each run are checked.
        EXPECT_EQ(t.p[579], c.value) << c.code;
        EXPECT_EQ(t.p[582], 3000 + c.value) << c.code;
        EXPECT_EQ(t.p[601], 4000 + c.value) << c.code;
        EXPECT_EQ(t.p[604], 7000 + c.value) << c.code;
    }
}

TEST(EC223DevelopParams, SharpeningLevelsBelowFullScale)
{
    uint8_t tuningB[640] = {};
    putWord(tuningB, 23, 100);  // F1 at 2048
    putWord(tuningB, 24, 80);   // F2 at 1024
    putWord(tuningB, 25, 60);   // F3 at 512
    putWord(tuningB, 26, 20);   // F4
    // The first level is multiplied by a factor in 128ths that reaches 128 at scale 4096, so scale
    // 3072 gives 114 and 200 x 114 / 128 = 178. Below 512 the factor shrinks in proportion to the
    // scale. The second level goes from F4 at 1024 to its own value, 50, at 2048 and stays at
    // either end beyond that.
    const struct {
        int32_t scale, apc, lg;
    } cases[] = {
        {3072, 200 * 114 / 128, 50},  // 100 + 1024 x 28 / 2048
        {2048, 200 * 100 / 128, 50},
        {1536, 200 * 90 / 128, 35},   // 80 + 512 x 20 / 1024; 20 + 512 x 30 / 1024
        {768, 200 * 70 / 128, 20},    // 60 + 256 x 20 / 512
        {256, 200 * 30 / 128, 20},    // 256 x 60 / 512
    };
    for (const auto& c : cases) {
        int32_t apc = 0, lg = 0;
        qlScaleApcLevels(tuningB, c.scale, 200, 50, &apc, &lg);
        EXPECT_EQ(apc, c.apc) << c.scale;
        EXPECT_EQ(lg, c.lg) << c.scale;
    }
}

}  // namespace
