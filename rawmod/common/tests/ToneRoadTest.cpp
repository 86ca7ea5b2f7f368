// The tone of whole develops of the fixture kit's files on both roads: the kit's develop table
// carries the module's built-in tone words, a grey ramp follows the luminance mix curve those
// words describe (worked out here from the curve's description, not from the stages), and the
// highlights of the bypass road stop where the white-balance stage's 12-bit range ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "SceneComparison.h"
#include "module/qlRawModule.h"
#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"

using namespace rawtest;

namespace {

// A sensor of 424 x 264 samples with an active area of 384 x 240 from column 16, row 4.
const std::vector<uint16_t> kSensor = {34, 424, 264, 1, 1, 16, 4, 399, 243, 4, 4, 7, 243, 0, 0, 0, 0};
constexpr int kWidth = 384, kHeight = 240, kLeft = 16;

// Little-endian word n of the kit's develop table.
int16_t tableWord(const qltest::Bytes& table, int byteOffset)
{
    return int16_t(table[size_t(byteOffset)] | (table[size_t(byteOffset) + 1] << 8));
}

struct WordRun {
    int byteOffset;
    std::vector<int16_t> values;
};

// The built-in values of the module's tone, luminance-mix and chroma sections, as its
// description lists them.
const WordRun kBuiltIn[] = {
    // Luminance mix curve of colour effect 0.
    {3100, {92, 0, 415, -111, 0, 0, 60, 506, -97, 1, 0, 120, 524, -51, 2, 0, 168, 339, -33, 2, 0, 210, 311, -19, 3, 0,
            1340, 239, 153, -12, 3, 0, 1600, 247, 46, 0, 0, 1}},
    // Tone curve: lower bound, segments 0 and 1 with boundary B1, ..., B5, B6, B7.
    {4380, {-128, -47, 189, 3, 0, 0, 0, 92, 0, 195, 31, 0, 0, 0}},
    {4408, {39, 479, -80, 0, 1, 0, 98, 552, -62, 0, 2, 0, 147, 328, -20, 0, 2, 0, 193, 427, -27, 0, 3, 0, 1330}},
    {4458, {232, 26, 1, 0, 0, 0, 1500, 241, 224, -13, 0, 3, 0, 1800, 255, 65, -2, 0, 2, 0}},
    // Chroma suppression and its ramp groups, level offsets and minimum-channel switch.
    {4500, {3, 1, 8, 11, 65, 0, 1023, 0, 560, 400, 4, 8, 12, 75, 900, 710, 6, 7, 6, 116, 750, 650, 4, 6, 6, 105}},
    {4560, {32, 32, 32, 1}},
    // Colour-style record 0, channel offsets, pedestal offsets of the mix.
    {4570, {165, 8, 15, 60, 165, 85, 23, 1}},
    {4826, {64, 64, 64, 64, 160, 255, 0, 0, 0, 0}},
    {4846, {512, 512, 512}},
};

TEST(ToneRoad, TheKitsDevelopTableCarriesTheBuiltInToneWords)
{
    const qltest::Bytes table = qltest::developTableBytes(profileOfSensor("Tone424x264", kSensor)->desc);
    for (const WordRun& run : kBuiltIn)
        for (size_t i = 0; i < run.values.size(); ++i)
            EXPECT_EQ(tableWord(table, run.byteOffset + 2 * int(i)), run.values[i]) << "byte " << run.byteOffset + 2 * i;
}

// The luminance mix curve of colour effect 0 from its segments: {start, h, a1, a2, g, e}.
int mixCurve(int i)
{
    struct Segment {
        int start, h, a1, a2, g, e;
    };
    static const Segment segments[] = {{0, 0, 415, -111, 0, 0},     {368, 60, 506, -97, 1, 0},
                                       {1008, 120, 524, -51, 2, 0}, {1920, 168, 339, -33, 2, 0},
                                       {3312, 210, 311, -19, 3, 0}, {5360, 239, 153, -12, 3, 0},
                                       {6400, 247, 46, 0, 0, 1}};
    int k = 6;
    while (i < segments[k].start)
        --k;
    const Segment& s = segments[k];
    const double x = i - s.start;
    long v = long(std::trunc(s.a2 * x * x / 32768.0 + x * s.a1 / 64.0));
    if (s.e == 1)
        v >>= 2;
    if (s.g >= 1 && s.g <= 3)
        v >>= s.g;
    return int(std::clamp(v + 32 * s.h, 0L, 8191L));
}

// What an 8-bit develop of a grey whose white-balanced, black-free 12-bit sample is s gives away
// from the picture's edge columns: the linear value 2 s on the 13-bit scale, through the mix
// curve on the processed road, weighed with the kit's luminance weights 77, 151 and 28 in the
// shifts of the mixing stage, brought to the 13-bit scale and rounded to 8 bits.
int greyOut(int s, bool processed)
{
    int v = std::clamp(2 * s, 0, 8191);
    if (processed)
        v = mixCurve(v);
    const int mixed = (((((v >> 5) * 151) >> 6) + (((v >> 5) * 77) >> 6) + (((v >> 5) * 28) >> 6)) >> 2) << 8;
    return std::clamp((mixed / 8 * 1024 + 16384) / 32768, 0, 255);
}

// The ramp rises across the picture from black to white, which it reaches 24 columns before
// the right edge; column is a column of the picture (of the active area).
double rampValue(double column)
{
    return std::clamp(column / (kWidth - 24), 0.0, 1.0);
}

qltest::SceneColour ramp(int x, int, int, int)
{
    const double v = rampValue(x - kLeft);
    return {v, v, v};
}

struct Developed {
    int32_t status = -1;
    std::vector<uint8_t> rgb;
    int width = 0;
};

// A develop with the white balance given as 1.0, so that the sample of a grey is what the scene
// put on the sensor above its black level.
Developed develop(const qltest::MosaicOptions& mosaic, int16_t bypass, int32_t scale)
{
    auto profile = profileOfSensor("Tone424x264", kSensor);
    const qltest::Bytes file = qltest::buildVkfRawFile(profile->desc, qltest::makeRggbMosaic(mosaic));
    qlcDevelopParams params{};
    params.valuesGiven = 1;
    params.skip = bypass;
    params.detail = 1;
    params.wbGiven = 1;
    for (int32_t& g : params.wbGains)
        g = 1024;
    params.chromaMedian = 1;
    params.sharpness = 5;
    const WholeDevelop out =
        developWhole(*profile, file, scale == 4096 ? 0 : 2, qlcDevelopRequest{2, 0, 0, 0, 0, scale}, 4, &params);
    return {out.status, out.bytes, kWidth * scale / 4096};
}

qltest::MosaicOptions rampMosaic()
{
    qltest::MosaicOptions m = profileOfSensor("Tone424x264", kSensor)->mosaic;
    m.noise = 0;
    m.scene = ramp;
    return m;
}

// Full size with sharpening, and an eighth (which the reduced-size stages develop): the ramp
// follows the mix curve within the rounding of the stages between.
TEST(ToneRoad, AGreyRampFollowsTheMixCurveOfTheTableWords)
{
    const qltest::MosaicOptions m = rampMosaic();
    for (const int32_t scale : {4096, 512}) {
        const Developed d = develop(m, 0, scale);
        ASSERT_EQ(d.status, 0) << scale;
        const int step = 4096 / scale, rows = kHeight / step;
        int worst = 0;
        for (int x = 2; x < d.width - 2; ++x) {
            const double v = rampValue(x * step + (step - 1) / 2.0);
            const int expected = greyOut(int(v * (4095 - m.blackLevel)), true);
            const uint8_t* p = &d.rgb[(size_t(rows / 2) * size_t(d.width) + size_t(x)) * 3];
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(p[c]) - expected));
            EXPECT_NEAR(p[1], expected, 3) << "scale " << scale << " at " << v;
        }
        RecordProperty("worst_difference_" + std::to_string(scale), worst);
    }
}

// Without tone the grey stays linear, and the scene's white ends at twice the largest sample the
// white-balance stage keeps (4095 less its pedestal of 128), 7934 of 8191: 246, not 255.
TEST(ToneRoad, TheBypassRoadIsLinearUpToTheWhiteBalanceStagesRange)
{
    const qltest::MosaicOptions m = rampMosaic();
    const Developed d = develop(m, 1, 4096);
    ASSERT_EQ(d.status, 0);
    for (int x = 2; x < kWidth - 2; ++x) {
        const double v = rampValue(x);
        const uint8_t* p = &d.rgb[(size_t(kHeight / 2) * kWidth + size_t(x)) * 3];
        EXPECT_NEAR(p[1], greyOut(int(v * (4095 - m.blackLevel)), false), 2) << v;
    }
    EXPECT_EQ(d.rgb[(size_t(kHeight / 2) * kWidth + kWidth - 3) * 3 + 1], 246);
}

// With the scene exposed as a camera exposes for its highlights (its white at 35 % of the
// sensor's range) the dark, grey and white parts keep their order and their distance on the
// processed road; exposed to saturation, as the kit's plain files are, the mix curve's bright
// end leaves grey and white within a few codes of each other.
TEST(ToneRoad, DarkGreyAndWhiteKeepTheirOrderAtACamerasExposure)
{
    qltest::MosaicOptions m = profileOfSensor("Tone424x264", kSensor)->mosaic;
    m.noise = 0;
    m.exposure = 0.35;
    const Developed d = develop(m, 0, 4096);
    ASSERT_EQ(d.status, 0);
    std::vector<uint16_t> rgb(d.rgb.begin(), d.rgb.end());
    const qltest::SceneFrame frame{kSensor[1], kSensor[2], kLeft, 4, kWidth, kHeight};
    const double grey = qltest::scenePatchMean(rgb, frame, 4)[1];
    const double white = qltest::scenePatchMean(rgb, frame, 5)[1];
    // The dark side of the slanted edge, away from the edge: lower left of the picture.
    double dark = 0;
    int n = 0;
    for (int y = 200; y < 230; ++y)
        for (int x = 4; x < 30; ++x, ++n)
            dark += d.rgb[(size_t(y) * kWidth + size_t(x)) * 3 + 1];
    dark /= n;
    RecordProperty("dark", std::to_string(dark));
    RecordProperty("grey", std::to_string(grey));
    RecordProperty("white", std::to_string(white));
    EXPECT_LT(dark, 80);
    EXPECT_GT(grey, 100);
    EXPECT_LT(grey, 200);
    EXPECT_GT(white, grey + 20);
    EXPECT_LT(white, 250);
    EXPECT_NEAR(grey, greyOut(int(0.5 * 0.35 * (4095 - m.blackLevel)), true), 3);
    EXPECT_NEAR(white, greyOut(int(0.95 * 0.35 * (4095 - m.blackLevel)), true), 3);
}

}  // namespace
