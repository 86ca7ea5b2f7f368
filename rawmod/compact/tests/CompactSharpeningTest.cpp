// The sharpening settings and the 16-bit curve of the later compact generation, against tables
// of cases worked out by hand from their definitions and the EC119_121 module's own tables.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "qlApcGainCurve16.h"
#include "qlCompactDevelopTables.h"
#include "qlCompactSharpening.h"
#include "qlP03Profile.h"
#include "stages/qlcImgData.h"
#include "support/ColourRig.h"

namespace compactsharpening {

using namespace rawtest;

// A RAW object of the EC119_121 module over its kit camera's table, the codes and settings of a case.
struct CompactRig : ColourRig {
    CompactRig() : ColourRig(0x1190000, qlP03Profile()) {}
    void settings(int32_t effect, int32_t level, int16_t code, int32_t scale)
    {
        block.effect = effect;
        block.sharpness = level;
        raw->info.cameraSettings[16] = uint16_t(code);
        request.scale = scale;
    }
};

TEST(CompactSharpeningSets, SetOfEffectLevelAndCode)
{
    const struct {
        int32_t effect, level, code, set;
    } cases[] = {
        {0, 0, 0, 0},    {5, 9, 0, 0},    {6, 5, 0, 0},     {6, 2, 17, -1}, {0, 9, 16, 0},  {2, 0, 17, 4},
        {4, 0, 18, 8},   {1, 0, 19, 12},  {3, 9, 16, 3},    {3, 0, 17, 7},  {3, -5, 19, 15}, {6, 0, 15, 0},
        {6, 1, 17, 5},   {6, -1, 18, 10}, {6, 1, 19, 13},   {6, -1, 19, 14}, {7, 0, 15, -1}, {-1, 0, 15, -1},
        {7, 0, 0, -1},   {100, 0, 15, -1}, {100, 0, 0, -1}, {0, 0, 14, -1}, {0, 0, 20, -1}, {0, 0, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qlCompactApcSetIndex(c.effect, c.level, c.code, false), c.set)
            << c.effect << "/" << c.level << "/" << c.code;
    EXPECT_EQ(qlCompactApcSetIndex(100, 1, 17, true), 5);
    EXPECT_EQ(qlCompactApcSetIndex(100, 2, 17, true), -1);
    EXPECT_EQ(qlCompactApcSetIndex(100, 4, 0, true), 0);
}

// Every stage of the module that asks the framework for a set gets the generation's.
TEST(CompactSharpeningSets, TheFrameworksSelectionFollowsTheModulesRules)
{
    CompactRig rig;
    const auto* table = reinterpret_cast<const uint8_t*>(rig.raw->context.developTable);
    const auto setAt = [&](int k) { return reinterpret_cast<const qlApcParamSet*>(table + 74 + 184 * k); };
    rig.settings(6, -1, 18, 4096);
    EXPECT_EQ(qlSelectApcParams(rig.raw.get()), setAt(10));
    rig.settings(6, 2, 17, 4096);
    EXPECT_EQ(qlSelectApcParams(rig.raw.get()), nullptr);
    rig.settings(6, 5, 0, 4096);
    EXPECT_EQ(qlSelectApcParams(rig.raw.get()), setAt(0));
}

// The module's own sets: the soft sets of level -1 turn the plane-0 and band details off.
TEST(CompactSharpeningSets, TheModulesSetsHoldTheirCurves)
{
    // The module's own camera table, which every version-3 camera table must equal.
    uint8_t table[compact::kCameraTableBytes];
    ASSERT_EQ(compact::qlMakeCompareTable(table), 0);
    const auto curveOf = [&](int set, int offset) {
        std::vector<int16_t> w(8);
        std::memcpy(w.data(), table + 74 + 184 * set + offset, 16);
        return w;
    };
    using W = std::vector<int16_t>;
    for (int set : {0, 5, 15}) {
        EXPECT_EQ(curveOf(set, 20), (W{3, 4, 10, 5, 5, 45, 8, 27})) << set;
        EXPECT_EQ(curveOf(set, 52), (W{16, 2, 16, 4, 3, 37, 8, 12})) << set;
        EXPECT_EQ(curveOf(set, 68), (W{13, 2, 28, 7, 2, 36, 8, 9})) << set;
        EXPECT_EQ(curveOf(set, 84), (W{0, 0, 150, 0, 0, 150, 0, 0})) << set;
    }
    for (int set : {2, 14}) {
        EXPECT_EQ(curveOf(set, 20), (W{8, 0, 20, 0, 0, 59, 0, 0})) << set;
        EXPECT_EQ(curveOf(set, 36), (W{3, 4, 10, 5, 5, 45, 8, 27})) << set;
        EXPECT_EQ(curveOf(set, 68), (W{42, 0, 20, 0, 0, 37, 0, 0})) << set;
    }
    std::vector<int16_t> bc(9);
    std::memcpy(bc.data(), table + 74 + 158, 18);
    EXPECT_EQ(bc, (W{20, 12, 44, 8, 68, 5, 88, 4, 32}));
}

TEST(CompactSharpnessAmounts, AmountsAtEachScale)
{
    const struct {
        int32_t effect, level;
        int16_t code;
        int32_t scale;
        int32_t status, first, second;
    } cases[] = {
        {0, 0, 16, 4096, 0, 128, 32}, {0, 0, 16, 3072, 0, 115, 32}, {0, 0, 16, 1536, 0, 66, 32},
        {0, 0, 16, 768, 0, 25, 32},   {0, 0, 16, 256, 0, 9, 16},    {0, 0, 19, 4096, 0, 80, 62},
        {0, 0, 19, 3072, 0, 85, 62},  {6, 1, 19, 4096, 0, 5, 62},   {0, 2, 19, 4096, 0, 10, 62},
        {0, 0, 0, 2048, 96, -7, -7},  {0, 0, 0, 1000, 0, 30, 32},   {3, 0, 15, 4096, 0, 96, 32},
        {6, -1, 15, 4096, 0, 50, 32}, {6, 1, 15, 4096, 0, 166, 32}, {6, 2, 15, 4096, 96, -7, -7},
        {7, 0, 15, 4096, 96, -7, -7}, {-1, 0, 15, 512, 96, -7, -7},
    };
    for (const auto& c : cases) {
        CompactRig rig;
        rig.settings(c.effect, c.level, c.code, c.scale);
        int32_t first = -7, second = -7;
        EXPECT_EQ(qlGetSharpnessAmount(&first, &second, rig.raw.get()), c.status)
            << c.effect << "/" << c.level << "/" << c.code << " at " << c.scale;
        EXPECT_EQ(first, c.first) << c.effect << "/" << c.level << "/" << c.code << " at " << c.scale;
        EXPECT_EQ(second, c.second) << c.effect << "/" << c.level << "/" << c.code << " at " << c.scale;
    }
}

// The gain tables ask for the amounts below full scale only.
TEST(CompactSharpnessAmounts, TablesKeepTheirGainsAtFullScale)
{
    CompactRig rig;
    rig.settings(0, 0, 0, 4096);
    int32_t first = -7, second = -7;
    EXPECT_EQ(qlTableSharpnessAmount(&first, &second, rig.raw.get()), 0);
    EXPECT_EQ(first, -7);
    rig.request.scale = 4095;
    EXPECT_EQ(qlTableSharpnessAmount(&first, &second, rig.raw.get()), 96);
    rig.settings(0, 0, 16, 4095);
    EXPECT_EQ(qlTableSharpnessAmount(&first, &second, rig.raw.get()), 0);
    EXPECT_EQ(first, 127);
}

TEST(CompactCurve16, TablesOfCurves)
{
    std::vector<int16_t> t(QL_APC_CURVE16_ENTRIES, -1);
    const qlApcGainCurve vertical = {16, 2, 16, 4, 3, 37, 8, 12};
    ASSERT_EQ(qlMakeApcGainCurve16(&vertical, t.data(), QL_APC_CURVE16_ENTRIES), 0);
    for (const auto& [i, v] : {std::pair{0, 0}, {511, 63}, {512, 32}, {1183, 157}, {1184, 96}, {16383, 110}})
        EXPECT_EQ(t[size_t(i)], v) << i;
    const qlApcGainCurve horizontal = {3, 4, 10, 5, 5, 45, 8, 27};
    ASSERT_EQ(qlMakeApcGainCurve16(&horizontal, t.data(), QL_APC_CURVE16_ENTRIES), 0);
    for (const auto& [i, v] : {std::pair{0, 0}, {100, 25}, {320, 40}, {1440, 216}})
        EXPECT_EQ(t[size_t(i)], v) << i;
    const qlApcGainCurve soft = {8, 0, 20, 0, 0, 59, 0, 0};
    ASSERT_EQ(qlMakeApcGainCurve16(&soft, t.data(), QL_APC_CURVE16_ENTRIES), 0);
    for (int i = 0; i < QL_APC_CURVE16_ENTRIES; ++i)
        ASSERT_EQ(t[size_t(i)], 0) << i;
    // Segment 2 empty (break 2 below break 1): segment 3 starts at break 1, measured from break 2.
    const qlApcGainCurve folded = {0, 4, 4, 100, 9, 2, 2048, 1};
    ASSERT_EQ(qlMakeApcGainCurve16(&folded, t.data(), QL_APC_CURVE16_ENTRIES), 0);
    EXPECT_EQ(t[127], 31);            // 127 x 4 / 4 / 4
    EXPECT_EQ(t[128], (32 + 64) / 4);  // 32 + (128 - 64) x 2048 / 2048
    // The sums wrap at 16 bits: 4 i passes 32767 at i = 8192.
    const qlApcGainCurve steep = {0, 16, 512, 0, 0, 512, 0, 0};
    ASSERT_EQ(qlMakeApcGainCurve16(&steep, t.data(), QL_APC_CURVE16_ENTRIES), 0);
    EXPECT_EQ(t[8191], 8191);
    EXPECT_EQ(t[8192], -8192);
    EXPECT_EQ(t[16383], -1);
    std::vector<int16_t> small(1000, -1);
    EXPECT_EQ(qlMakeApcGainCurve16(&horizontal, small.data(), 1000), 96);
    EXPECT_EQ(small[0], -1);
    EXPECT_EQ(small[999], -1);
}

// Detail through a table of known entries: T[i] = 3 i + 1, so that the index read is visible.
TEST(CompactCurve16, TheDetailLessItsCoringLooksUpTheTableWithItsSign)
{
    std::vector<int16_t> T(QL_APC_CURVE16_ENTRIES);
    for (int i = 0; i < QL_APC_CURVE16_ENTRIES; ++i)
        T[size_t(i)] = int16_t((3 * i + 1) % 30000);
    const auto at = [&](int i) { return int32_t(T[size_t(i)]); };
    const struct {
        int32_t source, level, divisor;
        int16_t coring;
        int32_t out;
    } cases[] = {
        {-3, 0, 8, 5, at(0)},           // v = 0 counts as positive
        {-20000, 800, 2, 1, -at(16284)},  // clamped to 16384, less 100
        {20000, 800, 2, 1, at(16283)},
        {40, 16, 8, 3, at(10 - 6)},     // v = 40 / 4, k = 3 x 16 / 8
        {-40, 16, 8, 3, -at(10 - 6)},
        {7, 1000, 2, 5, at(0)},          // the coring term passes the magnitude
        {7, 10, 2, -8, at(17)},          // a negative coring level adds
        {-9, 0, 2, 0, -at(9)},
        {13, 3, 2, 3, at(12)},           // k = 9 / 8 = 1
    };
    for (const auto& c : cases) {
        qlcImgData src("", 8, 4), level("", 8, 4), dst("", 8, 4);
        ASSERT_EQ(src.AllocLines(1), 0);
        ASSERT_EQ(level.AllocLines(1), 0);
        ASSERT_EQ(dst.AllocLines(1), 0);
        src.GetLineData(0)[3] = c.source;
        level.GetLineData(0)[3] = c.level;
        ASSERT_EQ(qlApplyApcGainCurve16(0, 0, 3, 3, T.data(), &src, &dst, &level, c.divisor, c.coring), 0);
        EXPECT_EQ(dst.GetLineData(0)[3], c.out) << c.source << " level " << c.level;
        ASSERT_EQ(qlApplyApcGainCurve16(0, 0, 3, 3, T.data(), &src, &src, &level, c.divisor, c.coring), 0);
        EXPECT_EQ(src.GetLineData(0)[3], c.out) << "in place, " << c.source;
        // The same case across a whole line, which the wide loop takes eight columns at a time.
        qlcImgData wideSrc("", 21, 4), wideLevel("", 21, 4), wideDst("", 21, 4);
        ASSERT_EQ(wideSrc.AllocLines(1), 0);
        ASSERT_EQ(wideLevel.AllocLines(1), 0);
        ASSERT_EQ(wideDst.AllocLines(1), 0);
        for (int32_t x = 0; x < 21; ++x) {
            wideSrc.GetLineData(0)[x] = c.source;
            wideLevel.GetLineData(0)[x] = c.level;
        }
        ASSERT_EQ(qlApplyApcGainCurve16(0, 0, 1, 19, T.data(), &wideSrc, &wideDst, &wideLevel, c.divisor, c.coring), 0);
        for (int32_t x = 1; x <= 19; ++x)
            ASSERT_EQ(wideDst.GetLineData(0)[x], c.out) << "column " << x << ", " << c.source;
    }
}

// The wide loop against its plain twin over every kind of sample: small and huge details and
// levels (some beyond the wide loop's 32-bit coring products), any sign of divisor and coring,
// the table's last entry, and source and destination one plane.
TEST(CompactCurve16, WideLinesEqualThePlainTwin)
{
    std::vector<int16_t> T(QL_APC_CURVE16_ENTRIES);
    for (int i = 0; i < QL_APC_CURVE16_ENTRIES; ++i)
        T[size_t(i)] = int16_t(i * 7 - 20000);
    std::mt19937 rng(5);
    const int32_t width = 203;
    for (const int32_t spread : {40, 20000, 1 << 30})
        for (const int32_t divisor : {2, 8, 7, -6, 100000})
            for (const int16_t coring : {int16_t(0), int16_t(5), int16_t(-8), int16_t(32767)}) {
                std::uniform_int_distribution<int32_t> detail(-spread, spread), small(-70000, 70000),
                    huge(-(1 << 30), 1 << 30);
                qlcImgData src("", width, 4), level("", width, 4), wide("", width, 4), plain("", width, 4);
                for (qlcImgData* d : {&src, &level, &wide, &plain})
                    ASSERT_EQ(d->AllocLines(3), 0);
                for (int32_t l = -1; l <= 1; ++l)
                    for (int32_t x = 0; x < width; ++x) {
                        src.GetLineData(l)[x] = detail(rng);
                        // Mostly levels whose products fit 32 bits; now and then a huge one.
                        level.GetLineData(l)[x] = x % 37 == 5 ? huge(rng) : small(rng) / (1 + x % 3);
                    }
                src.GetLineData(0)[9] = INT32_MAX;
                src.GetLineData(0)[10] = INT32_MIN + 1;
                ASSERT_EQ(qlApplyApcGainCurve16(-1, 1, 2, width - 3, T.data(), &src, &wide, &level, divisor, coring),
                          0);
                ASSERT_EQ(
                    qlApplyApcGainCurve16Plain(-1, 1, 2, width - 3, T.data(), &src, &plain, &level, divisor, coring),
                    0);
                for (int32_t l = -1; l <= 1; ++l)
                    for (int32_t x = 2; x <= width - 3; ++x)
                        ASSERT_EQ(wide.GetLineData(l)[x], plain.GetLineData(l)[x])
                            << "line " << l << ", column " << x << ", spread " << spread << ", divisor " << divisor
                            << ", coring " << coring;
                ASSERT_EQ(qlApplyApcGainCurve16(-1, 1, 2, width - 3, T.data(), &src, &src, &level, divisor, coring),
                          0);
                for (int32_t l = -1; l <= 1; ++l)
                    for (int32_t x = 2; x <= width - 3; ++x)
                        ASSERT_EQ(src.GetLineData(l)[x], plain.GetLineData(l)[x]) << "in place, column " << x;
            }
}

}  // namespace compactsharpening
