/*
 * Builds one RAW file per module for the develop benchmark, with the active area and parameter
 * block that go with it. Each make function sets a profile and either lets finished() write the
 * file or writes it with its own builder. The lookups keep every fixture in a function-local
 * static, so a file is built once, on first request, and stays valid to the end of the program. A
 * caller then takes the develop's mode and size from benchDevelopOf and its block bytes from
 * benchBlock.
 */
#include "support/BenchFixture.h"

#include <vector>

#include <cstring>

#include "files/Ec137CameraFile.h"
#include "files/P02CameraFile.h"
#include "files/P04CameraFile.h"
#include "qlCompactParams.h"
#include "qlP02Params.h"
#include "qlP02Profile.h"

namespace rawtest {

namespace {

// 4160 x 3104 samples, an active area of 4096 x 3072 (12.58 megapixels).
const std::vector<uint16_t> kSensor = {34, 4160, 3104, 1, 1, 32, 16, 4127, 3087, 8, 16, 11, 3087, 0, 0, 0, 0};

qltest::MosaicOptions mosaicOptions(const TestProfile& profile)
{
    qltest::MosaicOptions m = profile.mosaic;
    m.noise = 0;
    m.crosstalk = 0.2;
    return m;
}

// The file and the active area of a fixture whose profile is set.
BenchFixture finished(BenchFixture f)
{
    // Words 5 to 8 hold the left, top, right and bottom of the active area, the last two
    // inclusive, hence the + 1 below: 4127 - 32 + 1 = 4096 and 3087 - 16 + 1 = 3072.
    const uint16_t* sensor = f.profile->desc.sensor;
    f.mosaic = mosaicOptions(*f.profile);
    f.file = qltest::buildVkfRawFile(f.profile->desc, qltest::makeRggbMosaic(f.mosaic));
    f.activeLeft = sensor[5];
    f.activeTop = sensor[6];
    f.activeWidth = sensor[7] - sensor[5] + 1;
    f.activeHeight = sensor[8] - sensor[6] + 1;
    return f;
}

BenchFixture makeFixture()
{
    BenchFixture f;
    f.profile = profileOfSensor("Bench12MP", kSensor);
    // A plain shooting code, which the sharpening parameters follow.
    f.profile->desc.shootingCode = 15;
    return finished(f);
}

BenchFixture makeEc139Fixture()
{
    BenchFixture f;
    // The profile is copied so that the shooting code set next does not change the one
    // ec139Profile() hands out.
    f.profile = std::make_shared<TestProfile>(*ec139Profile());
    f.profile->desc.shootingCode = 15;
    return finished(f);
}

BenchFixture makeEc137Fixture()
{
    BenchFixture f;
    f.profile = ec137Profile();
    // This file comes from its own builder rather than buildVkfRawFile, so finished() cannot be
    // used and the area is worked out here from the same sensor words.
    f.file = ec137CameraFile(ec137FileLayout(), mosaicOptions(*f.profile));
    const std::vector<uint16_t>& s = kEc137Sensor;
    f.activeLeft = s[5];
    f.activeTop = s[6];
    f.activeWidth = s[7] - s[5] + 1;
    f.activeHeight = s[8] - s[6] + 1;
    return f;
}

// A module's own caller block of that many bytes: its settings given (offset 2), the processing
// switch (offset 6), the result flag and the four gains at their offsets, in the module's unit.
template <size_t Bytes, size_t FlagAt, size_t GainsAt, int32_t Unit>
std::vector<uint8_t> callerBlock(const BenchSettings& settings)
{
    std::vector<uint8_t> b(Bytes, 0);
    // Copies byte by byte because a field may lie unaligned, as gains at offset 58 do. The width
    // written is that of the value's type, so each call casts to the size the field has.
    const auto put = [&b](size_t at, auto v) { std::memcpy(b.data() + at, &v, sizeof v); };
    put(2, uint16_t(1));
    // The switch is inverted: 1 when no sharpening is wanted, 0 when it is.
    put(6, uint16_t(settings.sharpen ? 0 : 1));
    put(FlagAt, uint16_t(settings.givenGains ? 1 : 0));
    for (size_t k = 0; k < 4; ++k)
        put(GainsAt + 4 * k, int32_t(settings.givenGains ? Unit : 0));
    return b;
}

BenchFixture makeP02Fixture()
{
    BenchFixture f;
    f.profile = std::make_shared<TestProfile>();
    f.profile->name = "110_111_112";
    f.profile->profile = kP02Profile;
    const P02FileLayout layout = p02FileLayout(0x1100000);
    qltest::MosaicOptions& m = f.mosaic;
    m.width = layout.sensor[1];
    m.height = layout.sensor[2];
    m.opticalBlackFirst = layout.sensor[9];
    // The record's last strip column is inclusive and the mosaic's end is one past it.
    m.opticalBlackLast = layout.sensor[11] + 1;
    m.noise = 0;
    m.crosstalk = 0.2;
    qltest::SensorPlane plane = qltest::makeRggbMosaic(m);
    // The mosaic has 12-bit samples, so dropping two bits brings 4095 to 1023.
    for (uint16_t& v : plane.samples)
        v = uint16_t(v >> 2);  // the cameras' 10-bit samples
    f.file = p02CameraFile(layout, plane);
    f.activeLeft = layout.sensor[5];
    f.activeTop = layout.sensor[6];
    f.activeWidth = int(layout.imageWidth);
    f.activeHeight = int(layout.imageHeight);
    // The module's 484-byte block, gains of 1.0 as 256.
    f.block = &callerBlock<p02::kCallerBlockBytes, 52, 58, 256>;
    // Must equal the GainsAt argument of the block above, or gains would be looked for in the
    // wrong place.
    f.gainsAt = 58;
    return f;
}

BenchFixture makeP03Fixture()
{
    BenchFixture f;
    f.profile = std::make_shared<TestProfile>(*p03Profile(0x1190000));
    f.profile->desc.shootingCode = 15;
    // finished() takes the fixture by value and returns it, so its result has to be assigned back.
    f = finished(f);
    // The compact generation's 486-byte block.
    f.block = &callerBlock<QL_COMPACT_CALLER_BLOCK_BYTES, 54, 60, 1024>;
    f.gainsAt = 60;
    return f;
}

BenchFixture makeP04Fixture()
{
    BenchFixture f;
    // Nothing in this profile is changed, so it is shared without a copy and keeps its own
    // shooting code.
    f.profile = p04Profile(0x1310000);
    f = finished(f);
    f.block = &callerBlock<QL_COMPACT_CALLER_BLOCK_BYTES, 54, 60, 1024>;
    f.gainsAt = 60;
    return f;
}

}  // namespace

// Each static sits inside its branch, so asking for one module does not build the files of the
// others.
const BenchFixture* benchFixtureOf(const std::string& module)
{
    if (module == "EC140")
        return &benchFixture();
    if (module == "EC139") {
        static const BenchFixture fixture = makeEc139Fixture();
        return &fixture;
    }
    if (module == "EC137") {
        static const BenchFixture fixture = makeEc137Fixture();
        return &fixture;
    }
    if (module == "110_111_112") {
        static const BenchFixture fixture = makeP02Fixture();
        return &fixture;
    }
    if (module == "EC119_121") {
        static const BenchFixture fixture = makeP03Fixture();
        return &fixture;
    }
    if (module == "EC131_129") {
        static const BenchFixture fixture = makeP04Fixture();
        return &fixture;
    }
    return nullptr;
}

const BenchFixture& benchFixture()
{
    static const BenchFixture fixture = makeFixture();
    return fixture;
}

qltest::SensorPlane benchMosaic()
{
    return qltest::makeRggbMosaic(benchFixture().mosaic);
}

// A name other than "eighth" or "thumbnail" leaves mode 0 at full scale. A thumbnail overrides the
// caller's kind with 4.
BenchDevelop benchDevelopOf(const std::string& name, uint8_t kind, int activeWidth, int activeHeight)
{
    BenchDevelop d{name, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, kind, 0, 0};
    if (name == "eighth") {
        d.mode = 2;
        d.request.scale = 512;
    } else if (name == "thumbnail") {
        d.mode = 1;
        d.kind = 4;
    }
    // Scale counts in 4096ths and adding 2048 rounds to nearest: at 512 a width of 4096 gives 512
    // and 2272 gives 284. Thumbnails are 160 x 120 whatever the area.
    d.width = d.mode == 1 ? 160 : (activeWidth * d.request.scale + 2048) / 4096;
    d.height = d.mode == 1 ? 120 : (activeHeight * d.request.scale + 2048) / 4096;
    return d;
}

qlcDevelopParams benchParams(const BenchSettings& settings)
{
    qlcDevelopParams params{};
    params.valuesGiven = 1;
    params.skip = settings.sharpen ? 0 : 1;
    params.detail = settings.sharpen ? 1 : 0;
    params.noiseReduction = settings.noiseReduction;
    // As shot, the module's white balance measures the plane and evaluates the gains.
    params.wbGiven = settings.givenGains ? 1 : 0;
    // Zero gains go with wbGiven 0; 1024 is the unit the compact blocks use too.
    for (int32_t& g : params.wbGains)
        g = settings.givenGains ? 1024 : 0;
    params.chromaMedian = 1;
    return params;
}

std::vector<uint8_t> benchBlock(const BenchFixture& fixture, const BenchSettings& settings)
{
    // A module's own block carries only the sharpening and gain settings; noiseReduction reaches
    // the develop through benchParams alone.
    if (fixture.block)
        return fixture.block(settings);
    const qlcDevelopParams params = benchParams(settings);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&params);
    return std::vector<uint8_t>(bytes, bytes + sizeof params);
}

}  // namespace rawtest
