// Whole EC223 develops of kit files through the module's full-size graph and its own stages: a
// neutral scene comes out neutral, and the kit's scene of colour patches, edge and zone plate
// develops to a picture neither black nor burnt out. With PANOQUILT_EC223_PICTURE set to a folder the
// developed pictures are written there as PPM files to be looked at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Ec223CameraFile.h"
#include "Ec223DevelopTuning.h"
#include "Ec223Objects.h"
#include "RawMosaic.h"
#include "qlEC223Develop.h"
#include "qlEC223Driver.h"
#include "qlEC223UserParams.h"
#include "streams/qlStreams.h"

using namespace rawtest;

namespace {

constexpr int kWidth = 256, kHeight = 192;

qltest::Bytes fileOf(qltest::SceneColour (*scene)(int, int, int, int))
{
    Ec223File f;
    qltest::MosaicOptions m;
    m.width = kWidth, m.height = kHeight, m.scene = scene;
    m.exposure = 0.9;
    f.plane = qltest::makeRggbMosaic(m);
    f.content.sensorLayout = ec223SensorRecord(kWidth, kHeight);
    f.content.rawStrip = qltest::losslessStrip(f.plane.samples, kWidth, kHeight, {1, uint16_t(kWidth), 0});
    f.content.slices = {1, uint16_t(kWidth), 0};
    ec223AcceptedTuning(f.content);
    ec223DevelopTuning(f.content);
    return f.bytes();
}

struct Picture {
    int32_t status = -1;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return rgb.data() + 3 * (size_t(y) * size_t(width) + size_t(x)); }
};

// The sensor area at full size in 8-bit RGB, white balance given as unity gains.
Picture develop(const qltest::Bytes& file)
{
    Ec223Object object(file);
    Picture p;
    if (object.status != 0)
        return p;
    std::vector<uint8_t> block(ec223::QL_EC223_PARAMS_BYTES, 0);
    block[2] = 1;  // values given
    ec223::qlEC223UserParams user{};
    user.wbResult = {1, 1024, 1024, 1024, 1024, 5000, 0};
    std::memcpy(block.data() + ec223::QL_EC223_USER_OFFSET, &user, sizeof user);
    qllStream* out = qlCreateStepMemStream(1 << 20, QLL_PROGRESS_NONE, nullptr, "out");
    // The sensor area of the kit file (its sides less 8 columns and 2 lines), at full size.
    p.status = ec223::qlDevelopEC223With(ec223::kEC223Develops, object.raw, 2,
                                         qlcDevelopRequest{2, 0, kWidth - 9, 0, kHeight - 3, 4096}, 4,
                                         reinterpret_cast<qlcDevelopParams*>(block.data()), out);
    const auto* bytes = static_cast<const uint8_t*>(qlGetMemStreamBuffer(out));
    p.rgb.assign(bytes, bytes + qlGetMemStreamLength(out));
    qlDisposeMemStream(out, 1);
    p.width = ec223::qlContextOf(*object.raw)->request.outWidth;
    p.height = ec223::qlContextOf(*object.raw)->request.outHeight;
    return p;
}

void writeForViewing(const Picture& p, const char* name)
{
    const char* folder = std::getenv("PANOQUILT_EC223_PICTURE");
    if (!folder)
        return;
    const std::string path = std::string(folder) + "/" + name + ".ppm";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", p.width, p.height);
        std::fwrite(p.rgb.data(), 1, p.rgb.size(), f);
        std::fclose(f);
    }
}

qltest::SceneColour grey(int x, int, int width, int)
{
    // Three steps of grey from left to right.
    const double v = x < width / 3 ? 0.1 : x < 2 * width / 3 ? 0.3 : 0.7;
    return {v, v, v};
}

TEST(EC223Picture, ANeutralSceneDevelopsNeutral)
{
    const Picture p = develop(fileOf(&grey));
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(p.rgb.size(), size_t(3 * p.width * p.height));
    writeForViewing(p, "ec223-grey");
    // The middle of each step, away from the edges between them.
    int previous = -1;
    for (int step = 0; step < 3; ++step) {
        double sum[3] = {};
        int n = 0;
        for (int y = p.height / 4; y < 3 * p.height / 4; ++y)
            for (int x = (2 * step + 1) * p.width / 6 - 10; x < (2 * step + 1) * p.width / 6 + 10; ++x, ++n)
                for (int c = 0; c < 3; ++c)
                    sum[c] += p.at(x, y)[c];
        const double g = sum[1] / n;
        EXPECT_NEAR(sum[0] / n, g, 0.03 * g) << "step " << step;
        EXPECT_NEAR(sum[2] / n, g, 0.03 * g) << "step " << step;
        EXPECT_GT(int(g), previous) << "step " << step;
        previous = int(g);
    }
}

TEST(EC223Picture, TheKitSceneKeepsItsColours)
{
    const Picture p = develop(fileOf(nullptr));
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(p.rgb.size(), size_t(3 * p.width * p.height));
    writeForViewing(p, "ec223-scene");
    // Every pixel is written, and the picture is neither all black nor all white.
    size_t dark = 0, bright = 0;
    for (size_t i = 0; i < p.rgb.size(); ++i)
        dark += p.rgb[i] < 8, bright += p.rgb[i] > 247;
    EXPECT_LT(dark, p.rgb.size() / 2);
    EXPECT_LT(bright, p.rgb.size() / 2);
}

}  // namespace
