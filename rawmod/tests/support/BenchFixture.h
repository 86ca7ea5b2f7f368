// The develop benchmark's fixture, shared with the test that holds its develops to their
// recorded bytes: a 12-megapixel file of the EC140 kind and the develops the benchmark makes
// of it.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "support/RawFixtures.h"

namespace rawtest {

struct BenchFixture {
    std::shared_ptr<TestProfile> profile;
    qltest::Bytes file;
    int activeLeft;  // in sensor samples
    int activeTop;
    int activeWidth;
    int activeHeight;
    qltest::MosaicOptions mosaic;
};
// Built on first use and kept.
const BenchFixture& benchFixture();
// The fixture of a module: "EC140" (the one above), "EC139" (the kit's EC139 file, 2592 x 1944
// active, made the same way) or "EC137" (the kit's EC137 file of the same scene, 3264 x 2448
// active); null for another name.
const BenchFixture* benchFixtureOf(const std::string& module);
// The fixture's sensor samples (the whole sensor, 12-bit, RGGB from its top left), made anew.
qltest::SensorPlane benchMosaic();

struct BenchSettings {
    uint8_t kind = 7;
    bool givenGains = false;
    bool sharpen = false;
    int32_t noiseReduction = 0;
};

struct BenchDevelop {
    std::string name;
    uint32_t mode;
    qlcDevelopRequest request;
    uint8_t kind;
    int width;
    int height;
};
// "full", "eighth" or "thumbnail" of the fixture's active area.
BenchDevelop benchDevelopOf(const std::string& name, uint8_t kind, int activeWidth, int activeHeight);
// The parameter block of a benchmark develop.
qlcDevelopParams benchParams(const BenchSettings& settings);

}  // namespace rawtest
