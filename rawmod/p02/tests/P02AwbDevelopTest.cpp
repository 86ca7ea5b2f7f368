// The white balance of the 110, 111 and 112 cameras in a develop: a grey scene under a coloured
// light, with an adjustment table whose limits let every point through, comes out neutral by the
// module's own gains, whether they come from its zones (with or without flash), a click into
// the scene or the camera's white sample of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "P02CameraFile.h"
#include "RawMosaic.h"
#include "bundle/Bundle.h"
#include "qlP02Params.h"
#include "qlP02WhiteSample.h"
#include "support/ModuleExports.h"
#include "support/P02AwbFixtures.h"
#include "support/RawFixtures.h"

using namespace rawtest;

namespace p02_awb_develop_test {

qltest::SceneColour Grey(int, int, int, int) { return {0.4, 0.4, 0.4}; }

struct Case {
    const char* what;
    int32_t setting;
    uint16_t flashMix[2];  // ambient, flash
    int16_t lightCode;
};

void put32(uint8_t* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

TEST(P02AwbDevelop, AGreySceneUnderAColouredLightComesOutNeutral)
{
    platform::Bundle bundle;
    ASSERT_EQ(platform::Bundle::OpenByName(PANOQUILT_PLUGINS_DIR, "rawmodP02", bundle), 0);
    ModuleExports e;
    ASSERT_TRUE(e.bind(bundle, "110_111_112"));

    const Case cases[] = {
        {"automatic", 0, {0, 0}, 0},
        {"automatic with flash", 0, {300, 100}, 133},
        {"click", -1, {0, 0}, 0},
        {"white sample", 6, {0, 0}, 0},
    };
    const double response[3][3] = {{1.4, 1.0, 0.7}, {0.8, 1.0, 1.3}, {1.0, 1.0, 1.0}};
    for (const Case& k : cases) {
        for (const auto& r : response) {
            SCOPED_TRACE(testing::Message() << k.what << ", response " << r[0] << " " << r[1] << " " << r[2]);
            P02FileLayout layout = p02FileLayout(0x1120000);
            layout.awbBlock = p02OpenAwbTable();
            layout.flashMix[0] = k.flashMix[0];
            layout.flashMix[1] = k.flashMix[1];
            layout.lightCode = k.lightCode;
            qltest::MosaicOptions m;
            m.width = layout.sensor[1];
            m.height = layout.sensor[2];
            m.opticalBlackFirst = layout.sensor[9];
            m.opticalBlackLast = layout.sensor[11] + 1;
            m.scene = &Grey;
            m.exposure = 0.8;
            std::copy(r, r + 3, m.response);
            qltest::SensorPlane plane = qltest::makeRggbMosaic(m);
            for (uint16_t& v : plane.samples)
                v = uint16_t(v >> 2);
            // The camera's white sample is the 8 x 8 patch of the scene at its place, over the
            // plane's black level.
            layout.sampleKey = p02::kWhiteSampleKey;
            std::fill(layout.sampleBlack, layout.sampleBlack + 4, uint16_t(m.blackLevel >> 2));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    layout.samples[8 * y + x] = plane.at(layout.sample[3] + x, layout.sample[4] + y);
            const qltest::Bytes file = p02CameraFile(layout, plane);
            BytesStream s(file);
            qlcRawInfo* raw = nullptr;
            ASSERT_EQ(e.create(s.stream, &raw), 0);

            // White balance only, nothing given: the module's own gains come back.
            uint8_t block[p02::kCallerBlockBytes] = {};
            put32(block + 40, k.setting);
            put32(block + 44, 400);  // a click into the middle of the scene
            put32(block + 48, 300);
            auto* params = reinterpret_cast<qlcDevelopParams*>(block);
            EXPECT_EQ(e.develop(raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, params, nullptr), 0);
            int32_t gains[4];
            std::memcpy(gains, block + 58, sizeof gains);
            uint16_t done = 0;
            std::memcpy(&done, block + 52, sizeof done);
            EXPECT_EQ(done, 1);
            // Raster order of the cell: red, the two greens, blue; each undoes its response.
            const double balanced[4] = {gains[0] * r[0], gains[1] * r[1], gains[2] * r[1], gains[3] * r[2]};
            const double lo = *std::min_element(balanced, balanced + 4), hi = *std::max_element(balanced, balanced + 4);
            EXPECT_GT(lo, 0);
            EXPECT_LT(hi / lo, 1.03) << "gains " << gains[0] << " " << gains[1] << " " << gains[2] << " " << gains[3];
            EXPECT_EQ(e.dispose(raw), 0);
        }
    }
}

TEST(P02AwbDevelop, TheColourResultOfTheGainsIsTheModulesOwn)
{
    platform::Bundle bundle;
    ASSERT_EQ(platform::Bundle::OpenByName(PANOQUILT_PLUGINS_DIR, "rawmodP02", bundle), 0);
    ModuleExports e;
    ASSERT_TRUE(e.bind(bundle, "110_111_112"));
    // Every row of colour table A holds value v as 100 v + 7, so any x gives those values.
    P02FileLayout layout = p02FileLayout(0x1120000);
    layout.awbBlock = p02OpenAwbTable();
    for (int r = 0; r < 6; ++r)
        for (int v = 0; v < 21; ++v)
            if (v != 17)
                p02PutAwbWord(layout.awbBlock, p02AwbColourWord(463, v, r), int16_t(100 * v + 7));
    const qltest::Bytes file = p02CameraFile(layout, p02Plane(layout));
    BytesStream s(file);
    qlcRawInfo* raw = nullptr;
    ASSERT_EQ(e.create(s.stream, &raw), 0);
    uint8_t block[p02::kCallerBlockBytes] = {};
    put32(block + 40, 1);  // a preset light source: table A at its own x
    auto* params = reinterpret_cast<qlcDevelopParams*>(block);
    ASSERT_EQ(e.develop(raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, params, nullptr), 0);
    const int16_t want[29] = {
        7, -7, -107, 107, 207, 307, 407, 507, 607, -607, -707, 707,  // the matrix, spread
        183, 83, 183, 83,     // 1207 and 1107 as bytes, twice
        -29, 71, 27, 127,     // 1507, 1607, 1307 and 1407 as signed bytes
        7,                    // 807 as a byte (39) without bit 5
        111,                  // 1007 in 7 bits
        907,                  // 907 in 9 bits with bit 9
        1807, 1907, 2007, 0, 0, 0};
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(raw->wbResult[i], want[i]) << "value " << i;
    EXPECT_EQ(e.dispose(raw), 0);
}

}  // namespace p02_awb_develop_test
