// The white-balance library of the later compact generation: its 837-word table read where the
// library expects each word, its integration window, its limits and temperatures, its click and
// white-sample gains and its settings, each against a plain computation of the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "awb/AwbLibrary.h"
#include "awb/qlAwbEvaluate.h"
#include "module/qlCreationChecks.h"
#include "qlCompactAwb.h"
#include "qlP03Profile.h"
#include "qlRawModStatus.h"

namespace compactawbtest {

constexpr uint32_t kCodec = 0x1190000;

// A camera block whose word i holds i, so that a value names the word it came from.
std::vector<uint8_t> NumberedBlock()
{
    std::vector<uint8_t> b(4096);
    for (int i = 0; i < 837; ++i) {
        const uint16_t v = uint16_t(i);
        b[size_t(2 * i)] = uint8_t(v);
        b[size_t(2 * i + 1)] = uint8_t(v >> 8);
    }
    return b;
}

struct CompactLibrary : ::testing::Test {
    AwbLibrary library{p03::kAwbGeneration};
    AwbStatus& status = library.task.status;
    void Load(const std::vector<uint8_t>& block)
    {
        ASSERT_EQ(library.play.LoadAdjData(block.data()), 0);
        library.play.SetCodec(kCodec);
    }
    AwbAdjTable& Table() { return *library.adj.GetTable(0); }
};

// Each function reads the word of the generation's layout.
TEST_F(CompactLibrary, EachLimitAndPresetReadsItsWordOfTheTable)
{
    Load(NumberedBlock());
    auto word = [](int v) { return v; };
    struct Case {
        uint8_t type, flash;
        int xmin, xmax, clampMin, clampMax;
    } const cases[] = {
        {1, 0, 282, 289, 298, 305}, {3, 0, 284, 291, 300, 307}, {5, 0, 286, 293, 302, 309},
        {2, 1, 294, 295, 299, 306},  // a flash: both plain limits from their flash words
    };
    for (const Case& c : cases) {
        status.type = c.type;
        status.flashFired = c.flash;
        EXPECT_EQ(word(library.ctrl.GetXMin()), c.xmin) << int(c.type);
        EXPECT_EQ(word(library.ctrl.GetXMax()), c.xmax) << int(c.type);
        EXPECT_EQ(word(library.ctrl.GetClampXMin(0)), c.clampMin) << int(c.type);
        EXPECT_EQ(word(library.ctrl.GetClampXMax(0)), c.clampMax) << int(c.type);
    }
    status.flashFired = 0;
    EXPECT_EQ(word(library.ctrl.GetClampXMin(1)), 310);

    // Zone ranges by type (the low bytes of their words), the same after a flash, and the flash
    // range.
    for (uint8_t type = 0; type <= 5; ++type)
        for (uint8_t flash : {0, 1}) {
            status.flashFired = flash;
            uint8_t first = 99, last = 99;
            library.ctrl.GetZoneRange(type, 0, &first, &last);
            EXPECT_EQ(first, uint8_t((765 + 2 * type) & 0xFF)) << int(type);
            EXPECT_EQ(last, uint8_t((766 + 2 * type) & 0xFF)) << int(type);
        }
    uint8_t first = 0, last = 0;
    library.ctrl.GetZoneRange(0, 1, &first, &last);
    EXPECT_EQ(first, uint8_t(777 & 0xFF));
    EXPECT_EQ(last, uint8_t(778 & 0xFF));

    // Presets of types 1-5 and the flash presets of the light codes.
    struct Preset {
        int16_t lightCode;
        int word;
    } const flash[] = {{1, 68}, {135, 72}, {133, 76}, {134, 84}, {137, 88}, {138, 92}, {140, 80}, {7, 80}};
    for (const Preset& f : flash) {
        status.lightCode = f.lightCode;
        AwbGains g;
        library.adj.SetEvalTable(&Table(), &status);
        library.adj.GetFlashPreset(&g);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(word(g.g[size_t(c)]), f.word + c) << "light code " << f.lightCode;
    }
}

// The white locus: four segments y = intercept + slope x / 1024 split at words 109, 117, 125.
TEST_F(CompactLibrary, TheLocusFollowsItsFourSegments)
{
    std::vector<uint8_t> block(4096);
    auto set = [&block](int word, int16_t v) {
        block[size_t(2 * word)] = uint8_t(uint16_t(v));
        block[size_t(2 * word + 1)] = uint8_t(uint16_t(v) >> 8);
    };
    const int16_t slope[4] = {100, -200, 300, 50}, intercept[4] = {10, 20, -30, 40}, breaks[3] = {-400, 0, 400};
    for (int k = 0; k < 4; ++k) {
        set(98 + 8 * k, slope[k]);
        set(99 + 8 * k, intercept[k]);
    }
    for (int k = 0; k < 3; ++k)
        set(109 + 8 * k, breaks[k]);
    Load(block);
    for (int x : {-900, -400, -399, -1, 0, 1, 399, 400, 900}) {
        const int k = x <= breaks[0] ? 0 : x < breaks[1] ? 1 : x < breaks[2] ? 2 : 3;
        EXPECT_EQ(library.ctrl.LocusY(int16_t(x)), intercept[k] + slope[k] * x / 1024) << x;
    }
}

// The integration bands: a locus position turned into a y distance, held against the locus
// values of words 103, 111, 119, 127 and 126; the upper band at most 255, the lower at least -255.
TEST_F(CompactLibrary, TheIntegrationBandsAreHeldByTheLocusValues)
{
    struct Case {
        int16_t top, bottom;  // the largest and the smallest locus value
        int16_t upper, lower;  // locus positions of the bands (one position is one y step here)
        int wantUpper, wantLower;
    } const cases[] = {
        {0, 0, 100, 300, 100, 300},       {1200, 0, 100, 300, -177, 300}, {0, -900, 100, 300, 100, 123},
        {0, 0, 400, -400, 255, -255},     {1122, -723, 100, 300, 100, 300},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block(4096);
        auto set = [&block](int word, int16_t v) {
            block[size_t(2 * word)] = uint8_t(uint16_t(v));
            block[size_t(2 * word + 1)] = uint8_t(uint16_t(v) >> 8);
        };
        set(22, 1024);  // P1 1024 above P0: a position is a y distance
        set(127, c.top), set(111, c.bottom);
        set(401, c.upper), set(394, c.lower), set(395, c.lower);
        Load(block);
        library.adj.SetLocusTable(&Table(), &status);
        status.type = 0;
        EXPECT_EQ(library.ctrl.GetIntegBandUpper(), c.wantUpper) << c.top << ' ' << c.upper;
        EXPECT_EQ(library.ctrl.GetIntegBandLower(), c.wantLower) << c.bottom << ' ' << c.lower;
    }
}

// The window is a share of the fixed area 32 ... 2304 by 14 ... 1710, in 32-sample units.
TEST_F(CompactLibrary, TheWindowIsAShareOfTheIntegrationArea)
{
    Load(std::vector<uint8_t>(4096));
    struct Case {
        uint16_t scale;
        int placement;
        int left, top, width, height;
    } const cases[] = {
        {1024, 0, 32, 14, 2272, 1696}, {512, 1, 1184, 14, 1120, 1696}, {512, 3, 32, 14, 1120, 1696},
        {512, 0, 32, 878, 2272, 832},  {300, 2, 32, 14, 2272, 1696},   {0, 1, 2304, 14, 0, 1696},
    };
    for (const Case& c : cases) {
        library.integ.SetWindowMode0(c.scale, c.placement);
        int16_t x, y, w, h;
        library.integ.GetIntegArea(&x, &y, &w, &h);
        EXPECT_EQ(x, c.left) << c.scale << '/' << c.placement;
        EXPECT_EQ(y, c.top) << c.scale << '/' << c.placement;
        EXPECT_EQ(w, c.width) << c.scale << '/' << c.placement;
        EXPECT_EQ(h, c.height) << c.scale << '/' << c.placement;
        uint16_t widthCode, rowCode, step;
        library.play.GetBlockGrid(&widthCode, &rowCode, &step);
        EXPECT_EQ(widthCode, uint16_t(c.width / 8 - 1));
        EXPECT_EQ(rowCode, uint16_t(c.height / 32 - 1));
        EXPECT_EQ(library.integ.GetPixelCountLessRow(), uint32_t(c.width) * uint32_t(c.height - 1) / 16);
    }
    library.integ.SetWindowMode0(1024, 0);
    uint16_t widthCode, rowCode, step;
    library.play.GetBlockGrid(&widthCode, &rowCode, &step);
    EXPECT_EQ(widthCode, 283);
    EXPECT_EQ(rowCode, 52);
}

// Temperatures through six points, held at the end points.
TEST_F(CompactLibrary, TemperaturesAreHeldAtTheEndsOfTheScale)
{
    std::vector<uint8_t> block(4096);
    auto set = [&block](int word, int16_t v) {
        block[size_t(2 * word)] = uint8_t(uint16_t(v));
        block[size_t(2 * word + 1)] = uint8_t(uint16_t(v) >> 8);
    };
    // P1 and P2 1024 from P0 on x: a locus position is an x.
    set(21, 1024), set(25, -1024);
    const int16_t x[6] = {600, 300, 100, -100, -300, -600}, t[6] = {2000, 3000, 4000, 5500, 7000, 10000};
    for (int i = 0; i < 6; ++i)
        set(467 + i, x[i]), set(473 + i, t[i]);
    Load(block);
    library.adj.SetLocusTable(&Table(), &status);
    auto plain = [&](int v) {
        if (v >= x[0])
            return int(t[0]);
        if (v <= x[5])
            return int(t[5]);
        int i = 0;
        while (v < x[i + 1])
            ++i;
        return t[i] + (t[i + 1] - t[i]) * (x[i] - v) / (x[i] - x[i + 1]);
    };
    for (int v : {900, 600, 450, 300, 0, -200, -600, -1000})
        EXPECT_NEAR(library.play.XToTemperature(int16_t(v)), plain(v), 1) << v;
    EXPECT_EQ(library.play.TemperatureToX(1000), 600);
    EXPECT_EQ(library.play.TemperatureToX(20000), -600);
    EXPECT_NEAR(library.play.TemperatureToX(4750), 0, 1);
}

// The colour parameters: the presets of types 1 and 3 (without a flash) and the flash type take
// the normal set at points 2, 4 and 0 of their own; other gains the set at their own x.
TEST_F(CompactLibrary, PresetTypesTakeTheColourOfTheirOwnPoint)
{
    std::vector<uint8_t> block(4096);
    auto set = [&block](int word, int16_t v) {
        block[size_t(2 * word)] = uint8_t(uint16_t(v));
        block[size_t(2 * word + 1)] = uint8_t(uint16_t(v) >> 8);
    };
    set(21, 1024), set(22, 1024), set(25, -1024), set(26, 1024);  // a locus position is an x
    for (int c = 0; c < 4; ++c)
        set(814 + c, 256);
    const int16_t points[6] = {-600, -300, -100, 100, 300, 600};
    // Value v of point p is 100 p + v, in both sets.
    const int rows[14] = {613, 619, 625, 553, 547, 565, 559, 571, 577, 583, 589, 595, 601, 607};
    for (int p = 0; p < 6; ++p) {
        set(487 + p, points[p]);
        set(493 + p, points[p]);
        for (int alt : {0, 132}) {
            for (int v = 0; v < 8; ++v)
                set(alt + 499 + 8 * p + v, int16_t(100 * p + v));
            for (int v = 0; v < 14; ++v)
                set(alt + rows[v] + p, int16_t(100 * p + 8 + v));
        }
    }
    Load(block);
    library.adj.SetLocusTable(&Table(), &status);
    struct Case {
        uint8_t type, flash;
        int base;  // value v is base + v
    } const cases[] = {{1, 0, 200}, {3, 0, 400}, {6, 0, 0}, {6, 1, 0}, {1, 1, 250}, {0, 0, 250}, {2, 0, 250}};
    const AwbGains neutral{{1024, 1024, 1024, 1024}};  // x = 0, halfway from point 2 to point 3
    for (const Case& c : cases) {
        status.type = c.type;
        status.flashFired = c.flash;
        int16_t out[22];
        ASSERT_TRUE(library.adj.CalcColorParams(neutral, out));
        for (int v = 0; v < 22; ++v)
            EXPECT_EQ(out[v], c.base + v) << "type " << int(c.type) << " flash " << int(c.flash) << " value " << v;
    }
}

// Click gains: the mean (a 16-bit sum over four) times 1024 over each average, nothing more; the
// type-1 preset when an average is 0. Delivered in the order 1, 0, 3, 2.
TEST_F(CompactLibrary, ClickGainsAreTheMeanOverEachAverage)
{
    std::vector<uint8_t> block(4096);
    const uint16_t preset[4] = {1100, 1200, 1300, 1400};
    for (int c = 0; c < 4; ++c) {
        block[size_t(2 * (48 + c))] = uint8_t(preset[c]);
        block[size_t(2 * (48 + c) + 1)] = uint8_t(preset[c] >> 8);
    }
    Load(block);
    struct Case {
        uint32_t count, sums[4];  // channels 0 to 3
    } const cases[] = {{100, {40000, 80000, 20000, 40000}}, {100, {51200, 51200, 51200, 51200}},
                       {10, {9000, 4000, 3000, 9100}}, {100, {40000, 0, 20000, 40000}}};
    for (const Case& c : cases) {
        library.play.PutSpotAverages(c.count, c.sums[1], c.sums[0], c.sums[3], c.sums[2]);
        uint16_t cell[4];
        int16_t temperature;
        ASSERT_EQ(library.play.GetSpotGains(cell, &temperature), 0);
        uint32_t a[4], expect[4];
        bool zero = false;
        for (int k = 0; k < 4; ++k) {
            a[k] = c.sums[k] / c.count;
            zero = zero || a[k] == 0;
        }
        const uint32_t m = uint32_t(uint16_t(a[0] + a[1] + a[2] + a[3]) / 4) * 1024;
        for (int k = 0; k < 4; ++k)
            expect[k] = zero ? preset[k] : m / a[k];
        EXPECT_EQ(cell[0], expect[1]);
        EXPECT_EQ(cell[1], expect[0]);
        EXPECT_EQ(cell[2], expect[3]);
        EXPECT_EQ(cell[3], expect[2]);
    }
}

// The status keeps the point of the applied gains as positions along the locus: from P0 toward
// P1 for x at or right of P0, toward P2 left of it, 1024 at the end point.
TEST_F(CompactLibrary, TheStatusKeepsTheAppliedGainsAsLocusPositions)
{
    std::vector<uint8_t> block(4096);
    auto set = [&block](int word, int16_t v) {
        block[size_t(2 * word)] = uint8_t(uint16_t(v));
        block[size_t(2 * word + 1)] = uint8_t(uint16_t(v) >> 8);
    };
    const int p1x = 500, p1y = 300, p0x = 100, p0y = 50, p2x = -400, p2y = 250;
    set(21, p1x), set(22, p1y), set(23, p0x), set(24, p0y), set(25, p2x), set(26, p2y);
    for (int c = 0; c < 4; ++c)
        set(814 + c, 256);
    Load(block);
    library.adj.SetEvalTable(&Table(), &status);
    library.adj.SetLocusTable(&Table(), &status);
    const AwbGains cases[] = {{{1024, 1024, 1024, 1024}}, {{1024, 1800, 700, 1024}}, {{1024, 600, 1900, 1024}},
                              {{900, 1500, 1200, 1100}}};
    int left = 0, right = 0;
    for (const AwbGains& g : cases) {
        int16_t x = 0, y = 0;
        ASSERT_EQ(library.adj.GainsToCoords(g, &x, &y), 0);
        const bool toP2 = x < p0x;
        (toP2 ? left : right) += 1;
        const int wantX = toP2 ? (p0x - x) * 1024 / (p2x - p0x) : (x - p0x) * 1024 / (p1x - p0x);
        const int wantY = (y - p0y) * 1024 / (toP2 ? p2y - p0y : p1y - p0y);
        library.adj.SetGainsToDriver(g, 0);
        EXPECT_EQ(status.gainX, wantX) << "x " << x;
        EXPECT_EQ(status.gainY, wantY) << "x " << x << " y " << y;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // A generation without the rule keeps the point itself.
    AwbGeneration plain = p03::kAwbGeneration;
    plain.switches.statusLocusPositions = false;
    AwbLibrary other{plain};
    ASSERT_EQ(other.play.LoadAdjData(block.data()), 0);
    AwbStatus otherStatus;
    other.adj.SetEvalTable(other.adj.GetTable(0), &otherStatus);
    other.adj.SetLocusTable(other.adj.GetTable(0), &otherStatus);
    int16_t x = 0, y = 0;
    ASSERT_EQ(other.adj.GainsToCoords(cases[1], &x, &y), 0);
    other.adj.SetGainsToDriver(cases[1], 0);
    EXPECT_EQ(otherStatus.gainX, x);
    EXPECT_EQ(otherStatus.gainY, y);
}

// The evaluation of a setting hands the library the block table of the setting's own mode; the
// reference way hands it table 0 whatever the setting.
TEST_F(CompactLibrary, TheEvaluationTakesTheBlockTableOfTheSettingsMode)
{
    Load(std::vector<uint8_t>(4096));
    auto work = std::make_unique<AwbWorkArea>();
    for (int k = 0; k < kAwbModes; ++k) {
        work->outer[size_t(k)][0].modeCode = int16_t(kAwbModeCodes[k]);
        for (int i = 0; i < kAwbBlocks; ++i) {
            AwbBlockAccum& b = work->blocks[size_t(k)][size_t(i)];
            b.count = 1000 * k + i;
            for (int c = 0; c < 4; ++c)
                b.sums[size_t(c)] = 100000 * k + 1000 * c + i;
        }
    }
    auto info = std::make_unique<qlDevelopInfo>();
    std::memset(info.get(), 0, sizeof *info);
    const qlAwbGeometry geometry;
    AwbGeneration plain = p03::kAwbGeneration;
    plain.switches.integrationModesApart = false;
    AwbLibrary reference{plain};
    ASSERT_EQ(reference.play.LoadAdjData(std::vector<uint8_t>(4096).data()), 0);
    // Settings 3, 14 and 5 are modes 3, 5 and 6.
    for (const auto& [setting, mode] : {std::pair{3, 3}, {14, 5}, {5, 6}}) {
        for (AwbLibrary* l : {&library, &reference}) {
            qlcDevelopParams block{};
            block.wbSetting = setting;
            ASSERT_EQ(qlAwbSetWbMode(*l, setting), 0) << setting;
            ASSERT_EQ(qlAwbEvaluate(*l, nullptr, geometry, *info, 0, *work, block), 0) << setting;
            const int from = l == &library ? mode : 0;
            const AwbBlockSumTable& given = l->integ.GetBlockSums();
            for (int i = 0; i < kAwbBlocks; ++i) {
                const AwbBlockSumTable::Row& row = given.rows[size_t(i / 8)];
                ASSERT_EQ(row.counts[size_t(i % 8)], uint32_t(1000 * from + i)) << setting << " block " << i;
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(row.sums[size_t(i % 8)][size_t(c)], uint32_t(100000 * from + 1000 * c + i))
                        << setting << " block " << i;
            }
        }
    }
}

// Settings the generation has no mode for are refused before the library runs; a click runs the
// auto sequence.
TEST(CompactAwbSettings, SettingsWithoutAModeAreRefused)
{
    const qlWhiteBalanceLibrary& wb = kCompactWhiteBalance<p03::kAwbGeneration>;
    std::vector<uint8_t> state(wb.stateBytes);
    for (int32_t setting : {9, 17, 7, -2, 100})
        EXPECT_EQ(wb.setWbMode(state.data(), setting), QL_RAW_BAD_SETTING) << setting;
    EXPECT_EQ(wb.release(state.data()), 0);
}

// The camera's white sample, packed as the camera writes it: eight rows of six words, four
// 12-bit samples to three words, scrambled in whole 32-bit words; the 10-bit form one word
// lower with its first two samples left out.
struct WhiteSample {
    uint8_t record[118] = {};
    void Word(int w, uint16_t v)
    {
        record[2 * w] = uint8_t(v);
        record[2 * w + 1] = uint8_t(v >> 8);
    }
    // samples: 8 rows of 8.
    WhiteSample(const uint16_t (&s)[64], int width, int height, int form, int colPhase, int rowPhase, uint32_t key)
    {
        Word(1, uint16_t(width)), Word(2, uint16_t(height)), Word(3, uint16_t(colPhase)), Word(4, uint16_t(rowPhase));
        Word(5, uint16_t(form));
        for (int g = 0; g < 8; ++g) {
            const uint16_t* r = s + 8 * g;
            uint16_t w[6];
            auto pack = [](const uint16_t* q, uint16_t* o) {
                o[0] = uint16_t(q[0] << 4 | q[1] >> 8);
                o[1] = uint16_t((q[1] & 255) << 8 | q[2] >> 4);
                o[2] = uint16_t((q[2] & 15) << 12 | q[3]);
            };
            if (form == 10) {
                const uint16_t q[8] = {0, 0, r[2], r[3], r[4], r[5], r[6], r[7]};
                uint16_t o[6];
                pack(q, o);
                pack(q + 4, o + 3);
                w[0] = o[1], w[1] = o[2], w[2] = o[3], w[3] = o[4], w[4] = o[5], w[5] = 0;
            } else {
                pack(r, w);
                pack(r + 4, w + 3);
            }
            for (int i = 0; i < 6; ++i)
                Word(6 + 6 * g + i, w[i]);
        }
        // The camera scrambles as many whole words as its patch takes, within the record.
        const int bits = form == 10 ? 12 : form;
        const int words = std::min(width * height * bits / 8 / 4, (118 - 12) / 4);
        qlDescrambleBlock(key, words * 4, record + 12);
    }
};

TEST(CompactWhiteSample, ThePatchUnpacksAndIntegratesPerChannel)
{
    uint16_t s[64];
    for (int i = 0; i < 64; ++i)
        s[i] = uint16_t((i * 997 + 123) & 0xFFF);
    const uint16_t black12[4] = {10, 20, 30, 40}, black10[4] = {5, 6, 7, 8};
    for (int form : {12, 10})
        for (int phase : {0, 1}) {
            WhiteSample w(s, 8, 8, form, phase, 1 - phase, kCompactWhiteSampleKey);
            // Each form keeps its black levels past the words it counts.
            for (int c = 0; c < 4; ++c)
                w.Word(form == 10 ? 47 + c : 55 + c, form == 10 ? black10[c] : black12[c]);
            uint16_t patch[64];
            ASSERT_EQ(qlCompactUnpackWhiteSample(w.record, kCompactWhiteSampleKey, patch), 0);
            // The 10-bit form's black levels lie over its last row, which it does not count.
            for (int i = 0; i < (form == 10 ? 48 : 64); ++i)
                EXPECT_EQ(patch[i], form == 10 && i % 8 < 2 ? 0 : s[i]) << form << ' ' << i;
            int32_t sums[4], counts[4];
            ASSERT_EQ(qlCompactIntegrateWhiteSample(sums, counts, w.record, kCompactWhiteSampleKey), 0);
            int64_t es[4] = {}, ec[4] = {};
            const int rows = form == 10 ? 6 : 8;
            static constexpr int kChannel[4] = {1, 0, 3, 2};
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < 8; ++c) {
                    const int k = kChannel[2 * ((r + 1 - phase) % 2) + (c + phase) % 2];
                    const int v = int(patch[8 * r + c]) - 4 * (form == 10 ? black10[k] : black12[k]);
                    es[k] += v > 0 ? v : 0;
                    ++ec[k];
                }
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(sums[k], es[k]) << form << ' ' << k;
                EXPECT_EQ(counts[k], form == 10 ? ec[k] * 3 / 8 : ec[k]) << form << ' ' << k;
            }
        }
}

TEST(CompactWhiteSample, ARecordWithoutSamplesOfAChannelOrPastItsPatchIsRefused)
{
    uint16_t s[64] = {};
    int32_t sums[4], counts[4];
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{0, 8}, std::pair{9, 8}, std::pair{8, 9}}) {
        WhiteSample w(s, width, height, 12, 0, 0, kCompactWhiteSampleKey);
        EXPECT_EQ(qlCompactIntegrateWhiteSample(sums, counts, w.record, kCompactWhiteSampleKey), QL_RAW_BAD_SETTING)
            << width << " x " << height;
    }
    // A record asking for far more than it holds is unscrambled only within itself.
    WhiteSample big(s, 8, 8, 12, 0, 0, 0);
    big.Word(1, 4000), big.Word(2, 4000);
    uint16_t patch[64];
    EXPECT_EQ(qlCompactUnpackWhiteSample(big.record, kCompactWhiteSampleKey, patch), 0);
}

}  // namespace compactawbtest
