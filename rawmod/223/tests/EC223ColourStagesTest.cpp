// The EC223 colour matrix, chroma suppression and colour processing against hand-worked values:
// the plain matrix and the full-size luminance form, the five suppression tables and the
// smallest gain, and the colour chain's conversions and tables.
#include <gtest/gtest.h>

#include <climits>

#include "qlEC223ColourStages.h"
#include "support/Ec223StageRig.h"

using namespace rawtest;

namespace {

const qlcImgLayout kLayout = layoutOf(12, 6, 2, 9);

TEST(EC223ColourMatrix, ThePlainMatrixOnTheReducedPath)
{
    Ec223StageRig rig;
    rig.context.userParams.plainDevelop = 1;
    rig.context.reducedDevelop = 1;
    ec223::qlEC223ChromaMatrixProc m("", kLayout, 4);
    ConstantStage wb(46, kLayout, {1000, 0, 0, 500, 2000});
    m.AddInput(&wb);
    // Q0 1000, Q1 = Q2 2000, Q3 500.
    EXPECT_EQ(rig.pull(m, 2, 2, 0)[0][5], 767);   // 1571500 >> 11
    EXPECT_EQ(rig.pull(m, 3, 3, 1)[0][5], -268);  // -547500 >> 11
    EXPECT_EQ(rig.pull(m, 4, 4, 2)[0][5], -518);  // -1059500 >> 11
    ec223::qlEC223ChromaMatrixProc unfed("", kLayout, 4);
    EXPECT_EQ(rig.statusOf(unfed), 96);
}

TEST(EC223ColourMatrix, FullSizeLuminanceAndTheMedianFilteredDifferences)
{
    Ec223StageRig rig;
    rig.context.fullSizeDevelop = 1;
    int32_t* c = rig.context.developParams2;
    c[4] = c[5] = 1024, c[0] = 2048, c[10] = 2048;
    ec223::qlEC223ChromaMatrixProc m("", kLayout, 4);
    ConstantStage vh(36, kLayout, {1000, 3000, 0, 0});
    ConstantStage median(16, kLayout, {400, -400});
    m.AddInput(&vh);
    EXPECT_EQ(rig.statusOf(m), 98);
    m.AddInput(&median);
    EXPECT_EQ(rig.pull(m, 5, 5, 0)[0][5], 4 * ((250 + 750) >> 1));
    EXPECT_EQ(rig.pull(m, 6, 6, 1)[0][5], 400);
    EXPECT_EQ(rig.pull(m, 7, 7, 2)[0][5], -400);
    rig.context.developParams[209] = 1;  // the chroma noise reduction's differences are wanted
    ec223::qlEC223ChromaMatrixProc wanting("", kLayout, 4);
    wanting.AddInput(&vh);
    wanting.AddInput(&median);
    EXPECT_EQ(rig.statusOf(wanting), 98);
}

// Suppression parameters whose five tables are all 127 but for what a case changes.
struct SuppressionRig : Ec223StageRig {
    SuppressionRig() : csup("", kLayout), wb(46, kLayout, {1600, 0, 0, 3200, 3200}), matrix(14, kLayout, {0, 1000, -500})
    {
        reducedDevelop() = 1;
        context.developParams2[21] = 128;  // the level at knee 1
        context.developParams2[22] = 600;  // knee 2
        for (int k = 0; k < 3; ++k) {
            int32_t* w = context.developParams + 520 + 6 * k;
            w[0] = 1023, w[1] = 1023, w[5] = 127;  // (e, a, f, d, c, b)
        }
        for (int k = 12; k <= 15; ++k)
            context.developParams2[k] = 128;
        csup.AddInput(&matrix);
        csup.AddInput(&wb);
    }
    int16_t& reducedDevelop() { return context.reducedDevelop; }
    ec223::qlEC223FiveGainCSupProc csup;
    ConstantStage wb, matrix;
};

TEST(EC223ChromaSuppression, TheSmallestOfTheFiveGainsScalesBothDifferences)
{
    SuppressionRig flat;
    EXPECT_EQ(flat.pull(flat.csup, 2, 2, 0)[0][5], 128 * 127 * 1000 / 16384);
    EXPECT_EQ(flat.pull(flat.csup, 3, 3, 1)[0][5], 128 * 127 * -500 / 16384);
    EXPECT_EQ(flat.pull(flat.csup, 4, 4, 2)[0][5], 4 * 3200);  // the offset-corrected luminance

    // A falling first difference table: entry i = (1016 - 4 i) / 8 past a = 0. The samples give
    // r = 100, y = 200, b = 200, so i1 = 100 and the gain 77.
    SuppressionRig falling;
    falling.context.developParams[520 + 1] = 0;
    falling.context.developParams[520 + 3] = 32;
    EXPECT_EQ(falling.pull(falling.csup, 2, 2, 0)[0][5], 128 * 77 * 1000 / 16384);
    EXPECT_EQ(falling.csup.Table(1)[100], 77);

    SuppressionRig gains;
    gains.context.developParams2[13] = 64;  // Cr > 0
    gains.context.developParams2[14] = 32;  // Cb <= 0
    EXPECT_EQ(gains.pull(gains.csup, 2, 2, 0)[0][5], 64 * 127 * 1000 / 16384);
    EXPECT_EQ(gains.pull(gains.csup, 3, 3, 1)[0][5], 32 * 127 * -500 / 16384);
    gains.context.userParams.plainDevelop = 1;
    ec223::qlEC223FiveGainCSupProc plain("", kLayout);
    plain.AddInput(&gains.matrix);
    plain.AddInput(&gains.wb);
    EXPECT_EQ(gains.pull(plain, 4, 4, 0)[0][5], 128 * 127 * 1000 / 16384);
}

TEST(EC223ChromaSuppression, LuminanceTablesFromTheirCodes)
{
    SuppressionRig rig;
    int32_t* p = rig.context.developParams;
    p[516] = 1;  // low ramp 4 i + 64
    p[518] = 4;  // s1 = -1/8
    p[517] = 2;  // s2 = -1/8
    rig.context.developParams2[20] = 40;  // K1 = 640 | 512 = 640
    rig.context.developParams2[22] = 900;
    rig.csup.AttachRawInfo(rig.raw);
    ASSERT_EQ(rig.csup.MakeTables(), 0);
    EXPECT_EQ(rig.csup.Table(5)[10], 104);
    EXPECT_EQ(rig.csup.Table(5)[20], 127);
    // b1 = 128 + 640 / 8 = 208, K0 = (128 - 208) / -1/8 = 640: the table is 127 up to K1.
    EXPECT_EQ(rig.csup.Table(4)[640], 127);
    EXPECT_EQ(rig.csup.Table(4)[641], 127);
    EXPECT_EQ(rig.csup.Table(4)[700], 120);  // -700 / 8 + 208 = 120.5

    // Past knee 2 the third ramp starts at V2 = trunc(-900 / 8 + 208) = 95 and falls by the
    // code / 8 per entry, not below 0; the most negative code makes it rise by 2^28.
    const struct {
        int32_t code, at, entry;
    } thirdRamp[] = {{8, 901, 94}, {8, 1000, 0}, {-16, 902, 99}, {INT32_MIN, 901, 95 + (1 << 28)}};
    for (const auto& c : thirdRamp) {
        SuppressionRig third;
        int32_t* q = third.context.developParams;
        q[516] = 1, q[518] = 4, q[517] = 2, q[519] = c.code;
        third.context.developParams2[20] = 40;
        third.context.developParams2[22] = 900;
        third.csup.AttachRawInfo(third.raw);
        ASSERT_EQ(third.csup.MakeTables(), 0) << c.code;
        EXPECT_EQ(third.csup.Table(4)[c.at], c.entry) << c.code << " at " << c.at;
    }
}

TEST(EC223ChromaSuppression, CodesAndBreaksItCannotTakeAreRefused)
{
    struct Case {
        int32_t element, value;
        bool colour;
    } cases[] = {{518, 3, false}, {518, 10, false}, {517, 9, false}, {516, 4, false},
                 {521, 1024, false}, {520, 1024, false}, {22, 1024, true}};
    for (const Case& c : cases) {
        SuppressionRig rig;
        (c.colour ? rig.context.developParams2 : rig.context.developParams)[c.element] = c.value;
        EXPECT_EQ(rig.statusOf(rig.csup), 96) << c.element << " " << c.value;
    }
    SuppressionRig rig;
    rig.context.userParams.exposure = 65;
    EXPECT_EQ(rig.statusOf(rig.csup), 96);
}

struct ColourRig : Ec223StageRig {
    explicit ColourRig(std::vector<int32_t> chroma = {200, -100, 0}, std::vector<int32_t> luma = {1000, 0, 0})
        : colour("", kLayout, 4), csup(13, kLayout, std::move(chroma)), matrix(14, kLayout, std::move(luma))
    {
        context.reducedDevelop = 1;  // planes copied, not low-passed
        colour.AddInput(&csup);
        colour.AddInput(&matrix);
    }
    ec223::qlEC223ColorProcs colour;
    ConstantStage csup, matrix;
};

TEST(EC223ColourProcessing, APlainDevelopConvertsThereAndBack)
{
    ColourRig rig;
    rig.context.userParams.plainDevelop = 1;
    // Y 1000, Cr 200, Cb -100: R 1200, G (16000 - 1600 + 300) / 16 = 918, B 900.
    EXPECT_EQ(rig.pull(rig.colour, 2, 2, 0)[0][5], 1200);
    EXPECT_EQ(rig.pull(rig.colour, 3, 3, 1)[0][5], (512 * 1200 - 429 * 918 - 83 * 900) / 1024);
    EXPECT_EQ(rig.pull(rig.colour, 4, 4, 2)[0][5], ((512 * 900 - 172 * 1200 - 340 * 918) * 8) / 8192);
    ec223::qlEC223ColorProcs unfed("", kLayout, 4);
    EXPECT_EQ(rig.statusOf(unfed), 96);
}

// The toned road keeps what it works out from the curve and the exposure; a stage whose exposure
// changes between lines gives the lines of a stage built at the new exposure.
TEST(EC223ColourProcessing, AnExposureChangeReachesTheTonedLines)
{
    // Grey 100: the tone table's entry 612 (420) at a factor of one; at exposure 16 the entry
    // trunc(612 x 2^0.5) = 865 of the same rising segment.
    const auto grey = [] { return ColourRig({0, 0, 0}, {100, 0, 0}); };
    const auto configure = [](ColourRig& rig, int32_t exposure) {
        int32_t* curve = rig.context.developParams + 450;
        curve[0] = -100, curve[1] = 10, curve[7] = 100, curve[8] = 10, curve[9] = 64;
        int32_t* g = rig.context.developParams + 383;
        g[0] = 128, g[1] = 16, g[3] = 100, g[4] = 100, g[5] = 200, g[6] = -64;
        rig.context.userParams.exposure = exposure;
    };
    ColourRig changed = grey();
    configure(changed, 0);
    const auto before = changed.pull(changed.colour, 2, 2, 0)[0];
    EXPECT_EQ(before[5], 420);
    changed.context.userParams.exposure = 16;
    for (int plane = 0; plane < 3; ++plane) {
        ColourRig fresh = grey();
        configure(fresh, 16);
        EXPECT_EQ(changed.pull(changed.colour, 3 + plane, 3 + plane, plane)[0],
                  fresh.pull(fresh.colour, 3 + plane, 3 + plane, plane)[0])
            << plane;
    }
    const auto after = changed.pull(changed.colour, 7, 7, 0)[0];
    EXPECT_GT(after[5], before[5]);
}

TEST(EC223ColourProcessing, ToneTableSegmentsAndTheChromaGainCurve)
{
    ColourRig rig;
    int32_t* curve = rig.context.developParams + 450;
    curve[0] = -100, curve[1] = 10;  // from -400, segment 0 lifted by 320
    curve[7] = 100;               // S2: segment 1 up to 400
    curve[8] = 10, curve[9] = 64; // segment 1: a + 320
    rig.colour.AttachRawInfo(rig.raw);
    ASSERT_EQ(rig.colour.MakeToneTable(), 0);
    EXPECT_EQ(rig.colour.Tone()[612], 420);
    EXPECT_EQ(rig.colour.Tone()[0], 0);  // below zero nothing positive
    EXPECT_EQ(rig.colour.Tone()[400], 0);

    int32_t* g = rig.context.developParams + 383;  // G, S1, S2, K1, V1, K2, S3
    g[0] = 128, g[1] = 16, g[2] = 0, g[3] = 100, g[4] = 100, g[5] = 200, g[6] = -64;
    ASSERT_EQ(rig.colour.MakeGainTable(), 0);
    const int32_t* t = rig.colour.Gain();
    EXPECT_EQ(t[72], 128);
    EXPECT_EQ(t[80], 120);
    EXPECT_EQ(t[150], 100);
    EXPECT_EQ(t[250], 50);
    g[1] = 0;  // a flat first ramp: the gain holds to the knee instead of dividing by zero
    ASSERT_EQ(rig.colour.MakeGainTable(), 0);
    EXPECT_EQ(rig.colour.Gain()[100], 128);
    g[3] = 300;
    EXPECT_EQ(rig.colour.MakeGainTable(), 96);
}

TEST(EC223ColourProcessing, HueMixingAddsTheOtherDifferenceBySign)
{
    struct Case {
        int32_t h1, cr;
    } cases[] = {{0, 142 - 56}, {64, 142 - 84}};
    for (const Case& c : cases) {
        ColourRig rig;
        int32_t* curve = rig.context.developParams + 450;
        curve[7] = 5000, curve[9] = 64;  // one straight segment: the tone table passes values on
        int32_t* g = rig.context.developParams + 383;
        g[0] = 128, g[3] = 100, g[4] = 128, g[5] = 200;  // a chroma gain of 1
        rig.context.developParams2[19] = 128;  // h3: Cr gains all of Cb
        rig.context.developParams2[17] = c.h1;  // h1: and more of a negative Cb
        // Back to colour differences the pixel is Cr 142, Cb -56 (as the plain develop's).
        EXPECT_EQ(rig.pull(rig.colour, 2, 2, 1)[0][5], c.cr) << c.h1;
        EXPECT_EQ(rig.pull(rig.colour, 3, 3, 2)[0][5], -56) << c.h1;
    }
}

}  // namespace
