// As-shot develops of fixture-kit files through the module's develop export: the scene of the
// kit (mostly grey, with a few coloured patches) under each light source the camera's AWB table
// describes, developed with the white balance the file was shot with, comes out with its grey
// patches grey. Set PANOQUILT_PICTURES to a folder to have the developed images written there as
// PPM files to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "module/qlRawModule.h"
#include "support/AwbFixtures.h"
#include "support/RawFixtures.h"
#include "SceneComparison.h"
#include "support/WholeDevelop.h"

namespace {

using namespace rawtest;

// A sensor of the EC140 kind of 424 x 264 samples, with an active area of 384 x 240.
const std::vector<uint16_t> kSensor = {34, 424, 264, 1, 1, 16, 4, 399, 243, 4, 4, 7, 243, 0, 0, 0, 0};
constexpr int kWidth = 384, kHeight = 240;
const qltest::SceneFrame kScene{424, 264, 16, 4, kWidth, kHeight};
constexpr int16_t kPlainShootingCode = 15;

struct Developed {
    int32_t status = -1;
    std::vector<uint16_t> rgb;  // 16-bit R, G, B per pixel
    int32_t gains[4] = {};
};

// The scene under the light at (x, y), shot with white-balance setting `shot` and developed as
// shot: every develop setting from the file, the white balance evaluated by the module.
Developed developAsShot(int x, int y, uint16_t shot)
{
    auto profile = profileOfSensor("AsShot424x264", kSensor);
    profile->desc.shootingCode = kPlainShootingCode;
    profile->desc.shotWhiteBalance = shot;
    qltest::MosaicOptions m = profile->mosaic;
    const std::array<double, 3> response = awbTestResponse(x, y);
    std::copy(response.begin(), response.end(), m.response);
    const qltest::Bytes file = qltest::buildVkfRawFile(profile->desc, qltest::makeRggbMosaic(m));
    qlcDevelopParams params{};
    const WholeDevelop out = developWhole(*profile, file, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 7, &params);
    Developed d;
    d.status = out.status;
    std::copy(params.wbGains, params.wbGains + 4, d.gains);
    d.rgb = samples16(out.bytes);
    return d;
}

void keepPicture(const Developed& d, const std::string& name)
{
    const char* folder = std::getenv("PANOQUILT_PICTURES");
    if (!folder || d.status != 0)
        return;
    std::ofstream f(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    f << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (const uint16_t v : d.rgb)
        f.put(char(v >> 8));
}

void expectGreyPatchesGrey(const Developed& d, const std::string& what)
{
    ASSERT_EQ(d.status, 0) << what;
    ASSERT_EQ(d.rgb.size(), size_t(kWidth) * kHeight * 3) << what;
    EXPECT_LT(qltest::greyPatchOffset(d.rgb, kScene), 0.03) << what;
}

// The develop setting that stands for a light-source type's own evaluation, where there is one.
int settingOfRecord(int record)
{
    switch (record) {
    case 56: return 1;
    case 60: return 2;
    case 64: return 3;
    case 68: return 4;
    case 72: return 14;  // type 5
    case 80: return 17;  // type 11, entered as the status type 10
    default: return -1;
    }
}

TEST(AwbAsShotDevelop, GreyUnderEveryLightSourceOfTheTableComesOutGrey)
{
    for (const AwbTestLightSource& source : awbTestLightSources()) {
        const std::string name = std::string(source.name) + " at (" + std::to_string(source.x) + ", " +
                                 std::to_string(source.y) + ")";
        const Developed automatic = developAsShot(source.x, source.y, 0);
        expectGreyPatchesGrey(automatic, name + ", shot on auto");
        keepPicture(automatic, "asshot_auto_" + std::to_string(source.x) + "_" + std::to_string(source.y));
        // The gains went back to the caller.
        EXPECT_GT(automatic.gains[0], 0) << name;
        const int setting = settingOfRecord(source.record);
        if (setting > 0)
            expectGreyPatchesGrey(developAsShot(source.x, source.y, uint16_t(setting)),
                                  name + ", shot on setting " + std::to_string(setting));
    }
}

// The grey above comes out grey by the module's gains, not by a light without a cast.
TEST(AwbAsShotDevelop, TheGainsGoAgainstTheCastOfTheLight)
{
    const std::array<double, 3> response = awbTestResponse(500, 0);
    ASSERT_LT(response[2], 0.6);
    const Developed d = developAsShot(500, 0, 0);
    ASSERT_EQ(d.status, 0);
    // The blue gain makes up for the weak blue sites, the red gain for the strong red ones.
    EXPECT_GT(d.gains[3], d.gains[0] * 1.5);
}

}  // namespace
