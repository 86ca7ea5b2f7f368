// The white-balance and colour matrix stages on small lines, against values worked out by hand
// from their definitions.
#include <gtest/gtest.h>

#include <cmath>

#include "colour/qlcMatrixProc.h"
#include "colour/qlcWBProc.h"
#include "qlP03Profile.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

// Feeds constant-valued planes into a single white-balance or matrix stage, pulls one line out of
// it and compares single columns with exact integers. The settings under test are written into the
// rig's block, which the stage sees when a line is pulled, so each case sets them before pulling.
// White balance is checked in two arithmetics, one through the fixture's default rig and one
// through a rig built for integer codecs. The matrix tests supply two sources, the colour planes
// and their differences, and read three output planes. Status 0 means the line is valid, while 96
// and 98 tell refused settings or geometry from an unusable input.
constexpr int32_t kSourceKind = 6;

// A gain of 1024 stands for a factor of 1. The expected value already contains the pedestal of 128
// that the stage adds after multiplying.
struct WbCase {
    int32_t gain;
    int32_t brightness;
    int32_t sample;
    int32_t expected;
};

class WhiteBalanceStage : public ::testing::Test {
protected:
    // A line of 40 samples with the area 5 ... 30, all holding sample.
    std::vector<int32_t> developLine(int y, int32_t sample, int32_t* status, int sourceKind = kSourceKind)
    {
        const qlcImgLayout layout = layoutOf(40, 8, 5, 30);
        // A constant plane makes each column's input known, so differences between output columns
        // come from the stage alone.
        PlanesStage source(sourceKind, layout, {constant(sample)});
        qlcWBProc wb("", layout, 4);
        wb.AddInput(&source);
        return pullLine(rig, wb, y, 0, status);
    }
    ColourRig rig;
};

// Above 32 the brightness factor is 2^((p - 32) / 32): 48 gives the square root of 2 and 64 gives
// 2. The last case is therefore 1536 x 1000 x 1.4142 / 1024 = 2121, plus 128 = 2249. The upper
// limit applies after the pedestal: 3967 + 128 is exactly 4095, and one more is held there.
TEST_F(WhiteBalanceStage, GainBrightnessPedestalAndTop)
{
    const WbCase cases[] = {
        {1024, 0, 1000, 1128},     // unity gain: the sample plus the pedestal
        {1024, 32, 1000, 1128},    // brightness up to a doubling is not this stage's
        {1024, -40, 1000, 1128},
        {1024, 64, 1000, 2128},    // 64 is exactly a factor 2
        {2048, 0, 0, 128},         // nothing to gain on a zero sample
        {1024, 0, 3968, 4095},     // 4096 is stored as the top value
        {1024, 0, 3967, 4095},
        {1024, 0, 3966, 4094},
        {1024, 0, -138, -10},      // no lower limit
        {1536, 48, 1000, 128 + int32_t(1536.0 * 1000 * std::pow(2.0, 0.5) / 1024)},
    };
    for (const WbCase& c : cases) {
        rig.block.wbGains[0] = c.gain;
        rig.block.exposure = c.brightness;
        int32_t status;
        const auto line = developLine(0, c.sample, &status);
        ASSERT_EQ(status, 0);
        // Row 0, column 6 is a red site, so wbGains[0] is the one gain that matters here.
        EXPECT_EQ(line[6], c.expected) << "gain " << c.gain << " p " << c.brightness << " sample " << c.sample;
    }
}

// The EC119_121 codecs multiply in integers, truncate toward zero and clip nothing.
TEST(IntegerWhiteBalanceStage, TruncatesTowardZeroAndKeepsEveryValue)
{
    // This rig replaces the fixture's default one, and with it the stage follows other rules: no
    // top value and no effect of the brightness setting.
    ColourRig rig(0x1190000, qlP03Profile());
    const WbCase cases[] = {
        {1024, 0, 4095, 4223},   // above the reference's top
        {1000, 0, -1, 128},      // -1000 / 1024 is 0, not -1
        {1000, 0, -2000, 128 - 1953},
        {3000, 0, 1000, 128 + 2929},
        {1024, 64, 1000, 1128},  // no brightness factor
        {1 << 20, 0, 65535, 128 + 65535 * 1024},  // a product beyond 32 bits
    };
    const qlcImgLayout layout = layoutOf(40, 8, 5, 30);
    for (const WbCase& c : cases) {
        rig.block.wbGains[1] = c.gain;
        rig.block.exposure = c.brightness;
        PlanesStage source(kSourceKind, layout, {constant(c.sample)});
        qlcWBProc wb("", layout, 4);
        wb.AddInput(&source);
        int32_t status;
        const auto line = pullLine(rig, wb, 0, 0, &status);
        ASSERT_EQ(status, 0);
        // Column 7 of an even row is a first-green site, which is why the loop sets wbGains[1].
        EXPECT_EQ(line[7], c.expected) << "gain " << c.gain << " sample " << c.sample;
    }
    // Without a white-balance result the stage refuses before it looks for its input.
    rig.block.wbGiven = 0;
    // Both faults are present at once, and 96 instead of 98 shows which check comes first.
    qlcWBProc alone("", layout, 4);
    int32_t status = 0;
    pullLine(rig, alone, 0, 0, &status);
    EXPECT_EQ(status, 96);
}

// The gain index follows the parity of row and column: even rows alternate gains 0 and 1, odd rows
// 2 and 3. With a sample of 100, gain 3 x 1024 gives 300 + 128 = 428.
TEST_F(WhiteBalanceStage, GainsFollowTheColourOfTheSite)
{
    rig.block.wbGains[0] = 1 * 1024;
    rig.block.wbGains[1] = 2 * 1024;
    rig.block.wbGains[2] = 3 * 1024;
    rig.block.wbGains[3] = 4 * 1024;
    int32_t status;
    const auto even = developLine(2, 100, &status);
    ASSERT_EQ(status, 0);
    const auto odd = developLine(3, 100, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(even[6], 228);   // red
    EXPECT_EQ(even[7], 328);   // first green
    EXPECT_EQ(odd[6], 428);    // second green
    EXPECT_EQ(odd[7], 528);    // blue
}

// The area starts at the odd column 5, so writing begins at 4 and keeps the red/green pairing
// intact. It ends at 30 + 3 = 33, and the neighbours 3 and 34 stay zero.
TEST_F(WhiteBalanceStage, WritesFromTheEvenColumnBeforeTheAreaToThreeBeyond)
{
    int32_t status;
    const auto line = developLine(0, 100, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(line[3], 0);
    EXPECT_EQ(line[4], 228);
    EXPECT_EQ(line[33], 228);
    EXPECT_EQ(line[34], 0);
}

TEST_F(WhiteBalanceStage, RefusesMissingGainsBrightnessAndInputs)
{
    int32_t status;
    rig.block.wbGiven = 0;
    developLine(0, 100, &status);
    EXPECT_EQ(status, 96);
    rig.block.wbGiven = 1;
    // The range ends at 64, which the gain test accepts; one step further on either side is
    // refused.
    for (int32_t p : {65, -65}) {
        rig.block.exposure = p;
        developLine(0, 100, &status);
        EXPECT_EQ(status, 96) << p;
    }
    rig.block.exposure = 0;
    // An input of a kind the stage does not take counts the same as no input at all.
    developLine(0, 100, &status, 7);
    EXPECT_EQ(status, 98);
    qlcWBProc alone("", layoutOf(40, 8, 5, 30), 4);
    pullLine(rig, alone, 0, 0, &status);
    EXPECT_EQ(status, 98);
}

TEST_F(WhiteBalanceStage, ALineWithoutRoomBeyondTheAreaIsRefused)
{
    // Writing would have to reach column 33, but a line of 32 samples ends at column 31.
    const qlcImgLayout layout = layoutOf(32, 8, 4, 30);
    PlanesStage source(kSourceKind, layout, {constant(1)});
    qlcWBProc wb("", layout, 4);
    wb.AddInput(&source);
    int32_t status;
    pullLine(rig, wb, 0, 0, &status);
    EXPECT_EQ(status, 96);
}

// --- colour matrix

class MatrixStage : public ::testing::Test {
protected:
    // Planes of the two inputs: R, G1, G2, B of the interpolation stage and the two medianed
    // differences.
    std::vector<std::vector<int32_t>> run(int32_t r, int32_t g1, int32_t g2, int32_t b, int32_t* status)
    {
        const qlcImgLayout layout = layoutOf(16, 4, 3, 12);
        PlanesStage colour(36, layout, {constant(r), constant(g1), constant(g2), constant(b)});
        // The differences are derived from the same four values, so the result must not depend on
        // which of the two sources supplies the colour.
        PlanesStage median(16, layout, {constant(r - g1), constant(b - g2)});
        qlcMatrixProc m("", layout, 4);
        m.AddInput(&colour);
        m.AddInput(&median);
        std::vector<std::vector<int32_t>> planes;
        for (int p = 0; p < 3; ++p) {
            planes.push_back(pullLine(rig, m, 0, p, status));
            // On a failure fewer than three planes come back, so callers must assert the status
            // before indexing.
            if (*status)
                return planes;
        }
        return planes;
    }
    ColourRig rig;
};

// Truncation costs up to a unit per word even where the conversion changes nearly nothing: 370,
// 142, 68, 444 become 369, 141, 67, 443, and the row sum drops from 1024 to 1020.
TEST_F(MatrixStage, ColourSpaceConversionTruncatesEveryWord)
{
    int16_t luminanceOnly[12] = {0, 0, 0, 0, 370, 142, 68, 444, 0, 0, 0, 0};
    qlcMatrixProc::ConvertColourSpace(luminanceOnly);
    const int16_t expectLuminance[12] = {0, 0, 0, 0, 369, 141, 67, 443, 0, 0, 0, 0};
    int16_t standard[12] = {717, -717, -113, 113, 307, 205, 113, 399, -307, 307, 911, -911};
    qlcMatrixProc::ConvertColourSpace(standard);
    const int16_t expectStandard[12] = {514, -513, -116, 117, 186, 325, 97, 414, -235, 235, 876, -875};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(luminanceOnly[i], expectLuminance[i]) << i;
        EXPECT_EQ(standard[i], expectStandard[i]) << i;
    }
}

TEST_F(MatrixStage, StandardBlockOfGreyGivesHalfLuminanceAndNoColourInBothModes)
{
    // Exact grey needs the unconverted block, whose luminance row sums to 1024 and whose colour
    // rows sum to 0: 2048 x 1024 >> 11 = 1024. The converted first row sums to 2 and would leave a
    // tint of 2.
    rig.block.skip = 1;
    for (int16_t median : {0, 1}) {
        rig.block.chromaMedian = median;
        int32_t status;
        const auto planes = run(2048, 2048, 2048, 2048, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(planes[0][5], 1024) << median;
        EXPECT_EQ(planes[1][5], 0) << median;
        EXPECT_EQ(planes[2][5], 0) << median;
    }
}

TEST_F(MatrixStage, PictureCoefficientsWeighEachInput)
{
    // Worked by hand: Cr = (717 x 3000 - 717 x 2000 + 113 x 2400 - 113 x 1000) >> 11 etc.
    const int16_t block[12] = {717, -717, -113, 113, 307, 205, 113, 399, -307, 307, 911, -911};
    for (int i = 0; i < 12; ++i)
        rig.raw->wbResult[i] = block[i];
    int32_t status;
    const auto planes = run(3000, 2000, 2400, 1000, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(planes[1][5], (717 * 1000 + 113 * 1400) >> 11);          // 427
    EXPECT_EQ(planes[0][5], (307 * 3000 + 205 * 2000 + 399 * 2400 + 113 * 1000) >> 11);
    // The shift rounds down, not toward zero: -1582400 / 2048 is -772.66 and gives -773. A
    // division here would be off by one.
    EXPECT_EQ(planes[2][5], (-307 * 1000 + 911 * -1400) >> 11);
    EXPECT_EQ(planes[0][2], 0);   // outside the area
    EXPECT_EQ(planes[0][13], 0);
}

TEST_F(MatrixStage, LuminanceOnlyEffectAndBypassPickTheirBlocks)
{
    rig.block.effect = 4;
    rig.block.matrixOption = 2;
    int32_t status;
    qlcMatrixProc probe("", layoutOf(16, 4, 3, 12), 4);
    PlanesStage colour(36, layoutOf(16, 4, 3, 12), {constant(0), constant(0), constant(0), constant(0)});
    PlanesStage median(16, layoutOf(16, 4, 3, 12), {constant(0), constant(0)});
    probe.AddInput(&colour);
    probe.AddInput(&median);
    // The coefficients are read only after a line has been pulled with status 0, since the choice
    // depends on the rig's settings.
    pullLine(rig, probe, 0, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(probe.Coefficients()[4], 369);

    // Effect 4 and matrix option 2 are still set, so this also shows that the bypass takes
    // precedence over them.
    rig.block.skip = 1;   // the bypass takes the standard block unconverted
    qlcMatrixProc bypass("", layoutOf(16, 4, 3, 12), 4);
    bypass.AddInput(&colour);
    bypass.AddInput(&median);
    pullLine(rig, bypass, 0, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(bypass.Coefficients()[0], 717);
    EXPECT_EQ(bypass.Coefficients()[4], 307);
}

TEST_F(MatrixStage, MissingInputsOfEitherPath)
{
    const qlcImgLayout layout = layoutOf(16, 4, 3, 12);
    PlanesStage colour(36, layout, {constant(0), constant(0), constant(0), constant(0)});
    qlcMatrixProc m("", layout, 4);
    m.AddInput(&colour);
    int32_t status;
    pullLine(rig, m, 0, 0, &status);
    EXPECT_EQ(status, 98);   // the median stage is required even with the median off
    // With the same single input, request kind 1 ends in 96 instead of 98.
    rig.request.kind = 1;
    qlcMatrixProc reduced("", layout, 4);
    reduced.AddInput(&colour);
    pullLine(rig, reduced, 0, 0, &status);
    EXPECT_EQ(status, 96);
}

}  // namespace
