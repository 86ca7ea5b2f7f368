// Stages of the EC119_121 module on small lines, against values worked out from their rules:
// the colour matrix's block sources and its median-path division, the 8-bit output's conversion.
#include <gtest/gtest.h>

#include "colour/qlcYuv2RgbOutProc.h"
#include "qlP03DevelopTables.h"
#include "qlP03Profile.h"
#include "qlP03Stages.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

constexpr int32_t kHokanVHKind = 36, kMedianKind = 16;

// A RAW object of the module whose active table is the module's own camera table.
struct P03Rig : ColourRig {
    P03Rig() : ColourRig(0x1190000, qlP03Profile())
    {
        auto state = std::make_unique<p03::qlP03State>();
        p03::qlMakeCompareTable(state->activeTable);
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
