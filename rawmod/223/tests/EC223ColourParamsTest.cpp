// The colour-parameter block of an EC223 develop: the gains' headroom, the colour matrix blended
// from the tuning's rows by the white point's temperature and tint, the colour offsets of the
// light, and the monochrome effect's fixed matrix, against values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "qlEC223ColourParams.h"
#include "support/Ec223Words.h"

using namespace ec223;
using rawtest::putWord;
using rawtest::getWord;

namespace {

// The four cases fix the formula 32768 / gain - 32, kept within 0 and 31. Blue 800 gives 40 - 32 =
// 8, red 1025 gives 31 - 32 and is raised to 0, and greens of 512 give 64 - 32 = 32, which is cut
// to 31. The two greens share one headroom, taken from their mean.
TEST(EC223ColourParams, HeadroomOfTheGains)
{
    const struct {
        int32_t r, g1, g2, b;
        int32_t hr, hg, hb;
    } cases[] = {
        {1024, 900, 1100, 800, 0, 0, 8},   // greens 900 and 1100: G 1000, 32768 / 1000 = 32
        {1025, 512, 512, 400, 0, 31, 31},  // 400: 81 - 32 = 49, limited to 31
        {700, 1024, 1024, 2000, 14, 0, 0}, // 46 - 32
    };
    for (const auto& c : cases) {
        std::vector<int32_t> p(QL_EC223_COLOUR_PARAMS, -1);
        ASSERT_EQ(qlComputeGainHeadroom({1, c.r, c.g1, c.g2, c.b, 0, 0}, p.data()), 0);
        EXPECT_EQ(p[26], c.hr) << c.r;
        EXPECT_EQ(p[27], c.hg) << c.g1;
        EXPECT_EQ(p[28], c.hb) << c.b;
    }
    // The same kind of gains with a leading 0 in place of the 1 must be turned down with 96
    // instead of being divided.
    std::vector<int32_t> p(QL_EC223_COLOUR_PARAMS, -1);
    EXPECT_EQ(qlComputeGainHeadroom({0, 800, 1024, 1024, 1024, 0, 0}, p.data()), 96);
}

// With the position halfway between the keys 0 and 100 the weight is 512 of 1024. Elements 1 and 2
// meet at 1.5 and must give 2, and -1 and -2 must give -2, so a plain shift or a truncating
// division would fail one of the signs.
TEST(EC223ColourParams, BlendsRoundHalfAwayFromZero)
{
    int32_t a[QL_EC223_MATRIX_ROW] = {1, -1, 1000}, b[QL_EC223_MATRIX_ROW] = {2, -2, 2000}, out[QL_EC223_MATRIX_ROW];
    qlBlendRows(a, b, 0, 100, 50, out);  // w = 512
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], -2);
    EXPECT_EQ(out[2], 1500);
    qlBlendRows(a, b, 0, 100, 0, out);
    EXPECT_EQ(out[2], 1000) << "A at its key";
    qlBlendRows(a, b, 0, 100, 100, out);
    EXPECT_EQ(out[2], 2000) << "B at its key";
}

// tuningC with matrix rows R i of 1000 (i + 1) + k in element k, base rows RB1 = 50000 + k and
// RB2 = 60000 + k, temperature keys KL 1000 ... 6000 and KH 7000 ... 11000, family tint keys
// -100 and -80, tint-row keys -50 and 50.
struct Matrix {
    std::unique_ptr<qlVK2developInfo> info = std::make_unique<qlVK2developInfo>();
    qlEC223UserParams user{};
    std::vector<int32_t> p = std::vector<int32_t>(QL_EC223_COLOUR_PARAMS, 0);

    Matrix()
    {
        // The zeroes matter beyond the tuning: shotInfo[13] and cameraSettings[28] must start at
        // 0, or the cold end of the table would take the other base row.
        std::memset(info.get(), 0, sizeof *info);
        uint8_t* t = info->tuningC;
        for (uint32_t i = 0; i < 6; ++i)
            putWord(t, 1384 + i, int32_t(1000 * (i + 1)));
        for (uint32_t i = 0; i < 5; ++i)
            putWord(t, 1390 + i, int32_t(7000 + 1000 * i));
        putWord(t, 1395, -100);
        putWord(t, 1396, -80);
        putWord(t, 1397, -50);
        putWord(t, 1398, 50);
        // Element k is carried in the last digits of every row, so a result shows both which row
        // it came from and which element was read.
        for (uint32_t k = 0; k < 22; ++k) {
            putWord(t, 1399 + k, int32_t(50000 + k));
            putWord(t, 1421 + k, int32_t(60000 + k));
            for (uint32_t i = 0; i < 11; ++i)
                putWord(t, 1443 + 22 * i + k, int32_t(1000 * (i + 1) + k));
        }
    }
    // Element 0 of the result: M0.
    int32_t m0(int32_t temperature, int32_t tint)
    {
        user.wbResult.wbTemperature = temperature;
        user.wbResult.wbTint = tint;
        EXPECT_EQ(qlInterpolateColourMatrix(user, qlParamSourceOf(*info), *info, p.data()), 0);
        return p[0];
    }
};

TEST(EC223ColourParams, TheMatrixFollowsTheWhitePoint)
{
    // Worked example for the low family: 2500 lies halfway between the keys 2000 and 3000, whose
    // rows start with 1000 and 2000, so M0 is 1500. At tint -90 the low family's 4000 for 5000 and
    // the high family's 6000 count half each, which gives 5000.
    const struct {
        const char* what;
        int32_t temperature, tint, m0;
    } cases[] = {
        {"the high family's first blend at its end", 8000, 60, 8000},
        {"just above the last high key", 11001, 60, 11000},
        {"below the high keys: the tint row R6", 6999, 60, 7000},
        {"below the high keys with the tint halfway: R5 to R6", 6999, 0, 6500},
        {"a tint below the tint row's keys: R5 stands for R6", 7000, -60, 6000},
        {"the family tint's first key: the low family alone", 2500, -100, 1500},
        {"the family tint's last key: the high family alone", 2500, -80, 6000},
        {"halfway between the families", 5000, -90, (4000 + 6000 + 1) / 2},
        {"below the low keys: the base row", 999, -200, 60000},
        {"above the low keys: R4", 6001, -200, 5000},
    };
    for (const auto& c : cases) {
        Matrix m;
        EXPECT_EQ(m.m0(c.temperature, c.tint), c.m0) << c.what;
    }
    // The same white point gave 60000 in the table above; with both flags set the base row changes
    // from RB2 to RB1.
    Matrix shot;
    shot.info->shotInfo[13] = 1;
    shot.info->cameraSettings[28] = 1;
    EXPECT_EQ(shot.m0(999, -200), 50000) << "the shot's own base row";

    // Every element of R10 where the matrix stage reads it.
    Matrix all;
    // Both 20000 and tint 60 lie past their last keys, so R10 arrives unblended and an element's
    // value names its source.
    all.m0(20000, 60);
    // The 22 row values fill 26 elements: values 0, 1, 6 and 7 are used twice, once with the sign
    // turned. Element 0 is 11000 and element 1 is -11000, while element 2 is -11001 and element 3
    // is 11001.
    const int rows[26] = {0, 0, 1, 1, 2, 3, 4, 5, 6, 6, 7, 7, 15, 16, 17, 18, 10, 11, 8, 9, 12, 13, 14, 19, 20, 21};
    const int negated[] = {1, 2, 9, 10};
    for (int e = 0; e < 26; ++e) {
        const bool minus = std::find(std::begin(negated), std::end(negated), e) != std::end(negated);
        EXPECT_EQ(all.p[size_t(e)], (minus ? -1 : 1) * (11000 + rows[e])) << e;
    }
}

TEST(EC223ColourParams, OffsetsOfTheLightAndTheFixedMatrix)
{
    Matrix m;
    uint8_t* t = m.info->tuningC;
    for (uint32_t j = 0; j < 6; ++j) {
        putWord(t, 1812 + j, int32_t(100 * (j + 1)));
        for (uint32_t k = 0; k < 8; ++k)
            putWord(t, 1818 + 8 * j + k, int32_t(100 * j + k));
    }
    std::vector<uint8_t> wb(692, 0);
    const uint32_t offsets[8] = {412, 416, 420, 424, 428, 432, 436, 440};
    for (uint32_t i = 0; i < 8; ++i)
        putWord(wb.data(), offsets[i] / 4, int32_t(i + 1));
    // Level 150 is halfway between the keys 100 and 200, whose rows differ by 100, hence a shift
    // of 50. Levels 50 and 700 lie outside the keys and hold the first and the last row.
    const struct {
        int32_t levelSum, shift;  // e k = shift + k
    } cases[] = {{150, 50}, {50, 0}, {100, 0}, {700, 500}, {550, 450}};
    for (const auto& c : cases) {
        // Starting from 1000 instead of 0 proves that the offsets are added to what the block
        // already holds. For level 150, element 18 becomes 1000 + 6 + 50 + 4 = 1060.
        std::vector<int32_t> p(QL_EC223_COLOUR_PARAMS, 1000);
        ASSERT_EQ(qlAddColourOffsets(wb.data(), c.levelSum, qlParamSourceOf(*m.info), p.data()), 0);
        // element: colour-record word (its value) + row value k.
        const int32_t expected[8][3] = {{12, 1, 0}, {13, 2, 1}, {14, 3, 2}, {15, 4, 3},
                                        {18, 6, 4}, {19, 5, 5}, {16, 8, 6}, {17, 7, 7}};
        for (const auto& e : expected)
            EXPECT_EQ(p[size_t(e[0])], 1000 + e[1] + c.shift + e[2]) << c.levelSum << " element " << e[0];
        // Elements 11 and 20 are the neighbours of the range 12 to 19 and catch a write past
        // either end.
        EXPECT_EQ(p[11], 1000);
        EXPECT_EQ(p[20], 1000);
    }

    for (uint32_t i = 0; i < 23; ++i)
        putWord(t, 5308 / 4 + i, int32_t(7000 + i));
    std::vector<int32_t> p(QL_EC223_COLOUR_PARAMS, -1);
    ASSERT_EQ(qlLoadFixedColourMatrix(qlParamSourceOf(*m.info), p.data()), 0);
    // Entry i is the destination of source word i: words 16 and 17 land in elements 18 and 19,
    // words 18 and 19 in 16 and 17, and words 20 to 22 skip ahead to 23 to 25.
    const int32_t order[23] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 16, 17, 23, 24, 25};
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(p[size_t(order[i])], 7000 + i) << order[i];
    EXPECT_EQ(p[20], -1);
    EXPECT_EQ(p[22], -1);
}

}  // namespace
