// Stages of the EC131_129 module on small lines, against values worked out from their rules:
// the colour matrix (its sources, its correction and each codec's division), the luminance
// mixing's pre-pass, mix and weight correction, and the luminance composition's tables and
// output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "qlP04DevelopTables.h"
#include "qlP04MatrixProc.h"
#include "qlP04Profile.h"
#include "qlP04YCompProcs.h"
#include "qlP04YMixProcs.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

// The kind numbers given to the constant input stages, one for each real stage they stand in for.
constexpr int32_t kHokanVHKind = 36, kMedianKind = 16, kReducedFrontKind = 46, kDemosaicKind = 2;
constexpr int32_t kHorFilterKind = 3, kAFilterKind = 33, kColourKind = 15, kMainKind = 29, kNoiseReducedKind = 50;

// A RAW object of the module whose develop table is the kit camera's.
struct P04Rig : ColourRig {
    explicit P04Rig(uint32_t codec = p04::kEC131) : ColourRig(codec, qlP04Profile())
    {
        auto s = std::make_unique<p04::qlP04State>();
        state = s.get();
        const std::vector<uint8_t> camera = p04KitTable(codec).bytes();
        std::copy(camera.begin(), camera.end(), state->developTable);
        std::memcpy(state->activeTable, state->developTable, sizeof state->activeTable);
        raw->moduleState = std::move(s);
        // Leaves the colour differences to the full matrix rows. A test that wants the median path
        // sets this to 1 itself.
        block.chromaMedian = 0;
    }
    // Writes a signed word to the develop table and, where the word fits wholly inside the shorter
    // active table, to that copy as well. Both then agree, whichever one a stage reads.
    void setTableWord(uint32_t byteOffset, int16_t v)
    {
        std::memcpy(state->developTable + byteOffset, &v, 2);
        if (byteOffset + 2 <= sizeof state->activeTable)
            std::memcpy(state->activeTable + byteOffset, &v, 2);
    }
    // Does not own the state: raw->moduleState does, and the pointer stays valid as long as that
    // object is kept there.
    p04::qlP04State* state;
};

// The mixing test below takes column 4 as the first and column 15 as the last of a line, so
// columns 7 and 9, which the helpers and tests read, are inner ones.
const qlcImgLayout kLayout = layoutOf(24, 8, 4, 15);

// --- colour matrix ---

struct MatrixOut {
    int32_t y, cr, cb;
    int32_t status;
};

// The matrix over constant planes: A ... D and the two median differences on the full path, the
// reduced front's R, R-G, B-G, B, G on the reduced one.
MatrixOut matrixOf(P04Rig& rig, const int32_t s[6])
{
    MatrixOut out{};
    const bool reduced = rig.request.kind == 1;
    PlanesStage vh(kHokanVHKind, kLayout, {constant(s[0]), constant(s[1]), constant(s[2]), constant(s[3])});
    PlanesStage median(kMedianKind, kLayout, {constant(s[4]), constant(s[5])});
    // Plane order is R, R-G, B-G, B, G, taken from s[0], s[4], s[5], s[3] and s[1]. The reduced
    // path has a single green, so s[2] is not used.
    PlanesStage front(kReducedFrontKind, kLayout,
                      {constant(s[0]), constant(s[4]), constant(s[5]), constant(s[3]), constant(s[1])});
    int32_t* dest[3] = {&out.y, &out.cr, &out.cb};
    for (int plane = 0; plane < 3; ++plane) {
        // Each plane is pulled from a new stage, so nothing kept from an earlier plane can take
        // part in the result. On a failure the planes not yet reached stay 0.
        p04::qlP04MatrixProc m("", kLayout, 4);
        if (reduced)
            feed(m, {&front});
        else
            feed(m, {&vh, &median});
        const std::vector<int32_t> line = pullLine(rig, m, 2, plane, &out.status);
        if (out.status)
            return out;
        *dest[plane] = line[7];
    }
    return out;
}

// Straightforwardly: row r of the matrix weighs A, B, C, D by words 4r, 4r+1, 4r+3, 4r+2; the
// median path weighs the differences by words 0, 2 and 8, 10; the EC131 truncates, the EC129
// floors.
MatrixOut expectedMatrix(const int16_t m[12], const int32_t s[6], bool median, bool ec131, bool reduced)
{
    const int32_t A = s[0], B = s[1], C = reduced ? s[1] : s[2], D = s[3];
    // The two roundings part only for negative sums that 2048 does not divide. With the median
    // weights 1200 and -150 on -1201 and 4003 the sum is -2041650, which gives -996 on the EC131
    // and -997 on the EC129.
    const auto div = [ec131](double v) { return int32_t(ec131 ? std::trunc(v / 2048) : std::floor(v / 2048)); };
    const auto row = [&](int r) { return double(m[4 * r]) * A + m[4 * r + 1] * B + m[4 * r + 2] * D + m[4 * r + 3] * C; };
    MatrixOut e{};
    e.y = div(row(1));
    // The median changes only the two colour differences. Luminance comes from its full row on
    // both paths.
    e.cr = median ? div(double(m[0]) * s[4] + m[2] * s[5]) : div(row(0));
    e.cb = median ? div(double(m[8]) * s[4] + m[10] * s[5]) : div(row(2));
    return e;
}

TEST(P04Matrix, EachSourceOfCoefficientsAndEachPathAgainstTheRowSums)
{
    const int16_t awb[12] = {1200, -900, -150, -150, 500, 600, 700, 300, -300, -800, 1100, 0};
    // The luminance words add up to 1024, so equal inputs come out halved, and each colour
    // difference row adds up to 0, so equal inputs give none.
    const int16_t plain[12] = {717, -717, -113, 113, 307, 205, 113, 399, -307, 307, 911, -911};
    // With the awb matrix the luminance sum is 500 * 3001 - 600 * 1777 + 700 * 913 + 300 * 2500 =
    // 1823400, which gives 890 after the division by 2048.
    const int32_t s[6] = {3001, -1777, 2500, 913, -1201, 4003};
    struct Case {
        uint32_t codec;
        int16_t median, skip;
        int32_t effect, kind;
    } const cases[] = {
        {p04::kEC131, 0, 0, 0, 0}, {p04::kEC131, 1, 0, 0, 0}, {p04::kEC129, 0, 0, 0, 0}, {p04::kEC129, 1, 0, 0, 0},
        {p04::kEC131, 0, 1, 0, 0}, {p04::kEC131, 1, 1, 2, 0}, {p04::kEC131, 0, 0, 4, 0}, {p04::kEC129, 0, 0, 4, 1},
        {p04::kEC131, 0, 0, 0, 1}, {p04::kEC129, 1, 0, 3, 1},
    };
    for (const Case& c : cases) {
        P04Rig rig(c.codec);
        std::copy(std::begin(awb), std::end(awb), rig.raw->wbResult);
        rig.block.chromaMedian = c.median;
        rig.block.skip = c.skip;
        rig.block.effect = c.effect;
        rig.request.kind = int16_t(c.kind);
        int16_t effect4[12];
        // The effect 4 matrix is twelve signed words from byte 4412 on, low byte first. The cast
        // brings back the sign after the bytes are joined.
        for (int i = 0; i < 12; ++i)
            effect4[i] = int16_t(rig.state->developTable[4412 + 2 * i] | rig.state->developTable[4413 + 2 * i] << 8);
        // The plain matrix comes before any effect, which the case with skip 1 and effect 2
        // covers. Effect 4 takes its matrix from the table, and the other effects used here take
        // the white balance result.
        const int16_t* m = c.skip ? plain : c.effect == 4 ? effect4 : awb;
        const MatrixOut got = matrixOf(rig, s);
        const MatrixOut want = expectedMatrix(m, s, c.median != 0, c.codec == p04::kEC131, c.kind == 1);
        SCOPED_TRACE(::testing::Message() << std::hex << c.codec << std::dec << " median " << c.median << " plain "
                                          << c.skip << " effect " << c.effect << " kind " << c.kind);
        ASSERT_EQ(got.status, 0);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cr, want.cr);
        EXPECT_EQ(got.cb, want.cb);
    }
}

TEST(P04Matrix, TheCodecsDifferByOneWhereANegativeSumIsNoMultipleOf2048)
{
    const int32_t s[6] = {-1, 0, 0, -1000, 0, 0};
    int32_t y[2];
    for (uint32_t codec : {p04::kEC131, p04::kEC129}) {
        P04Rig rig(codec);
        // Clearing the whole result leaves word 4 as the only weight, so the -1000 in D adds
        // nothing and the luminance sum is exactly -3.
        std::fill(std::begin(rig.raw->wbResult), std::end(rig.raw->wbResult), int16_t(0));
        rig.raw->wbResult[4] = 3;  // luminance: 3 A
        const MatrixOut o = matrixOf(rig, s);
        ASSERT_EQ(o.status, 0);
        y[codec == p04::kEC129] = o.y;
    }
    EXPECT_EQ(y[0], 0) << "-3 / 2048 toward zero";
    EXPECT_EQ(y[1], -1) << "-3 >> 11";
}

TEST(P04Matrix, OptionTwoCorrectsTheRowsButNotThePlainMatrix)
{
    const int16_t awb[12] = {1200, -900, -150, -150, 500, 600, 700, 300, -300, -800, 1100, 0};
    const double K[3][3] = {{0.698576759303303, 0.00103425107421862, -0.0417714447175217},
                            {-0.184826012708225, 0.99910514140625, -0.0401338848952865},
                            {0.0875972028442383, 0.000868261523437608, 0.972406037733307}};
    int16_t corrected[12];
    // The correction works down the columns: each new row is a blend of the three old rows. Word 0
    // becomes 0.6986 * 1200 + 0.0010 * 500 + 0.0418 * 300 = 851.3, truncated to 851.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            corrected[4 * i + j] = int16_t(std::trunc(K[i][0] * awb[j] + K[i][1] * awb[4 + j] + K[i][2] * awb[8 + j]));
    int16_t m[12];
    std::copy(std::begin(awb), std::end(awb), m);
    // The rows are overwritten in place, which is why the expected ones are computed from the
    // untouched awb.
    p04::qlP04MatrixProc::CorrectRows(m);
    EXPECT_EQ(std::vector<int16_t>(m, m + 12), std::vector<int16_t>(corrected, corrected + 12));

    const int32_t s[6] = {3001, -1777, 2500, 913, -1201, 4003};
    P04Rig rig;
    std::copy(std::begin(awb), std::end(awb), rig.raw->wbResult);
    rig.block.matrixOption = 2;
    MatrixOut got = matrixOf(rig, s);
    MatrixOut want = expectedMatrix(corrected, s, false, true, false);
    ASSERT_EQ(got.status, 0);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cb, want.cb);
    // matrixOption is still 2 here, so the uncorrected plain values show that skip also turns the
    // correction off.
    rig.block.skip = 1;
    const int16_t plain[12] = {717, -717, -113, 113, 307, 205, 113, 399, -307, 307, 911, -911};
    got = matrixOf(rig, s);
    want = expectedMatrix(plain, s, false, true, false);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cr, want.cr);
}

TEST(P04Matrix, AMissingInputIsRefusedBy98OnTheFullPathAnd96OnTheReducedOne)
{
    P04Rig rig;
    PlanesStage vh(kHokanVHKind, kLayout, {constant(1), constant(1), constant(1), constant(1)});
    p04::qlP04MatrixProc full("", kLayout, 4);
    // The median stage is missing. The rig leaves chromaMedian at 0, yet the full path still needs
    // that input and gives 98.
    feed(full, {&vh});
    int32_t status;
    pullLine(rig, full, 2, 0, &status);
    EXPECT_EQ(status, 98);
    rig.request.kind = 1;
    p04::qlP04MatrixProc reduced("", kLayout, 4);
    // The stage fed is of the full path's kind, so the reduced path does not find its front and
    // gives 96.
    feed(reduced, {&vh});
    pullLine(rig, reduced, 2, 0, &status);
    EXPECT_EQ(status, 96);
}

// --- luminance mixing ---

struct MixOut {
    // Plane 0 holds the weighted mix, 1 the pre-pass sum, 2 the luminance of fixed weights 19, 7
    // and 38, and 3 the red signal. Planes after a failed one stay empty, so status must be
    // checked before indexing.
    std::vector<int32_t> planes[4];
    int32_t status = 0;
};

// The mix over constant inputs: H and F for the pre-pass, red and blue of the demosaicing (or of
// the reduced front, whose green is its plane 4).
MixOut mixOf(P04Rig& rig, int32_t h, int32_t f, int32_t red, int32_t blue, int32_t green, int32_t outputMode)
{
    MixOut out;
    PlanesStage hor(kHorFilterKind, kLayout, {constant(h)});
    PlanesStage af(kAFilterKind, kLayout, {constant(f)});
    // Red and blue are planes 5 and 6 of the demosaicing. On this path green comes from the
    // pre-pass over h and f, so no green is passed in.
    PlanesStage demosaic(kDemosaicKind, kLayout, {nullptr, nullptr, nullptr, nullptr, nullptr, constant(red), constant(blue)});
    PlanesStage front(kReducedFrontKind, kLayout, {constant(red), nullptr, nullptr, constant(blue), constant(green)});
    for (int plane = 0; plane < 4; ++plane) {
        p04::qlP04YMixProcs mix("", kLayout, 4, 0, outputMode);
        if (rig.request.kind == 1)
            feed(mix, {&front});
        else
            feed(mix, {&af, &hor, &demosaic});
        out.planes[plane] = pullLine(rig, mix, 2, plane, &out.status);
        if (out.status)
            return out;
    }
    return out;
}

TEST(P04YMix, ThePrePassAddsAndTakesAwayTheDetailByTheTablesShares)
{
    P04Rig rig;
    rig.block.skip = 1;  // no mix curve: the planes show the signals themselves
    rig.setTableWord(60, 12);
    rig.setTableWord(62, 20);
    // With no offsets, and with red and blue at 0 in every case, plane 2 depends on green alone.
    std::fill(std::begin(rig.raw->wbResult), std::end(rig.raw->wbResult), int16_t(0));
    for (uint32_t at : {4190u, 4192u, 4194u})
        rig.setTableWord(at, 0);
    struct Case {
        int32_t h, f;
    } const cases[] = {{1000, 80}, {1000, -81}, {70000, 800}, {-60000, 5000}, {0, -7}};
    for (const Case& c : cases) {
        const MixOut o = mixOf(rig, c.h, c.f, 0, 0, 0, 0);
        ASSERT_EQ(o.status, 0);
        const int64_t p1 = c.h + int64_t(12) * c.f / 8;
        // The second share is taken from p1, not from h. For h = 1000 and f = 80, p1 is 1000 + 120
        // = 1120 and p0 is 1120 - 200 = 920. For h = 70000 and f = 800, p0 would be 69200 and is
        // limited to 65534.
        const int64_t p0 = std::clamp<int64_t>(p1 - int64_t(20) * c.f / 8, -65535, 65534);
        EXPECT_EQ(o.planes[1][7], p1) << c.h << " " << c.f << ": plane 1 is not limited";
        // Plane 0 then carries the mix; the pre-pass value comes through as green / 8.
        const int32_t g = int32_t(p0) / 8;
        // For p0 = 920, g is 115, g >> 3 is 14, and 38 * 14 >> 6 gives 8.
        EXPECT_EQ(o.planes[2][7], std::clamp((38 * (g >> 3)) >> 6, 0, 1023)) << c.h << " " << c.f;
    }
}

TEST(P04YMix, TheMixOfEachModeAndExposureAgainstTheFormulae)
{
    struct Case {
        int32_t exposure, outputMode, kind;
        int16_t skip;  // no mix curve: the weights act on the signals themselves
    } const cases[] = {{0, 0, 0, 1}, {0, 1, 0, 1}, {31, 0, 0, 1}, {32, 0, 1, 1}, {64, 1, 1, 1}, {-64, 0, 0, 1},
                       {-20, 0, 1, 1}};
    for (const Case& c : cases) {
        P04Rig rig;
        rig.block.exposure = c.exposure;
        rig.block.skip = c.skip;
        rig.request.kind = int16_t(c.kind);
        // Zero shares and f = 0 make the pre-pass hand h on unchanged, so green is exactly 2051 on
        // the full path.
        rig.setTableWord(60, 0);
        rig.setTableWord(62, 0);
        rig.setTableWord(4190, 201);  // red offset, halved
        rig.setTableWord(4192, 64);   // blue
        rig.setTableWord(4194, -30);  // green
        // Words 23, 24 and 25 weigh red, green and blue. They add up to 1024, so in mode 0, which
        // divides by 32, equal signals come out 32 times as large.
        rig.raw->wbResult[23] = 300;
        rig.raw->wbResult[24] = 600;
        rig.raw->wbResult[25] = 124;
        const int32_t red = 3001, blue = 2203, green = 4100, h = 8 * 2051;
        const MixOut o = mixOf(rig, h, 0, red, blue, green, c.outputMode);
        SCOPED_TRACE(::testing::Message() << "exposure " << c.exposure << " mode " << c.outputMode << " kind "
                                          << c.kind << " plain " << c.skip);
        ASSERT_EQ(o.status, 0);
        // Exposure counts in 32nds of a stop and the gain stops at 2, so 32 and 64 give the same
        // result, while -64 gives a quarter.
        const double t = c.exposure >= 32 ? 2.0 : std::pow(2.0, c.exposure / 32.0);
        const int32_t gs = c.kind == 1 ? green / 2 : 2051;
        // At exposure 0 on the full path this is r = 1500 - 100 = 1400, b = 1101 - 32 = 1069 and g
        // = 2051 + 15 = 2066. The green offset of -30 is halved and subtracted, so it raises
        // green.
        const int32_t r = int32_t((red / 2 - 100) * t), b = int32_t((blue / 2 - 32) * t), g = int32_t((gs + 15) * t);
        EXPECT_EQ(o.planes[2][4], std::clamp((19 * r + 7 * b + 38 * g) / 512, 0, 1023)) << "first column";
        EXPECT_EQ(o.planes[2][15], std::clamp((19 * r + 7 * b + 38 * g) / 512, 0, 1023)) << "last column";
        // Inner columns shift each colour before weighing, while the first and last columns divide
        // the full sum once. The two can therefore differ slightly in rounding.
        EXPECT_EQ(o.planes[2][7], std::clamp((19 * (r >> 3) + 7 * (b >> 3) + 38 * (g >> 3)) >> 6, 0, 1023));
        EXPECT_EQ(o.planes[3][7], std::clamp(r, 0, 8191));
        // Mode 1 drops low bits at each step and leaves an 8-bit value in the high byte. At
        // exposure 0, 600 + 201 + 63 = 864, then 216 * 256 = 55296, where mode 0 gives 56004.
        const int32_t want = c.outputMode == 1
                                 ? (((((g >> 5) * 600) >> 6) + (((r >> 5) * 300) >> 6) + (((b >> 5) * 124) >> 6)) >> 2) * 256
                                 : (g * 600 + r * 300 + b * 124) / 32;
        EXPECT_EQ(o.planes[0][7], want);
    }
}

TEST(P04YMix, AnExposureBeyond64AndAMissingInputAreRefused)
{
    P04Rig rig;
    // The first value refused, as the test above accepts 64.
    rig.block.exposure = 65;
    EXPECT_EQ(mixOf(rig, 100, 1, 100, 100, 100, 0).status, 96);
    rig.block.exposure = 0;
    p04::qlP04YMixProcs mix("", kLayout, 4, 0, 0);
    PlanesStage hor(kHorFilterKind, kLayout, {constant(1)});
    PlanesStage af(kAFilterKind, kLayout, {constant(1)});
    feed(mix, {&af, &hor});
    int32_t status;
    pullLine(rig, mix, 2, 0, &status);
    EXPECT_EQ(status, 98) << "no demosaicing";
    p04::qlP04YMixProcs pre("", kLayout, 4, 0, 0);
    feed(pre, {&hor});
    pullLine(rig, pre, 2, 0, &status);
    EXPECT_EQ(status, 96) << "no A-filter detail";
}

TEST(P04YMix, TheCorrectedWeightsKeepTheirSumAndGiveTheRemainderToGreen)
{
    struct Case {
        int32_t r, g, b;
    } const cases[] = {{300, 600, 124}, {1, 1, 1}, {77, 150, 29}, {1000, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        const double a = 0.758700705027931 * c.r, bb = 1.22347130992706 * c.g, cc = 1.01782798504501 * c.b;
        const int32_t sum = c.r + c.g + c.b;
        // Scales the weighted values back to the original sum. For 300, 600 and 124 the factor is
        // 1024 / 1087.9, and the weights become 214, 691 and 119, again 1024 in all.
        const double f = sum == 0 ? 0 : sum / (a + bb + cc);
        int32_t wR = int32_t(a * f + 0.5), wG = int32_t(bb * f + 0.5), wB = int32_t(cc * f + 0.5);
        // Only a shortfall goes to green. Rounding up may leave the sum above the original, and
        // that excess stays, hence the check for at least the sum.
        if (sum - (wR + wG + wB) > 0)
            wG += sum - (wR + wG + wB);
        int32_t r = c.r, g = c.g, b = c.b;
        if (sum == 0)
            continue;  // no weights to share
        p04::qlP04YMixProcs::CorrectWeights(r, g, b);
        EXPECT_EQ(r, wR) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(g, wG);
        EXPECT_EQ(b, wB);
        EXPECT_GE(r + g + b, sum);
    }
}

// --- luminance composition ---

TEST(P04YComp, TheTablesOfTheEffectZeroRecordRiseAsTheRecordSays)
{
    int16_t a[256], b[256];
    // The arguments are the start index, the base value, the largest rise, the slope in 16ths and
    // a further right shift. Below the start the table stays at the base.
    p04::qlP04YCompProcs::MakeCompTable(50, 31, 13, 2, 0, a);
    p04::qlP04YCompProcs::MakeCompTable(50, 6, 13, 5, 1, b);
    for (int i = 0; i < 256; ++i) {
        const int va = 31 + (2 * (i - 50)) / 16, vb = 6 + (((5 * (i - 50)) / 16) >> 1);
        ASSERT_EQ(a[i], std::clamp(va, 31, 44)) << i;
        ASSERT_EQ(b[i], std::clamp(vb, 6, 19)) << i;
    }
    // 2 * 103 / 16 is 12, so 31 + 12 = 43. The next index gives 208 / 16 = 13, which reaches the
    // upper limit of 44.
    EXPECT_EQ(a[153], 43);
    EXPECT_EQ(a[154], 44);
    EXPECT_EQ(a[0], 31);
    EXPECT_EQ(b[255], 19);
}

struct CompOut {
    int32_t out;
    int32_t status;
};

CompOut compOf(P04Rig& rig, int32_t y, int32_t cr, int32_t cb, int32_t outputSampleSize, bool withNoiseInput)
{
    PlanesStage colour(kColourKind, kLayout, {nullptr, constant(cr), constant(cb)});
    // The -5 in plane 1 here, and in plane 0 of the noise-reduced stage, marks the plane that must
    // not be read: it would give an output near 0 instead of y / 8.
    PlanesStage main(kMainKind, kLayout, {constant(y), constant(-5)});
    PlanesStage reduced(kNoiseReducedKind, kLayout, {constant(-5), constant(y)});
    p04::qlP04YCompProcs comp("", kLayout, 4, 0, outputSampleSize);
    if (withNoiseInput)
        feed(comp, {&colour, &main, &reduced});
    else
        feed(comp, {&colour, &main});
    CompOut o{};
    const std::vector<int32_t> line = pullLine(rig, comp, 2, 1, &o.status);
    o.out = o.status ? 0 : line[9];
    return o;
}

TEST(P04YComp, TheLuminanceIsLoweredWhereTheDifferencesPassTheirThresholds)
{
    // Differences of 128 and 129 lie on either side of a threshold of 128, and only the part above
    // a threshold counts. 40255 has a low byte of 63, which separates the two output sizes, and
    // -300 checks the lower limit.
    struct Case {
        int32_t effect, level, y, cr, cb, outputSize;
        int16_t skip;
    } const cases[] = {{0, 0, 40000, 500, 300, 2, 0}, {0, 0, 40000, 100, 128, 2, 0}, {0, 0, 40000, 129, 129, 2, 0},
                       {0, 0, 40255, 900, 900, 1, 0}, {1, 0, 12345, 700, 400, 2, 0}, {6, 1, 60000, 3000, 3000, 2, 0},
                       {6, -1, 200, 3000, 3000, 2, 0}, {4, 0, 40000, 900, 900, 2, 0}, {0, 0, 40000, 900, 900, 2, 1},
                       {0, 0, -300, 900, 900, 2, 0}};
    for (const Case& c : cases) {
        P04Rig rig;
        rig.block.effect = c.effect;
        rig.block.luminance = c.level;
        rig.block.skip = c.skip;
        const CompOut o = compOf(rig, c.y, c.cr, c.cb, c.outputSize, false);
        SCOPED_TRACE(::testing::Message() << "effect " << c.effect << " level " << c.level << " y " << c.y);
        ASSERT_EQ(o.status, 0);
        if (c.skip) {
            EXPECT_EQ(o.out, c.y / 8);
            continue;
        }
        // The record of the effect and its words, read from the table at the record's offsets.
        uint32_t at = 0;
        // Each record is 12 words, so those for levels -1, 0 and 1 of effect 6 follow each other
        // at 4218, 4242 and 4266, and effect 0 shares the middle one. Effect 4 has no record: its
        // words count as 0 and nothing is taken away.
        if (c.effect == 0 || (c.effect == 6 && c.level == 0))
            at = 4242;
        else if (c.effect == 1)
            at = 4290;
        else if (c.effect == 6)
            at = c.level == 1 ? 4266 : 4218;
        const auto w = [&](int k) { return at ? int32_t(p04::qlDevelopWord(rig.raw.get(), at + 2 * uint32_t(k))) : 0; };
        const auto table = [&](int first, int i) {
            const int32_t h = w(first), u = w(first + 1), g = w(first + 2), t = w(first + 3), n = w(first + 4);
            const int32_t v = u + ((t * (i - h) / 16) >> n);
            return std::max(u, std::min(u + g, v));
        };
        // Words 0 to 5 serve Cb and 6 to 11 Cr, each group beginning with its threshold code. A
        // code counts in steps of 32, except that 3 is treated as 4, giving 128.
        const int32_t t1 = 32 * (w(0) == 3 ? 4 : w(0)), t2 = 32 * (w(6) == 3 ? 4 : w(6));
        const int32_t dCr = c.cr > t2 ? c.cr - t2 : 0, dCb = c.cb > t1 ? c.cb - t1 : 0;
        // The high byte of the luminance picks the table entry. A negative y such as -300 is held
        // at entry 0.
        const int32_t k = std::clamp(c.y / 256, 0, 255);
        // With output size 1 the low byte is dropped first: 40255 gives 32 * 157 = 5024, where the
        // other size gives 5031.
        const int32_t base = c.outputSize == 1 ? 32 * (c.y >> 8) : c.y / 8;
        EXPECT_EQ(o.out, std::max(0, base - table(7, k) * dCr / 128 - table(1, k) * dCb / 128));
    }
}

TEST(P04YComp, UnknownLevelsAndAMissingNoiseReducedLuminanceAreRefusedWith96)
{
    P04Rig rig;
    rig.block.effect = 6;
    rig.block.luminance = 2;
    EXPECT_EQ(compOf(rig, 1000, 0, 0, 2, false).status, 96);
    rig.block.effect = 7;
    rig.block.luminance = 0;
    EXPECT_EQ(compOf(rig, 1000, 0, 0, 2, false).status, 96);
    rig.block.effect = 0;
    // Noise reduction makes the third input necessary. The same settings fail without it and
    // succeed once it is fed.
    rig.block.noiseReduction = 3;
    EXPECT_EQ(compOf(rig, 1000, 0, 0, 2, false).status, 96);
    const CompOut o = compOf(rig, 16000, 0, 0, 2, true);
    ASSERT_EQ(o.status, 0);
    // Both differences are 0, so nothing is taken away and 16000 / 8 = 2000 comes through.
    EXPECT_EQ(o.out, 2000) << "the noise-reduced luminance, plane 1";
}

}  // namespace
