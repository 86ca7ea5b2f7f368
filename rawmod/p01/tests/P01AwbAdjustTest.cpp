// The adjustment unit of the EC404_301 white-balance engine: the table slots and their loading,
// gain sets and their chromaticity (a zero gain falls back to the table's default gains), coded
// coefficients, the line interpolations, the white locus walk and the conversions between gains
// and colour temperature, each against values worked out by hand from a small table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/P01AwbTables.h"

#include "AWBadj.h"

namespace p01_awb_adjust_test {

using p01::AwbAdjustTable;
using p01::AwbGainSet;
using p01test::tableWith;

// A table with the words given by byte offset; every other word 0.
// Anchors raw x -256 ... 256 onto 0 ... 256; Kelvin points at normalised x 230 ... 30.
const AwbAdjustTable kTable = tableWith({
    {34, {256, 200, -256, -200}},
    {66, {1800, 1024, 1024, 1500}},
    // Locus: three segments over x -300..-100, -80..100 and 100..300 (a gap at -100..-80).
    {146, {0, -1, 512, 10, -100, -300, 0, 0, -1024, 20, 100, -80, -1, 0, 0, 30, 300, 100}},
    {568, {230, 190, 150, 100, 60, 30}},
});

TEST(P01AwbAdjust, LoadingFillsSlotZeroAndBindsEveryUnit)
{
    p01::AwbResetEngine();
    std::vector<uint8_t> block(900, 0);
    const int16_t codec = 0x0301;
    std::memcpy(block.data(), &codec, 2);
    block[873] = 0x7F;
    block[874] = 0x55;  // behind the table
    p01::AwbEngine().integrationMode = 2;
    EXPECT_EQ(p01::AWBadj_LoadTable(block.data()), block.data() + 874);
    EXPECT_EQ(p01::VkfPlay_LoadAdjustTable(block.data()), 0);
    const p01::AwbEngineState& e = p01::AwbEngine();
    EXPECT_TRUE(e.slots[0].isEC301());
    EXPECT_EQ(uint16_t(e.slots[0].words[436]), 0x7F00);
    EXPECT_EQ(e.integrationMode, 0);
    for (const AwbAdjustTable* bound : {e.adjust, e.driver, e.tolerance, e.normalise, e.develop})
        EXPECT_EQ(bound, &e.slots[0]);
    EXPECT_EQ(p01::AWBadj_SelectTable(1), &e.slots[1]);
    EXPECT_EQ(p01::AWBadj_SelectTable(2), &e.slots[1]);
    EXPECT_EQ(p01::AWBadj_SelectTable(3), nullptr);
    EXPECT_EQ(e.slots[1].words[0], 0) << "slot 1 is never loaded";
    p01::AwbResetEngine();
    EXPECT_EQ(p01::AwbEngine().adjust, nullptr);
    EXPECT_EQ(p01::AwbEngine().slots[0].words[0], 0);
}

TEST(P01AwbAdjust, GainSetsAndTheirCoordinates)
{
    EXPECT_EQ(p01::AwbChannelValue(1024), 1024);
    EXPECT_EQ(p01::AwbChannelValue(2048), 512);
    EXPECT_EQ(p01::AwbChannelValue(700), 1048576 / 700);
    // A zero gain makes the set invalid: the table's default gains take its place.
    const AwbGainSet withZero{{1500, 0, 1024, 1024}};
    const AwbGainSet fallback = p01::AwbValidGains(withZero, kTable);
    EXPECT_EQ(std::vector<int16_t>(fallback.g, fallback.g + 4), (std::vector<int16_t>{1800, 1024, 1024, 1500}));
    const AwbGainSet good{{2048, 1024, 1024, 512}};
    EXPECT_EQ(p01::AwbValidGains(good, kTable).g[0], 2048);
    EXPECT_EQ(p01::gainsNormX(kTable, withZero), 0);
    EXPECT_EQ(p01::gainsNormX(kTable, AwbGainSet{{1024, 1024, 1000, 900}}), 0) << "equal gains 0 and 1";
    // Channel values 512 and 1024: raw x 512, normalised (512 + 256) x 256 / 512.
    EXPECT_EQ(p01::gainsNormX(kTable, good), 384);
    const p01::AwbXY gxy = p01::AwbGainsXY(good);
    EXPECT_EQ(gxy.x, 512);
    EXPECT_EQ(gxy.y, 2048 - 1024);
    // Means 100, 200, 300, 400: level 250, x = 100 x 1024 / 250, y the same.
    const int16_t means[4] = {100, 200, 300, 400};
    const p01::AwbXY mxy = p01::AwbMeansXY(means);
    EXPECT_EQ(mxy.x, 409);
    EXPECT_EQ(mxy.y, 409);
    const int16_t dark[4] = {0, 0, 0, 0};
    EXPECT_EQ(p01::AwbMeansXY(dark).x, 0);
    EXPECT_EQ(p01::normY(kTable, -200), 0);
    EXPECT_EQ(p01::normY(kTable, 200), 256);
    EXPECT_EQ(p01::denormX(kTable, 128), 0);
    EXPECT_EQ(p01::denormY(kTable, 64), -100);
    EXPECT_EQ(p01::normX(AwbAdjustTable{}, 100), 0) << "equal anchors";
}

TEST(P01AwbAdjust, CodedCoefficients)
{
    struct Case {
        int32_t value;
        uint16_t code;
        int32_t decoded;
    };
    for (const Case c : {Case{1500, 0x12EE, 1500}, Case{-3000, 0x2D12, -3000}, Case{2047, 0x13FF, 2046},
                         Case{-1024, 0x0C00, -1024}, Case{1023, 0x03FF, 1023}, Case{-4096, 0x2C00, -4096}}) {
        EXPECT_EQ(p01::AwbEncodeCoefficient(c.value), c.code) << c.value;
        EXPECT_EQ(p01::AwbDecodeCoefficient(c.code), c.decoded) << c.value;
    }
    EXPECT_EQ(p01::AwbEncodeCoefficient(5000), uint16_t(5000)) << "out of range: the low 16 bits";
}

TEST(P01AwbAdjust, InterpolationsAndTheLocus)
{
    EXPECT_EQ(p01::interp16(0, 100, 0, 1000, 50, 1024), 500);
    EXPECT_EQ(p01::interp16(10, 10, 100, 301, 999, 1024), 200) << "equal x: the mean";
    EXPECT_EQ(p01::interp16(0, 1, 0, 1000, 32000, 1024), 32767);
    EXPECT_EQ(p01::interp16(0, 1, 0, -1000, 32000, 1024), -32768);
    EXPECT_EQ(p01::interp(0, 100, 0, 100000, 250, 1024), 250000) << "no clamp on 32 bits";

    // Segment 0 (slope 0.5, offset 10) for x up to -100 and below its range; segment 1 (slope
    // -1, offset 20) over -80 ... 100; segment 2 (offset 30) above; the gap takes segment 0.
    EXPECT_EQ(p01::locusY(kTable, -500), 10 + 512 * -500 / 1024);
    EXPECT_EQ(p01::locusY(kTable, -200), 10 - 100);
    EXPECT_EQ(p01::locusY(kTable, -90), 10 + 512 * -90 / 1024);
    EXPECT_EQ(p01::locusY(kTable, 50), 20 - 50);
    EXPECT_EQ(p01::locusY(kTable, 250), 30);
    EXPECT_EQ(p01::locusY(kTable, 999), 30);
}

TEST(P01AwbAdjust, ColourTemperatureAndGains)
{
    // Gains of 4000 K: normalised 150, raw x 44, h 22.
    const AwbGainSet g4000 = p01::VkfPlay_KelvinToGains(kTable, 4000);
    EXPECT_EQ(std::vector<int16_t>(g4000.g, g4000.g + 4), (std::vector<int16_t>{1046, 1002, 1024, 1024}));
    // 7300 K and beyond extrapolate the last segment (6500 ... 7300 over normalised 60 ... 30).
    const AwbGainSet g8100 = p01::VkfPlay_KelvinToGains(kTable, 8100);
    EXPECT_EQ(g8100.g[2], 1024);
    EXPECT_EQ(g8100.g[3], 1024);
    EXPECT_EQ(g8100.g[0] + g8100.g[1], 2048);
    // 8100 K: normalised 30 - 30 x 800 / 800 = 0, raw x -256, h -128.
    EXPECT_EQ(g8100.g[0], 896);
    // Back: the gains of 4000 K give 4000 K within the rounding of their channel values.
    // Equal gains 0 and 1 have normalised x 0, below the last point: the 6500 ... 7300 K segment
    // extrapolated, slope 32 x -800 / 30 = -853 (in 1/32), 7300 + 853 x 30 / 32.
    EXPECT_EQ(p01::VkfPlay_GainsToKelvin(kTable, AwbGainSet{{1024, 1024, 1024, 1024}}), 8099);
    const int16_t k4000 = p01::VkfPlay_GainsToKelvin(kTable, g4000);
    EXPECT_NEAR(k4000, 4000, 60);
    // Above the first point: the first segment extrapolated.
    const AwbGainSet warm{{1300, 800, 1024, 1024}};
    const int32_t n = p01::gainsNormX(kTable, warm);
    ASSERT_GT(n, 230);
    EXPECT_EQ(p01::VkfPlay_GainsToKelvin(kTable, warm), int16_t(2400 + (3200 - 2400) * (n - 230) / (190 - 230)));
}

}  // namespace p01_awb_adjust_test
