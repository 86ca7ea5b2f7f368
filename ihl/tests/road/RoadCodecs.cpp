#include "RoadCodecs.h"

#include "Ec137CameraFile.h"
#include "Ec139CameraFile.h"
#include "Ec140CameraFile.h"
#include "Ec223SceneFile.h"
#include "P01CameraFile.h"
#include "P02AwbTable.h"
#include "P02CameraFile.h"
#include "P03CameraFile.h"
#include "P04CameraFile.h"

namespace ihltest {

namespace {

// The tone curve of the 110, 111 and 112 cameras lifts the mid-tones further than that of the
// EC140 kind (their white would sit at 245 of 255 at 35 %), so they leave their highlights more
// room: their white at 25 % of the range.
constexpr double kCompactExposure = 0.25;

// The kit's files of the cameras of the 110, 111 and 112 codecs, with the kit's adjustment table
// for their white balance.
template <uint32_t Codec>
struct CompactCodec {
    static std::vector<uint16_t> sensor() { return rawtest::p02FileLayout(Codec).sensor; }
    static qltest::MosaicOptions mosaic() { return rawtest::p02Mosaic(rawtest::p02FileLayout(Codec)); }
    static qltest::Bytes file(const qltest::MosaicOptions& mosaic)
    {
        rawtest::P02FileLayout layout = rawtest::p02FileLayout(Codec);
        layout.awbBlock = rawtest::p02DevelopAwbTable();
        return rawtest::p02SceneFile(layout, mosaic);
    }
};

// The kit's files of the two oldest cameras, EC404 and EC301.
template <uint32_t Model>
struct OldestCodec {
    static std::vector<uint16_t> sensor()
    {
        const auto s = rawtest::p01FileLayout(Model).sensor;
        return std::vector<uint16_t>(s.begin(), s.end());
    }
    static qltest::MosaicOptions mosaic() { return rawtest::p01Mosaic(rawtest::p01FileLayout(Model)); }
    static qltest::Bytes file(const qltest::MosaicOptions& mosaic)
    {
        return rawtest::p01SceneFile(rawtest::p01FileLayout(Model), mosaic);
    }
};

// The kit's files of the EC119 and EC121 cameras (the EC140 kind's, with the scene's pictures
// embedded), which balance themselves from the table of their generation that the kit writes.
template <uint32_t Codec>
struct LaterCompactCodec {
    static std::vector<uint16_t> sensor() { return rawtest::kP03Sensor; }
    static qltest::MosaicOptions mosaic() { return rawtest::p03Mosaic(); }
    static qltest::Bytes file(const qltest::MosaicOptions& mosaic)
    {
        return rawtest::ec140CameraFile(rawtest::p03FileLayout(Codec), mosaic);
    }
};

// The kit's files of the EC131 and EC129 cameras (the EC140 kind's, with the scene's pictures
// embedded), which balance themselves from the table of their own library that the kit writes.
template <uint32_t Codec>
struct P04Codec {
    static std::vector<uint16_t> sensor() { return rawtest::kP04Sensor; }
    static qltest::MosaicOptions mosaic() { return rawtest::p04Mosaic(); }
    static qltest::Bytes file(const qltest::MosaicOptions& mosaic)
    {
        return rawtest::ec140CameraFile(rawtest::p04FileLayout(Codec), mosaic);
    }
};

}  // namespace

const std::vector<RoadCodec>& RoadCodecs()
{
    static const std::vector<RoadCodec> codecs = {
        {"EC140", 0x01380000, "Orvan EC140", [] { return rawtest::kEc140Sensor; }, 3072, 2304,
         [] { return rawtest::ec140Mosaic(); },
         [](const qltest::MosaicOptions& m) { return rawtest::ec140CameraFile(rawtest::ec140FileLayout(), m); }},
        {"EC139", 0x01390000, "Orvan EC139", [] { return rawtest::kEc139Sensor; }, 2592, 1944,
         [] { return rawtest::ec139Mosaic(); },
         [](const qltest::MosaicOptions& m) { return rawtest::ec140CameraFile(rawtest::ec139FileLayout(), m); }},
        {"EC137", 0x01370000, "Orvan EC137", [] { return rawtest::kEc137Sensor; }, 3264, 2448, &rawtest::ec137Mosaic,
         [](const qltest::MosaicOptions& m) { return rawtest::ec140CameraFile(rawtest::ec137FileLayout(), m); }},
        {"EC110", 0x01100000, "Orvan EC110", &CompactCodec<0x01100000>::sensor, 2272, 1704,
         &CompactCodec<0x01100000>::mosaic, &CompactCodec<0x01100000>::file, kCompactExposure},
        {"EC111", 0x01110000, "Orvan EC111", &CompactCodec<0x01110000>::sensor, 2272, 1704,
         &CompactCodec<0x01110000>::mosaic, &CompactCodec<0x01110000>::file, kCompactExposure},
        {"EC112", 0x01120000, "Orvan EC112", &CompactCodec<0x01120000>::sensor, 2048, 1536,
         &CompactCodec<0x01120000>::mosaic, &CompactCodec<0x01120000>::file, kCompactExposure},
        {"EC404", 0x04040000, "Orvan EC404", &OldestCodec<0x04040000>::sensor, 2048, 1536,
         &OldestCodec<0x04040000>::mosaic, &OldestCodec<0x04040000>::file, kCameraExposure, IHL_KIND_RAW, false, 30.0, 1},
        {"EC301", 0x03010000, "Orvan EC301", &OldestCodec<0x03010000>::sensor, 1856, 1392,
         &OldestCodec<0x03010000>::mosaic, &OldestCodec<0x03010000>::file, kCameraExposure, IHL_KIND_RAW, false, 30.0, 1},
        {"EC119", 0x01190000, "Orvan EC119", &LaterCompactCodec<0x01190000>::sensor, 2272, 1704,
         &LaterCompactCodec<0x01190000>::mosaic, &LaterCompactCodec<0x01190000>::file},
        {"EC121", 0x01210000, "Orvan EC121", &LaterCompactCodec<0x01210000>::sensor, 2272, 1704,
         &LaterCompactCodec<0x01210000>::mosaic, &LaterCompactCodec<0x01210000>::file},
        {"EC131", 0x01310000, "Orvan EC131", &P04Codec<0x01310000>::sensor, 2592, 1944,
         &P04Codec<0x01310000>::mosaic, &P04Codec<0x01310000>::file},
        {"EC129", 0x01290000, "Orvan EC129", &P04Codec<0x01290000>::sensor, 2592, 1944,
         &P04Codec<0x01290000>::mosaic, &P04Codec<0x01290000>::file},
        {"EC223", 0x02230000, "Orvan EC223", [] { return rawtest::kEc223Sensor; }, 4000, 3000,
         &rawtest::ec223Mosaic, [](const qltest::MosaicOptions& m) { return rawtest::ec223SceneFile(m); }, kCameraExposure,
         IHL_KIND_RAW_2},
    };
    return codecs;
}

qltest::Bytes RoadFile(const RoadCodec& codec)
{
    qltest::MosaicOptions mosaic = codec.mosaic();
    mosaic.exposure = codec.exposure;
    mosaic.crosstalk = 0.2;  // colour filters that overlap, as real ones do
    return codec.file(mosaic);
}

const std::vector<std::string>& RoadBundles()
{
    static const std::vector<std::string> bundles = [] {
        std::vector<std::string> all = {"orvanIHL",  "parselib",  "codecA",    "codecB",    "devlibA",
                                        "rawmod140", "rawmod139", "rawmod137", "rawmodP02", "rawmodP01",
                                        "rawmodP03", "rawmod223", "proptextA", "proptextB", "parselibB",
                                        "devlibB",   "rawmodP04"};
        const std::vector<std::string>& second = SecondLineModules();
        all.insert(all.end(), second.begin(), second.end());
        return all;
    }();
    return bundles;
}

const std::vector<std::string>& SecondLineModules()
{
    static const std::vector<std::string> modules = {
        "rawmodT10", "rawmodT2X", "rawmodT31", "rawmodT32", "rawmodT40", "rawmodT41", "rawmodT50", "rawmodT60",
        "rawmodT70", "rawmodT71", "rawmodT72", "rawmodJ10", "rawmodJ11", "rawmodJ12", "rawmodJ13", "rawmodJ14"};
    return modules;
}

}  // namespace ihltest
