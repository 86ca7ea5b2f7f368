// A whole develop through the colour stages: a synthetic scene made into a VKF file by the
// fixture kit, developed at full size with given gains and the processing-bypass word, compared
// with the scene it was made of.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "SceneComparison.h"
#include "module/qlRawModule.h"
#include "support/RawFixtures.h"
#include "support/DevelopRecord.h"
#include "support/WholeDevelop.h"

using namespace rawtest;

namespace {

// A sensor of 424 x 264 samples with an active area of 384 x 240.
const std::vector<uint16_t> kSensor = {34, 424, 264, 1, 1, 16, 4, 399, 243, 4, 4, 7, 243, 0, 0, 0, 0};
constexpr int kWidth = 384, kHeight = 240, kLeft = 16, kTop = 4;

struct Developed {
    int32_t status = -1;
    std::vector<uint16_t> samples;   // R, G, B per pixel, 16-bit or 8-bit values
    size_t writes = 0;
    uint32_t firstWrite = 0;
};

// The scene seen through colour filters that pass a share of the other colours, as real ones do.
constexpr double kCrosstalk = 0.2;

struct Light {
    double response[3] = {1.0, 1.0, 1.0};
    int32_t gains[4] = {1024, 1024, 1024, 1024};
    uint16_t blackLevel = 128;
};

Developed develop(uint8_t outputKind, double crosstalk, int16_t bypass = 1, const Light& light = {})
{
    auto profile = profileOfSensor("Scene424x264", kSensor);
    qltest::MosaicOptions m = profile->mosaic;
    m.noise = 0;
    m.crosstalk = crosstalk;
    m.blackLevel = light.blackLevel;
    for (int c = 0; c < 3; ++c)
        m.response[c] = light.response[c];
    const qltest::Bytes file = qltest::buildVkfRawFile(profile->desc, qltest::makeRggbMosaic(m));
    qlcDevelopParams params{};
    params.valuesGiven = 1;
    params.skip = bypass;
    params.wbGiven = 1;
    for (int k = 0; k < 4; ++k)
        params.wbGains[k] = light.gains[k];
    params.chromaMedian = 1;
    const WholeDevelop out =
        developWhole(*profile, file, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, outputKind, &params);
    Developed d;
    d.status = out.status;
    d.writes = out.writeSizes.size();
    d.firstWrite = d.writes ? out.writeSizes[0] : 0;
    if (outputKind == 7)
        d.samples = samples16(out.bytes);
    else
        d.samples.assign(out.bytes.begin(), out.bytes.end());
    return d;
}

const qltest::SceneFrame kFrame{kSensor[1], kSensor[2], kLeft, kTop, kWidth, kHeight};

std::array<double, 3> patchMean(const Developed& d, int patch)
{
    return qltest::scenePatchMean(d.samples, kFrame, patch);
}

class SceneDevelop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        wide = new Developed(develop(7, kCrosstalk));
        narrow = new Developed(develop(4, kCrosstalk));
    }
    static void TearDownTestSuite()
    {
        delete wide;
        delete narrow;
    }
    static Developed* wide;
    static Developed* narrow;
};
Developed* SceneDevelop::wide = nullptr;
Developed* SceneDevelop::narrow = nullptr;

TEST_F(SceneDevelop, WritesEveryLineOfTheActiveAreaInBothSampleSizes)
{
    ASSERT_EQ(wide->status, 0);
    ASSERT_EQ(narrow->status, 0);
    EXPECT_EQ(wide->writes, size_t(kHeight));
    EXPECT_EQ(wide->firstWrite, uint32_t(kWidth * 6));
    EXPECT_EQ(narrow->writes, size_t(kHeight));
    EXPECT_EQ(narrow->firstWrite, uint32_t(kWidth * 3));
    ASSERT_EQ(wide->samples.size(), narrow->samples.size());
    // The two conversions differ only in their rounding.
    for (size_t i = 0; i < wide->samples.size(); ++i)
        ASSERT_NEAR(narrow->samples[i], wide->samples[i] / 256.0, 1.5) << i;
}

void expectNeutralPatches(const Developed& d)
{
    for (int patch : qltest::kGreyPatches) {
        const auto m = patchMean(d, patch);
        const double lo = std::min({m[0], m[1], m[2]}), hi = std::max({m[0], m[1], m[2]});
        EXPECT_LT(hi / lo - 1, 0.02) << "patch " << patch << ": " << m[0] << " " << m[1] << " " << m[2];
    }
    // And the brighter one is brighter.
    EXPECT_GT(patchMean(d, 5)[1], patchMean(d, 4)[1] * 1.5);
}

TEST_F(SceneDevelop, NeutralPatchesStayNeutral)
{
    ASSERT_EQ(wide->status, 0);
    expectNeutralPatches(*wide);
}

// A cast of the light undone by the gains. (The black level is the white-balance preparation's
// to subtract, so this file has none.)
TEST(SceneDevelopUnderACast, GainsMakeTheNeutralPatchesNeutralAgain)
{
    Light cast;
    cast.response[0] = 0.6;
    cast.response[2] = 0.75;
    cast.gains[0] = 1707;   // 1024 / 0.6
    cast.gains[3] = 1365;   // 1024 / 0.75
    cast.blackLevel = 0;
    const Developed d = develop(7, kCrosstalk, 1, cast);
    ASSERT_EQ(d.status, 0);
    expectNeutralPatches(d);
    Light uncorrected = cast;
    uncorrected.gains[0] = uncorrected.gains[3] = 1024;
    const Developed plain = develop(7, kCrosstalk, 1, uncorrected);
    ASSERT_EQ(plain.status, 0);
    const auto grey = patchMean(plain, 4);
    EXPECT_LT(grey[0], grey[1] * 0.8);   // without the gains the grey stays cast
}

TEST_F(SceneDevelop, MatchesTheSceneAfterOneToneCurveAndOneMatrix)
{
    ASSERT_EQ(wide->status, 0);
    if (!judgesPictures())
        GTEST_SKIP() << "the picture was judged on eight threads";
    const double psnr = qltest::fittedPsnr(wide->samples, kFrame);
    RecordProperty("psnr_dB", std::to_string(psnr));
    EXPECT_GE(psnr, 30.0);
}

}  // namespace
