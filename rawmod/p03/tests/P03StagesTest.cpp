// Stages of the EC119_121 module on small lines, against values worked out from their rules:
// the colour matrix's block sources and its median-path division, the chroma suppression's
// tables and factors, the colour processing's own steps, the luminance mixing's curves and
// kernel, the luminance main and compensation stages, the 8-bit output's conversion.
#include <gtest/gtest.h>

#include <cstring>

#include "colour/qlcYuv2RgbOutProc.h"
#include "qlCompactCSupProc.h"
#include "qlP03ColorProcs.h"
#include "qlCompactDevelopTables.h"
#include "qlCompactYComp.h"
#include "qlP03Profile.h"
#include "qlP03Stages.h"
#include "colour/qlcYMainProcs.h"
#include "develop/qlStageMakers.h"
#include "qlP03YCompProcs.h"
#include "qlCompactYMixProcs.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

constexpr int32_t kHokanVHKind = 36, kMedianKind = 16;

// A RAW object of the module whose active table is the kit camera's table.
struct P03Rig : ColourRig {
    P03Rig() : ColourRig(0x1190000, qlP03Profile())
    {
        auto state = std::make_unique<compact::qlCompactState>();
        const std::vector<uint8_t> camera = p03KitCameraTable().bytes();
        std::copy(camera.begin(), camera.end(), state->activeTable);
        raw->moduleState = std::move(state);
        block.chromaMedian = 0;
    }
};

struct MatrixLines {
    int32_t y, cr, cb;
};

// The matrix stage over constant planes: S0 ... S3 from the demosaicing, S4 and S5 from the
// median stage.
MatrixLines matrixOf(P03Rig& rig, const int32_t s[6], int32_t* status)
{
    const qlcImgLayout layout = layoutOf(24, 8, 4, 15);
    PlanesStage vh(kHokanVHKind, layout, {constant(s[0]), constant(s[1]), constant(s[2]), constant(s[3])});
    PlanesStage median(kMedianKind, layout, {constant(s[4]), constant(s[5])});
    p03::qlP03MatrixProc m("", layout, 4);
    feed(m, {&vh, &median});
    MatrixLines out{};
    out.y = pullLine(rig, m, 2, 0, status)[6];
    if (*status == 0) {
        p03::qlP03MatrixProc again("", layout, 4);
        feed(again, {&vh, &median});
        out.cr = pullLine(rig, again, 2, 1, status)[6];
        p03::qlP03MatrixProc third("", layout, 4);
        feed(third, {&vh, &median});
        out.cb = pullLine(rig, third, 2, 2, status)[6];
    }
    return out;
}

TEST(P03Matrix, TheMedianPathDividesTowardZeroTheOtherShifts)
{
    P03Rig rig;
    for (int16_t& w : rig.raw->wbResult)
        w = 0;
    rig.raw->wbResult[0] = 1;   // red difference: S0, or S4 on the median path
    rig.raw->wbResult[4] = 1;   // luminance: S0
    rig.raw->wbResult[10] = 3;  // blue difference: S3, or S5 on the median path
    const int32_t s[6] = {-1, 0, 0, -1000, -1, -1000};
    int32_t status;
    const MatrixLines off = matrixOf(rig, s, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(off.cr, -1) << "-1 >> 11";
    EXPECT_EQ(off.y, -1);
    EXPECT_EQ(off.cb, -2) << "-3000 >> 11";
    rig.block.chromaMedian = 1;
    const MatrixLines on = matrixOf(rig, s, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(on.cr, 0) << "-1 / 2048";
    EXPECT_EQ(on.y, 0);
    EXPECT_EQ(on.cb, -1) << "-3000 / 2048";
}

TEST(P03Matrix, EffectFourTakesTheCameraTablesBlockAndSimpleProcessingTheConstants)
{
    const int32_t s[6] = {1000, 2000, 3000, 4000, 500, -700};
    P03Rig rig;
    rig.block.effect = 4;
    int32_t status;
    const MatrixLines four = matrixOf(rig, s, &status);
    ASSERT_EQ(status, 0);
    // Rows weigh S0, S1, S3, S2: 375, 137, 131, 381 for the luminance, nothing for the colour.
    EXPECT_EQ(four.y, (375 * 1000 + 137 * 2000 + 131 * 4000 + 381 * 3000) >> 11);
    EXPECT_EQ(four.cr, 0);
    EXPECT_EQ(four.cb, 0);

    rig.block.skip = 1;  // whatever the effect and the white-balance result
    for (int16_t& w : rig.raw->wbResult)
        w = 99;
    const MatrixLines plain = matrixOf(rig, s, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(plain.y, (307 * 1000 + 205 * 2000 + 113 * 4000 + 399 * 3000) >> 11);
    EXPECT_EQ(plain.cr, (717 * 1000 - 717 * 2000 - 113 * 4000 + 113 * 3000) >> 11);
    EXPECT_EQ(plain.cb, (-307 * 1000 + 307 * 2000 + 911 * 4000 - 911 * 3000) >> 11);
}

// The camera table's codes: shadow type 3, first ramp -1/4, second -3/8, third flat, the knee
// flag 0 (which sets bit 9 of the knee position).
TEST(P03ChromaSuppression, TablesFollowTheCameraTablesCodesAndTheKnee)
{
    P03Rig rig;
    compact::qlCompactCSupProc c("", layoutOf(24, 8, 4, 15));
    c.AttachRawInfo(rig.raw.get());
    ASSERT_EQ(c.MakeTables(10, 100, 900), 0);
    const int p = 16 * 10 | 512;  // 672
    const auto ramp1 = [&](int i) { return 100.0 - (i - p) / 4.0; };
    const auto ramp2 = [&](int i) { return 100.0 - 3.0 * (i - p) / 8.0; };
    const int atEnd = int(ramp2(900));
    for (int i = 0; i < 1024; ++i) {
        ASSERT_EQ(c.ShadowTable()[i], std::min(128, 8 * i)) << i;
        int want;
        if (i <= p)
            want = std::min(128, int(ramp1(i)));
        else if (i <= 900)
            want = std::max(0, int(ramp2(i)));
        else
            want = atEnd;
        ASSERT_EQ(c.HighlightTable()[i], want) << i;
    }
    EXPECT_EQ(c.HighlightTable()[560], 128);
    EXPECT_EQ(atEnd, 14);
    // A knee beyond the table.
    EXPECT_EQ(c.MakeTables(64, 100, 900), 96);
    EXPECT_EQ(c.MakeTables(10, 100, 1024), 96);
}

struct CSupLines {
    std::vector<int32_t> cr, cb, y;
    int32_t status = 0;
};

// The full-path stage over constant level planes (a, c from the demosaicing, b from the
// horizontal filter) and constant colour differences.
CSupLines suppress(P03Rig& rig, int32_t a, int32_t b, int32_t c, int32_t cr, int32_t cb)
{
    const qlcImgLayout layout = layoutOf(24, 8, 4, 15);
    PlanesStage matrix(14, layout, {constant(0), constant(cr), constant(cb)});
    PlanesStage vh(kHokanVHKind, layout, {constant(a), nullptr, nullptr, constant(c)});
    PlanesStage filter(3, layout, {constant(b)});
    CSupLines out;
    for (int plane = 0; plane < 3; ++plane) {
        compact::qlCompactCSupProc s("", layout);
        feed(s, {&matrix, &vh, &filter});
        auto line = pullLine(rig, s, 2, plane, &out.status);
        if (out.status)
            return out;
        (plane == 0 ? out.cr : plane == 1 ? out.cb : out.y) = line;
    }
    return out;
}

TEST(P03ChromaSuppression, PlainProcessingPassesTheDifferencesAndTheEdgesCarryNone)
{
    P03Rig rig;
    rig.block.skip = 1;  // every chroma gain 128
    rig.raw->wbResult[20] = 10;
    rig.raw->wbResult[21] = 100;
    rig.raw->wbResult[22] = 900;
    // Level (4 x 2000 - 2048) + 2000 + 2 (4 x 2000 - 2048) = 19856: index 77, both factors 128.
    const CSupLines l = suppress(rig, 2000, 2000, 2000, -300, 250);
    ASSERT_EQ(l.status, 0);
    for (int x = 5; x <= 14; ++x) {
        EXPECT_EQ(l.cr[size_t(x)], -300) << x;
        EXPECT_EQ(l.cb[size_t(x)], 250) << x;
    }
    for (int x : {4, 15}) {
        EXPECT_EQ(l.cr[size_t(x)], 0) << x;
        EXPECT_EQ(l.cb[size_t(x)], 0) << x;
    }
    for (int x = 4; x <= 15; ++x)
        EXPECT_EQ(l.y[size_t(x)], 2000 - 64 * 32) << x;
    // A negative level is index 0, where the shadow factor is 0.
    const CSupLines dark = suppress(rig, 0, 0, 0, -300, 250);
    ASSERT_EQ(dark.status, 0);
    EXPECT_EQ(dark.cr[8], 0);
    EXPECT_EQ(dark.cb[8], 0);
    // With the white-balance result's gains, by sign: words 13 and 15 for Cr, 12 and 14 for Cb.
    rig.block.skip = 0;
    rig.raw->wbResult[12] = 64;
    rig.raw->wbResult[13] = 256;
    rig.raw->wbResult[14] = 32;
    rig.raw->wbResult[15] = 96;
    const CSupLines gained = suppress(rig, 2000, 2000, 2000, -300, 250);
    ASSERT_EQ(gained.status, 0);
    EXPECT_EQ(gained.cr[8], 128 * 96 * -300 / 16384);
    EXPECT_EQ(gained.cb[8], 128 * 64 * 250 / 16384);
}

TEST(P03ChromaSuppression, TheFullPathNeedsItsThreeInputs)
{
    P03Rig rig;
    rig.raw->wbResult[20] = 10;
    rig.raw->wbResult[21] = 100;
    rig.raw->wbResult[22] = 900;
    const qlcImgLayout layout = layoutOf(24, 8, 4, 15);
    PlanesStage matrix(14, layout, {constant(0), constant(0), constant(0)});
    compact::qlCompactCSupProc s("", layout);
    feed(s, {&matrix});
    int32_t status = 0;
    pullLine(rig, s, 2, 0, &status);
    EXPECT_EQ(status, 98);
}

// The colour stage with its planes set to one sample (Y, R-Y, B-Y or R, G, B) at column 6.
struct ColourSample {
    ColourSample() : stage("", layoutOf(24, 8, 4, 15), 4) { stage.AttachRawInfo(rig.raw.get()); }
    void set(int32_t a, int32_t b, int32_t c)
    {
        stage.StartAt(0);
        int32_t* p[3] = {stage.GetLineData(0, 0), stage.GetLineData(0, 1), stage.GetLineData(0, 2)};
        for (int x = 0; x < 24; ++x)
            p[0][x] = a, p[1][x] = b, p[2][x] = c;
    }
    std::vector<int32_t> at() const
    {
        auto& s = const_cast<p03::qlP03ColorProcs&>(stage);
        return {s.GetLineData(0, 0)[6], s.GetLineData(0, 1)[6], s.GetLineData(0, 2)[6]};
    }
    P03Rig rig;
    p03::qlP03ColorProcs stage;
};

TEST(P03ColourProcessing, ToRgbAndBackWithTheGenerationsWeights)
{
    ColourSample c;
    c.set(1000, 0, 0);
    ASSERT_EQ(c.stage.YccToRgb(0, 0), 0);
    EXPECT_EQ(c.at(), (std::vector<int32_t>{1000, 1000, 1000}));
    c.set(0, 604, 0);
    c.stage.YccToRgb(0, 0);
    EXPECT_EQ(c.at(), (std::vector<int32_t>{604, -307, 0}));
    c.set(0, 0, 604);
    c.stage.YccToRgb(0, 0);
    EXPECT_EQ(c.at(), (std::vector<int32_t>{0, -113, 604}));

    // Effect 0: the blue gain step 1 of its record makes k 9.
    c.set(1000, 0, 0);
    ASSERT_EQ(c.stage.RgbToChroma(0, 0), 0);
    EXPECT_EQ(c.at(), (std::vector<int32_t>{1000, 500, 172 * -1000 * 9 / 8192}));
    c.set(3000, 3000, 3000);
    c.stage.RgbToChroma(0, 0);
    EXPECT_EQ(c.at(), (std::vector<int32_t>{3000, 0, 0})) << "grey has no colour";
    c.set(8000, -500, -500);
    c.stage.RgbToChroma(0, 0);
    EXPECT_EQ(c.at()[1], 4095) << "clipped";
    c.rig.block.skip = 1;  // a neutral blue gain
    c.set(0, 0, 1000);
    c.stage.RgbToChroma(0, 0);
    EXPECT_EQ(c.at()[2], 512 * 1000 * 8 / 8192);
    // The custom effect's step is -1, 0 or 1.
    c.rig.block.effect = 6;
    c.rig.block.colour = 2;
    EXPECT_EQ(c.stage.RgbToChroma(0, 0), 96);
    c.rig.block.effect = 7;
    c.rig.block.colour = 0;
    EXPECT_EQ(c.stage.RgbToChroma(0, 0), 96);
}

TEST(P03ColourProcessing, TheBlackOffsetsAndTheToneCurveComeFromTheCameraTable)
{
    ColourSample c;
    c.set(1000, 1000, 10000);
    ASSERT_EQ(c.stage.SubtractOffsets(0, 0), 0);
    EXPECT_EQ(c.at(), (std::vector<int32_t>{1000 - 256, 1000 - 256, 8191}));
    c.rig.block.effect = 4;
    c.set(1000, 1000, -1000);
    c.stage.SubtractOffsets(0, 0);
    EXPECT_EQ(c.at(), (std::vector<int32_t>{1000 - 256, 1000 - 640, -512}));

    ASSERT_EQ(c.stage.MakeToneTable(), 0);
    const int32_t* t = c.stage.ToneTable();
    const auto tone = [t](int v) { return t[v + 512]; };
    // Each segment starts at its output offset (in units of 32): -47 at the clamp, 0 at 0, 39
    // at 4 x 92, 98 at 1008, ..., 245 at 4 x 1800.
    EXPECT_EQ(tone(-512), -47 * 32);
    EXPECT_EQ(tone(0), 0);
    EXPECT_EQ(tone(368), 39 * 32);
    EXPECT_EQ(tone(1008), 98 * 32);
    EXPECT_EQ(tone(1920), 149 * 32);
    EXPECT_EQ(tone(3312), 196 * 32);
    EXPECT_EQ(tone(5320), 230 * 32);
    EXPECT_EQ(tone(6000), 237 * 32);
    EXPECT_EQ(tone(7200), 245 * 32);
    // Inside segment 1: 31 x^2 / 32768 + 195 x / 64, no shift.
    EXPECT_EQ(tone(200), int32_t(31.0 * 200 * 200 / 32768 + 200.0 * 195 / 64));
    // Inside segment 2: shifted right once.
    EXPECT_EQ(tone(568), (int32_t(-80.0 * 200 * 200 / 32768 + 200.0 * 479 / 64) >> 1) + 39 * 32);
    // The curve rises; only where a segment starts may it step back, by less than a segment's
    // offset unit.
    for (int v = -511; v <= 8191; ++v) {
        const bool start = v == 1008 || v == 1920 || v == 3312 || v == 5320 || v == 7200;
        ASSERT_GE(tone(v) - tone(v - 1), start ? -31 : 0) << v;
        ASSERT_LE(tone(v) - tone(v - 1), 40) << v;
    }
    EXPECT_GT(tone(8191), tone(4096));
    EXPECT_GT(tone(4096), tone(1024));
}

TEST(P03ColourProcessing, ChromaGainsFollowTheColourRecord)
{
    ColourSample c;
    ASSERT_EQ(c.stage.MakeChromaGainTable(), 0);
    // Effect 0: 180 up to where line 1 (170 at 60, slope -1/2) reaches it, then the lines.
    const int32_t* g = c.stage.ChromaGainTable();
    EXPECT_EQ(g[0], 180);
    EXPECT_EQ(g[40], 180);
    EXPECT_EQ(g[41], int32_t(170 - 0.5 * (41 - 60)));
    EXPECT_EQ(g[60], 170);
    EXPECT_EQ(g[85], int32_t(170 - 15.0 / 16 * 25));
    const int32_t t5 = int32_t(170 - 15.0 / 16 * 25);
    EXPECT_EQ(g[200], int32_t(t5 + (23.0 / 64 - 15.0 / 16) * (200 - 85)));
    c.set(0, 320, -640);  // index 20: gain 180 / 128
    ASSERT_EQ(c.stage.ApplyChromaGain(0, 0), 0);
    EXPECT_EQ(c.at()[1], 320 * 180 / 128);
    EXPECT_EQ(c.at()[2], -640 * 180 / 128);

    c.rig.block.effect = 5;  // no colour
    ASSERT_EQ(c.stage.MakeChromaGainTable(), 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(c.stage.ChromaGainTable()[i], 0) << i;
    c.rig.block.effect = 100;
    c.rig.block.colour = -2;
    EXPECT_EQ(c.stage.MakeChromaGainTable(), 96);
}

TEST(P03LuminanceMix, TheCameraTableHoldsACurveForEachSettingItKnows)
{
    using compact::qlCompactYMixProcs;
    EXPECT_EQ(qlCompactYMixProcs::CameraMixCurveSet(0, 7), 3098);
    EXPECT_EQ(qlCompactYMixProcs::CameraMixCurveSet(100, 0), 3098);
    EXPECT_EQ(qlCompactYMixProcs::CameraMixCurveSet(6, -1), 3018);
    EXPECT_EQ(qlCompactYMixProcs::CameraMixCurveSet(6, 1), 3178);
    EXPECT_EQ(qlCompactYMixProcs::CameraMixCurveSet(1, 0), 3258);
    EXPECT_EQ(qlCompactYMixProcs::CameraMixCurveSet(5, 0), 3578);
    EXPECT_EQ(qlCompactYMixProcs::CameraMixCurveSet(6, 2), -1) << "the reference knows up to 5";
    EXPECT_EQ(qlCompactYMixProcs::CameraMixCurveSet(7, 0), -1);

    // A curve whose segment 1 would start at 1200 is never used: 0 ... 1199 segment 0 (x),
    // 1200 ... 1919 segment 2 (offset 100, slope 2, shifted once, from 1008), the rest 0.
    P03Rig rig;
    auto& state = static_cast<compact::qlCompactState&>(*rig.raw->moduleState);
    std::memset(state.activeTable + 3098, 0, 80);
    const auto put = [&](int at, int16_t v) { std::memcpy(state.activeTable + 3098 + at, &v, 2); };
    put(0, 300);
    put(4, 64);
    put(22, 100);
    put(24, 128);
    put(28, 1);
    compact::qlCompactYMixProcs mix("", layoutOf(24, 8, 4, 15), 4, 0);
    mix.AttachRawInfo(rig.raw.get());
    ASSERT_EQ(mix.MakeMixTable(), 0);
    for (int i = 0; i < 8192; ++i) {
        const int want = i < 1200 ? i : i <= 1919 ? ((2 * (i - 1008)) >> 1) + 3200 : 0;
        ASSERT_EQ(mix.MixTable()[i], want) << i;
    }
    compact::qlCompactYMixProcs identity("", layoutOf(24, 8, 4, 15), 4, 1);
    identity.AttachRawInfo(rig.raw.get());
    ASSERT_EQ(identity.MakeMixTable(), 0);
    EXPECT_EQ(identity.MixTable()[5000], 5000);
    rig.block.effect = 6;
    rig.block.luminance = 2;
    EXPECT_EQ(identity.MakeMixTable(), 96) << "a setting without a curve, identity or not";
}

TEST(P03LuminanceMix, TheReducedPathsIndexAndLuminanceByOneForm)
{
    P03Rig rig;
    rig.request.kind = 1;
    rig.block.skip = 1;  // the channels as they are, without the curve
    rig.raw->wbResult[23] = 300;
    rig.raw->wbResult[24] = 600;
    rig.raw->wbResult[25] = 124;
    const qlcImgLayout layout = layoutOf(24, 8, 4, 15);
    const auto run = [&](int32_t r, int32_t bl, int32_t g, int plane) {
        PlanesStage front(46, layout, {constant(r), nullptr, nullptr, constant(bl), constant(g)});
        compact::qlCompactYMixProcs mix("", layout, 4, 0);
        mix.AddInput(&front);
        int32_t status;
        const auto line = pullLine(rig, mix, 2, plane, &status);
        EXPECT_EQ(status, 0);
        return status ? 0 : line[9];
    };
    // Black levels 512 >> 1 from the camera table.
    const int a = 2000 / 2 - 256, b = 1000 / 2 - 256, c = 3000 / 2 - 256;
    EXPECT_EQ(run(2000, 1000, 3000, 2), (19 * a + 7 * b + 38 * c) / 512);
    EXPECT_EQ(run(2000, 1000, 3000, 3), a);
    EXPECT_EQ(run(2000, 1000, 3000, 0), (c * 600 + a * 300 + b * 124) / 32);
    EXPECT_EQ(run(0, 0, 0, 2), 0) << "dark pixels index 0";
    EXPECT_EQ(run(60000, 60000, 60000, 2), 1023) << "bright ones the last entry";
}

// The module's luminance stages as its graph makes them for an output kind.
std::unique_ptr<qlcImgProc> made(qlStageId id, uint8_t outputKind)
{
    qlStageBuild b{};
    b.processing = layoutOf(24, 8, 4, 15);
    b.outputKind = outputKind;
    return p03::qlP03StageMaker(id)(b);
}

TEST(P03LuminanceMain, EightBitDevelopsAddTheSharpeningInWholeSteps)
{
    const qlcImgLayout layout = layoutOf(24, 8, 4, 15);
    for (const auto& [kind, want] : {std::pair{uint8_t(4), 44}, std::pair{uint8_t(0x87), 44}, std::pair{uint8_t(7), 299}}) {
        P03Rig rig;
        PlanesStage mix(34, layout, {constant(300)});
        PlanesStage gain(25, layout, {constant(0), constant(-1)});
        auto main = made(kYMain, kind);
        feed(*main, {&mix, &gain});
        int32_t status;
        EXPECT_EQ(pullLine(rig, *main, 2, 0, &status)[8], want) << "output kind " << int(kind);
        EXPECT_EQ(status, 0);
    }
}

TEST(P03LuminanceCompensation, TablesScaledByEightAndTheBaseQuantizedForEightBits)
{
    int16_t t[256];
    p03::qlP03YCompProcs::MakeCompTable(100, 10, 5, 16, 0, t);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t[i], i <= 100 ? 80 : std::min(80 + 8 * (i - 100), 120)) << i;

    EXPECT_EQ(qlCompactYCompRecord(0, 5), 4242);
    EXPECT_EQ(qlCompactYCompRecord(6, -1), 4218);
    EXPECT_EQ(qlCompactYCompRecord(3, 0), 4338);
    EXPECT_EQ(qlCompactYCompRecord(5, 0), 0);
    EXPECT_EQ(qlCompactYCompRecord(6, -3), -1);

    // Effect 4: the all-zero record, so the output is the base.
    const qlcImgLayout layout = layoutOf(24, 8, 4, 15);
    for (const auto& [kind, want] : {std::pair{uint8_t(4), 32}, std::pair{uint8_t(7), 63}}) {
        P03Rig rig;
        rig.block.effect = 4;
        PlanesStage colour(15, layout, {constant(0), constant(900), constant(900)});
        PlanesStage luminance(29, layout, {constant(511)});
        auto comp = made(kYComp, kind);
        feed(*comp, {&colour, &luminance});
        int32_t status;
        EXPECT_EQ(pullLine(rig, *comp, 2, 1, &status)[8], want) << "output kind " << int(kind);
        EXPECT_EQ(status, 0);
    }
    // A record of effect 0 whose table B is 128 everywhere above threshold B = 32: colour
    // beyond the threshold lowers the luminance by 128 / 1024 of its excess, never below 0.
    P03Rig rig;
    auto& state = static_cast<compact::qlCompactState&>(*rig.raw->moduleState);
    std::memset(state.activeTable + 4242, 0, 24);
    const int16_t codeB = 1, baseB = 16;
    std::memcpy(state.activeTable + 4242 + 12, &codeB, 2);
    std::memcpy(state.activeTable + 4242 + 16, &baseB, 2);
    const auto lowered = [&](int32_t cr) {
        PlanesStage colour(15, layout, {constant(0), constant(cr), constant(4000)});
        PlanesStage luminance(29, layout, {constant(2000)});
        auto comp = made(kYComp, 7);
        feed(*comp, {&colour, &luminance});
        int32_t status;
        const int32_t v = pullLine(rig, *comp, 2, 1, &status)[8];
        EXPECT_EQ(status, 0);
        return v;
    };
    EXPECT_EQ(lowered(1000), 250 - 128 * (1000 - 32) / 1024);
    EXPECT_EQ(lowered(4000), 0);
    EXPECT_EQ(lowered(20), 250);
    PlanesStage colour(15, layout, {constant(0), constant(4000), constant(4000)});
    PlanesStage dim(29, layout, {constant(2000)});
    int32_t status;
    rig.block.effect = 6;
    rig.block.luminance = 2;
    auto refused = made(kYComp, 7);
    feed(*refused, {&colour, &dim});
    pullLine(rig, *refused, 2, 1, &status);
    EXPECT_EQ(status, 96);
}

// The 8-bit R, G, B of one pixel from constant luminance and chroma planes.
std::vector<int32_t> rgb8(int32_t y, int32_t cb, int32_t cr)
{
    P03Rig rig;
    const qlcImgLayout pixels = layoutOf(12, 4, 2, 9);
    qlcImgLayout wide = pixels;
    wide.width = uint16_t(3 * pixels.width);
    PlanesStage effect(49, pixels, {constant(y), constant(cb), constant(cr)});
    qlcYuv2RgbOutProc out("", wide, 1, &pixels);
    out.AddInput(&effect);
    int32_t status;
    const auto line = pullLine(rig, out, 0, 0, &status);
    EXPECT_EQ(status, 0);
    return status ? std::vector<int32_t>{} : std::vector<int32_t>{line[15], line[16], line[17]};
}

TEST(P03Output, EightBitsTakeTheWideCoefficientsTruncated)
{
    const struct {
        int32_t y, cb, cr;
        std::vector<int32_t> rgb;
    } cases[] = {
        {4096, 0, 100, {132, 125, 127}},  // the blue takes -Cr / 32768 and truncates
        {4096, 100, 0, {128, 126, 133}},
        {8191, 0, 0, {255, 255, 255}},
        {0, 0, -100, {0, 2, 0}},          // 73100 / 32768; every negative sum gives 0
        {-100, 0, 0, {0, 0, 0}},
        {2000, 500, -300, {(1024 * 2000 - 1436 * 300) / 32768, (1024 * 2000 - 352 * 500 + 731 * 300) / 32768,
                           (1024 * 2000 + 1814 * 500 + 300) / 32768}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rgb8(c.y, c.cb, c.cr), c.rgb) << c.y << "/" << c.cb << "/" << c.cr;
}

}  // namespace
