// The develop settings and white balance of an EC223 develop: the settings map over the caller's
// block and the settings at capture, and the white balance from a clicked point, a preset and a
// colour temperature, each checked against values worked out by hand from the rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "qlEC223Settings.h"
#include "qlEC223WhiteBalance.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"

// Fields of packed records are compared by value (+field): a reference to one may be misaligned.

using namespace ec223;

namespace {

// Holds the inputs of one call and the user block it changes in place. A test sets fields on user
// or info, calls map, then reads what the map left in user.
struct Develop {
    std::vector<uint8_t> block = std::vector<uint8_t>(QL_EC223_PARAMS_BYTES, 0);
    std::unique_ptr<qlVK2developInfo> info = std::make_unique<qlVK2developInfo>();
    qlEC223UserParams user{};

    explicit Develop(uint16_t valuesGiven = 1)
    {
        std::memset(info.get(), 0, sizeof *info);
        // A 0 here makes the map take the settings at capture, a 1 those in user.
        std::memcpy(block.data() + QL_EC223_VALUES_GIVEN_OFFSET, &valuesGiven, 2);
    }
    int32_t map(int32_t kind = 0) { return qlMapDevelopSettings(block.data(), *info, kind, &user); }
};

// Code 9 becomes effect 15, whose level follows word 15: the neutral 5 less 1 is 4. Effects 8 and
// 1 fix the level at 4 and 5, so the step of 2 in those rows leaves no trace. An unknown code
// returns 7, a step outside -2 to 2 returns 96.
TEST(EC223Settings, TakesTheSettingsAtCaptureWhenTheCallerGivesNone)
{
    const struct {
        const char* what;
        uint16_t code;
        int16_t steps[3];  // camera settings words 13, 14, 15
        int32_t status, effect, levelC;
    } cases[] = {
        {"monochrome code 9 keeps its level", 9, {1, -2, -1}, 0, 15, 4},
        {"code 2 develops at level 4", 2, {0, 0, 2}, 0, 8, 4},
        {"code 12 at the neutral level", 12, {0, 0, 2}, 0, 1, 5},
        {"code 7 is not known", 7, {0, 0, 0}, 7, 0, 0},
        {"the code is looked at before the steps", 8, {9, 9, 9}, 7, 0, 0},
        {"a step beyond 2", 0, {0, 3, 0}, 96, 0, 0},
        {"a step below -2", 0, {-3, 0, 0}, 96, 0, 0},
    };
    for (const auto& c : cases) {
        Develop d(0);
        d.info->block1D[2] = c.code;
        d.info->shotInfo[7] = 4;
        // Negative steps are stored in unsigned words, -2 as 65534, so the map has to read them
        // back as signed for stepB to match.
        for (int i = 0; i < 3; ++i)
            d.info->cameraSettings[13 + i] = uint16_t(c.steps[i]);
        // Nonzero values are planted so that the zeros expected below can only come from the map
        // clearing them.
        d.user.exposure = 7;
        d.user.plainDevelop = 1;
        d.user.word2 = 1;
        EXPECT_EQ(d.map(), c.status) << c.what;
        if (c.status)
            continue;
        EXPECT_EQ(+d.user.colourEffect, c.effect) << c.what;
        EXPECT_EQ(+d.user.levelC, c.levelC) << c.what;
        EXPECT_EQ(+d.user.stepA, c.steps[0]) << c.what;
        EXPECT_EQ(+d.user.stepB, c.steps[1]) << c.what;
        EXPECT_EQ(+d.user.wbMode, 4) << c.what;
        EXPECT_EQ(+d.user.exposure, 0) << c.what << ": the user's block is cleared";
        EXPECT_EQ(+d.user.plainDevelop, 0) << c.what;
        EXPECT_EQ(+d.user.word2, 0) << c.what;
        EXPECT_EQ(+d.user.word62, 1) << c.what;
    }
}

// The scale is 32 for 10: 1 gives 3.2 and becomes 3, while -3 gives -9.6 and becomes -10, where
// cutting off the fraction would leave -9. The plain switch forces the exposure to 0.
TEST(EC223Settings, ScalesTheExposureRoundingHalfAwayFromZero)
{
    const struct {
        int32_t exposure;
        int16_t plain;
        int32_t expected;
    } cases[] = {{10, 0, 32}, {-10, 0, -32}, {1, 0, 3}, {-3, 0, -10}, {5, 0, 16}, {0, 0, 0}, {10, 1, 0}};
    for (const auto& c : cases) {
        Develop d;
        d.user.exposure = c.exposure;
        d.user.plainDevelop = c.plain;
        ASSERT_EQ(d.map(), 0);
        EXPECT_EQ(+d.user.exposure, c.expected) << c.exposure << (c.plain ? " plain" : "");
    }
}

TEST(EC223Settings, ColourEffectsSetTheLevelAndTheWhiteBalance)
{
    const struct {
        int32_t effect, status, levelC;
    } cases[] = {{0, 0, 5}, {1, 0, 5}, {7, 0, 5}, {12, 0, 5}, {8, 0, 4}, {15, 0, 9},
                 {3, 96, 0}, {6, 96, 0}, {13, 96, 0}, {14, 96, 0}, {16, 96, 0}, {-1, 96, 0}};
    for (const auto& c : cases) {
        Develop d;
        d.user.colourEffect = c.effect;
        // The 9 differs from both fixed levels, so it shows that effect 15 keeps the user's level
        // while 0, 1, 7 and 12 put 5 in its place and 8 puts 4.
        d.user.levelC = 9;
        EXPECT_EQ(d.map(), c.status) << c.effect;
        if (!c.status) {
            EXPECT_EQ(+d.user.levelC, c.levelC) << c.effect;
        }
    }

    // The monochrome effects develop from the first preset, computed again however valid the
    // stored result was.
    for (int32_t effect : {4, 5}) {
        Develop d;
        d.user.colourEffect = effect;
        d.user.wbMode = 2;
        d.user.wbResult = {1, 1, 2, 3, 4, 5, 6};
        ASSERT_EQ(d.map(), 0);
        EXPECT_EQ(+d.user.wbMode, 0);
        EXPECT_EQ(+d.user.wbResult.wbDone, 0);
        EXPECT_EQ(+d.user.wbResult.wbGainB, 4) << "only the flag is cleared";
    }
}

TEST(EC223Settings, KeepsOnlyAResultMarkedExactlyValidAndTakesTheShotsMode)
{
    Develop kept;
    kept.user.wbResult = {1, 10, 20, 30, 40, 50, 60};
    ASSERT_EQ(kept.map(), 0);
    EXPECT_EQ(+kept.user.wbResult.wbTint, 60);

    Develop cleared;
    // Being nonzero is not enough: a flag of 2 wipes the whole record, whereas the monochrome
    // effects above clear just the flag.
    cleared.user.wbResult = {2, 10, 20, 30, 40, 50, 60};
    ASSERT_EQ(cleared.map(), 0);
    const qlWbResult zero{};
    EXPECT_EQ(std::memcmp(&cleared.user.wbResult, &zero, sizeof zero), 0);

    // User mode 6 gives way to the 3 held in shot word 7.
    Develop asShot;
    asShot.user.wbMode = 6;
    asShot.info->shotInfo[7] = 3;
    asShot.user.plainDevelop = 1;
    ASSERT_EQ(asShot.map(3), 0);
    EXPECT_EQ(+asShot.user.wbMode, 3);
    EXPECT_EQ(+asShot.user.plainDevelop, 0) << "kind 3 develops without the plain switch";
}

// A colour record with a calibration and locus to work the examples out by hand.
std::vector<uint8_t> colourRecord()
{
    std::vector<uint8_t> r(692, 0);
    const auto put = [&r](uint32_t at, int32_t v) { std::memcpy(r.data() + at, &v, 4); };
    put(360, 64);                   // black level
    put(372, 10), put(376, -5);     // T0, U0
    put(388, 200), put(392, 200);   // P1
    put(396, 100), put(400, 200);   // centre
    put(404, 100), put(408, 300);   // P2
    put(460, 100);                  // tint scale
    // A 2 x 2 matrix in units of 1/1024. The offset from the centre passes through it, then T0 and
    // U0 are added: (200, -100) gives 200 - 50 + 10 = 160 and -50 - 200 - 5 = -255.
    put(464, 1024), put(468, 512), put(472, -256), put(476, 2048);
    // Each row is slope, offset, upper end, lower end, and the value is slope x t / 1024 + offset.
    // No row covers 501 to 599, the gap the locus test probes.
    const int32_t segments[4][4] = {{100, 5, 0, -1000}, {-50, 7, 500, 1}, {0, 0, 900, 600}, {10, 3, 2000, 901}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            put(480 + 24 * k + 4 * i, segments[k][i]);
    // Entries at the same index pair a position with a temperature, and values in between are
    // interpolated: 3500 lies halfway between 3000 and 4000, so at -100.
    const int32_t tempX[6] = {-400, -200, 0, 200, 400, 700}, tempK[6] = {2000, 3000, 4000, 5000, 7000, 10000};
    for (int i = 0; i < 6; ++i)
        put(576 + 4 * i, tempX[i]), put(600 + 4 * i, tempK[i]);
    // Ten presets of eight words, 32 bytes apart. The value 1000 x entry + word shows which entry
    // and which word a result came from.
    for (int k = 0; k < 10; ++k)
        for (int f = 0; f < 8; ++f)
            put(8 + 32 * k + 4 * f, 1000 * k + f);
    return r;
}

// Averages come in the order green, red, blue, green. The gains are scaled until their mean, with
// green counted twice, is 1280: (2 x 1127 + 702 + 1408) / 4 = 1091, and red becomes 702 x 1280 /
// 1091 = 823.
TEST(EC223WhiteBalance, CoordinatesAndGainsOfChannelAverages)
{
    int32_t x = -1, y = -1;
    const int32_t grey[4] = {1000, 1000, 1000, 1000};
    ASSERT_EQ(qlWbAveragesToCoords(grey, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1362);
    qlWbResult r = kDefaultWbResult;
    ASSERT_EQ(qlWbCoordsToGains(x, y, &r), 0);
    EXPECT_EQ(+r.wbGainR, 1280);
    EXPECT_EQ(+r.wbGainG1, 1280);
    EXPECT_EQ(+r.wbGainG2, 1280);
    EXPECT_EQ(+r.wbGainB, 1280);
    EXPECT_EQ(+r.wbDone, 1) << "the other fields stay";

    // Green 500, red 800, blue 400: A 1597, D 798, B = C = 500; P 1049, Q 649, R 1198, S 500;
    // sum 3396, n 424; levels 602, 966, 482; gains 1127, 702, 1408, their mean 1091.
    const int32_t warm[4] = {500, 800, 400, 500};
    ASSERT_EQ(qlWbAveragesToCoords(warm, &x, &y), 0);
    EXPECT_EQ(x, 966);
    EXPECT_EQ(y, 1686);
    ASSERT_EQ(qlWbCoordsToGains(x, y, &r), 0);
    EXPECT_EQ(+r.wbGainR, 823);
    EXPECT_EQ(+r.wbGainG1, 1322);
    EXPECT_EQ(+r.wbGainB, 1651);

    const int32_t black[4] = {0, 0, 0, 0};
    EXPECT_EQ(qlWbAveragesToCoords(black, &x, &y), 96);
    EXPECT_EQ(qlWbCoordsToGains(0, 4096, &r), 96) << "no green level";
    EXPECT_EQ(+r.wbGainR, 823) << "a refused white point leaves the gains";
}

TEST(EC223WhiteBalance, MapsCoordinatesAndFollowsTheLocus)
{
    const std::vector<uint8_t> w = colourRecord();
    int32_t t = 0, u = 0;
    ASSERT_EQ(qlWbMapCoords(300, 100, w.data(), &t, &u), 0);
    EXPECT_EQ(t, 160);   // 200 - 50 + 10
    EXPECT_EQ(u, -255);  // -5 - 50 - 200
    // Moving P2 to (300, 200) puts it on one line with P1 and the centre, so the two directions
    // from the centre no longer span a plane.
    std::vector<uint8_t> collinear = w;
    const int32_t p2x = 300, p2y = 200;
    std::memcpy(collinear.data() + 404, &p2x, 4);
    std::memcpy(collinear.data() + 408, &p2y, 4);
    t = u = 0;
    EXPECT_EQ(qlWbMapCoords(300, 100, collinear.data(), &t, &u), 96);
    EXPECT_EQ(t, 160) << "written before the refusal";

    // In these rows the rounding half takes the sign of t, not of slope x t: t = 100 on slope -50
    // adds 512, while t = -10 on slope 100 subtracts it. The division then cuts towards zero.
    const struct {
        int32_t t, status, v;
    } cases[] = {
        {-10, 0, 3},      // segment 0: (-1000 + 5120 - 512) / 1024
        {0, 0, 5},        // segment 0's upper end: (5120 + 512) / 1024
        {-2000, 0, -190}, // below segment 0, on its line
        {100, 0, 2},      // segment 1: (-5000 + 7168 + 512) / 1024
        {3000, 0, 32},    // above segment 3, on its line
        {550, 96, 0},     // the gap between segments 1 and 2
    };
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(qlWbLocusValue(c.t, w.data(), &v), c.status) << c.t;
        EXPECT_EQ(v, c.v) << c.t;
    }
}

// Modes are not entry numbers: 14, 17 and 5 lead to entries 5, 6 and 7, and modes 6 and 15 share
// entry 8. Temperature is word 4 and tint word 6; word 5 is not checked here.
TEST(EC223WhiteBalance, PresetsByMode)
{
    const std::vector<uint8_t> w = colourRecord();
    const struct {
        int32_t mode, entry;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {14, 5}, {17, 6}, {5, 7}, {6, 8}, {15, 8}, {16, 9}};
    for (const auto& c : cases) {
        qlEC223UserParams user{};
        user.wbMode = c.mode;
        qlWbResult r{};
        ASSERT_EQ(qlWbFromPreset(user, w.data(), &r), 0) << c.mode;
        const int32_t base = 1000 * c.entry;
        EXPECT_EQ(+r.wbGainG1, base) << c.mode;
        EXPECT_EQ(+r.wbGainR, base + 1) << c.mode;
        EXPECT_EQ(+r.wbGainB, base + 2) << c.mode;
        EXPECT_EQ(+r.wbGainG2, base + 3) << c.mode;
        EXPECT_EQ(+r.wbTemperature, base + 4) << c.mode;
        EXPECT_EQ(+r.wbTint, base + 6) << c.mode;
        EXPECT_EQ(+r.wbDone, 1) << c.mode;
    }
    // Mode 9 is not in this list because it works from a colour temperature instead of an entry.
    for (int32_t mode : {7, 8, 10, 13, 18, -1}) {
        qlEC223UserParams user{};
        user.wbMode = mode;
        qlWbResult r{};
        EXPECT_EQ(qlWbFromPreset(user, w.data(), &r), 96) << mode;
        EXPECT_EQ(+r.wbDone, 0) << mode << ": untouched";
    }
}

// The temperature gives a point on the locus and the tint moves it off. The gains then follow the
// same mean of 1280: (2 x 770 + 1602 + 1454) / 4 = 1149, and red is 1602 x 1280 / 1149 = 1784.
TEST(EC223WhiteBalance, FromAColourTemperatureAndTint)
{
    const std::vector<uint8_t> w = colourRecord();
    qlEC223UserParams user{};
    user.wbMode = 9;
    user.colourTemp = 3500;  // d = -200 + 200 x 500 / 1000 = -100; V = -5
    user.colourTint = 50;    // v = -5 + 25000 / 1024 = 19
    qlWbResult r{};
    ASSERT_EQ(qlWbFromPreset(user, w.data(), &r), 0);
    EXPECT_EQ(+r.wbDone, 1);
    EXPECT_EQ(+r.wbGainR, 1784);  // levels 1019, 490, 540; gains 770, 1602, 1454; mean 1149
    EXPECT_EQ(+r.wbGainG1, 857);
    EXPECT_EQ(+r.wbGainB, 1619);
    EXPECT_EQ(+r.wbTemperature, -280);  // -200 - 90 + 10
    EXPECT_EQ(+r.wbTint, -48);          // (-5 - 19) x 2048 / 1024

    // Both ends of each range are allowed. The temperature limits equal the first and last entries
    // of the record's table, 2000 and 10000.
    const struct {
        int32_t temp, tint, status;
    } limits[] = {{2000, 0, 0}, {10000, 0, 0}, {1999, 0, 96}, {10001, 0, 96}, {5000, -100, 0}, {5000, 100, 0},
                  {5000, -101, 96}, {5000, 101, 96}};
    for (const auto& c : limits) {
        user.colourTemp = c.temp;
        user.colourTint = c.tint;
        qlWbResult out{};
        // user still holds mode 9, so the preset call that follows takes the same route and must
        // return the same status.
        EXPECT_EQ(qlWbFromColourTemp(user, w.data(), &out), c.status) << c.temp << " " << c.tint;
        // The mode-9 result counts as done whatever its status.
        EXPECT_EQ(qlWbFromPreset(user, w.data(), &out), c.status);
        EXPECT_EQ(+out.wbDone, 1);
    }
}

// A plane of W x H samples at black + 1000, with the samples just outside the patch of the
// clicked point far off, so that a patch one sample out of place shows.
struct ClickPlane {
    static constexpr int W = 64, H = 48;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(W * H * 2);
    qlcImgLayout layout{34, W, H, 0, 0, 4, 2, W - 5, H - 3, 0, 0, 0, 0, {0, 0, 0, 0}};

    ClickPlane(int32_t clickX, int32_t clickY, uint16_t inside)
    {
        const int x0 = clickX + layout.left - 10, y0 = clickY + layout.top - 10;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool in = x >= x0 && x < x0 + 20 && y >= y0 && y < y0 + 20;
                const uint16_t v = in ? inside : 60000;
                std::memcpy(bytes.data() + 2 * (y * W + x), &v, 2);
            }
    }
};

TEST(EC223WhiteBalance, FromTheTwentyByTwentyPatchOfAClickedPoint)
{
    const std::vector<uint8_t> w = colourRecord();
    ClickPlane p(20, 15, 64 + 1000);
    rawtest::BytesStream s(p.bytes);
    qlWbResult r = kDefaultWbResult;
    // The point packs x in the upper 16 bits and y in the lower. Samples of 1064 less the record's
    // black level of 64 average 1000, the grey case worked out above.
    ASSERT_EQ(qlWbFromClickPoint(s.stream, 20 << 16 | 15, p.layout, w.data(), &r), 0);
    // Equal averages: x 0, y 1362, gains 1280; T = -100 + 581 + 10, U = -5 + 25 + 2324,
    // V = (-24550 + 7168 + 512) / 1024.
    EXPECT_EQ(+r.wbGainR, 1280);
    EXPECT_EQ(+r.wbGainB, 1280);
    EXPECT_EQ(+r.wbTemperature, 491);
    EXPECT_EQ(+r.wbTint, -16 - 2344);

    // Samples at the black level itself average 0, which is refused like the black averages above.
    ClickPlane black(20, 15, 64);
    rawtest::BytesStream sb(black.bytes);
    EXPECT_EQ(qlWbFromClickPoint(sb.stream, 20 << 16 | 15, black.layout, w.data(), &r), 96);
    // The upper half is 32767, far beyond the plane, and is refused; clicks slightly outside are
    // moved in instead, as the next test shows.
    EXPECT_EQ(qlWbFromClickPoint(s.stream, 0x7FFFFFFF, p.layout, w.data(), &r), 96);
}

TEST(EC223WhiteBalance, AClickNearTheEdgeTakesThePatchAgainstThatEdge)
{
    const std::vector<uint8_t> w = colourRecord();
    struct Case {
        int32_t patchX, patchY;  // the click whose patch lies against the edges
        std::vector<int32_t> points;
    } cases[] = {
        {6, 8, {0, int32_t(uint32_t(-20) << 16 | 3), 6 << 16 | 8}},
        {50, 36, {57 << 16 | 37, 55 << 16 | 40, 50 << 16 | 36}},
    };
    for (const Case& c : cases) {
        ClickPlane p(c.patchX, c.patchY, 64 + 1000);
        // Each list ends with the click that needs no shift. The others must land on the same
        // patch: (0, 0) would start at column -6 and line -8, and the x of -20 has to be read as
        // signed.
        for (int32_t point : c.points) {
            rawtest::BytesStream s(p.bytes);
            qlWbResult r = kDefaultWbResult;
            ASSERT_EQ(qlWbFromClickPoint(s.stream, point, p.layout, w.data(), &r), 0) << std::hex << point;
            EXPECT_EQ(+r.wbGainR, 1280) << std::hex << point;  // the patch of equal averages, nothing of 60000
            EXPECT_EQ(+r.wbTemperature, 491) << std::hex << point;
        }
    }
}

}  // namespace
