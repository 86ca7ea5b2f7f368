// The EC137 codec's own sharpening: which parameter set its settings choose, the amounts of its
// sharpness rows, its brightness gain curve and the shot's boost of the luminance detail
// tables, each against the values worked out by hand from the module's table, beside the EC140
// codec's way where the two part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "colour/qlApcParams.h"
#include "colour/qlcYApcGainProcs.h"
#include "detail/qlcPreAPCProcs.h"
#include "detail/qlcPreY2BC_BcGainProcs.h"
#include "detail/qlcY2BC_BcGainProcs.h"
#include "detail/qlcYRAPC2_Procs.h"
#include "qlEC137Profile.h"
#include "support/ColourRig.h"

namespace ec137sharpening {

using namespace rawtest;

ColourRig ec137Rig()
{
    return ColourRig(0x1370000, kEC137Profile);
}

int setNumberOf(const ColourRig& rig)
{
    const qlApcParamSet* set = qlSelectApcParams(rig.raw.get());
    if (!set)
        return -1;
    const auto* table = reinterpret_cast<const uint8_t*>(rig.raw->context.developTable);
    return int((reinterpret_cast<const uint8_t*>(set) - table - 74) / 184);
}

// Set 4g + v: group g by the sensitivity code (15 and 16, 17, 18, 19), variant v 0 standard,
// 1 sharpness 8 to 10, 2 sharpness 0 to 2 (effects 6 and 100 only), 3 colour effect 3; code 0
// takes set 0 for every known effect, whatever the sharpness.
TEST(EC137Sharpening, TheSettingsChooseTheirSet)
{
    const struct {
        int32_t effect, sharpness, code;
        int ec137, ec140;
    } cases[] = {
        {6, 1, 18, 10, 8},   {100, 2, 15, 2, 0},  {6, 3, 17, 4, 4},   {100, 8, 19, 13, 13},
        {3, 11, 18, 11, 11}, {0, 1, 16, 0, 0},    {6, 11, 0, 0, -1},  {6, 11, 17, -1, -1},
        {7, 5, 0, -1, -1},   {-1, 5, 0, -1, -1},  {101, 5, 15, -1, -1}, {4, 0, 20, -1, -1},
    };
    for (const auto& c : cases)
        for (const bool ec137 : {true, false}) {
            ColourRig rig = ec137 ? ec137Rig() : ColourRig();
            rig.block.effect = c.effect;
            rig.block.sharpness = c.sharpness;
            rig.raw->info.cameraSettings[16] = uint16_t(c.code);
            EXPECT_EQ(setNumberOf(rig), ec137 ? c.ec137 : c.ec140)
                << (ec137 ? "EC137 " : "EC140 ") << c.effect << "/" << c.sharpness << "/" << c.code;
        }
}

// The words of the table's sets and records that this codec reads, as its table carries them.
TEST(EC137Sharpening, ItsTableCarriesItsOwnSetsCurvesAndAmounts)
{
    ColourRig rig = ec137Rig();
    const auto set = [&rig](int k, int index) { return rig.word(74 + 184 * k + 2 * index); };
    for (int k = 0; k < 16; ++k) {
        const bool low = k % 4 == 2;
        EXPECT_EQ(set(k, 10), low ? 8 : 5) << k;
        EXPECT_EQ(set(k, 18), low ? 10 : 5) << k;
        EXPECT_EQ(set(k, 34), low ? 42 : 17) << k;
        EXPECT_EQ(set(k, 26), 16) << k;
        const int16_t brightness[9] = {30, 11, 52, 12, 88, 5, 108, 4, int16_t(32 + 10 * (k / 4))};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(set(k, 79 + i), brightness[i]) << k << " " << i;
        EXPECT_EQ(set(k, 50), 550);
        EXPECT_EQ(set(k, 63), 480);
    }
    const int16_t aperture[21] = {5, 7, 10, 9, 9, 30, 8, 31, 480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0, 128};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(rig.word(3032 + 2 * i), aperture[i]) << i;
    const int16_t row10[8] = {215, 32, 172, 32, 52, 32, 32, 32};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rig.word(5576 + 16 * 10 + 2 * i), row10[i]) << i;
    EXPECT_EQ(rig.word(70), 28);
    EXPECT_EQ(rig.word(72), 58);
}

// Worked from the rows: A4096 -= 16k, B4096 += 10k, A2048 -= 4k, B2048 += 10k for code group k
// at 1024 and above, linear between the tabulated scales.
TEST(EC137Sharpening, AmountsFollowItsRows)
{
    const struct {
        int32_t sharpness, code, scale;
        int32_t status, first, second;
    } cases[] = {
        {1, 19, 4096, 0, 8, 62},           // not 48 - 48
        {2, 19, 4096, 0, 96 - 48, 62},     // no value of its own
        {5, 16, 3072, 0, 76 + (96 - 76) * 1024 / 2048, 32},
        {10, 15, 256, 0, 32 * 256 / 512, 16},
        {0, 17, 4096, 0, 0, 32},           // row 0 as it stands, at every scale
        {0, 0, 2048, 0, 0, 32},
        {0, 18, 700, 0, 0, 32},
        {5, 0, 4096, 96, -1, -1},          // at 1024 and above the code must be 15 ... 19
        {10, 18, 2048, 0, 172 - 8, 52},
        {3, 17, 1536, 0, 13 + (44 - 4 - 13) * 512 / 1024, 32 + (32 + 10 - 32) * 512 / 1024},
        {11, 15, 4096, 96, -1, -1},
    };
    for (const auto& c : cases) {
        ColourRig rig = ec137Rig();
        rig.block.sharpness = c.sharpness;
        rig.raw->info.cameraSettings[16] = uint16_t(c.code);
        rig.request.scale = c.scale;
        int32_t first = -1, second = -1;
        EXPECT_EQ(qlGetSharpnessAmount(&first, &second, rig.raw.get()), c.status)
            << c.sharpness << "/" << c.code << "/" << c.scale;
        EXPECT_EQ(first, c.first) << c.sharpness << "/" << c.code << "/" << c.scale;
        EXPECT_EQ(second, c.second) << c.sharpness << "/" << c.code << "/" << c.scale;
    }
}

// The brightness gain curve l0, s0, l1, s1, l2, s2, l3, s3 = 30, 11, 52, 12, 88, 5, 108, 4, scaled
// by the second amount (32 + 10k at full size): entry = ((v x second) >> 6) x 2.
int32_t brightnessEntry(int i, int32_t second)
{
    int32_t v;
    if (i < 64)
        v = 30 + (i * 11 >> 5);
    else if (i < 256)
        v = 52 + ((i - 64) * 12 >> 6);
    else if (i < 512)
        v = 88 + ((i - 256) * 5 >> 6);
    else
        v = 108 + ((i - 512) * 4 >> 7);
    return ((v * second) >> 6) * 2;
}

TEST(EC137Sharpening, BothBrightnessGainStagesReadTheCurveAsLevelAndSlopePairs)
{
    const qlcImgLayout layout = layoutOf(40, 40, 6, 31);
    for (const int32_t code : {15, 17}) {
        const int32_t second = 32 + 10 * (code == 17);
        ColourRig rig = ec137Rig();
        rig.block.sharpness = 5;
        rig.raw->info.cameraSettings[16] = uint16_t(code);
        PlanesStage notch(37, layout, {constant(0)});
        PlanesStage suppression(13, layout, {nullptr, nullptr, constant(0)});
        qlcY2BC_BcGainProcs full("", layout, 4);
        feed(full, {&notch, &suppression});
        int32_t status;
        pullLine(rig, full, 12, 1, &status);
        ASSERT_EQ(status, 0);
        rig.request.kind = 1;
        PlanesStage balance(46, layout, {nullptr, nullptr, nullptr, nullptr, constant(0)});
        qlcPreY2BC_BcGainProcs reduced("", layout, 4);
        feed(reduced, {&balance});
        pullLine(rig, reduced, 12, 1, &status);
        ASSERT_EQ(status, 0);
        for (const int i : {0, 1, 63, 64, 200, 255, 256, 511, 512, 1023}) {
            EXPECT_EQ(full.GainTable()[i], brightnessEntry(i, second)) << "code " << code << " entry " << i;
            EXPECT_EQ(reduced.GainTable()[i], brightnessEntry(i, second)) << "code " << code << " entry " << i;
        }
    }
}

// A luminance detail table worked from its record {L1, S1, S2, S3, small, large, start, L2, L3,
// break 1, break 2, unity, default} and the multiplier M: three falling segments, the rising
// cap from entry 0 and the roll-off from the top.
std::vector<uint16_t> detailTable(const std::array<int32_t, 13>& r, int32_t M)
{
    const auto q16 = [](int32_t v) { return v / 16; };
    const int32_t B1 = r[9] < 8 ? 160 + 32 * r[9] : 16 * r[9] - 96;
    const int32_t B2 = r[10] < 8 ? 384 + 32 * r[10] : 32 * r[10] - 128;
    std::vector<uint16_t> T(1024);
    for (int32_t i = 0; i < 1024; ++i) {
        const int32_t base = i < B1 ? r[0] + q16(-r[1] * i) : i < B2 ? r[7] + q16(-r[2] * (i - B1))
                                                                     : r[8] + q16(-r[3] * (i - B2));
        T[size_t(i)] = uint16_t(base * M / 256);
    }
    const int32_t t = r[4] == 1 ? 16 : r[4] == 2 ? 8 : r[4] == 3 ? 4 : 0;
    for (int32_t i = 0; t && i < 1024 && T[size_t(i)] > i * t * M / 256; ++i)
        T[size_t(i)] = uint16_t(i * t * M / 256);
    const int32_t d = r[5] == 1 ? 4 : r[5] == 2 ? 2 : r[5] == 3 ? 1 : 0;
    const int32_t E = r[6] == 0 ? 1024 : 768 + 32 * r[6];
    if (d) {
        for (int32_t j = E + 1; j < 1024; ++j)
            T[size_t(j)] = 0;
        for (int32_t j = std::min(E, 1023); j >= 513 && T[size_t(j)] > (d * (E - j) / 4) * M / 256; --j)
            T[size_t(j)] = uint16_t((d * (E - j) / 4) * M / 256);
    }
    return T;
}

constexpr std::array<int32_t, 13> kPositive = {550, 31, 9, 1, 1, 3, 0, 245, 82, 0, 2, 0, 128};
constexpr std::array<int32_t, 13> kNegative = {480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0, 128};

TEST(EC137Sharpening, TheWorkedDetailTableHasTheHandPoints)
{
    const std::vector<uint16_t> T = detailTable(kNegative, 128);
    EXPECT_EQ(T[0], 0);
    EXPECT_EQ(T[1], 8);
    EXPECT_EQ(T[143], 119);
}

// At full scale with a sharpness other than 0 the multiplier (the first amount, 96 for
// sharpness 5 at code 16) gains 8 for shot word 4 in 181 ... 191 and 32 for 192, in every detail
// table of the luminance: both of the sharpening gain stage, the second aperture stage's and
// the reduced path's.
TEST(EC137Sharpening, TheShotBoostsEveryDetailTableAtFullScale)
{
    const struct {
        int32_t scale, sharpness;
        uint16_t shot4;
        int32_t M;
    } cases[] = {
        {4096, 5, 185, 96 + 8}, {4096, 5, 181, 96 + 8}, {4096, 5, 191, 96 + 8}, {4096, 5, 192, 96 + 32},
        {4096, 5, 180, 96},     {4096, 5, 193, 96},     {4095, 5, 185, 95},     {4096, 0, 192, 0},
    };
    for (const auto& c : cases) {
        ColourRig rig = ec137Rig();
        rig.block.sharpness = c.sharpness;
        rig.raw->info.cameraSettings[16] = 16;
        rig.raw->info.shot[4] = c.shot4;
        rig.request.scale = c.scale;
        const qlcImgLayout layout = layoutOf(40, 40, 6, 31);
        qlcYApcGainProcs gain("", layout, 4, 0);
        qlcYRAPC2_Procs aperture("", layout, 4);
        qlcPreAPCProcs reduced("", layout, 4);
        for (qlcImgProc* s : std::initializer_list<qlcImgProc*>{&gain, &aperture, &reduced})
            s->AttachRawInfo(rig.raw.get());
        ASSERT_EQ(gain.MakePosGainTable(), 0);
        ASSERT_EQ(gain.MakeNegGainTable(), 0);
        ASSERT_EQ(aperture.MakePosGainTable(), 0);
        ASSERT_EQ(reduced.MakePosGainTable(), 0);
        const std::string what = std::to_string(c.scale) + " " + std::to_string(c.sharpness) + " " +
                                 std::to_string(c.shot4);
        const auto same = [](const uint16_t* t, const std::vector<uint16_t>& want) {
            return std::equal(want.begin(), want.end(), t);
        };
        EXPECT_TRUE(same(gain.PosGainTable(), detailTable(kPositive, c.M))) << what;
        EXPECT_TRUE(same(gain.NegGainTable(), detailTable(kNegative, c.M))) << what;
        EXPECT_TRUE(same(aperture.PosGainTable(), detailTable(kNegative, c.M))) << what;
        EXPECT_TRUE(same(reduced.PosGainTable(), detailTable(kPositive, c.M))) << what;
    }
}

}  // namespace ec137sharpening
