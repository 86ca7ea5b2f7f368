// The white-balance preparation of a develop over a sensor plane: black level, integration of
// every light-source mode, subtraction, and the gains of each white-balance setting, checked
// against the scene the plane was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "awb/AwbLibrary.h"
#include "awb/qlAwbEvaluate.h"
#include "awb/qlAwbIntegration.h"
#include "qlEC139Profile.h"
#include "support/AwbFixtures.h"

namespace {

constexpr int kWidth = 320, kHeight = 256;
constexpr uint16_t kBlack = 256;
constexpr uint32_t kKey = 0x5A3C96E1;

// The CFA channel of a sample, written out: top-left 1, top-right 0, bottom-left 3,
// bottom-right 2.
int ChannelAt(int row, int column)
{
    if (row % 2 == 0)
        return column % 2 == 0 ? 1 : 0;
    return column % 2 == 0 ? 3 : 2;
}

struct Scene {
    double grey = 1200;
    double light[4] = {1.0, 1.4, 0.6, 1.0};  // a light source's channel gains on the mosaic
};

struct AwbDevelop : ::testing::Test {
    AwbTestTable table;
    AwbLibrary library{kTestAwbGeneration};
    std::unique_ptr<qlDevelopInfo> info = std::make_unique<qlDevelopInfo>();
    AwbTestPlane plane{kWidth, kHeight, kBlack};
    int16_t awbDone = 0;
    int32_t sums[4] = {}, counts[4] = {};
    std::unique_ptr<AwbWorkArea> work = std::make_unique<AwbWorkArea>();
    int16_t result[29] = {};

    void SetUp() override
    {
        // The black level reaches the integration as its level offset (a quarter of it).
        for (int w = 39; w <= 42; ++w)
            table.Set(w, kBlack / 4);
        // Sensor area in the integration unit's rows: two of them for every five sensor rows.
        table.Set(882, 16);
        table.Set(883, 0);
        table.Set(884, 288);
        table.Set(885, 96);
        std::memset(info.get(), 0, sizeof *info);
        info->codecId = 0x1400000;
        qlcImgLayout& s = info->sensor;
        s.recordSize = 34;
        s.width = kWidth;
        s.height = kHeight;
        s.left = 16;
        s.top = 0;
        s.right = 303;
        s.bottom = 245;
        s.left2 = 0;
        s.right2 = 8;
        s.top2 = 0;
        s.bottom2 = 255;
    }
    void Paint(const Scene& scene)
    {
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c)
                plane.At(r, c) = c < 8 ? kBlack : uint16_t(kBlack + std::lround(scene.grey * scene.light[ChannelAt(r, c)]));
    }
    // With the fixture's library, or another generation's.
    int32_t Prepare(qlcDevelopParams& block, AwbLibrary* other = nullptr)
    {
        const std::vector<uint8_t> wb = table.Block();
        std::memcpy(info->wbBlock, wb.data(), wb.size());
        qlAwbPreparation p{other ? *other : library, *info, kKey, awbDone, sums, counts, *work, result,
                           [this](int32_t*) { return &plane.stream; }};
        return qlAwbPrepareWhiteBalance(p, block);
    }
    static qlcDevelopParams Block(int32_t setting)
    {
        qlcDevelopParams b{};
        b.wbSetting = setting;
        b.matrixOption = 1;
        return b;
    }
    // Each channel's developed level: gain times the scene's level of that channel.
    static void ExpectNeutral(const qlcDevelopParams& b, const Scene& scene)
    {
        ASSERT_EQ(b.wbGiven, 1);
        // Gains in cell order: top-left (1), top-right (0), bottom-left (3), bottom-right (2).
        const double level[4] = {b.wbGains[0] * scene.light[1], b.wbGains[1] * scene.light[0],
                                 b.wbGains[2] * scene.light[3], b.wbGains[3] * scene.light[2]};
        const double mean = (level[0] + level[1] + level[2] + level[3]) / 4;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(level[i] / mean, 1.0, 0.03) << "cell sample " << i;
    }
};

TEST_F(AwbDevelop, AutoWhiteBalanceNeutralisesAGreyScene)
{
    // Light sources on the camera's white locus (red and blue summing to twice the green).
    for (const double red : {1.4, 1.0, 0.7}) {
        Scene scene;
        scene.light[1] = red;
        scene.light[2] = 2 - red;
        Paint(scene);
        awbDone = 0;
        qlcDevelopParams b = Block(0);
        ASSERT_EQ(Prepare(b), 0) << red;
        ExpectNeutral(b, scene);
        // The black level is measured once per channel and taken off the whole plane.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sums[c] / counts[c], kBlack);
        EXPECT_EQ(plane.At(100, 101), uint16_t(std::lround(scene.grey * scene.light[0])));
        EXPECT_EQ(plane.At(3, 3), 0);  // the strip itself
        EXPECT_EQ(awbDone, 1);
    }
}

TEST_F(AwbDevelop, LaterDevelopsEvaluateFromTheStatisticsWithoutReadingThePlaneAgain)
{
    Scene scene;
    Paint(scene);
    qlcDevelopParams first = Block(0);
    ASSERT_EQ(Prepare(first), 0);
    const int reads = plane.reads;
    qlcDevelopParams again = Block(0);
    ASSERT_EQ(Prepare(again), 0);
    EXPECT_EQ(plane.reads, reads);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(again.wbGains[i], first.wbGains[i]);
    // A block that brings its own gains keeps them and is not evaluated.
    qlcDevelopParams given = Block(0);
    given.wbGiven = 1;
    given.wbGains[0] = given.wbGains[1] = given.wbGains[2] = given.wbGains[3] = 1024;
    ASSERT_EQ(Prepare(given), 0);
    EXPECT_EQ(given.wbGains[0], 1024);
    EXPECT_EQ(given.wbGains[3], 1024);
}

TEST_F(AwbDevelop, APresetTypeHoldsTheGainsInsideItsRange)
{
    // Type 1 clamps to x 0 ... 100: the scene's reddish point (x about 350) comes back to 100.
    table.Set(328, 0);
    table.Set(338, 100);
    Scene scene;
    Paint(scene);
    qlcDevelopParams b = Block(1);
    ASSERT_EQ(Prepare(b), 0);
    AwbTestTable plain;
    AwbAdjTable t = awbAdjTableOf(plain);
    AwbStatus status;
    library.adj.SetEvalTable(&t, &status);
    const AwbGains g{{uint16_t(b.wbGains[1]), uint16_t(b.wbGains[0]), uint16_t(b.wbGains[3]), uint16_t(b.wbGains[2])}};
    int16_t x = 0, y = 0;
    ASSERT_EQ(library.adj.GainsToCoords(g, &x, &y), 0);
    EXPECT_NEAR(x, 100, 3);
}

// The gains a preset setting gives where the scene offers nothing to measure: the type's preset record (for the flash setting the flash record of the light
// code), at the final mean of 1280 times the scaling that the gain level against the type's
// reference record asks for, in cell order.
struct PresetCase {
    int32_t setting;
    int record;        // first word of the record the setting stands for
    int reference;     // first word of the record its gain level is measured against
    int16_t flashFired;  // shot word 13
    uint16_t lightCode;  // camera-settings word 28
};

TEST_F(AwbDevelop, EachPresetSettingGivesTheGainsOfItsRecord)
{
    // Settings 1-4 are types 1-4, 14 type 5, 17 type 11 (which the task enters as its type 10),
    // 5 the flash type with the record of its light code: 1 when the flash did not fire.
    const PresetCase cases[] = {
        {1, 56, 56, 0, 0},    {2, 60, 60, 0, 0},    {3, 64, 64, 0, 0},     {4, 68, 68, 0, 0},
        {14, 72, 72, 0, 0},   {17, 80, 80, 0, 0},   {5, 88, 56, 0, 133},   {5, 96, 56, 1, 133},
        {5, 116, 56, 1, 140}, {5, 92, 56, 1, 135},  {5, 100, 56, 1, 77},
        // Auto at scene level 0: all of auto A's record.
        {0, 48, 56, 0, 0},
    };
    // Nothing to measure: every cell below the zones' lowest level, or every cell above their
    // highest one (the plane at the top of its 12 bits).
    for (const uint16_t fill : {kBlack, uint16_t(4095)}) {
        for (const PresetCase& k : cases) {
            for (int r = 0; r < kHeight; ++r)
                for (int c = 8; c < kWidth; ++c)
                    plane.At(r, c) = fill;
            awbDone = 0;
            info->shot[13] = uint16_t(k.flashFired);
            info->cameraSettings[28] = k.lightCode;
            qlcDevelopParams b = Block(k.setting);
            ASSERT_EQ(Prepare(b), 0) << k.setting;
            ASSERT_EQ(b.wbGiven, 1);
            // Each record relative to its own mean.
            double g[4], ref[4], gm = 0, rm = 0;
            for (int c = 0; c < 4; ++c) {
                g[c] = table.w[size_t(k.record + c)];
                ref[c] = table.w[size_t(k.reference + c)];
                gm += g[c] / 4;
                rm += ref[c] / 4;
            }
            // Gain level: the greens and channel 1 weigh 3, channel 2 weighs 1; held in 870 ... 1024.
            double level = 0;
            const double weight[4] = {3, 3, 1, 3};
            for (int c = 0; c < 4; ++c)
                level += weight[c] * (g[c] / gm) / (ref[c] / rm) * 1024 / 10;
            level = std::clamp(level, 870.0, 1024.0);
            const double e = std::clamp(1024 * 1024 / level, 1024.0, 1229.0);
            const double want[4] = {g[1], g[0], g[3], g[2]};  // cell order
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(b.wbGains[i], want[i] / gm * 1280 * e / 1024, want[i] / gm * 1280 * 0.01)
                    << "fill " << fill << " setting " << k.setting << " record " << k.record << " cell sample " << i;
        }
    }
}

// A colour temperature is placed on the table's six temperature points (x falling from 600 to
// -600 as the temperature rises from 2000 to 10000 K, straight between them), the tint moves it
// off the locus by tint x 20 x the span (here 512) / 1024, and its gains are the reciprocal
// levels of that point at a mean of 1280. Temperatures and tints outside the develop library's
// settings (2000 ... 10000 K, -100 ... 100) are refused.
TEST_F(AwbDevelop, AColourTemperatureAndTintGiveTheGainsOfTheirPoint)
{
    table.Set(22, 512);
    table.Set(26, 512);
    struct {
        int32_t temperature, tint;
        double x;
    } const cases[] = {
        {2000, 0, 600},   {10000, 0, -600},  // the ends of the range
        {3000, 0, 300},   {4700, 0, 100 - 200.0 * 7 / 15}, {7000, 0, -300},
        {5500, 3, -100},  {4000, -4, 100},
    };
    awbDone = 1;  // the plane is never read
    for (const auto& k : cases) {
        qlcDevelopParams b = Block(9);
        std::memcpy(reinterpret_cast<uint8_t*>(&b) + 36, &k.temperature, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&b) + 40, &k.tint, 4);
        ASSERT_EQ(Prepare(b), 0) << k.temperature;
        const std::array<double, 4> level = awbTestLevels(int(std::lround(k.x)), 10 * k.tint);
        double mean = 0;
        for (double l : level)
            mean += 1 / l / 4;
        const int channel[4] = {1, 0, 3, 2};  // of each cell sample
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(b.wbGains[i], 1280 / level[size_t(channel[i])] / mean, 1280 * 0.01)
                << "temperature " << k.temperature << " tint " << k.tint << " cell sample " << i;
    }
    const struct {
        int32_t temperature, tint;
    } refused[] = {{0, 0}, {1999, 0}, {10001, 0}, {5200, -101}, {5200, 101}};
    for (const auto& k : refused) {
        qlcDevelopParams b = Block(9);
        std::memcpy(reinterpret_cast<uint8_t*>(&b) + 36, &k.temperature, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&b) + 40, &k.tint, 4);
        EXPECT_EQ(Prepare(b), 96) << "temperature " << k.temperature << " tint " << k.tint;
        EXPECT_EQ(b.wbGiven, 0);
    }
    EXPECT_EQ(plane.reads, 0);
}

TEST_F(AwbDevelop, AClickOnAGreyPatchMakesItNeutral)
{
    Scene scene;
    Paint(scene);
    qlcDevelopParams b = Block(-1);
    std::memcpy(reinterpret_cast<uint8_t*>(&b) + 32, &kAwbNoClickPoint, 4);
    EXPECT_EQ(Prepare(b), 96);
    EXPECT_EQ(b.wbGiven, 0);
    const int32_t point = (100 << 16) | 80;
    std::memcpy(reinterpret_cast<uint8_t*>(&b) + 32, &point, 4);
    ASSERT_EQ(Prepare(b), 0);
    ExpectNeutral(b, scene);
    // A patch reaching past any side of the plane is moved onto it (the active area starts at
    // column 16, row 0): a click at the picture's edge develops with the gains of the patch there.
    for (const int32_t outside : {(300 << 16) | 240, (-7 << 16) | 80, (100 << 16) | 9, (295 << 16) | 80,
                                  (100 << 16) | 247, (100 << 16) | 0xFFFF}) {
        qlcDevelopParams edge = Block(-1);
        std::memcpy(reinterpret_cast<uint8_t*>(&edge) + 32, &outside, 4);
        EXPECT_EQ(Prepare(edge), 0) << std::hex << outside;
        EXPECT_EQ(edge.wbGiven, 1) << std::hex << outside;
    }
}

// A 20 x 20 patch under another light at the click point: the EC139 library takes the point as
// the patch's top-left corner and balances that light; the reference centres its patch there,
// where it sees mostly the light around.
TEST_F(AwbDevelop, TheEC139ClickPatchStartsAtThePoint)
{
    Scene around, patch;
    patch.light[1] = 0.7, patch.light[2] = 1.3;
    Paint(around);
    const int left = 16, x = 120, y = 80;  // the point from the active area's origin (column 16, row 0)
    for (int r = y; r < y + 20; ++r)
        for (int c = left + x; c < left + x + 20; ++c)
            plane.At(r, c) = uint16_t(kBlack + std::lround(patch.grey * patch.light[ChannelAt(r, c)]));
    AwbGeneration ways = kTestAwbGeneration;
    ways.switches = kEC139AwbGeneration.switches;
    AwbLibrary ec139(ways);
    const int32_t point = (x << 16) | y;
    qlcDevelopParams corner = Block(-1), centred = Block(-1);
    std::memcpy(reinterpret_cast<uint8_t*>(&corner) + 32, &point, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&centred) + 32, &point, 4);
    ASSERT_EQ(Prepare(corner, &ec139), 0);
    ExpectNeutral(corner, patch);
    ASSERT_EQ(Prepare(centred), 0);
    ASSERT_EQ(centred.wbGiven, 1);
    EXPECT_LT(centred.wbGains[0], corner.wbGains[0] * 0.9) << "a quarter of the centred patch is the patch's light";
}

// The camera's white sample: 8 x 8 12-bit samples packed most significant bit first, six
// 16-bit words to eight samples, each 32-bit word scrambled with the module's key.
std::array<uint8_t, 118> WhiteSample(const uint16_t samples[64], uint16_t blackQuarter)
{
    std::array<uint8_t, 118> r{};
    auto put = [&r](int word, uint16_t v) {
        r[size_t(2 * word)] = uint8_t(v);
        r[size_t(2 * word + 1)] = uint8_t(v >> 8);
    };
    put(1, 8);
    put(2, 8);
    put(5, 12);
    std::vector<int> bits;
    for (int i = 0; i < 64; ++i)
        for (int b = 11; b >= 0; --b)
            bits.push_back((samples[i] >> b) & 1);
    for (int word = 0; word < 48; ++word) {
        uint16_t v = 0;
        for (int b = 0; b < 16; ++b)
            v = uint16_t(v << 1 | bits[size_t(16 * word + b)]);
        put(6 + word, v);
    }
    for (int i = 0; i < 24; ++i) {
        uint8_t* p = &r[size_t(12 + 4 * i)];
        const uint32_t v = (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) ^ kKey;
        for (int k = 0; k < 4; ++k)
            p[k] = uint8_t(v >> (8 * k));
    }
    for (int c = 0; c < 4; ++c)
        put(55 + c, blackQuarter);
    return r;
}

TEST_F(AwbDevelop, CustomWhiteBalanceNeutralisesTheCamerasWhiteSample)
{
    Scene scene;
    Paint(scene);
    uint16_t samples[64];
    for (int i = 0; i < 64; ++i)
        samples[i] = uint16_t(kBlack + std::lround(1000 * scene.light[ChannelAt(i / 8, i % 8)]));
    const auto record = WhiteSample(samples, kBlack / 4);
    std::memcpy(info->r1030, record.data(), record.size());
    uint16_t unpacked[64];
    ASSERT_EQ(qlAwbUnpackWhiteSample(record.data(), kKey, unpacked), 0);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(unpacked[i], samples[i]) << i;
    qlcDevelopParams b = Block(6);
    ASSERT_EQ(Prepare(b), 0);
    ExpectNeutral(b, scene);
    // A sample larger than its record is refused, also one whose sides multiply past 32 bits.
    for (const auto& [w, h] : {std::pair<uint16_t, uint16_t>{9, 8}, {8, 0}, {0xFFFF, 0xFFFF}, {1, 0x8000}}) {
        auto big = record;
        big[2] = uint8_t(w), big[3] = uint8_t(w >> 8);
        big[4] = uint8_t(h), big[5] = uint8_t(h >> 8);
        std::memcpy(info->r1030, big.data(), big.size());
        qlcDevelopParams refused = Block(15);
        EXPECT_EQ(Prepare(refused), 96) << w << " x " << h;
        EXPECT_EQ(refused.wbGiven, 0);
    }
}

TEST_F(AwbDevelop, SettingsOutsideTheTableAreRefused)
{
    Scene scene;
    Paint(scene);
    for (const int setting : {7, 8, 10, 13, 18}) {
        qlcDevelopParams b = Block(setting);
        EXPECT_EQ(Prepare(b), 96) << setting;
        EXPECT_EQ(b.wbGiven, 0);
    }
}

TEST_F(AwbDevelop, AFailedReadLeavesThePlaneAndTheStatisticsToTheNextDevelop)
{
    Scene scene;
    Paint(scene);
    const std::vector<uint16_t> before = plane.samples;
    // The black-level strip, the integration and the subtraction each read the plane; fail a
    // read inside the subtraction's pass.
    plane.failRead = 300;
    qlcDevelopParams b = Block(0);
    EXPECT_NE(Prepare(b), 0);
    EXPECT_EQ(awbDone, 0);
    EXPECT_EQ(plane.samples, before);
    // A write failing halfway through is undone.
    plane.failRead = 0;
    plane.reads = 0;
    plane.failWrite = 100;
    EXPECT_NE(Prepare(b), 0);
    EXPECT_EQ(awbDone, 0);
    EXPECT_EQ(plane.samples, before);
    plane.failWrite = 0;
    ASSERT_EQ(Prepare(b), 0);
    ExpectNeutral(b, scene);
}

TEST_F(AwbDevelop, ArbitraryCameraTablesAreRefusedOrEvaluatedInsideThePlane)
{
    // Whatever a damaged file's table and records say, the preparation reads inside the plane
    // and the records and ends with a result code; the sanitizer builds watch the reads.
    Scene scene;
    std::mt19937 draw(20261217);
    const AwbTestTable good;
    for (int run = 0; run < 40; ++run) {
        Paint(scene);
        table = good;
        for (int i = 0; i < 120; ++i)
            table.Set(int(draw() % 975), int(int16_t(draw())));
        // And whatever its white sample, camera information and shot records hold.
        for (uint16_t& v : info->r1030)
            v = uint16_t(draw());
        for (uint8_t& v : info->cameraInfo)
            v = uint8_t(draw());
        for (uint16_t& v : info->shot)
            v = uint16_t(draw());
        for (const int setting : {0, 1, 5, 17, -1, 6, 9}) {
            awbDone = 0;
            qlcDevelopParams b = Block(setting);
            const int32_t point = (100 << 16) | 80;
            std::memcpy(reinterpret_cast<uint8_t*>(&b) + 32, &point, 4);
            const int32_t s = Prepare(b);
            EXPECT_TRUE(s == 0 || s == 2 || s == 96) << run << " " << setting << " " << s;
        }
    }
}

}  // namespace
