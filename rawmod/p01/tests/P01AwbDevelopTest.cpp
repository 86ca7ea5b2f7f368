// The white-balance engine of the EC404_301 module as the develop uses it: the mode codes, the
// measurements handed in by channel, the custom and click gains from channel means, the run of
// the automatic evaluation, and the colour settings of a gain set or a colour temperature, with
// the interpolation between two automatic records worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AwbDevelop.h"
#include "support/P01AwbTables.h"

namespace p01_awb_develop_test {

using p01::AwbGainSet;
using p01test::loadTable;

// A settings record: D0 words, eight coded coefficients, the D7 bytes.
std::vector<int16_t> record(int16_t d0, std::vector<int32_t> k, std::vector<int8_t> bytes)
{
    std::vector<int16_t> w(16, 0);
    w[0] = d0;
    for (int i = 0; i < 8; ++i)
        w[size_t(4 + i)] = int16_t(p01::AwbEncodeCoefficient(k[size_t(i)]));
    w[14] = int16_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
    w[15] = int16_t(uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8);
    return w;
}

void standardTable()
{
    loadTable({
        {34, {256, 200, -256, -200}},
        {42, {5, -3}},  // settings biases
        {66, {1700, 1024, 1024, 1500}},
        {568, {200, 100, 50, 40, 30, 20}},
        {584, record(77, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 1})},                       // record 0
        {616, record(11, {1000, 100, 200, 300, 400, 500, 600, 700}, {10, 20, 30, 40})},  // record 1
        {648, record(22, {2000, 300, 400, 500, 600, 700, 800, 900}, {30, 40, -50, 60})}, // record 2
        {712, record(33, {512, 64, 32, 16, 8, 4, 2, 1}, {1, 2, 3, 4})},                  // preset 1
    });
}

TEST(P01AwbDevelop, ModesAndMeasurementsAreStoredByChannel)
{
    p01::VkfPlay_ResetWhiteBalance();
    const p01::AwbDevelopSide& d = p01::AwbDevelopState();
    for (const auto& [setting, code, byte] : {std::tuple{3, 3, 3}, std::tuple{6, 7, 6}, std::tuple{-1, 0, 6},
                                              std::tuple{9, 0, 6}, std::tuple{0, 0, 0}}) {
        p01::VkfPlay_SetWbMode(int16_t(setting));
        EXPECT_EQ(d.modeCode, code) << setting;
        EXPECT_EQ(d.modeByte, byte) << setting;
    }
    p01::VkfPlay_SetBlackLevels(4, 40, 80, 120, 160);  // channels 2, 3, 1, 0
    EXPECT_EQ(std::vector<uint16_t>(d.black, d.black + 4), (std::vector<uint16_t>{40, 30, 10, 20}));
    p01::VkfPlay_SetFlashMix(0, 50);
    EXPECT_EQ(d.input.flashFlag, 0);
    p01::VkfPlay_SetFlashMix(30, 50);
    EXPECT_EQ(d.input.flashFlag, 1);
    p01::VkfPlay_SetFlashMix(0, 50);
    EXPECT_EQ(d.input.flashFlag, 1) << "only a reset clears the flash flag";
    int32_t counts[8] = {}, s2[8] = {}, s3[8] = {}, s1[8] = {}, s0[8] = {};
    counts[4] = 9;
    s2[4] = 2;
    s3[4] = 3;
    s1[4] = 1;
    s0[4] = 7;
    p01::VkfPlay_PutZoneSums(counts, s2, s3, s1, s0);
    EXPECT_EQ(d.zones.counts[4], 9);
    EXPECT_EQ(std::vector<int32_t>(d.zones.sums[4], d.zones.sums[4] + 4), (std::vector<int32_t>{7, 1, 2, 3}));
    p01::VkfPlay_ResetWhiteBalance();
    EXPECT_EQ(p01::AwbDevelopState().input.flashFlag, 0);
    EXPECT_EQ(p01::AwbDevelopState().zones.counts[4], 0);
}

TEST(P01AwbDevelop, CustomAndClickGainsComeFromTheirMeans)
{
    standardTable();
    p01::VkfPlay_SetWbMode(6);
    // Means of channels 0 ... 3: 200, 400, 400, 100 (sums over a count of 2, given as 2, 3, 1, 0).
    p01::VkfPlay_PutCustomMeans(2, 800, 200, 800, 400);
    int32_t g2 = 0, g3 = 0, g1 = 0, g0 = 0, k = 0;
    ASSERT_EQ(p01::VkfPlay_RunAwb(&g2, &g3, &g1, &g0, &k), 0);
    // f = (1100 / 4) << 10 = 281600.
    EXPECT_EQ(std::vector<int32_t>({g0, g1, g2, g3}), (std::vector<int32_t>{1408, 704, 704, 2816}));
    EXPECT_EQ(k, p01::VkfPlay_GainsToKelvin(p01::AwbEngine().slots[0], AwbGainSet{{1408, 704, 704, 2816}}));

    p01::VkfPlay_PutClickMeans(1, 0, 100, 100, 100);
    ASSERT_EQ(p01::VkfPlay_ClickResult(&g2, &g3, &g1, &g0, &k), 0);
    EXPECT_EQ(std::vector<int32_t>({g0, g1, g2, g3}), (std::vector<int32_t>{1700, 1024, 1024, 1500}))
        << "a zero mean gives the default gains";
}

TEST(P01AwbDevelop, TheAutomaticRunEvaluatesTheSumsHandedIn)
{
    standardTable();
    p01::VkfPlay_SetWbMode(0);
    int32_t counts[8] = {}, s2[8] = {}, s3[8] = {}, s1[8] = {}, s0[8] = {};
    // Nothing measured: the zone and block estimates fail and the whole-image one decides.
    int32_t g2 = 0, g3 = 0, g1 = 0, g0 = 0, k = 0;
    EXPECT_EQ(p01::VkfPlay_RunAwb(&g2, &g3, &g1, &g0, &k), 0);
    counts[2] = 40000;
    for (int32_t* s : {s0, s1, s2, s3})
        s[2] = 300 * 40000;
    p01::VkfPlay_PutZoneSums(counts, s2, s3, s1, s0);
    ASSERT_EQ(p01::VkfPlay_RunAwb(&g2, &g3, &g1, &g0, &k), 0);
    const AwbGainSet r = p01::AwbDevelopState().result;
    EXPECT_EQ(std::vector<int32_t>({g0, g1, g2, g3}), (std::vector<int32_t>{r.g[0], r.g[1], r.g[2], r.g[3]}));
    EXPECT_NE(r.g[0], 0);
}

TEST(P01AwbDevelop, SettingsArePresetRecordsOrTheAutomaticOnesAlongNormalisedX)
{
    standardTable();
    const p01::AwbAdjustTable& t = p01::AwbEngine().slots[0];
    // Preset 1: its record whole, the biases added to bytes 1 and 3 less record 0's (2 and 1).
    const p01::AwbSettings p = p01::AWBdrv_SettingsForGains(t, AwbGainSet{{1024, 1024, 1024, 1024}}, 1, 0);
    EXPECT_EQ(p.words[0], 33);
    EXPECT_EQ(p01::AwbDecodeCoefficient(p.words[4]), 512);
    EXPECT_EQ(std::vector<int>({p.byteOfD7(0), p.byteOfD7(1), p.byteOfD7(2), p.byteOfD7(3)}),
              (std::vector<int>{1, 2 + 5 - 2, 3, 4 - 3 - 1}));
    EXPECT_EQ(p01::AWBdrv_SettingsForGains(t, AwbGainSet{{1024, 1024, 1024, 1024}}, 9, 0).words[0], 77);
    // Gains of normalised x 150 lie halfway between records 1 (x 200) and 2 (x 100).
    const AwbGainSet mid{{int16_t(1048576 / 1024), int16_t(1048576 / 1068), 1024, 1024}};
    ASSERT_EQ(p01::gainsNormX(t, mid), 150);
    for (const auto& [type, flash] : {std::pair{0, 0}, std::pair{6, 0}, std::pair{2, 1}}) {
        const p01::AwbSettings s = p01::AWBdrv_SettingsForGains(t, mid, int16_t(type), uint8_t(flash));
        EXPECT_EQ(s.words[0], 77) << "D0 from record 0";
        const std::vector<int32_t> want = {1500, 200, 300, 400, 500, 600, 700, 800};
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(p01::AwbDecodeCoefficient(s.words[4 + i]), want[size_t(i)], 2) << type << " " << i;
        EXPECT_EQ(s.byteOfD7(0), 20);
        EXPECT_EQ(s.byteOfD7(2), -10);
        EXPECT_EQ(s.byteOfD7(1), 30 + 5 - 2);
    }
    // Beyond the first point record 1 whole.
    const AwbGainSet warm{{1024, 700, 1024, 1024}};
    EXPECT_EQ(p01::AwbDecodeCoefficient(p01::AWBdrv_SettingsForGains(t, warm, 0, 0).words[4]), 1000);
}

TEST(P01AwbDevelop, TheColourMatrixAndBytesOfAColourTemperature)
{
    standardTable();
    p01::VkfPlay_SetWbMode(1);
    int16_t m[12] = {};
    ASSERT_EQ(p01::VkfPlay_ColorMatrixForKelvin(5000, m), 0);
    // Preset 1's coefficients 512, 64, 32, 16, 8, 4, 2, 1 in the rows (K0, -K0, -K1, K1),
    // (K2 ... K5), (K6, -K6, -K7, K7).
    EXPECT_EQ(std::vector<int16_t>(m, m + 12), (std::vector<int16_t>{512, -512, -64, 64, 32, 16, 8, 4, 2, -2, -1, 1}));
    int16_t a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(p01::VkfPlay_ColorBytesForKelvin(5000, &a, &b, &c, &d), 0);
    EXPECT_EQ(std::vector<int16_t>({a, b, c, d}), (std::vector<int16_t>{1, 3, 5, 0}));
}

}  // namespace p01_awb_develop_test
