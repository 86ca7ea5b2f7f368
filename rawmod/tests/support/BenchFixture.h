// The develop benchmark's fixture, shared with the test that holds its develops to their
// recorded bytes: a 12-megapixel file of the EC140 kind and the develops the benchmark makes
// of it.
#pragma once

#include <stdint.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/RawFixtures.h"

namespace rawtest {

struct BenchSettings {
    uint8_t kind = 7;
    bool givenGains = false;
    bool sharpen = false;
    int32_t noiseReduction = 0;
};

struct BenchFixture {
    std::shared_ptr<TestProfile> profile;
    qltest::Bytes file;
    int activeLeft;  // in sensor samples
    int activeTop;
    int activeWidth;
    int activeHeight;
    qltest::MosaicOptions mosaic;
    // The module's own caller block for the settings (null: the framework's block of
    // benchParams), and where the develop writes the white-balance gains back into it.
    std::vector<uint8_t> (*block)(const BenchSettings& settings) = nullptr;
    size_t gainsAt = offsetof(qlcDevelopParams, wbGains);
};
// Built on first use and kept.
const BenchFixture& benchFixture();
// The fixture of a module: "EC140" (the one above), "EC139" (the kit's EC139 file, 2592 x 1944
// active, made the same way), "EC137" (the kit's EC137 file of the same scene, 3264 x 2448
// active), "110_111_112" (the kit's 110 file of it, 2272 x 1704 active), "EC119_121" (the kit's
// EC119 file of it, 2272 x 1704 active) or "EC131_129" (the kit's EC131 file of it, 2592 x 1944
// active, which develops only with given gains so far); null for another name.
const BenchFixture* benchFixtureOf(const std::string& module);
// The fixture's sensor samples (the whole sensor, 12-bit, RGGB from its top left), made anew.
qltest::SensorPlane benchMosaic();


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
// The bytes of the block a develop of the fixture takes: the module's own or benchParams'.
std::vector<uint8_t> benchBlock(const BenchFixture& fixture, const BenchSettings& settings);

}  // namespace rawtest
