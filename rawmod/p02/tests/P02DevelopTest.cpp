// Whole develops of the fixture kit's files of the 110, 111 and 112 codecs through the module's
// develop export in every mode, with the line and byte counts of their images, the kit scene's
// grey patches grey and the full-size picture close to the scene; and the develops that a
// setting outside -1 ... 1 ends. Set PANOQUILT_PICTURES to a folder to have the develops written
// there as PPM files to look at.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "P02CameraFile.h"
#include "P02CameraTuning.h"
#include "RawMosaic.h"
#include "SceneComparison.h"
#include "bundle/Bundle.h"
#include "qlP02Params.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/DevelopScene.h"
#include "support/ModuleExports.h"
#include "support/P02AwbFixtures.h"
#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"

using namespace rawtest;

namespace p02_develop_test {

struct Exports {
    Exports()
    {
        EXPECT_EQ(platform::Bundle::OpenByName(PANOQUILT_PLUGINS_DIR, "rawmodP02", bundle), 0);
        EXPECT_TRUE(e.bind(bundle, "110_111_112"));
    }
    platform::Bundle bundle;
    ModuleExports e;
};

// The caller's block of a develop with the settings given and the white-balance gains of a
// neutral light as the module's white balance makes them (a mean of 1280): the kit's scene is
// lit neutrally, and its colour patches would pull an evaluation of the gains off neutral.
struct GivenBlock {
    explicit GivenBlock(int16_t luminance = 0, int16_t colour = 0, int16_t sharpness = 0)
    {
        put<uint16_t>(2, 1);
        put<int16_t>(8, luminance);
        put<int16_t>(10, colour);
        put<int16_t>(12, sharpness);
        put<uint16_t>(52, 1);
        for (size_t k = 0; k < 4; ++k)
            put<int32_t>(58 + 4 * k, 1280);
    }
    template <typename T>
    void put(size_t at, T v)
    {
        std::memcpy(bytes + at, &v, sizeof v);
    }
    uint8_t bytes[p02::kCallerBlockBytes] = {};
};

WholeDevelop developFile(const ModuleExports& e, const qltest::Bytes& file, uint32_t mode, qlcDevelopRequest request,
                         uint8_t kind, GivenBlock block = GivenBlock())
{
    WholeDevelop d;
    BytesStream s(file);
    qlcRawInfo* raw = nullptr;
    d.status = e.create(s.stream, &raw);
    if (d.status)
        return d;
    CaptureStream out;
    d.status = developRecorded(
        [&](qllStream* teed) {
            return e.develop(raw, mode, request, kind, reinterpret_cast<qlcDevelopParams*>(block.bytes), teed);
        },
        out.stream(), nullptr, 0);
    d.bytes = out.bytes;
    d.writeSizes = out.writeSizes;
    e.dispose(raw);
    return d;
}

// The kit's scene as the cameras expose it, for their highlights: its white at 35 % of the
// sensor's range; the file's develop record as given, or the cameras' tuning.
qltest::Bytes sceneFile(uint32_t codec, const qltest::Bytes& developRecord = {},
                        qltest::Endian order = qltest::Endian::Little)
{
    P02FileLayout layout = p02FileLayout(codec);
    layout.developRecord = developRecord;
    layout.order = order;
    layout.awbBlock = p02DevelopAwbTable();
    qltest::MosaicOptions m = p02Mosaic(layout);
    m.exposure = 0.35;
    return p02CameraFile(layout, qltest::makeRggbMosaic10(m));
}

const qltest::Bytes& kitFile(uint32_t codec)
{
    static std::map<uint32_t, qltest::Bytes> files;
    qltest::Bytes& f = files[codec];
    if (f.empty()) {
        f = sceneFile(codec);
    }
    return f;
}

// Where a develop of the whole area in 8-bit samples lies in the scene of the codec's kit file:
// a width x height picture, each pixel the same number of sensor samples wide and high.
DevelopScene sceneOf(uint32_t codec, int width, int height)
{
    const P02FileLayout layout = p02FileLayout(codec);
    return DevelopScene{qltest::SceneFrame{layout.sensor[1], layout.sensor[2], layout.sensor[5], layout.sensor[6], width,
                                           height, double(layout.imageWidth) / width},
                        1};
}

TEST(P02Develop, EveryModeOfEveryCodecWritesItsLinesWithTheGreysGrey)
{
    Exports x;
    for (const uint32_t codec : {0x1100000u, 0x1110000u, 0x1120000u}) {
        const P02FileLayout layout = p02FileLayout(codec);
        const int w = int(layout.imageWidth), h = int(layout.imageHeight);
        const qltest::SceneFrame full{layout.sensor[1], layout.sensor[2], layout.sensor[5], layout.sensor[6], w, h};
        struct Case {
            const char* name;
            uint32_t mode;
            qlcDevelopRequest request;
            uint8_t kind;
            int lines, lineBytes;
        };
        const Case cases[] = {
            {"full size, 16 bits", 0, {2, 0, 0, 0, 0, 4096}, 7, h, w * 6},
            {"full size, 8 bits", 0, {2, 0, 0, 0, 0, 4096}, 4, h, w * 3},
            {"half size", 2, {2, 0, 0, 0, 0, 2048}, 4, h / 2, w / 2 * 3},
            {"an eighth", 2, {2, 0, 0, 0, 0, 512}, 4, h / 8, w / 8 * 3},
            {"thumbnail", 1, {2, 0, 0, 0, 0, 4096}, 4, 120, 480},
            {"thumbnail of the values at capture", 3, {2, 0, 0, 0, 0, 4096}, 4, 120, 480},
        };
        for (const Case& c : cases) {
            const std::string model = codec == 0x1100000 ? "110" : codec == 0x1110000 ? "111" : "112";
            const std::string what = model + " " + c.name;
            const WholeDevelop d = developFile(x.e, kitFile(codec), c.mode, c.request, c.kind);
            ASSERT_EQ(d.status, 0) << what;
            ASSERT_EQ(d.writeSizes.size(), size_t(c.lines)) << what;
            for (const uint32_t n : d.writeSizes)
                ASSERT_EQ(n, uint32_t(c.lineBytes)) << what;
            const std::string name = "p02_" + model;
            if (c.kind == 7) {
                const std::vector<uint16_t> rgb = samples16(d.bytes);
                EXPECT_LT(qltest::greyPatchOffset(rgb, full), 0.03) << what;
                if (judgesPictures())
                    EXPECT_GT(qltest::fittedPsnr(rgb, full), 30.0) << what;
                keepPicture(rgb, w, h, 8, name + "_full");
            } else if (c.lines == 120) {
                // The area is 4:3: the thumbnail's pixels take one step in both directions.
                ASSERT_EQ(w * 3, h * 4) << what;
                qltest::SceneFrame thumbnail = full;
                thumbnail.width = 160, thumbnail.height = 120, thumbnail.step = w / 160.0;
                EXPECT_LT(qltest::greyPatchOffset(widen(d.bytes), thumbnail), 0.03) << what;
                keepPicture(widen(d.bytes), 160, 120, 0, name + "_thumbnail_" + std::to_string(c.mode));
            } else if (c.request.scale == 512) {
                qltest::SceneFrame eighth = full;
                eighth.width /= 8, eighth.height /= 8, eighth.step = 8.0;
                EXPECT_LT(qltest::greyPatchOffset(widen(d.bytes), eighth), 0.03) << what;
                keepPicture(widen(d.bytes), w / 8, h / 8, 0, name + "_eighth");
            } else if (c.request.scale == 2048) {
                qltest::SceneFrame half = full;
                half.width /= 2, half.height /= 2, half.step = 2.0;
                EXPECT_LT(qltest::greyPatchOffset(widen(d.bytes), half), 0.03) << what;
                keepPicture(widen(d.bytes), w / 2, h / 2, 0, name + "_half");
            }
        }
    }
}

// A big-endian ("MM") file of the scene, every heap of it big-endian: its eighth and its
// thumbnail are those of the little-endian file.
TEST(P02Develop, AnMMFilesEighthAndThumbnailAreTheIIFiles)
{
    Exports x;
    const qltest::Bytes mm = sceneFile(0x1110000, {}, qltest::Endian::Big);
    ASSERT_EQ(mm[0], 'M');
    const P02FileLayout layout = p02FileLayout(0x1110000);
    const int w = int(layout.imageWidth), h = int(layout.imageHeight);
    for (const auto& [mode, request] :
         {std::pair{2u, qlcDevelopRequest{2, 0, 0, 0, 0, 512}}, std::pair{1u, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}}}) {
        const WholeDevelop little = developFile(x.e, kitFile(0x1110000), mode, request, 4);
        const WholeDevelop big = developFile(x.e, mm, mode, request, 4);
        ASSERT_EQ(little.status, 0) << mode;
        ASSERT_EQ(big.status, 0) << mode;
        ASSERT_FALSE(little.bytes.empty()) << mode;
        // Both are held to their records; their pixels span too many sensor samples for the
        // fitted measure, but the greys stay grey.
        const DevelopScene scene = mode == 1 ? sceneOf(0x1110000, 160, 120) : sceneOf(0x1110000, w / 8, h / 8);
        EXPECT_LT(qltest::greyPatchOffset(widen(little.bytes), scene.frame), kGreyPatchFloor) << "mode " << mode;
        EXPECT_TRUE(big.bytes == little.bytes) << "mode " << mode << " differs";
    }
}

// The module works on its own develop table: of the file's develop record only the first 982
// bytes (the tuning) count, and two develops in a row write the same lines.
TEST(P02Develop, OnlyTheTuningOfTheFilesDevelopRecordCounts)
{
    Exports x;
    qltest::Bytes record = p02CameraTuning();
    std::fill(record.begin() + 982, record.end(), uint8_t(0xA5));
    const qltest::Bytes other = sceneFile(0x1120000, record);
    const WholeDevelop a = developFile(x.e, kitFile(0x1120000), 2, {2, 0, 0, 0, 0, 2048}, 4);
    const WholeDevelop b = developFile(x.e, other, 2, {2, 0, 0, 0, 0, 2048}, 4);
    const WholeDevelop again = developFile(x.e, other, 2, {2, 0, 0, 0, 0, 2048}, 4);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    const P02FileLayout layout = p02FileLayout(0x1120000);
    EXPECT_TRUE(showsScene(a.bytes, sceneOf(0x1120000, int(layout.imageWidth) / 2, int(layout.imageHeight) / 2)));
    EXPECT_TRUE(a.bytes == b.bytes);
    EXPECT_TRUE(again.bytes == b.bytes);
}

// The three-level settings of tone, colour and sharpness take -1, 0 and +1; a develop with
// another value ends with 96 at the first line that reaches the stage reading it, on the full
// path and (for tone and colour) on the reduced one.
TEST(P02Develop, ASettingOutsideTheThreeLevelsEndsTheDevelop)
{
    Exports x;
    const qltest::Bytes& file = kitFile(0x1120000);
    const P02FileLayout layout = p02FileLayout(0x1120000);
    for (int level = -1; level <= 1; ++level)
        for (const uint32_t mode : {0u, 1u}) {
            // The full size shows the scene at every level; the thumbnail is held to its record.
            std::optional<ExpectScene> scene;
            if (mode == 0)
                scene.emplace(sceneOf(0x1120000, int(layout.imageWidth), int(layout.imageHeight)));
            const WholeDevelop d = developFile(x.e, file, mode, {2, 0, 0, 0, 0, 4096}, 4, GivenBlock(level, level, level));
            EXPECT_EQ(d.status, 0) << "level " << level << " mode " << mode;
        }
    struct Case {
        const char* name;
        GivenBlock block;
        uint32_t mode;
    };
    const Case cases[] = {
        {"tone 2, full size", GivenBlock(2, 0, 0), 0},      {"colour 2, full size", GivenBlock(0, 2, 0), 0},
        {"sharpness 2, full size", GivenBlock(0, 0, 2), 0}, {"sharpness -2, full size", GivenBlock(0, 0, -2), 0},
        {"tone -2, thumbnail", GivenBlock(-2, 0, 0), 1},    {"colour 2, thumbnail", GivenBlock(0, 2, 0), 1},
    };
    const ExpectRefusals refused;
    for (const Case& c : cases) {
        const WholeDevelop d = developFile(x.e, file, c.mode, {2, 0, 0, 0, 0, 4096}, 4, c.block);
        EXPECT_EQ(d.status, 96) << c.name;
        EXPECT_TRUE(d.writeSizes.empty()) << c.name;
    }
}

}  // namespace p02_develop_test
