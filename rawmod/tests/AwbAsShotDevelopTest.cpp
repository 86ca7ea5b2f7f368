// As-shot develops of a small camera file through the module's develop export: the module's
// AWB library measures the file's plane and writes white-balanced gains back.
#include <gtest/gtest.h>

#include <cmath>

#include "module/qlRawModule.h"
#include "support/AwbFixtures.h"
#include "support/RawFixtures.h"

namespace {

using rawtest::BytesStream;
using rawtest::TestProfile;

constexpr uint16_t kBlack = 128;

// A grey scene under a light source: the source's channel gains applied to the mosaic
// (top-left red, bottom-right blue), on the file's black level.
qltest::SensorPlane GreyUnder(double red, double blue, int width, int height)
{
    qltest::SensorPlane p;
    p.width = width;
    p.height = height;
    p.samples.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double gain = y % 2 == 0 && x % 2 == 0 ? red : y % 2 == 1 && x % 2 == 1 ? blue : 1.0;
            p.samples[size_t(y) * size_t(width) + size_t(x)] = uint16_t(kBlack + std::lround(1500 * gain));
        }
    return p;
}

TEST(AwbAsShotDevelop, GreyUnderEachLightSourceComesOutNeutral)
{
    TestProfile p = *rawtest::smallProfile();
    p.profile.fixedValues = p.fixedValues;
    ASSERT_NE(p.profile.whiteBalance, nullptr);
    // The camera's table: its integration area is the active area (64 columns from 16, 14 of
    // the unit's rows: 35 sensor rows from row 2), its level offset the black level.
    AwbTestTable table;
    table.Set(882, 16);
    table.Set(884, 64);
    table.Set(885, 14);
    for (int w = 39; w <= 42; ++w)
        table.Set(w, kBlack / 4);
    p.desc.awbBlock = table.Block();
    for (const double red : {1.4, 1.0, 0.7}) {
        const double blue = 2 - red;  // sources on the camera's white locus
        const qltest::SensorPlane plane = GreyUnder(red, blue, p.desc.sensor[1], p.desc.sensor[2]);
        const qltest::Bytes bytes = qltest::buildVkfRawFile(p.desc, plane);
        BytesStream file(bytes);
        qlcRawInfo* raw = nullptr;
        ASSERT_EQ(qlCreateRawObject(p.profile, &rawtest::readInfoWithLinkedParse, file.stream, &raw), 0);
        qlcDevelopParams params{};
        params.valuesGiven = 1;  // as shot: white-balance setting 0, auto
        ASSERT_EQ(qlDevelopRawObject(raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, nullptr), 0) << red;
        ASSERT_EQ(params.wbGiven, 1);
        // Developed levels: gain times the scene's level, top-left, top-right, bottom-left,
        // bottom-right.
        const double level[4] = {params.wbGains[0] * red, double(params.wbGains[1]), double(params.wbGains[2]),
                                 params.wbGains[3] * blue};
        const double mean = (level[0] + level[1] + level[2] + level[3]) / 4;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(level[i] / mean, 1.0, 0.03) << red << " sample " << i;
        // The colour result for the stages is laid out: the matrix rows' halves are opposite.
        EXPECT_EQ(raw->wbResult[1], -raw->wbResult[0]);
        qlDisposeRawObject(raw);
    }
}

}  // namespace
