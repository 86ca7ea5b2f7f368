// The colour path of the module's own stage family against plain computations: the matrix of the
// white-balance result in its two forms, the brightness-indexed chroma suppression table, the
// colour end's tone and chroma gain tables and colour crossing, and the RGB output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qlP02TarnColourLines.h"
#include "qlP02TarnChroma.h"
#include "qlP02TarnColour.h"
#include "qlP02TarnMatrix.h"
#include "qlP02TarnOutput.h"
#include "support/P02TarnRig.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace p02_tarn_colour_test {

const qlcImgLayout kLayout = layoutOf(16, 4, 2, 9);

// Planes 0 ... 3 of value 400 + 10 p (or another step), and the two of the median 50 and -30.
struct MatrixRig {
    explicit MatrixRig(int32_t planeStep = 10) : planes(62, kLayout, [](int, int) { return 400; }, 4, planeStep)
    {
        stage.AddInput(&planes), stage.AddInput(&median);
    }
    FunctionStage planes;
    FunctionStage median{16, kLayout, [](int, int) { return 50; }, 2, -80};
    p02::qlcMatrixProcTarn stage{"", kLayout, 4};
    std::vector<int32_t> run(qlcRawInfo* raw, int plane, int32_t* status)
    {
        const auto lines = pullLines(stage, 0, 0, plane, status, raw);
        return lines.empty() ? std::vector<int32_t>() : lines[0];
    }
};

TEST(P02TarnMatrix, TheWhiteBalanceCoefficientsInBothForms)
{
    // Rows: the first difference (P0 P1 P3 P2), the luminance, the second difference.
    const int16_t c[12] = {1000, 100, 10, 1, 512, 256, 128, 64, -2048, 0, 2048, 4};
    P02TarnRig r;
    std::copy(c, c + 12, r.raw->wbResult);
    MatrixRig m;
    int32_t status = -1;
    const int32_t P0 = 400, P1 = 410, P2 = 420, P3 = 430;
    EXPECT_EQ(m.run(r.raw, 0, &status)[5], (512 * P0 + 256 * P1 + 64 * P2 + 128 * P3) / 2048);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m.stage.GetLineData(0, 1)[5], (1000 * P0 + 100 * P1 + 1 * P2 + 10 * P3) / 2048);
    EXPECT_EQ(m.stage.GetLineData(0, 2)[5], (-2048 * P0 + 4 * P2 + 2048 * P3) / 2048);
    // The colour-difference form: the coefficients of P0 and P3 take D1 and D2.
    r.set<int16_t>(68, 1);
    MatrixRig d;
    EXPECT_EQ(d.run(r.raw, 0, &status)[5], (512 * P0 + 256 * P1 + 64 * P2 + 128 * P3) / 2048);
    EXPECT_EQ(d.stage.GetLineData(0, 1)[5], (1000 * 50 + 10 * -30) / 2048);
    EXPECT_EQ(d.stage.GetLineData(0, 2)[5], (-2048 * 50 + 2048 * -30) / 2048);
}

TEST(P02TarnMatrix, TheNeutralMatrixTruncationAndItsInputs)
{
    {
        // Neutral values: four equal planes of 4 s give luminance 2 s, whatever the result holds.
        P02TarnRig r;
        r.set<int16_t>(6, 1);
        r.raw->wbResult[4] = 9999;
        MatrixRig m(0);
        int32_t status = -1;
        EXPECT_EQ(m.run(r.raw, 0, &status)[5], 200);
    }
    {
        // -2049 / 2048 is -1.
        P02TarnRig r;
        r.raw->wbResult[4] = -1;
        FunctionStage planes(62, kLayout, [](int, int) { return 2049; }, 4, -2049);
        FunctionStage median(16, kLayout, [](int, int) { return 0; }, 2);
        p02::qlcMatrixProcTarn stage("", kLayout, 4);
        stage.AddInput(&planes), stage.AddInput(&median);
        int32_t status = -1;
        EXPECT_EQ(pullLines(stage, 0, 0, 0, &status, r.raw)[0][5], -1);
    }
    {
        // The reduced path: plane 4 serves both greens, planes 1 and 2 the differences.
        P02TarnRig r;
        r.reduced();
        r.set<int16_t>(68, 1);
        const int16_t c[12] = {1, 0, 2, 0, 1, 2, 4, 8, 0, 0, 0, 0};
        std::copy(c, c + 12, r.raw->wbResult);
        FunctionStage balance(46, kLayout, [](int, int) { return 2048; }, 5, 2048);
        p02::qlcMatrixProcTarn stage("", kLayout, 4);
        stage.AddInput(&balance);
        int32_t status = -1;
        // P0 1, P1 = P2 5, P3 4 (in units of 2048); D1 2, D2 3.
        EXPECT_EQ(pullLines(stage, 0, 0, 0, &status, r.raw)[0][5], 1 + 2 * 5 + 8 * 5 + 4 * 4);
        EXPECT_EQ(stage.GetLineData(0, 1)[5], 1 * 2 + 2 * 3);
    }
    for (bool reduced : {false, true}) {
        P02TarnRig r;
        if (reduced)
            r.reduced();
        FunctionStage planes(62, kLayout, [](int, int) { return 1; }, 4);
        p02::qlcMatrixProcTarn stage("", kLayout, 4);
        stage.AddInput(&planes);
        int32_t status = -1;
        pullLines(stage, 0, 0, 0, &status, r.raw);
        EXPECT_EQ(status, reduced ? 96 : 98) << "without the median or the reduced white balance";
    }
}

// Dark curve 1 (4 x + 64 up to 16), the knee at (20 x 16) | 512 = 832 and level 100 with the
// first slope -0.25 (leaving 128 at 720), the second slope -0.25 to 900, then -0.5.
void suppressionTuning(P02TarnRig& r)
{
    r.tune(874, {1, 1, 8, 0, 4});
    r.raw->wbResult[20] = 20, r.raw->wbResult[21] = 100, r.raw->wbResult[22] = 900;
    r.raw->wbResult[12] = 64, r.raw->wbResult[13] = 128;
}

TEST(P02TarnChroma, TheSuppressionTableAndTheLevelThatIndexesIt)
{
    P02TarnRig r;
    suppressionTuning(r);
    // A level of 12 K: index 12 K / 256 - 32 = 721 for K = 16064.
    FunctionStage planes(62, kLayout, [](int, int) { return 16064; }, 4, 0);
    FunctionStage filter(3, kLayout, [](int, int) { return 0; });
    FunctionStage matrix(64, kLayout, [](int, int) { return 3000; }, 3, -2000);
    p02::qlcCSupProcTarn stage("", kLayout);
    for (qlcImgProc* in : std::initializer_list<qlcImgProc*>{&matrix, &filter, &planes})
        stage.AddInput(in);
    int32_t status = -1;
    const auto first = pullLines(stage, 0, 0, 0, &status, r.raw);
    ASSERT_EQ(status, 0);
    const int32_t* t = stage.Table();
    for (auto [i, v] : {std::pair{0, 64}, std::pair{8, 96}, std::pair{16, 128}, std::pair{17, 128}, std::pair{720, 128},
                        std::pair{721, 127}, std::pair{832, 100}, std::pair{833, 99}, std::pair{900, 83}, std::pair{901, 82},
                        std::pair{1023, 21}})
        EXPECT_EQ(t[i], v) << "entry " << i;
    for (int x = 2; x <= 9; ++x) {
        EXPECT_EQ(first[0][size_t(x)], 127 * 128 * 1000 / 16384) << "column " << x;
        EXPECT_EQ(stage.GetLineData(0, 1)[x], 127 * 64 * -1000 / 16384) << "column " << x;
        EXPECT_EQ(stage.GetLineData(0, 2)[x], 0);
    }
}

TEST(P02TarnChroma, RefusesTablesItCannotBuildAndMissingInputs)
{
    struct Case {
        const char* name;
        int tuneAt;
        int16_t value;
        int16_t kneePosition;
        bool reduced;
        int32_t status;
    };
    const Case cases[] = {
        {"a first slope code outside the list", 878, 3, 20, false, 96},
        {"a dark curve type outside the list", 874, 4, 20, false, 96},
        {"a knee beyond the table", 874, 1, 70, false, 96},
        {"the full path's inputs missing", 874, 1, 20, false, 98},
        {"the reduced path's inputs missing", 874, 1, 20, true, 96},
    };
    for (const Case& c : cases) {
        P02TarnRig r;
        suppressionTuning(r);
        r.tune(c.tuneAt, c.value);
        r.raw->wbResult[20] = c.kneePosition;
        if (c.reduced)
            r.reduced();
        FunctionStage matrix(64, kLayout, [](int, int) { return 1; }, 3);
        p02::qlcCSupProcTarn stage("", kLayout);
        stage.AddInput(&matrix);
        int32_t status = -1;
        pullLines(stage, 0, 0, 0, &status, r.raw);
        EXPECT_EQ(status, c.status) << c.name;
        if (c.status == 96 && !c.reduced) {
            EXPECT_EQ(stage.Table(), nullptr) << c.name << ": a table that cannot be built is not kept";
        }
    }
}

// The colour end on the reduced path (no low-pass): luminance 1256 and first difference 500
// make R 1756, G 1001, B 1256 before the black level of 256.
struct ColourRig {
    explicit ColourRig(int32_t y = 1256, int32_t c1 = 500, int32_t c2 = 0)
        : matrix(64, kLayout, [y](int, int) { return y; }, 3),
          chroma(65, kLayout, [c1](int, int) { return c1; }, 3, c2 - c1)
    {
        stage.AddInput(&matrix), stage.AddInput(&chroma);
    }
    FunctionStage matrix, chroma;
    p02::qlcColorProcsTarn stage{"", kLayout, 4};
    int32_t run(qlcRawInfo* raw, int plane)
    {
        int32_t status = -1;
        const auto lines = pullLines(stage, 0, 0, plane, &status, raw);
        return status ? -100000 - status : lines[0][5];
    }
};

// A tone set that maps every value onto itself, and a flat chroma gain of 128.
void identityTone(P02TarnRig& r, int set = 692)
{
    r.tune(set, {-128, -16, 64, 0, 0, 0, 0, 2047, 0, 64, 0, 0, 0, 0});
    r.tune(900, {128, 16, 16, 255, 128, 255, 0});
}

TEST(P02TarnColour, RgbBlackLevelToneChromaGainAndCrossing)
{
    {
        // Neutral values: no tone, no chroma gain, no crossing, blue factor 8; and no table built.
        P02TarnRig r;
        r.reduced();
        r.set<int16_t>(6, 1);
        r.set<int32_t>(48, 2);
        ColourRig c(1000, 0, 0);
        EXPECT_EQ(c.run(r.raw, 0), 744);
        EXPECT_EQ(c.stage.GetLineData(0, 1)[5], 0);
        EXPECT_EQ(c.stage.ToneTable(), nullptr);
        EXPECT_EQ(c.stage.ChromaGainTable(), nullptr);
    }
    P02TarnRig r;
    r.reduced();
    identityTone(r);
    r.raw->wbResult[18] = 32, r.raw->wbResult[19] = 16;
    ColourRig c;
    // R 1500, G 745, B 1000 after the black level; Cr = (768000 - 319605 - 83000) / 1024 = 356,
    // Cb = 700 x 8 / 8192 = 0; crossing: Cb + 356 x 256 / 1024 = 89, Cr + 0.
    EXPECT_EQ(c.run(r.raw, 0), 1500);
    EXPECT_EQ(c.stage.GetLineData(0, 1)[5], 356);
    EXPECT_EQ(c.stage.GetLineData(0, 2)[5], 89);
    // A blue factor of 8 more doubles Cb before the crossing: 700 x 16 / 8192 = 1.
    r.tune(914, 8);
    ColourRig doubled;
    doubled.run(r.raw, 0);
    EXPECT_EQ(doubled.stage.GetLineData(0, 2)[5], 1 + 89);
}

// The colour stage's three line loops eight columns at a time against their plain twins, over a
// run of columns no multiple of eight: values of both signs, large and small, samples at both ends
// of the tone table and past them, with and without a tone table, and differences on both sides
// of zero for the crossing.
TEST(P02TarnColour, LineLoopsEightAtATimeGiveThePlainTwinsValues)
{
    constexpr int32_t kColumns = 77, kFrom = 3, kTo = kColumns - 3;
    uint32_t seed = 777;
    const auto next = [&seed](int32_t span) {
        seed = seed * 1664525u + 1013904223u;
        return int32_t((seed >> 8) % uint32_t(2 * span + 1)) - span;
    };
    using Lines = std::vector<std::vector<int32_t>>;
    const auto lines = [&](int32_t span) {
        Lines l(3, std::vector<int32_t>(kColumns));
        for (auto& line : l)
            for (int32_t& v : line)
                v = next(seed % 3 == 0 ? 40 : span);
        return l;
    };
    std::vector<int32_t> tone(8704), gain(512);  // the plain loop reads past 256 for a difference past the reach
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int32_t(i * 7 % 4099) - 300;
    for (size_t i = 0; i < gain.size(); ++i)
        gain[i] = int32_t(200 - i % 97);
    for (const int32_t span : {300, 9000, 60000}) {
        SCOPED_TRACE("span " + std::to_string(span));
        for (const int32_t* t : {static_cast<const int32_t*>(nullptr), static_cast<const int32_t*>(tone.data())}) {
            Lines wide = lines(span), plain = wide;
            p02::qlTarnRgbLineApply({{wide[0].data(), wide[1].data(), wide[2].data()}, t}, kFrom, kTo);
            p02::qlTarnRgbLinePlain({{plain[0].data(), plain[1].data(), plain[2].data()}, t}, kFrom, kTo);
            EXPECT_EQ(wide, plain) << "red, green and blue, " << (t ? "toned" : "untoned");
        }
        for (const int32_t k : {8, 13, 3}) {
            Lines wide = lines(span), plain = wide;
            p02::qlTarnChromaLineApply({wide[0].data(), wide[1].data(), wide[2].data(), k}, kFrom, kTo);
            p02::qlTarnChromaLinePlain({plain[0].data(), plain[1].data(), plain[2].data(), k}, kFrom, kTo);
            EXPECT_EQ(wide, plain) << "differences, k " << k;
        }
        Lines wide = lines(std::min(span, 4096)), plain = wide;
        wide[0][10] = plain[0][10] = 9000;  // past the gain table's reach: its eight goes column by column
        p02::qlTarnChromaGainLineApply({wide[0].data(), wide[1].data(), gain.data(), 3, -5, 7, 2}, kFrom, kTo);
        p02::qlTarnChromaGainLinePlain({plain[0].data(), plain[1].data(), gain.data(), 3, -5, 7, 2}, kFrom, kTo);
        EXPECT_EQ(wide, plain) << "chroma gain and crossing";
    }
}

TEST(P02TarnColour, TheToneTableOfItsSegments)
{
    P02TarnRig r;
    r.reduced();
    identityTone(r);
    // T0 -100; segment 1 (x < 0): d - 416; T1 50; segment 2: ((d^2 + 128 d) / 64) >> 1 (q 1, s 1)
    // plus 32; segment 3 from 200: ((-64 d^2 / 512 + 64 d) / 64) >> 2 (f 1) plus 3200; T2 900;
    // segment 7 from 3600: 40000, kept as its low 16 bits.
    r.tune(692, {-100, -13, 64, 0, 0, 0, 0, 50, 1, 128, 256, 1, 1, 0, 100, 64, -64, 0, 0, 1});
    r.tune(692 + 76, {900, 1250, 0, 0, 0, 0, 0});
    ColourRig c;
    ASSERT_GT(c.run(r.raw, 0), -100000);
    const int32_t* t = c.stage.ToneTable();
    const auto at = [t](int x) { return t[x + 512]; };
    EXPECT_EQ(at(-512), -416) << "raised to 4 T0";
    EXPECT_EQ(at(-1), -17);
    EXPECT_EQ(at(0), 32);
    EXPECT_EQ(at(10), 42);
    EXPECT_EQ(at(300), 3220);
    EXPECT_EQ(at(1500), 0) << "segment 4, all zero";
    EXPECT_EQ(at(3600), -25536);
    EXPECT_EQ(at(8191), -25536);
}

TEST(P02TarnColour, TheChromaGainTableAndItsRefusals)
{
    P02TarnRig r;
    r.reduced();
    identityTone(r);
    // h -2, l 350, m 125; t -1, u 230; v 0, w 30.
    r.tune(900, {100, 32, 16, 120, 110, 200, 64});
    ColourRig c;
    ASSERT_GT(c.run(r.raw, 0), -100000);
    const int32_t* g = c.stage.ChromaGainTable();
    for (auto [i, v] : {std::pair{0, 100}, std::pair{120, 100}, std::pair{121, 109}, std::pair{125, 105}, std::pair{126, 104},
                        std::pair{200, 30}, std::pair{255, 30}})
        EXPECT_EQ(g[i], v) << "entry " << i;
    for (auto [at, value] : {std::pair{902, int16_t(0)}, std::pair{906, int16_t(256)}, std::pair{900, int16_t(-200)}}) {
        P02TarnRig bad;
        bad.reduced();
        identityTone(bad);
        bad.tune(at, value);
        ColourRig refused;
        EXPECT_EQ(refused.run(bad.raw, 0), -100000 - 96) << at << " " << value;
        EXPECT_EQ(refused.stage.ChromaGainTable(), nullptr) << "not kept";
    }
}

struct OutputRig {
    OutputRig(int32_t y, int32_t cr, int32_t cb, int32_t sampleSize)
        : colour(66, kLayout, [cr, cb](int, int) { return 2 * cr - cb; }, 3, cb - cr),
          luminance(71, kLayout, [y](int, int) { return y; }),
          stage("", layoutOf(48, 4, 2, 9), sampleSize, &output)
    {
        output = layoutOf(48, 4, 2, 9);
    }
    std::vector<int32_t> run(qlcRawInfo* raw, int32_t* status)
    {
        const auto lines = pullLines(stage, 0, 0, 0, status, raw);
        return lines.empty() ? std::vector<int32_t>() : lines[0];
    }
    qlcImgLayout output{};
    FunctionStage colour, luminance;
    p02::qlcYuv2RgbOutProcTarn stage;
};

TEST(P02TarnOutput, PlainSamplesOfEightAndSixteenBits)
{
    struct Case {
        int32_t y, cr, cb, size;
        int32_t r, g, b;
    };
    const Case cases[] = {
        {4096, 0, 0, 1, 128, 128, 128},
        {4096, 0, 0, 2, 32775, 32775, 32775},
        {0, 0, 0, 2, 7, 7, 7},
        // 1436, 352, 731 and 1814, truncated.
        {4096, 100, -50, 1, 132, 126, 125},
        {8191, 4000, 4000, 1, 255, 123, 255},
        {0, 4000, -4000, 1, 175, 0, 0},
    };
    for (const Case& c : cases) {
        P02TarnRig r;
        OutputRig o(c.y, c.cr, c.cb, c.size);
        o.stage.AddInput(&o.luminance), o.stage.AddInput(&o.colour);
        int32_t status = -1;
        const auto line = o.run(r.raw, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(o.stage.ToneMode(), 0);
        EXPECT_EQ(line[5], 0) << "left of the area";
        for (int x = 2; x <= 9; ++x) {
            EXPECT_EQ(line[size_t(3 * x)], c.r) << c.y << " " << c.cr << " " << c.cb << " " << c.size;
            EXPECT_EQ(line[size_t(3 * x + 1)], c.g) << c.y << " " << c.cr << " " << c.cb << " " << c.size;
            EXPECT_EQ(line[size_t(3 * x + 2)], c.b) << c.y << " " << c.cr << " " << c.cb << " " << c.size;
        }
        EXPECT_EQ(line[30], 0) << "right of the area";
    }
}

TEST(P02TarnOutput, ToneCurvesAreDecidedOnceAndSmallValuesPassThem)
{
    P02TarnRig r;
    // A master curve through (128, 64) on its half scale: mid-grey comes out at about half.
    r.block.curves[0].count = 1;
    r.block.curves[0].points[0] = {128, 64};
    {
        // Green of Y 0, Cr 1 is -731 / 128 + 7 = 2: below 4, it passes by the tables.
        OutputRig o(0, 1, 0, 2);
        o.stage.AddInput(&o.colour), o.stage.AddInput(&o.luminance);
        int32_t status = -1;
        const auto line = o.run(r.raw, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(o.stage.ToneMode(), 1);
        EXPECT_EQ(line[7], 2);
    }
    OutputRig o(4096, 0, 0, 2);
    o.stage.AddInput(&o.colour), o.stage.AddInput(&o.luminance);
    int32_t status = -1;
    const auto line = o.run(r.raw, &status);
    EXPECT_GT(line[6], 32775 / 2 - 1000);
    EXPECT_LT(line[6], 32775 / 2 + 1000);
    // Curves and neutral values: plain.
    r.set<int16_t>(6, 1);
    OutputRig plain(4096, 0, 0, 2);
    plain.stage.AddInput(&plain.colour), plain.stage.AddInput(&plain.luminance);
    EXPECT_EQ(plain.run(r.raw, &status)[6], 32775);
    EXPECT_EQ(plain.stage.ToneMode(), 0);
}

TEST(P02TarnOutput, RefusesItsInputsAndSampleSizes)
{
    struct Case {
        const char* name;
        int first, second;  // 0 colour, 1 luminance, 2 foreign, -1 none
        int32_t size;
        int32_t status;
    };
    const Case cases[] = {
        {"the same kind twice", 0, 0, 1, 98}, {"a foreign kind", 2, 1, 1, 96}, {"one input", 1, -1, 1, 96},
        {"sample size 4", 1, 0, 4, 7},
    };
    for (const Case& c : cases) {
        P02TarnRig r;
        OutputRig o(1, 0, 0, c.size);
        FunctionStage foreign(49, kLayout, [](int, int) { return 0; }, 3);
        qlcImgProc* inputs[3] = {&o.colour, &o.luminance, &foreign};
        for (int k : {c.first, c.second})
            if (k >= 0)
                o.stage.AddInput(inputs[k]);
        int32_t status = -1;
        o.run(r.raw, &status);
        EXPECT_EQ(status, c.status) << c.name;
    }
}

}  // namespace p02_tarn_colour_test
