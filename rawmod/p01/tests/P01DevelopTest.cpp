// Whole develops of the EC404_301 module: the kit's files of both cameras developed at full size
// (8 and 16 bits), at one sixth, as a thumbnail, at a request's rectangle and scale, and again
// from the tone-curve cache; the rows and progress each mode gives, grey kept grey, and the
// faults of requests, click positions, output kinds and streams a develop must survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/P01Block.h"
#include "P01CameraFile.h"
#include "RawMosaic.h"
#include "SceneComparison.h"
#include "develop/qlDevelopWorkers.h"
#include "memory/qlHandleMemory.h"
#include "qlP01CameraParams.h"
#include "qlP01DevelopFull.h"
#include "qlP01DevelopReduced.h"
#include "qlP01LineArithmetic.h"
#include "qlP01Margins.h"
#include "qlP01Module.h"
#include "qlP01Status.h"
#include "qlP01TableBuilders.h"
#include "qlP01Thumbnail.h"
#include "qlP01WideLines.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"
#include "support/DevelopScene.h"

using namespace rawtest;
using qltest::Bytes;

namespace p01_develop_test {

constexpr uint32_t kEC404 = 0x04040000;
constexpr uint32_t kEC301 = 0x03010000;

// The kit's scene as these cameras expose it: white at a third of the range, filters that overlap.
struct SceneFile {
    P01FileLayout layout;
    qltest::MosaicOptions mosaic;
    Bytes bytes;
};

SceneFile makeSceneFile(uint32_t model, const std::function<void(P01FileLayout&)>& change = {})
{
    SceneFile f;
    f.layout = p01FileLayout(model);
    if (change)
        change(f.layout);
    f.mosaic.width = f.layout.sensor[1];
    f.mosaic.height = f.layout.sensor[2];
    f.mosaic.opticalBlackFirst = f.layout.sensor[9];
    f.mosaic.opticalBlackLast = f.layout.sensor[11] + 1;
    f.mosaic.exposure = 0.35;
    f.mosaic.crosstalk = 0.2;
    f.bytes = p01CameraFile(f.layout, qltest::makeRggbMosaic10(f.mosaic));
    return f;
}

const SceneFile& sceneFile(uint32_t model)
{
    static std::map<uint32_t, SceneFile> files;
    auto it = files.find(model);
    if (it == files.end())
        it = files.emplace(model, makeSceneFile(model)).first;
    return it->second;
}

struct Object {
    explicit Object(uint32_t model) : Object(sceneFile(model).bytes) {}
    explicit Object(Bytes file) : bytes(std::move(file)), stream(bytes)
    {
        status = p01::qlP01CreateRawObject(stream.stream, &raw, &readInfoWithLinkedParse);
    }
    ~Object() { p01::qlP01DisposeRawObject(raw); }
    int32_t develop(uint32_t mode, qlcDevelopRequest request, uint8_t kind, uint8_t* params, CaptureStream& out)
    {
        // The develop's own reports count from 0, which the capture would answer as a cancel.
        if (out.cancelAt == 0)
            out.cancelAt = 999;
        // Recorded with the white-balance section the develop handed back.
        return developRecorded(
            [&](qllStream* teed) {
                return p01::qlP01Develop(raw, mode, request, kind, params, teed, &readInfoWithLinkedParse);
            },
            out.stream(), params ? params + 40 : nullptr, 116);
    }
    Bytes bytes;
    BytesStream stream;
    p01::qlcRawInfo* raw = nullptr;
    int32_t status = -1;
};

constexpr qlcDevelopRequest kWhole{2, 0, 0, 0, 0, 4096};

struct Size {
    int width, height;
};

// The active area, its sixth and the first sample of each.
struct Model {
    uint32_t id;
    Size full, sixth;
    int left, top;
};
constexpr Model kModels[] = {{kEC404, {2048, 1536}, {341, 256}, 24, 15}, {kEC301, {1856, 1392}, {309, 232}, 24, 13}};

std::vector<uint16_t> samplesOf(const CaptureStream& out, bool sixteen)
{
    std::vector<uint16_t> v;
    if (sixteen) {
        v.resize(out.bytes.size() / 2);
        std::memcpy(v.data(), out.bytes.data(), v.size() * 2);
    } else {
        v.assign(out.bytes.begin(), out.bytes.end());
    }
    return v;
}

// The reports with repeats of one value on consecutive rows taken once.
std::vector<uint16_t> distinct(std::vector<uint16_t> reports)
{
    reports.erase(std::unique(reports.begin(), reports.end()), reports.end());
    return reports;
}

// A picture for a look (PANOQUILT_P01_PICTURES names a folder, PPM files).
void keep(const std::string& name, const std::vector<uint16_t>& rgb, Size size, bool sixteen)
{
    const char* folder = std::getenv("PANOQUILT_P01_PICTURES");
    if (!folder)
        return;
    std::ofstream ppm(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    ppm << "P6\n" << size.width << " " << size.height << "\n255\n";
    for (uint16_t v : rgb)
        ppm.put(char(sixteen ? v >> 8 : v));
}

qltest::SceneFrame frameOf(const SceneFile& f, Size size, int left, int top, double step)
{
    return {f.mosaic.width, f.mosaic.height, left, top, size.width, size.height, step};
}

// --- Every mode of both cameras ---

TEST(P01Develop, FullSizeGivesOneRowPerLineOfTheAreaWithThePathsProgressAndKeepsGreyGrey)
{
    for (const Model& m : kModels) {
        for (uint8_t kind : {uint8_t(4), uint8_t(0x87)}) {
            const bool sixteen = kind == 0x87;
            Object o(m.id);
            ASSERT_EQ(o.status, 0);
            CaptureStream out;
            ASSERT_EQ(o.develop(0, kWhole, kind, nullptr, out), 0) << std::hex << m.id;
            const uint32_t row = uint32_t(m.full.width) * (sixteen ? 6 : 3);
            EXPECT_EQ(out.writeSizes, std::vector<uint32_t>(size_t(m.full.height), row)) << std::hex << m.id;
            // The develop's running count of its own steps, then the path's percentages.
            EXPECT_EQ(distinct(out.reports), (std::vector<uint16_t>{0, 1, 2, 3, 10, 16, 32, 48, 64, 80, 96, 100}))
                << std::hex << m.id;
            EXPECT_EQ(out.opens, 1);
            EXPECT_EQ(out.closes, 1);
            const std::vector<uint16_t> rgb = samplesOf(out, sixteen);
            const qltest::SceneFrame frame = frameOf(sceneFile(m.id), m.full, m.left, m.top + 1, 1.0);
            EXPECT_LT(qltest::greyPatchOffset(rgb, frame), 0.03) << std::hex << m.id << " kind " << int(kind);
            if (sixteen && judgesPictures()) {
                EXPECT_GT(qltest::fittedPsnr(rgb, frame), 30.0) << std::hex << m.id;
            }
            // Both kinds render the hues of the scene: the red, green and blue patches each
            // strongest in their own channel.
            for (int patch = 0; patch < 3; ++patch) {
                const std::array<double, 3> mean = qltest::scenePatchMean(rgb, frame, patch);
                EXPECT_GT(mean[size_t(patch)], 1.3 * mean[size_t((patch + 1) % 3)]) << patch << " kind " << int(kind);
                EXPECT_GT(mean[size_t(patch)], 1.3 * mean[size_t((patch + 2) % 3)]) << patch << " kind " << int(kind);
            }
            keep("full_" + std::to_string(m.id >> 16) + (sixteen ? "_16" : "_8"), rgb, m.full, sixteen);
        }
    }
}

// The 484-byte parameter block of a client that fills it.
struct Block : p01test::P01Block {
    Block()
    {
        put<int16_t>(2, 1);
        put<int16_t>(40, 0);
        for (size_t at : {size_t(8), size_t(10), size_t(12)})
            put<int16_t>(at, 0);
    }
    // A master tone curve through one point.
    void curve(uint16_t x, uint16_t y)
    {
        put<uint16_t>(284, 1);
        put<uint16_t>(286, x);
        put<uint16_t>(288, y);
    }
};

// A 16-bit develop is the 8-bit one at 16 bits: every sample's top byte is the 8-bit sample, with
// the tone curves of the block too (within the two steps the 8-bit road loses by entering the
// curves at its top byte). The
// processing bypass leaves an 8-bit develop as it is and makes the 16-bit one the plain, untoned
// kind.
TEST(P01Develop, ThePlainAndTheWideLineLoopsDevelopTheSameBytes)
{
    struct Case {
        uint32_t mode;
        uint8_t kind;
    };
    for (const Case c : {Case{0, 4}, Case{0, 0x87}, Case{0x100, 4}}) {
        std::vector<uint8_t> bytes[2];
        for (int plain = 0; plain < 2; ++plain) {
            p01::VkfPlay_SetPlainLines(plain == 1);
            Object o(kEC404);
            ASSERT_EQ(o.status, 0);
            CaptureStream out;
            out.cancelAt = 999;
            // Not recorded: the two develops are held to each other.
            EXPECT_EQ(p01::qlP01Develop(o.raw, c.mode, kWhole, c.kind, nullptr, out.stream(), &readInfoWithLinkedParse), 0);
            bytes[plain].assign(out.bytes.begin(), out.bytes.end());
        }
        p01::VkfPlay_SetPlainLines(false);
        EXPECT_FALSE(bytes[0].empty());
        EXPECT_TRUE(bytes[0] == bytes[1]) << "mode " << std::hex << c.mode << " kind " << int(c.kind);
    }
}

TEST(P01Develop, SixteenBitsCarryTheEightBitToneAndTheBypassMakesThemPlain)
{
    struct Case {
        const char* what;
        bool curve, bypass;
        uint8_t kind;
    };
    const Case cases[] = {
        {"8-bit", false, false, 4},           {"16-bit", false, false, 7},
        {"8-bit, curve", true, false, 4},     {"16-bit, curve", true, false, 7},
        {"8-bit, bypass", false, true, 4},    {"16-bit, bypass", false, true, 7},
        {"plain kind", false, false, 0x87},
    };
    for (const Model& m : kModels) {
        Object o(m.id);
        ASSERT_EQ(o.status, 0);
        std::map<std::string, std::vector<uint16_t>> got;
        for (const Case& c : cases) {
            Block block;
            if (c.curve)
                block.curve(128, 170);
            if (c.bypass)
                block.put<int16_t>(6, 1);
            CaptureStream out;
            ASSERT_EQ(o.develop(0, kWhole, c.kind, block.bytes, out), 0) << c.what;
            const bool sixteen = c.kind != 4;
            ASSERT_EQ(out.bytes.size(), size_t(m.full.width) * m.full.height * (sixteen ? 6 : 3)) << c.what;
            got[c.what] = samplesOf(out, sixteen);
        }
        const auto topBytes = [](const std::vector<uint16_t>& wide) {
            std::vector<uint16_t> top(wide.size());
            std::transform(wide.begin(), wide.end(), top.begin(), [](uint16_t v) { return uint16_t(v >> 8); });
            return top;
        };
        EXPECT_TRUE(topBytes(got["16-bit"]) == got["8-bit"]) << std::hex << m.id;
        const std::vector<uint16_t> toned = topBytes(got["16-bit, curve"]);
        const std::vector<uint16_t>& narrow = got["8-bit, curve"];
        int worst = 0;
        for (size_t i = 0; i < narrow.size(); ++i)
            worst = std::max(worst, std::abs(int(toned[i]) - int(narrow[i])));
        EXPECT_LE(worst, 2) << std::hex << m.id;
        EXPECT_TRUE(narrow != got["8-bit"]) << "the curve takes part";
        EXPECT_TRUE(got["8-bit, bypass"] == got["8-bit"]) << std::hex << m.id;
        EXPECT_TRUE(got["16-bit, bypass"] == got["plain kind"]) << std::hex << m.id;
        EXPECT_TRUE(got["16-bit, bypass"] != got["16-bit"]) << std::hex << m.id;
    }
}

// The colour and tone stages of the full-size path written out for one flat patch of the kit's
// scene: the mosaic's samples balanced by the develop's gains, the colour matrix of the kit's
// settings records, the level offsets, the RGB curve, Cr and Cb, the luminance curve on the
// mosaic's mean, the excess, the chroma gain and the conversion back, at 16 bits.
std::array<int, 3> flatPatchSixteen(const qltest::SceneColour& scene, const int32_t gainOfChannel[4])
{
    // The samples of the red, green and blue sites as the kit exposes the scene, above the black.
    const double colour[3] = {scene.r, scene.g, scene.b};
    int site[3];
    for (int k = 0; k < 3; ++k) {
        const double recorded = (0.4 * colour[k] + 0.2 * (scene.r + scene.g + scene.b)) * 0.35;
        site[k] = (128 + int(recorded * (4095 - 128))) / 4 - 32;
    }
    // Channel 2 holds the red sites, 3 and 1 the greens, 0 the blue; 1024 is a gain of 1.
    const int sample[4] = {site[2], site[1], site[0], site[1]};
    int plane[4];
    for (int ch = 0; ch < 4; ++ch)
        plane[ch] = int((int64_t(sample[ch]) * gainOfChannel[ch] * 4) >> 9) + 256;

    // The kit's coefficients, decoded from its settings record: mantissa of 12 bits, then shift.
    const Bytes table = p01AdjustTable(0x0404);
    int k[8];
    for (int i = 0; i < 8; ++i) {
        const int code = table[size_t(584 + 8 + 2 * i)] | table[size_t(584 + 9 + 2 * i)] << 8;
        const int mantissa = (code & 0x800) ? (code & 0xFFF) - 0x1000 : (code & 0xFFF);
        k[i] = mantissa * (1 << (code >> 12));
    }
    const int g = plane[3], r = plane[2], g2 = plane[1], b = plane[0];
    const int rMinusY = (k[0] * g - k[0] * r - k[1] * g2 + k[1] * b) >> 10;
    const int luma = (k[2] * g + k[3] * r + k[4] * g2 + k[5] * b) >> 10;
    const int bMinusY = (k[6] * g - k[6] * r - k[7] * g2 + k[7] * b) >> 10;
    // The mosaic's luminance: the mean of the four channels less level offset 0 (512 / 2).
    const int level = std::clamp((r + g + g2 + b) / 4 - 256, 0, 8191);

    const Bytes params = p01CameraParams();
    int16_t curveA[32], curveB[45];
    std::memcpy(curveA, params.data() + 396, sizeof curveA);
    std::memcpy(curveB, params.data() + 998, sizeof curveB);
    int rgb[3] = {luma + rMinusY, 0, luma + bMinusY};
    rgb[1] = (1024 * luma - 307 * rgb[0] - 113 * rgb[2]) / 604;
    for (int& v : rgb)
        v = p01::VkfPlay_CurveB(std::clamp(v - 256, 0, 8191), curveB);
    int cr = std::clamp((512 * rgb[0] - 429 * rgb[1] - 83 * rgb[2]) / 1024, -4095, 4095);
    int cb = std::clamp((512 * rgb[2] - 172 * rgb[0] - 340 * rgb[1]) / 1024, -4095, 4095);
    int y = p01::VkfPlay_CurveA(level, curveA);
    // Blue beyond threshold 4 (128) darkens by half its excess; red has no excess gain.
    if (cb > 128)
        y = std::clamp((1024 * y + (cb - 128) * -512) / 1024, 0, 65535);
    cr = cr * 1728 / 1024;
    cb = cb * 1728 / 1024;
    const int out[3] = {(1024 * y + 1436 * cr) / 1024, (1024 * y - 352 * cb - 731 * cr) / 1024,
                        (1024 * y + 1814 * cb - cr) / 1024};
    std::array<int, 3> wide{};
    for (int c = 0; c < 3; ++c)
        wide[size_t(c)] = std::clamp(out[c], 0, 8191) * 8 + 7;
    return wide;
}

// The 16-bit picture of a flat patch is what the stages give in their order: the RGB curve before
// Cr and Cb, the luminance curve on its own, the chroma gain after both (so the yellow's blue is
// clipped to the lowest value).
TEST(P01Develop, SixteenBitPatchesFollowTheColourAndToneStagesInTheirOrder)
{
    for (const Model& m : kModels) {
        Object o(m.id);
        ASSERT_EQ(o.status, 0);
        Block block;
        CaptureStream out;
        ASSERT_EQ(o.develop(0, kWhole, 7, block.bytes, out), 0) << std::hex << m.id;
        const std::vector<uint16_t> rgb = samplesOf(out, true);
        ASSERT_EQ(rgb.size(), size_t(m.full.width) * m.full.height * 3);
        // The gains the develop took, by channel 0 to 3.
        const int32_t gains[4] = {block.get<int32_t>(84), block.get<int32_t>(88), block.get<int32_t>(80),
                                  block.get<int32_t>(76)};
        const SceneFile& f = sceneFile(m.id);
        for (int patch = 0; patch < 6; ++patch) {
            // A square in the middle of the patch, its rows and columns in the picture.
            const int centre = (2 * patch + 1) * f.mosaic.width / 12 - m.left;
            const int middle = f.mosaic.height / 4 - m.top - 1;
            std::array<double, 3> mean{};
            int n = 0;
            for (int yy = middle - 32; yy < middle + 32; ++yy)
                for (int xx = centre - 32; xx < centre + 32; ++xx, ++n)
                    for (size_t c = 0; c < 3; ++c)
                        mean[c] += rgb[(size_t(yy) * size_t(m.full.width) + size_t(xx)) * 3 + c];
            const qltest::SceneColour scene = qltest::sceneColour(centre + m.left, middle + m.top + 1, f.mosaic.width,
                                                                  f.mosaic.height);
            const std::array<int, 3> expected = flatPatchSixteen(scene, gains);
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(mean[c] / n, expected[c], 400) << std::hex << m.id << std::dec << " patch " << patch
                                                           << " channel " << c;
        }
    }
}

TEST(P01Develop, OneSixthAndTheThumbnailComeFromTheReducedPlanes)
{
    for (const Model& m : kModels) {
        Object o(m.id);
        CaptureStream sixth;
        ASSERT_EQ(o.develop(0x100, kWhole, 4, nullptr, sixth), 0) << std::hex << m.id;
        EXPECT_EQ(sixth.writeSizes, std::vector<uint32_t>(size_t(m.sixth.height), uint32_t(m.sixth.width) * 3));
        EXPECT_EQ(distinct(sixth.reports), (std::vector<uint16_t>{0, 1, 2, 3, 16, 32, 48, 64, 80, 96, 100}));
        const std::vector<uint16_t> rgb = samplesOf(sixth, false);
        const qltest::SceneFrame frame = frameOf(sceneFile(m.id), m.sixth, m.left, m.top + 6, 6.0);
        EXPECT_LT(qltest::greyPatchOffset(rgb, frame), 0.03) << std::hex << m.id;
        keep("sixth_" + std::to_string(m.id >> 16), rgb, m.sixth, false);

        for (uint32_t mode : {1u, 0x200u}) {
            CaptureStream thumb;
            ASSERT_EQ(o.develop(mode, kWhole, 4, nullptr, thumb), 0) << mode;
            EXPECT_EQ(thumb.writeSizes, std::vector<uint32_t>(120, 480)) << mode;
            EXPECT_EQ(thumb.reports, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 70, 100})) << mode;
            const std::vector<uint16_t> t = samplesOf(thumb, false);
            // One factor for both axes: 160 pixels span the sixth's width.
            const double step = 6.0 * m.sixth.width / 160.0;
            EXPECT_LT(qltest::greyPatchOffset(t, frameOf(sceneFile(m.id), {160, 120}, m.left, m.top, step)), 0.03);
            keep("thumbnail_" + std::to_string(m.id >> 16), t, {160, 120}, false);
        }
    }
}

// A big-endian ("MM") file of the scene, every heap of it big-endian: its eighth, its sixth and
// its thumbnail are those of the little-endian file.
TEST(P01Develop, AnMMFilesEighthSixthAndThumbnailAreTheIIFiles)
{
    for (const Model& m : kModels) {
        const SceneFile mm = makeSceneFile(m.id, [](P01FileLayout& l) { l.order = qltest::Endian::Big; });
        ASSERT_EQ(mm.bytes[0], 'M');
        Object little(m.id), big(mm.bytes);
        ASSERT_EQ(big.status, 0) << std::hex << m.id;
        const struct {
            uint32_t mode;
            qlcDevelopRequest request;
        } cases[] = {{2, {2, 0, 0, 0, 0, 512}}, {0x100, kWhole}, {1, kWhole}};
        for (const auto& c : cases) {
            CaptureStream a, b;
            ASSERT_EQ(little.develop(c.mode, c.request, 4, nullptr, a), 0) << c.mode;
            ASSERT_EQ(big.develop(c.mode, c.request, 4, nullptr, b), 0) << c.mode;
            ASSERT_FALSE(a.bytes.empty()) << c.mode;
            EXPECT_TRUE(b.bytes == a.bytes) << std::hex << m.id << " mode " << c.mode << " differs";
        }
    }
}

TEST(P01Develop, ARequestGivesItsRectangleAtItsScale)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    struct Case {
        qlcDevelopRequest request;
        Size size;
    };
    const Case cases[] = {
        {{2, 100, 299, 50, 149, 2048}, {200, 100}},
        {{2, 0, 0, 0, 0, 512}, {232, 174}},
        {{2, 0, 99, 0, 49, 8192}, {100, 50}},  // an enlargement is taken at full size
    };
    for (const Case& c : cases) {
        Object o(kEC301);
        CaptureStream out;
        ASSERT_EQ(o.develop(2, c.request, 4, nullptr, out), 0) << c.request.scale;
        EXPECT_EQ(out.writeSizes, std::vector<uint32_t>(size_t(c.size.height), uint32_t(c.size.width) * 3));
        ASSERT_GE(out.reports.size(), 5u);
        EXPECT_EQ(std::vector<uint16_t>(out.reports.begin(), out.reports.begin() + 4), (std::vector<uint16_t>{0, 1, 2, 3}));
        EXPECT_EQ(out.reports.back(), 100);
        if (c.request.scale == 512) {
            const qltest::SceneFrame frame = frameOf(sceneFile(kEC301), c.size, 24, 13, 8.0);
            EXPECT_LT(qltest::greyPatchOffset(samplesOf(out, false), frame), 0.03);
            keep("eighth_769", samplesOf(out, false), c.size, false);
        }
    }
    Object o(kEC301);
    for (int32_t scale : {0, -4096}) {
        CaptureStream out;
        EXPECT_EQ(o.develop(2, {2, 0, 0, 0, 0, scale}, 4, nullptr, out), P01_BAD_ARGUMENT) << scale;
        EXPECT_EQ(out.opens, 0);
    }
}

// Develops of one request that change only the tone curve: the first develops, the first that
// repeats the one before develops and keeps its untoned output, the next is that output through
// its new curve.
TEST(P01Develop, ARepeatedRequestIsReplayedThroughItsNewToneCurve)
{
    struct Case {
        const char* what;
        qlcDevelopRequest request;
        int16_t wbMode;
        Size size;
        int replayed;  // the call answered from the cache
    };
    // A click's results are written into the block by its first develop and are part of what a
    // develop is: the second call differs from the first, the third repeats the second.
    const Case cases[] = {
        {"a rectangle", {2, 40, 139, 30, 89, 1024}, 0, {100, 60}, 2},
        // Left equal to right asks for the whole picture; the cache must hold all of it.
        {"a thin rectangle", {2, 10, 10, 5, 60, 1024}, 0, {464, 348}, 2},
        {"a click white balance", {2, 40, 139, 30, 89, 1024}, -1, {100, 60}, 3},
    };
    for (const Case& c : cases) {
        Object o(kEC301);
        Block b;
        b.put<int16_t>(40, c.wbMode);
        b.put<int32_t>(44, 900);
        b.put<int32_t>(48, 300);
        const uint16_t points[4][2] = {{128, 100}, {128, 160}, {100, 200}, {90, 180}};
        std::vector<uint8_t> developed;
        for (int call = 0; call <= c.replayed; ++call) {
            b.curve(points[call][0], points[call][1]);
            CaptureStream out;
            ASSERT_EQ(o.develop(2, c.request, 4, b.bytes, out), 0) << c.what << " call " << call;
            EXPECT_EQ(out.writeSizes.size(), size_t(c.size.height)) << c.what << " call " << call;
            EXPECT_EQ(b.get<int32_t>(44), 900) << c.what << ": the click stays where the client put it";
            EXPECT_EQ(b.get<int32_t>(48), 300) << c.what;
            if (call == c.replayed) {
                EXPECT_EQ(out.reports, (std::vector<uint16_t>{0, 100})) << c.what << ": answered from the cache";
                developed = out.bytes;
            }
        }
        // A develop of the last block from scratch gives the same picture.
        Object fresh(kEC301);
        CaptureStream out;
        ASSERT_EQ(fresh.develop(2, c.request, 4, b.bytes, out), 0);
        EXPECT_GT(out.reports.size(), 2u);
        EXPECT_TRUE(out.bytes == developed) << c.what;
    }
}

TEST(P01Develop, WhiteBalanceOnlyAndModesWithoutOutput)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    Object o(kEC404);
    Block b;
    EXPECT_EQ(p01::qlP01Develop(o.raw, 7, kWhole, 4, b.bytes, nullptr, &readInfoWithLinkedParse), 0);
    EXPECT_EQ(b.get<int16_t>(52), 1);
    for (size_t gain : {76, 80, 84, 88})
        EXPECT_NEAR(b.get<int32_t>(gain), 1024, 64) << "a neutral scene under its own light, gain " << gain;
    EXPECT_EQ(b.get<int16_t>(40), 0);

    EXPECT_EQ(p01::qlP01Develop(o.raw, 0x10, kWhole, 4, nullptr, nullptr, &readInfoWithLinkedParse), 0);
    CaptureStream out;
    EXPECT_EQ(o.develop(0x11, kWhole, 4, nullptr, out), 0);
    EXPECT_TRUE(out.writeSizes.empty());
    EXPECT_NE(o.raw->sensorPlane, nullptr) << "the plane was decoded";
    const uint32_t live = qlMemTestLiveBlocks();
    EXPECT_EQ(o.develop(0x300, kWhole, 4, nullptr, out), P01_BAD_OUTPUT);
    EXPECT_EQ(qlMemTestLiveBlocks(), live) << "every work buffer released";
}

TEST(P01Develop, OutputKindsAPathCannotMakeAreRefusedBeforeAnyWork)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    Object o(kEC404);
    struct Case {
        uint32_t mode;
        uint8_t kind;
    };
    // The reduced planes give 8-bit rows only, so neither 16-bit kind is made from them; kind 3 no
    // path makes.
    const Case cases[] = {{0, 3}, {0x100, 0x87}, {1, 0x87}, {0x200, 0x87}, {2, 0x87}, {2, 3}, {0x100, 7}, {2, 7}};
    for (const Case& c : cases) {
        CaptureStream out;
        EXPECT_EQ(o.develop(c.mode, kWhole, c.kind, nullptr, out), P01_BAD_OUTPUT) << c.mode << " " << int(c.kind);
        EXPECT_EQ(out.opens, 0);
        EXPECT_TRUE(out.reports.empty());
    }
    EXPECT_EQ(o.raw->sensorPlane, nullptr) << "nothing was decoded";
}

TEST(P01Develop, AnUnknownHighlightCodeOfTheFilesTableIsRefused)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    p01::VkfPlay_CameraParams table;
    p01::VkfPlay_DefaultCameraParams(&table);
    Bytes params(2044, 0);
    std::memcpy(params.data(), table.words, sizeof table.words);
    for (const auto& [at, code] : {std::pair{1806u, int16_t(4)}, std::pair{1808u, int16_t(3)},
                                  std::pair{1810u, int16_t(12)}}) {
        Bytes changed = params;
        std::memcpy(&changed[at], &code, 2);
        Object o(makeSceneFile(kEC301, [&](P01FileLayout& l) { l.cameraParams = changed; }).bytes);
        CaptureStream out;
        EXPECT_EQ(o.develop(0x100, kWhole, 4, nullptr, out), P01_WB_FAILED) << at;
        EXPECT_EQ(out.opens, out.closes);
    }
    Object o(makeSceneFile(kEC301, [&](P01FileLayout& l) { l.cameraParams = params; }).bytes);
    CaptureStream out;
    EXPECT_EQ(o.develop(0x100, kWhole, 4, nullptr, out), 0) << "the built-in table given by the file";
}

TEST(P01Develop, TheKitsCamerasStoreTheBuiltInTableWithTheColourMedianOn)
{
    // The kit writes its table from the table's description, the module fills its own: the two
    // agree word for word but for the median of the colour differences (byte 14), which the
    // cameras switch on, and the record's six bytes past the table are zero.
    p01::VkfPlay_CameraParams builtIn;
    p01::VkfPlay_DefaultCameraParams(&builtIn);
    const Bytes stored = p01FileLayout(kEC404).cameraParams;
    ASSERT_EQ(stored.size(), 2044u);
    ASSERT_EQ(sizeof builtIn.words, 2038u);
    Bytes expected(2044, 0);
    std::memcpy(expected.data(), builtIn.words, sizeof builtIn.words);
    EXPECT_EQ(expected[14], 0);
    expected[14] = 1;
    for (size_t at = 0; at < expected.size(); ++at)
        EXPECT_EQ(stored[at], expected[at]) << "byte " << at;
    EXPECT_EQ(p01FileLayout(kEC301).cameraParams, stored);
}

// A work plane that ends early: the full-size path and the mirroring stop with a status instead
// of developing stale samples.
TEST(P01Develop, AWorkPlaneThatCannotBeReadStopsThePath)
{
    const p01::qlAwbGeometry full = p01::VkfPlay_FullGeometry([] {
        qlcImgLayout s;
        const auto words = p01FileLayout(kEC301).sensor;
        std::memcpy(&s, words.data(), sizeof s);
        return s;
    }());
    std::vector<uint16_t> half(size_t(full.sensorWidth) * full.sensorHeight / 2, 300);
    qllStream* plane = qlCreateMemStreamOnBuffer(uint32_t(half.size() * 2), half.data(), QLL_PROGRESS_NONE, nullptr);
    p01::qlP01DevelopInfo info{};
    Block b;
    b.put<int16_t>(52, 1);
    for (size_t gain : {76, 80, 84, 88})
        b.put<int32_t>(gain, 1024);
    CaptureStream out;
    EXPECT_EQ(p01::VkfPlay_DevelopFull(plane, b.bytes + 6, full, &info, 4, out.stream()), P01_WORK_READ_FAILED);
    EXPECT_EQ(out.opens, 1);
    EXPECT_EQ(out.closes, 1);
    EXPECT_LT(out.writeSizes.size(), size_t(full.outputHeight) / 2);
    EXPECT_EQ(p01::VkfPlay_MirrorMargins(&full, &info, plane), P01_WORK_READ_FAILED);
    qlDisposeMemStream(plane, 1);
}

// --- The paths' own arithmetic on small inputs ---

TEST(P01DevelopSteps, TheMarginsAreMirroredAboutTheAreasEdges)
{
    // A 14 x 11 plane, area at column 3, row 2, 7 wide and 5 high: the rows above take 2 x 2 - r,
    // those from row 7 on 2 x 7 - r, the columns left 2 x 3 - c, those from column 10 on 2 x 10 - c.
    const int W = 14, H = 11, L = 3, T = 2, R = 10, E = 7;
    std::vector<uint16_t> plane(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            plane[size_t(y) * W + size_t(x)] = uint16_t(100 * y + x);
    std::vector<uint16_t> expected = plane;
    const auto sourceRow = [&](int y) { return y < T ? 2 * T - y : y >= E ? 2 * E - y : y; };
    const auto sourceColumn = [&](int x) { return x < L ? 2 * L - x : x >= R ? 2 * R - x : x; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            expected[size_t(y) * W + size_t(x)] = uint16_t(100 * sourceRow(y) + sourceColumn(x));
    p01::qlAwbGeometry g{};
    g.sensorWidth = W;
    g.sensorHeight = H;
    g.activeLeft = L;
    g.activeTop = T;
    g.activeWidth = R - L;
    g.activeHeight = E - T;
    qllStream* s = qlCreateMemStreamOnBuffer(uint32_t(plane.size() * 2), plane.data(), QLL_PROGRESS_NONE, nullptr);
    ASSERT_EQ(p01::VkfPlay_MirrorMargins(&g, nullptr, s), 0);
    EXPECT_EQ(plane, expected);
    qlDisposeMemStream(s, 1);
}

// A plane tall enough for several workers' bands: each group of rows and every row's columns are
// mirrored as one pass from the top mirrors them, the rows below reading the rows above as that
// pass left them, also where the area touches or leaves the plane's border.
TEST(P01DevelopSteps, TheMarginsAreMirroredOnWorkersAsInOnePass)
{
    struct Area {
        int left, top, width, height;
    };
    const int W = 40, H = 600;
    const Area areas[] = {{5, 70, 28, 400}, {0, 0, W, H}, {3, 0, 30, H - 90}, {6, 300, 20, 4}, {2, 590, 30, 10}};
    for (const Area& a : areas) {
        std::vector<uint16_t> original(size_t(W) * H);
        for (size_t k = 0; k < original.size(); ++k)
            original[k] = uint16_t(k * 7 + 3);
        // The reference, a row at a time in the header's order: rows above, rows below, columns.
        std::vector<uint16_t> expected = original;
        const auto at = [&](std::vector<uint16_t>& p, int y) { return p.begin() + ptrdiff_t(y) * W; };
        const auto onPlane = [](int v, int n) { return std::clamp(v, 0, n - 1); };
        const int T = a.top, E = a.top + a.height, L = a.left, R = a.left + a.width;
        for (int y = 0; y < T; ++y)
            std::copy_n(at(expected, onPlane(2 * T - y, H)), W, at(expected, y));
        for (int y = E; y < H; ++y)
            std::copy_n(at(expected, onPlane(2 * E - y, H)), W, at(expected, y));
        for (int y = 0; y < H; ++y) {
            auto row = at(expected, y);
            for (int x = 0; x < L; ++x)
                row[x] = row[onPlane(2 * L - x, W)];
            for (int x = R; x < W; ++x)
                row[x] = row[onPlane(2 * R - x, W)];
        }
        p01::qlAwbGeometry g{};
        g.sensorWidth = W;
        g.sensorHeight = H;
        g.activeLeft = uint16_t(a.left);
        g.activeTop = uint16_t(a.top);
        g.activeWidth = uint16_t(a.width);
        g.activeHeight = uint16_t(a.height);
        for (const int32_t workers : {1, 4}) {
            const qlDevelopWorkersScope scope(workers);
            std::vector<uint16_t> plane = original;
            qllStream* s =
                qlCreateMemStreamOnBuffer(uint32_t(plane.size() * 2), plane.data(), QLL_PROGRESS_NONE, nullptr);
            EXPECT_EQ(p01::VkfPlay_MirrorMargins(&g, nullptr, s), 0);
            EXPECT_TRUE(plane == expected) << "area at " << a.left << ", " << a.top << "; " << workers << " workers";
            qlDisposeMemStream(s, 1);
        }
    }
}

TEST(P01DevelopSteps, TheThumbnailTakesTheNearestPixelOfOneFactor)
{
    // The one-sixth output of the larger camera, each pixel its own column and row.
    const int w = 341, h = 256;
    std::vector<uint8_t> source(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &source[(size_t(y) * w + size_t(x)) * 3];
            p[0] = uint8_t(x);
            p[1] = uint8_t(x >> 8);
            p[2] = uint8_t(y);
        }
    std::vector<uint8_t> thumb(p01::kThumbnailBytes);
    p01::VkfPlay_ScaleThumbnail(source.data(), w, h, thumb.data());
    const auto at = [&](int c, int r) {
        const uint8_t* p = &thumb[(size_t(r) * 160 + size_t(c)) * 3];
        return std::pair{p[0] | p[1] << 8, int(p[2])};
    };
    // f = 341 / 160 = 2.13125 on both axes.
    EXPECT_EQ(at(159, 119), (std::pair{338, 253}));
    EXPECT_EQ(at(0, 0), (std::pair{0, 0}));
    EXPECT_EQ(at(80, 60), (std::pair{170, 127}));
    // A source of other proportions: its last row repeated.
    std::vector<uint8_t> flat(size_t(320) * 100 * 3, 0);
    flat[(size_t(99) * 320 + 0) * 3] = 77;
    p01::VkfPlay_ScaleThumbnail(flat.data(), 320, 100, thumb.data());
    EXPECT_EQ(thumb[(size_t(119) * 160) * 3], 77);
    EXPECT_EQ(thumb[(size_t(50) * 160) * 3], 77) << "row 50 takes source row 100, which is row 99";
}

TEST(P01DevelopSteps, RowsAboveAndBelowThePlanesAreReadMirrored)
{
    // Full size, from eight rows above: r = -1 reads row 1, r = height row height - 1.
    for (const auto& [r, row] : {std::pair{-8, 8u}, std::pair{-1, 1u}, std::pair{0, 0u}, std::pair{99, 99u},
                                 std::pair{100, 99u}, std::pair{103, 96u}})
        EXPECT_EQ(p01::VkfPlay_FullPassRow(r, 100), row) << r;
    // Reduced, from four rows above: pass 3 reads row 1; below, the row h - 2 over and over.
    for (const auto& [n, row] : {std::pair{0, 4u}, std::pair{3, 1u}, std::pair{4, 0u}, std::pair{52, 48u},
                                 std::pair{53, 48u}, std::pair{60, 48u}})
        EXPECT_EQ(p01::VkfPlay_ReducedPassRow(n, 50), row) << n;
}

TEST(P01DevelopSteps, LinesAreScaledUpAndDownInSixteenBits)
{
    const uint16_t u[4] = {0, 7, 40000, 65535};
    uint16_t ud[4];
    p01::VkfPlay_ScaleUnsigned(ud, u, 3, 'D', 4);
    EXPECT_EQ(std::vector<uint16_t>(ud, ud + 4), (std::vector<uint16_t>{0, 2, 13333, 21845}));
    p01::VkfPlay_ScaleUnsigned(ud, u, 2, 'U', 4);
    EXPECT_EQ(std::vector<uint16_t>(ud, ud + 4), (std::vector<uint16_t>{0, 14, 14464, 65534})) << "kept to 16 bits";
    const int16_t s[4] = {-7, -1, 5, 30000};
    int16_t sd[4] = {9, 9, 9, 9};
    p01::VkfPlay_ScaleSigned(sd, s, 2, 'D', 4);
    EXPECT_EQ(std::vector<int16_t>(sd, sd + 4), (std::vector<int16_t>{-3, 0, 2, 15000})) << "toward zero";
    p01::VkfPlay_ScaleSigned(sd, s, 2, 'U', 4);
    EXPECT_EQ(std::vector<int16_t>(sd, sd + 4), (std::vector<int16_t>{-14, -2, 10, -5536}));
    int16_t same[4] = {1, 2, 3, 4};
    p01::VkfPlay_ScaleSigned(same, same, 2, 'X', 4);
    EXPECT_EQ(std::vector<int16_t>(same, same + 4), (std::vector<int16_t>{1, 2, 3, 4})) << "another operation";
}

}  // namespace p01_develop_test
