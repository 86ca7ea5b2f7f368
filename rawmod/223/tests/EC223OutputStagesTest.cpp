// The EC223 colour effect and RGB output: grids unpacked from the resource's words, the
// tetrahedral interpolation against hand-weighted corners, the custom effect's adjustments, the
// refusal of a short or damaged resource, the grids the build ships, and the truncating output
// kernels with their tone curves.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>

#include "qlEC223Output.h"
#include "qlEC223Tintset.h"
#include "support/Ec223StageRig.h"

using namespace rawtest;

namespace {

const qlcImgLayout kPixels = layoutOf(12, 6, 2, 9);

using Constants = ConstantStage;

// Bytes go out lowest first through shifts, so the image is little-endian whatever the byte order
// of the host.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

// A negative value is stored in two's complement: -5 becomes the bytes FB FF. The cast to unsigned
// keeps the sign out of the shift.
void put16(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    b[at] = uint8_t(v), b[at + 1] = uint8_t(uint32_t(v) >> 8);
}

// A resource whose seven grids hold (y, cr, cb) at every point and whose adjustment records all
// point at point 0 with no change.
std::vector<uint8_t> resource(int32_t y, int32_t cr, int32_t cb)
{
    // The length is 7 grids x 729 words x 4 bytes = 20412, followed by 16 adjustment sets of 1200
    // bytes, each 150 records of 8 bytes. Offsets in the tests below are built from these figures.
    std::vector<uint8_t> b(39612, 0);
    // The masks cut a negative chroma to its ten bits, so -3 is stored as 1021 and its sign bits
    // do not spill into the fields above. Y is not masked and has to be 0 to 1023.
    for (size_t w = 0; w < 7 * 729; ++w)
        put32(b, 4 * w, uint32_t(y) << 20 | (uint32_t(cb) & 1023) << 10 | (uint32_t(cr) & 1023));
    return b;
}

TEST(EC223TintResource, WordsUnpackToTheirPlanesAndPoints)
{
    std::vector<uint8_t> packed(4 * 729, 0);
    // Word n = 81 b + 9 g + r: r = 1, g = 2, b = 3 is word 262 and grid index 81 + 18 + 3.
    put32(packed, 4 * 262, 700u << 20 | (uint32_t(-3) & 1023) << 10 | 511u | 3u << 30);
    ec223::qlTintGrid grid;
    ec223::qlEC223ResourceTintsetProc::UnpackGrid(packed, &grid);
    // The word also has its two top bits set; 700 comes out only if they are dropped from Y.
    EXPECT_EQ(grid.at(0, 102), 700);
    EXPECT_EQ(grid.at(1, 102), 511);
    EXPECT_EQ(grid.at(2, 102), -3);
    // Index 262 is where the value would land if the words were copied in their stored order
    // instead of being transposed.
    EXPECT_EQ(grid.at(0, 262), 0);
}

TEST(EC223TintResource, ShortOrDamagedResourcesAreRefused)
{
    ec223::qlEC223ResourceTintsetProc tint("", kPixels, 4);
    EXPECT_EQ(tint.UseResourceImage(std::vector<uint8_t>(39611, 0)), 2);
    std::vector<uint8_t> damaged = resource(100, 0, 0);
    // Records start at byte 20412 and begin with their point. Points run from 0 to 728, so 729 is
    // the first value out of range, here in record 1000.
    put16(damaged, 20412 + 8 * 1000, 729);  // a point outside the grid
    EXPECT_EQ(tint.UseResourceImage(damaged), 2);
    EXPECT_EQ(tint.LoadResourceFile("/nonexistent/Tints.bin"), 2);
    EXPECT_FALSE(tint.HasResource());
    EXPECT_EQ(tint.UseResourceImage(resource(100, 0, 0)), 0);
    const int32_t none[4] = {};
    EXPECT_NE(tint.GetGrid(7, none), nullptr);
}

TEST(EC223TintInterpolation, WeightsOfThePathTheFractionsPick)
{
    ec223::qlTintGrid grid;
    // Corners 000, 100, 110, 111 and 001, 011 of the first cell, plane 0.
    grid.at(0, 81) = 64, grid.at(0, 90) = 128, grid.at(0, 91) = 192;
    grid.at(0, 1) = 640, grid.at(0, 10) = 1280;
    int32_t v[3];
    ec223::qlEC223ResourceTintsetProc::Interpolate(600, 400, 200, grid, v);  // weights 424, 200, 200, 200
    // Fractions 600 > 400 > 200 walk 000, 100, 110, 111, and each weight is the drop to the next
    // fraction. The weights sum to 1024 and the result is 16 times the grid's scale, hence the
    // division by 64, with 32 to round: 76832 / 64 = 1200.
    EXPECT_EQ(v[0], (200 * 64 + 200 * 128 + 200 * 192 + 32) / 64);
    ec223::qlEC223ResourceTintsetProc::Interpolate(200, 400, 600, grid, v);  // through 001 and 011
    // The third fraction is now the largest, so the walk leaves along the last axis first. The
    // weights stay the same and only the two middle corners change, giving 6600.
    EXPECT_EQ(v[0], (200 * 640 + 200 * 1280 + 200 * 192 + 32) / 64);
    grid.at(0, 728) = 64;
    // 8191 is 7 x 1024 + 1023, so the far corner is point 8 on each axis, index 8 x 91 = 728. The
    // top input never reaches that corner fully: the result is 1023, not 1024.
    ec223::qlEC223ResourceTintsetProc::Interpolate(8191, 8191, 8191, grid, v);  // cell 7, fractions 1023
    EXPECT_EQ(v[0], (1023 * 64 + 32) / 64);
}

// Colour planes go in as Cr in plane 1 and Cb in plane 2, while the stage puts out Y, Cb, Cr. That
// is why the tests expect the third colour value in output plane 1 and the second in plane 2.
struct TintRig : Ec223StageRig {
    TintRig(int32_t effect, std::vector<int32_t> luminance = {0, 2000}, std::vector<int32_t> colour = {0, 300, -200})
        : tint("", kPixels, 4), y(51, kPixels, std::move(luminance)), c(15, kPixels, std::move(colour))
    {
        context.userParams.colourEffect = effect;
        tint.AddInput(&c);
        tint.AddInput(&y);
    }
    ec223::qlEC223ResourceTintsetProc tint;
    Constants y, c;
};

TEST(EC223ColourEffect, WithoutAnEffectThePlanesPassInOutputOrder)
{
    // No resource is loaded here, so these effects have to work without any grid.
    for (int32_t effect : {0, 4, 14}) {
        TintRig rig(effect);
        EXPECT_EQ(rig.pull(rig.tint, 2, 2, 0)[0][5], 2000);
        EXPECT_EQ(rig.pull(rig.tint, 3, 3, 1)[0][5], -200);
        EXPECT_EQ(rig.pull(rig.tint, 4, 4, 2)[0][5], 300);
    }
}

TEST(EC223ColourEffect, AFlatGridGivesSixteenTimesItsValues)
{
    // All seven grids are alike, so it does not matter which one the effect picks. With equal
    // corners the fractions cancel out too: (1024 x 100 + 32) / 64 = 1600.
    TintRig rig(8);
    ASSERT_EQ(rig.tint.UseResourceImage(resource(100, 20, 10)), 0);
    EXPECT_EQ(rig.pull(rig.tint, 2, 2, 0)[0][5], 1600);
    EXPECT_EQ(rig.pull(rig.tint, 3, 3, 1)[0][5], 160);
    EXPECT_EQ(rig.pull(rig.tint, 4, 4, 2)[0][5], 320);
}

TEST(EC223ColourEffect, CustomAdjustmentsAreAddedOnceAndKept)
{
    TintRig rig(15);
    std::vector<uint8_t> image = resource(100, 0, 0);
    // Set 1 (adjustment 1, step +1): its first record raises point 0; set 9 (adjustment 3,
    // step +1) lowers the Cb of point 81 x 1 + 9 x 0 + 0 (word 1).
    put16(image, 20412 + 1200 * 1 + 2, 7);
    // A record holds its point at byte 0, the luminance change at byte 2 and the Cb change at byte
    // 4. The point is a word number in the resource's order, so word 1 (r = 1) is grid index 81.
    put16(image, 20412 + 1200 * 9, 1);
    put16(image, 20412 + 1200 * 9 + 4, -5);
    ASSERT_EQ(rig.tint.UseResourceImage(image), 0);
    const int32_t adjustments[4] = {1, 0, 1, 0};
    const ec223::qlTintGrid* g = rig.tint.GetGrid(15, adjustments);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->at(0, 0), 100 + 7);
    EXPECT_EQ(g->at(2, 81), -5);
    EXPECT_EQ(g->at(2, 0), 0);
    EXPECT_EQ(rig.tint.GetGrid(15, adjustments), g);
    const int32_t none[4] = {};
    // Asking for no adjustments after the adjusted grid must give the plain 100, which shows that
    // the 7 was not added into the base grid itself.
    EXPECT_EQ(rig.tint.GetGrid(15, none)->at(0, 0), 100);
}

TEST(EC223ColourEffect, TheShippedBaseGridGivesBackItsColours)
{
    TintRig rig(15, {0, 3000}, {0, 400, -300});
    ASSERT_EQ(rig.tint.LoadResourceFile(PANOQUILT_PLUGINS_DIR "/rawmod223.bundle/Resources/Tints.bin"), 0);
    EXPECT_NEAR(rig.pull(rig.tint, 2, 2, 0)[0][5], 3000, 40);
    EXPECT_NEAR(rig.pull(rig.tint, 3, 3, 1)[0][5], -300, 40);
    EXPECT_NEAR(rig.pull(rig.tint, 4, 4, 2)[0][5], 400, 40);
    TintRig mono(7, {0, 3000}, {0, 400, -300});
    ASSERT_EQ(mono.tint.LoadResourceFile(PANOQUILT_PLUGINS_DIR "/rawmod223.bundle/Resources/Tints.bin"), 0);
    // The chroma of this effect must be exactly zero, whereas the base grid above is allowed an
    // error of 40.
    EXPECT_EQ(mono.pull(mono.tint, 3, 3, 1)[0][5], 0);
    EXPECT_EQ(mono.pull(mono.tint, 4, 4, 2)[0][5], 0);
}

TEST(EC223ColourEffect, InputsOfOtherKindsAndMissingOnes)
{
    TintRig rig(0);
    Constants stranger(14, kPixels, {0});
    rig.tint.AddInput(&stranger);
    EXPECT_EQ(rig.statusOf(rig.tint), 96);
    Ec223StageRig bare;
    ec223::qlEC223ResourceTintsetProc alone("", kPixels, 4);
    Constants c(15, kPixels, {0, 0, 0});
    alone.AddInput(&c);
    EXPECT_EQ(bare.statusOf(alone), 98);
    bare.context.developParams[382] = 1;  // the Pony planes are wanted
    Constants y(51, kPixels, {0, 0});
    // Both ordinary inputs are now connected, so the remaining 98 comes from the planes asked for
    // by the parameter and not supplied.
    alone.AddInput(&y);
    EXPECT_EQ(bare.statusOf(alone), 98);
}

struct OutputRig : Ec223StageRig {
    OutputRig(int32_t y, int32_t cb, int32_t cr, int32_t sampleSize = 2)
        : source(49, kPixels, {y, cb, cr}), out("", tripled(), sampleSize, &kPixels)
    {
        out.AddInput(&source);
    }
    // R, G and B lie interleaved in one line, so the output is three times as wide as the pixel
    // layout, which is passed to the stage separately.
    static qlcImgLayout tripled()
    {
        qlcImgLayout l = kPixels;
        l.width = uint16_t(3 * l.width);
        return l;
    }
    // R, G, B of pixel 5.
    std::vector<int32_t> pixel(int32_t* status = nullptr)
    {
        const auto line = pull(out, 2, 2, 0, status);
        // Pixel 5 starts at sample 3 x 5 = 15. A failed pull may give no line, and the empty
        // result then lets the caller check the status.
        return line.empty() ? std::vector<int32_t>{} : std::vector<int32_t>(line[0].begin() + 15, line[0].begin() + 18);
    }
    // A curve record is 50 bytes: a 16-bit count and room for twelve points of two 16-bit values.
    // The count is written apart from the points so that a test can claim more than it supplies;
    // more than twelve points would run into the next record.
    void setCurve(int k, uint16_t count, std::vector<std::pair<uint16_t, uint16_t>> points)
    {
        uint8_t* c = context.userParams.toneCurves + 50 * k;
        std::memcpy(c, &count, 2);
        for (size_t i = 0; i < points.size(); ++i) {
            std::memcpy(c + 2 + 4 * i, &points[i].first, 2);
            std::memcpy(c + 4 + 4 * i, &points[i].second, 2);
        }
    }
    Constants source;
    ec223::qlEC223Yuv2RgbOutProc out;
};

TEST(EC223RgbOutput, TheKernelsTruncate)
{
    // Y is scaled by 1024, then divided by 128 for two-byte samples or 32768 for one-byte ones.
    // With Cr = -1, green is 728 / 128 = 5.69, cut to 5, and red is negative and clamps to 0. Y =
    // 9000 would give 72000 and clamps to 65535.
    struct Case {
        int32_t y, cb, cr, size;
        std::vector<int32_t> rgb;
    } cases[] = {
        {8191, 0, 0, 2, {65528, 65528, 65528}},
        {8191, 0, 0, 1, {255, 255, 255}},
        {0, 0, -1, 2, {0, 5, 0}},
        {100, 0, 50, 1, {(102400 + 1432 * 50) / 32768, (102400 - 728 * 50) / 32768, 102400 / 32768}},
        {9000, 0, 0, 2, {65535, 65535, 65535}},
    };
    for (const Case& c : cases) {
        OutputRig rig(c.y, c.cb, c.cr, c.size);
        EXPECT_EQ(rig.pixel(), c.rgb) << c.y << " " << c.cr << " " << c.size;
    }
    OutputRig odd(100, 0, 0, 3);
    int32_t s = 0;
    odd.pixel(&s);
    EXPECT_EQ(s, 7);
}

TEST(EC223RgbOutput, ToneCurvesAndCurvesThatClaimMoreThanTwelvePoints)
{
    OutputRig rig(3001, 0, 0);
    rig.setCurve(1, 1, {{128, 200}});  // the R curve only
    const std::vector<int32_t> rgb = rig.pixel();
    ASSERT_EQ(rgb.size(), 3u);
    const int32_t v16 = 1024 * 3001 / 128;
    EXPECT_EQ(rgb[1], v16 & ~1);  // straight tables clear the lowest bit
    EXPECT_EQ(rgb[2], v16 & ~1);
    // 24008 is about 94 on the curve's 0 to 255 scale, below its point 128 to 200, which lies
    // above the diagonal.
    EXPECT_GT(rgb[0], rgb[1]);    // the R curve lifts the middle

    // A count beyond the record's twelve points uses the twelve, as every module does.
    std::vector<std::pair<uint16_t, uint16_t>> twelve;
    // The outputs reach the limit of 255 from the eleventh point on, as 24 x 11 is 264.
    for (uint16_t i = 1; i <= 12; ++i)
        twelve.push_back({uint16_t(20 * i), uint16_t(std::min(255, 24 * i))});
    OutputRig whole(3001, 0, 0);
    whole.setCurve(0, 12, twelve);
    const std::vector<int32_t> expected = whole.pixel();
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_NE(expected[0], v16 & ~1);  // the curve is in use
    for (const uint16_t count : {uint16_t(13), uint16_t(0xFFFF)}) {
        OutputRig tooMany(3001, 0, 0);
        tooMany.setCurve(0, count, twelve);
        int32_t s = -1;
        EXPECT_EQ(tooMany.pixel(&s), expected) << count;
        EXPECT_EQ(s, 0) << count;
    }
    OutputRig plain(3001, 0, 0);
    plain.setCurve(0, 13, {});
    // On the plain road the curve is passed over, even one with an excessive count, and the
    // kernel's value comes out unchanged in all three channels.
    plain.context.userParams.plainDevelop = 1;
    EXPECT_EQ(plain.pixel(), (std::vector<int32_t>{v16, v16, v16}));
}

}  // namespace
