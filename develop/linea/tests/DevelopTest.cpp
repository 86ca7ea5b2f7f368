// Developing RAW objects made from heap files through the exports, with the module stand-ins:
// every output kind at full size, reduced and as the embedded preview; progress as the client
// sees it; a develop stopped from the progress hook; and the camera-file thumbnail.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "CameraFiles.h"
#include "ClientOutput.h"
#include "ImageTools.h"
#include "JpegWriter.h"
#include "FolderSuite.h"
#include "PlugInFolder.h"
#include "RawFixtures.h"
#include "devlibA.h"
#include "ids/qlIdRegistry.h"
#include "image/ImageFile.h"

namespace devtest {
namespace {

namespace fs = std::filesystem;

using CreateFn = int32_t (*)(qllStream*, qlDevRAWHandle*);
using ObjectFn = int32_t (*)(qlDevRAWHandle);
using DevelopExFn = int32_t (*)(qlDevRAWHandle, uint32_t, uint8_t, qlDevT_Dimension*, qllStream*);
using SetValueFn = int32_t (*)(qlDevRAWHandle, uint32_t, intptr_t);
using ReflectFn = int32_t (*)(qlDevRAWHandle, uint32_t);
using BehaviourFn = int32_t (*)(uint32_t);
using ThumbnailFn = int32_t (*)(qllStream*, uint8_t, int32_t*, int32_t*, qllStream*);

// The full size, the 640 x 480 preview and the 160 x 120 thumbnail all have the ratio 4:3, so a
// reduced picture keeps the same proportions whichever of them it comes from.
constexpr uint16_t kFullWidth = 800;
constexpr uint16_t kFullHeight = 600;
constexpr uint32_t kFamily0Model = 0x01400000;
constexpr uint32_t kFamily1Model = 0x01190000;

// The picture the module stand-ins develop, worked out here from its description.
Rgb Gradient(uint32_t width, uint32_t height)
{
    // Red rises from 0 to 255 across the columns, green does so down the rows, and blue stays at
    // 100. Division truncates: at width 800, column 400 gives 400 * 255 / 799 = 127. The test for
    // a size of 1 keeps the divisor from being zero. Since the ramp spans the size asked for, a
    // scaled or partial develop has its own complete gradient.
    Rgb image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = static_cast<uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
            p[1] = static_cast<uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
            p[2] = 100;
        }
    }
    return image;
}

// Facts for a RAW file of the given model, with the same picture, preview and thumbnail sizes for
// each model the tests open.
RawFileFacts Camera(uint32_t modelId)
{
    return {.modelId = modelId, .width = kFullWidth, .height = kFullHeight, .previewJpegWidth = 640,
            .previewJpegHeight = 480, .thumbnailJpegWidth = 160, .thumbnailJpegHeight = 120};
}

// A file's picture read by the platform's own readers, as RGB.
Rgb ReadBack(const std::vector<uint8_t>& bytes, const Scratch& scratch)
{
    // The name has no extension, so the reader has to go by the contents. Each call overwrites the
    // file of the one before.
    const std::string path = scratch.File("readback");
    WriteFileBytes(path, bytes);
    platform::ImageFile file;
    Rgb image;
    // A file that cannot be read gives a picture without bytes, which MeanDifference answers with
    // 1e9.
    if (!platform::ReadImageFile(path, file).ok())
        return image;
    image.width = static_cast<uint32_t>(file.pixels.width);
    image.height = static_cast<uint32_t>(file.pixels.height);
    image.bytes.resize(file.pixels.bgr.size());
    for (size_t i = 0; i < image.bytes.size(); i += 3) {
        // The reader delivers blue first, so the outer two channels are swapped.
        image.bytes[i] = file.pixels.bgr[i + 2];
        image.bytes[i + 1] = file.pixels.bgr[i + 1];
        image.bytes[i + 2] = file.pixels.bgr[i];
    }
    return image;
}

double MeanDifference(const Rgb& a, const Rgb& b)
{
    // Pictures of different size, or empty ones, give a difference far above any tolerance instead
    // of being compared in part.
    if (a.bytes.size() != b.bytes.size() || a.bytes.empty())
        return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i)
        sum += std::abs(int(a.bytes[i]) - int(b.bytes[i]));
    return sum / a.bytes.size();
}

// Takes whatever is written and counts it, for develops too large to keep.
struct CountingSink {
    // Starts zeroed, so the callbacks not set below (read, seek, tell and progress) stay null;
    // this sink serves develops that just write and report nothing. Its context is its own
    // address, so it must not be copied or moved while in use.
    qllStream record{};
    uint64_t bytes = 0;
    CountingSink()
    {
        record.context = this;
        record.reserved2 = 2;
        record.progressMode = QLL_PROGRESS_NONE;
        record.open = [](void*, uint16_t, qllStatus* s) { *s = 0; };
        record.close = [](void*, qllStatus* s) { *s = 0; };
        record.write = [](void* c, const void*, uint32_t* n, qllStatus* s) {
            static_cast<CountingSink*>(c)->bytes += *n;
            *s = 0;
        };
    }
};

// The mean of each channel over one quarter (0 top left, 1 top right, 2 bottom left, 3 bottom
// right) of a picture.
std::array<double, 3> QuarterMeans(const Rgb& image, uint32_t quarter)
{
    // The products are formed before the halving: quarter 3 of a 640 x 480 picture starts at 320,
    // 240. With an odd size the halves round down, so the last column or row belongs to no
    // quarter.
    const uint32_t x0 = quarter % 2 * image.width / 2, y0 = quarter / 2 * image.height / 2;
    std::array<double, 3> sum{};
    for (uint32_t y = y0; y < y0 + image.height / 2; ++y)
        for (uint32_t x = x0; x < x0 + image.width / 2; ++x)
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += image.at(x, y)[ch];
    for (double& v : sum)
        v /= double(image.width / 2) * (image.height / 2);
    return sum;
}

// Each test opens RAW objects from streams in memory and develops them through functions looked up
// in the shared folder. The objects are kept with their streams and disposed in TearDown, while
// the streams still exist; these are freed later, with the fixture.
class Develop : public FolderSuite<Develop> {
protected:
    void TearDown() override
    {
        for (auto& [raw, file] : m_objects)
            s_folder->Function<ObjectFn>("QLDevelopDisposeRAWObject")(raw);
    }
    qlDevRAWHandle Open(const RawFileFacts& facts)
    {
        // Held by pointer, so the stream keeps its address for the RAW object when m_objects
        // grows.
        auto file = std::make_unique<MemStream>(HeapRawFile(facts));
        qlDevRAWHandle raw = nullptr;
        // A non-fatal check, since this function returns a value and ASSERT needs one that returns
        // void. A failed open is still recorded, and the handle is returned as it is.
        EXPECT_EQ(s_folder->Function<CreateFn>("QLDevelopCreateRAWObject")(file->get(), &raw), 0);
        m_objects.emplace_back(raw, std::move(file));
        return raw;
    }
    static int32_t DevelopEx(qlDevRAWHandle raw, uint32_t type, uint8_t format, qlDevT_Dimension* region,
                             qllStream* output)
    {
        return s_folder->Function<DevelopExFn>("QLDevelopEx")(raw, type, format, region, output);
    }
    // Sets an item in the edit set and makes the develops use it.
    static void Change(qlDevRAWHandle raw, uint32_t item, intptr_t value)
    {
        // A failing ASSERT leaves just this helper; the test that called it goes on.
        ASSERT_EQ(s_folder->Function<SetValueFn>("QLDevelopSetParamValue")(raw, item, value), 0);
        ASSERT_EQ(s_folder->Function<ReflectFn>("QLDevelopReflectParamValues")(raw, 0), 0);
    }
    static ModuleScript Module(const char* bundle)
    {
        // The reset lets each test count calls from zero. Take the script before the develop whose
        // calls are to be counted.
        ModuleScript module = s_folder->Module(bundle);
        module.Reset();
        return module;
    }

    std::vector<std::pair<qlDevRAWHandle, std::unique_ptr<MemStream>>> m_objects;
    Scratch m_scratch;
};


struct KindCase {
    uint8_t format;
    const char* what;
};

// The formats a develop can be asked for. Lines have no header, so PictureOf needs their size from
// the caller; the other four carry it in the file.
const KindCase kKinds[] = {{4, "8-bit lines"}, {7, "16-bit lines"}, {13, "BMP bottom-up"},
                           {14, "BMP top-down"}, {2, "JPEG"},        {3, "TIFF"}};

// The output of a develop in format `format` as the RGB picture it holds.
Rgb PictureOf(uint8_t format, const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height,
              const Scratch& scratch)
{
    if (format == 4)
        return Rgb{width, height, bytes};
    if (format == 7) {
        // Two bytes per sample, of which the upper eight bits are kept: 0x7F7F becomes 0x7F. The
        // sample is copied out with memcpy because the byte buffer promises no alignment for
        // 16-bit reads.
        Rgb image{width, height, std::vector<uint8_t>(bytes.size() / 2)};
        for (size_t i = 0; i < image.bytes.size(); ++i) {
            uint16_t sample = 0;
            std::memcpy(&sample, &bytes[2 * i], 2);
            image.bytes[i] = sample >> 8;
        }
        return image;
    }
    return ReadBack(bytes, scratch);
}

TEST_F(Develop, EveryOutputKindAtFullSizeFromTheModule)
{
    for (uint32_t model : {kFamily0Model, kFamily1Model}) {
        const qlDevRAWHandle raw = Open(Camera(model));
        for (const KindCase& k : kKinds) {
            SCOPED_TRACE(testing::Message() << std::hex << model << " " << k.what);
            // Fetched anew for every format, so the count of one develop below does not add up
            // over the loop.
            ModuleScript module = Module(model == kFamily0Model ? "rawmod140" : "rawmodP03");
            MemStream out;
            // Goes in zeroed and comes back with the size of the picture.
            qlDevT_Dimension region{};
            ASSERT_EQ(DevelopEx(raw, 0, k.format, &region, out.get()), 0);
            EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 1u);
            EXPECT_EQ(region.width, kFullWidth);
            EXPECT_EQ(region.height, kFullHeight);
            // The four numbers in the middle are left, right, top and bottom with both ends
            // included, so 800 columns end at 799. The last one is the scale, where 4096 is full
            // size.
            EXPECT_EQ(module.LastRequest(), (std::vector<int32_t>{2, 0, kFullWidth - 1, 0, kFullHeight - 1, 4096}));
            const Rgb expected = Gradient(kFullWidth, kFullHeight);
            const Rgb got = PictureOf(k.format, out.Bytes(), kFullWidth, kFullHeight, m_scratch);
            ASSERT_EQ(got.width, expected.width);
            ASSERT_EQ(got.height, expected.height);
            // The other formats keep every 8-bit value, so they are compared byte for byte.
            if (k.format == 2)
                EXPECT_LT(MeanDifference(got, expected), 2.0) << "JPEG is lossy, but close";
            else
                EXPECT_EQ(got.bytes, expected.bytes);
            if (k.format == 7) {
                // Each 8-bit value the module wrote reaches the client in both bytes of its sample.
                const std::vector<uint8_t> bytes = out.Bytes();
                EXPECT_EQ(bytes[0], bytes[1]);
            }
        }
    }
}

// The module of the two oldest cameras is asked for 16-bit lines by the line kind every module
// takes; which tone they carry is the module's to tell from the parameter block.
TEST_F(Develop, TheOldestCamerasModuleIsAskedForSixteenBitsByTheCommonKind)
{
    const qlDevRAWHandle raw = Open(Camera(0x04040000));
    // Each output format with the line kind the module must be asked for: 7 for 16-bit lines, 4
    // for 8-bit lines.
    for (const auto& [format, kind] : {std::pair{uint8_t(7), 7u}, std::pair{uint8_t(4), 4u}}) {
        ModuleScript module = Module("rawmodP01");
        MemStream out;
        qlDevT_Dimension region{};
        ASSERT_EQ(DevelopEx(raw, 0, format, &region, out.get()), 0) << int(format);
        EXPECT_EQ(module.LastKind(), kind) << int(format);
        // The size comes from the region the develop filled in, not from a constant.
        const Rgb got = PictureOf(format, out.Bytes(), uint32_t(region.width), uint32_t(region.height), m_scratch);
        EXPECT_EQ(got.bytes, Gradient(uint32_t(region.width), uint32_t(region.height)).bytes) << int(format);
    }
}

TEST_F(Develop, BmpOutputCarriesTheHeaderOfItsLayout)
{
    const qlDevRAWHandle raw = Open(Camera(kFamily0Model));
    for (uint8_t format : {uint8_t{13}, uint8_t{14}}) {
        MemStream out;
        ASSERT_EQ(DevelopEx(raw, 0, format, nullptr, out.get()), 0);
        const std::vector<uint8_t> b = out.Bytes();
        ASSERT_GE(b.size(), 54u);
        // Reads a little-endian number a byte at a time. The top byte is cast first, because
        // shifting an int by 24 could run into its sign bit.
        auto u32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        // The headers take 14 + 40 = 54 bytes and the rows 2400 * 600 = 1440000. A row of 2400
        // bytes is already a multiple of four, as BMP requires.
        EXPECT_EQ(u32(2), 54u + 2400u * 600u) << "rows of 800 x 3 bytes need no padding";
        EXPECT_EQ(b.size(), u32(2));
        // In a BMP header a negative height says that the rows are stored from the top down.
        EXPECT_EQ(int32_t(u32(22)), format == 13 ? 600 : -600);
        EXPECT_EQ(u32(38), 0u) << "no resolution";
        // The first stored row of a bottom-up file is the picture's last (green 255).
        EXPECT_EQ(b[54 + 1], format == 13 ? 255 : 0);
    }
}

TEST_F(Develop, ReducedDevelopsComeFromThePreviewWhenItIsLargeEnough)
{
    // Encoded with the same settings as the preview the RAW file is expected to carry, then
    // decoded, so that it can serve as the reference for the reductions.
    const Rgb preview = ReadBack(qltest::encodeJpeg(640, 480, 3, true), m_scratch);
    // Scale 2048 asks for 400 x 300 and 1024 for 200 x 150, both within the 640 x 480 preview.
    // Scale 3500 gives 684 x 513, more than the preview holds, so the module has to develop it. A
    // scale of 0 counts as 4096.
    struct Case {
        uint32_t model;
        int32_t scale;
        bool fromModule;
        const char* module;
    } cases[] = {
        {kFamily0Model, 2048, false, "rawmod140"}, {kFamily1Model, 2048, false, "rawmodP03"},
        {kFamily1Model, 1024, false, "rawmodP03"},
        {kFamily0Model, 3500, true, "rawmod140"},  {kFamily0Model, 4096, true, "rawmod140"},
        {kFamily0Model, 0, true, "rawmod140"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.model << std::dec << " scale " << c.scale);
        const qlDevRAWHandle raw = Open(Camera(c.model));
        ModuleScript module = Module(c.module);
        MemStream out;
        // The fields are left, right, top, bottom, scale, width and height. An all-zero rectangle
        // asks for the whole picture.
        qlDevT_Dimension region{0, 0, 0, 0, c.scale, 0, 0};
        ASSERT_EQ(DevelopEx(raw, 2, 4, &region, out.get()), 0);
        const int32_t scale = c.scale == 0 ? 4096 : c.scale;
        // Adding 2048, half of 4096, rounds to the nearest pixel: for 3500 the width is 2802048 /
        // 4096 = 684.
        const uint32_t width = (scale * kFullWidth + 2048) / 4096, height = (scale * kFullHeight + 2048) / 4096;
        EXPECT_EQ(region.width, int32_t(width));
        EXPECT_EQ(region.height, int32_t(height));
        EXPECT_EQ(module.Calls(ModuleScript::kDevelop), c.fromModule ? 1u : 0u);
        ASSERT_EQ(out.Bytes().size(), size_t(width) * height * 3);
        if (c.fromModule) {
            // The module reads a rectangle in pixels at the request's scale: a scaled picture is
            // asked for whole by giving none, the full-size one by its own rectangle.
            const std::vector<int32_t> whole =
                scale == 4096 ? std::vector<int32_t>{2, 0, kFullWidth - 1, 0, kFullHeight - 1, 4096}
                              : std::vector<int32_t>{2, 0, 0, 0, 0, scale};
            EXPECT_EQ(module.LastRequest(), whole) << "a scaled develop of the whole picture asks for the whole picture";
            // The module draws its gradient over the scaled size, so the result is a gradient of
            // 684 x 513 and not a reduced one of 800 x 600.
            EXPECT_EQ(out.Bytes(), Gradient(width, height).bytes);
        } else {
            // A reduction keeps the mean colour of each quarter of the preview.
            EXPECT_EQ(region.left, 0);
            EXPECT_EQ(region.right, int32_t(width) - 1);
            const Rgb got{width, height, out.Bytes()};
            for (uint32_t q = 0; q < 4; ++q) {
                // The two pictures differ in size and cannot be compared pixel by pixel; averages
                // over the same quarter can. Going by quarters also catches a picture that is
                // flipped or shifted, which one overall mean would miss.
                const std::array<double, 3> a = QuarterMeans(got, q), b = QuarterMeans(preview, q);
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(a[ch], b[ch], 2.0) << "quarter " << q << " channel " << ch;
            }
        }
    }
}

TEST_F(Develop, EveryOutputKindReducedAndAsPreview)
{
    const qlDevRAWHandle raw = Open(Camera(kFamily1Model));
    for (const KindCase& k : kKinds) {
        // Type 2 applies the scale, type 4 hands out the embedded preview as a whole.
        for (uint32_t type : {2u, 4u}) {
            SCOPED_TRACE(testing::Message() << k.what << " type " << type);
            ModuleScript module = Module("rawmodP03");
            MemStream out;
            qlDevT_Dimension region{0, 0, 0, 0, 2048, 0, 0};
            ASSERT_EQ(DevelopEx(raw, type, k.format, &region, out.get()), 0);
            // The region asks for half scale in both cases: type 2 turns 800 x 600 into 400 x 300,
            // while type 4 stays at the preview's 640 x 480.
            const uint32_t width = type == 2 ? 400 : 640, height = type == 2 ? 300 : 480;
            EXPECT_EQ(region.width, int32_t(width));
            EXPECT_EQ(region.height, int32_t(height));
            // 16-bit lines are developed by the module: the camera's JPEG holds 8-bit samples.
            EXPECT_EQ(module.Calls(ModuleScript::kDevelop), type == 2 && k.format == 7 ? 1u : 0u);
            const Rgb got = PictureOf(k.format, out.Bytes(), width, height, m_scratch);
            EXPECT_EQ(got.width, width);
            EXPECT_EQ(got.height, height);
            EXPECT_EQ(got.bytes.size(), size_t(width) * height * 3);
        }
    }
}

TEST_F(Develop, ChangedParametersLinearOutputAndAreasGoToTheModule)
{
    const qlDevRAWHandle raw = Open(Camera(kFamily0Model));
    // Taken once for the whole test, so the call counts below run on from step to step: 1 for the
    // area, still 1 after the thumbnail, then 2 and 3.
    ModuleScript module = Module("rawmod140");
    MemStream area;
    // Both ends belong to the area: columns 100 to 199 and rows 50 to 99 make 100 x 50.
    qlDevT_Dimension region{100, 199, 50, 99, 4096, 0, 0};
    ASSERT_EQ(DevelopEx(raw, 2, 4, &region, area.get()), 0);
    EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 1u);
    EXPECT_EQ(module.LastRequest(), (std::vector<int32_t>{2, 100, 199, 50, 99, 4096}));
    EXPECT_EQ(region.width, 100);
    EXPECT_EQ(region.height, 50);
    // The module's gradient spans the area itself, from 0 to 255 over its 100 columns, and is not
    // a cutout of the full picture's gradient.
    EXPECT_EQ(area.Bytes(), Gradient(100, 50).bytes);

    MemStream thumbnail;
    ASSERT_EQ(DevelopEx(raw, 1, 4, nullptr, thumbnail.get()), 0);
    EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 1u) << "the camera's own thumbnail serves";
    EXPECT_EQ(thumbnail.Bytes().size(), 160u * 120 * 3);

    // From here on the camera's own pictures no longer show what the parameters ask for. The
    // thumbnail that was just served without the module must now come from it, at the same 160 x
    // 120.
    Change(raw, 0x400d, 1);
    MemStream linear;
    ASSERT_EQ(DevelopEx(raw, 1, 4, nullptr, linear.get()), 0);
    EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 2u);
    EXPECT_EQ(module.LastMode(), 1u);
    EXPECT_EQ(linear.Bytes(), Gradient(160, 120).bytes);

    MemStream scaled;
    // The same request was answered from the preview in the test of reduced develops, where no
    // parameter had been changed.
    qlDevT_Dimension half{0, 0, 0, 0, 2048, 0, 0};
    ASSERT_EQ(DevelopEx(raw, 2, 4, &half, scaled.get()), 0);
    EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 3u) << "changed parameters are the module's";
    EXPECT_EQ(module.LastRequest(), (std::vector<int32_t>{2, 0, 0, 0, 0, 2048}));

    // A rectangle of a scaled develop is in pixels of the scaled picture, and so is its size.
    MemStream halfArea;
    qlDevT_Dimension corner{10, 109, 20, 69, 2048, 0, 0};
    ASSERT_EQ(DevelopEx(raw, 2, 4, &corner, halfArea.get()), 0);
    EXPECT_EQ(module.LastRequest(), (std::vector<int32_t>{2, 10, 109, 20, 69, 2048}));
    EXPECT_EQ(corner.width, 100);
    EXPECT_EQ(corner.height, 50);
}

TEST_F(Develop, EmbeddedPreviewAndThumbnail)
{
    const qltest::Bytes previewJpeg = qltest::encodeJpeg(640, 480, 3, true);
    // Types 4 and 5 give the 640 x 480 preview and type 7 the 160 x 120 thumbnail, whatever the
    // output format.
    struct Case {
        uint32_t model;
        uint32_t type;
        uint8_t format;
        int32_t width, height;
    } cases[] = {
        {kFamily0Model, 4, 2, 640, 480}, {kFamily0Model, 5, 4, 640, 480}, {kFamily1Model, 4, 14, 640, 480},
        {kFamily0Model, 7, 4, 160, 120}, {0x04040000, 7, 2, 160, 120},   {kFamily0Model, 7, 7, 160, 120},
        {kFamily1Model, 4, 3, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.model << std::dec << " type " << c.type << " format "
                                        << int(c.format));
        const qlDevRAWHandle raw = Open(Camera(c.model));
        MemStream out;
        qlDevT_Dimension region{};
        ASSERT_EQ(DevelopEx(raw, c.type, c.format, &region, out.get()), 0);
        EXPECT_EQ(region.width, c.width);
        EXPECT_EQ(region.height, c.height);
        // The rectangle comes back filled in as well, with its last column and row included.
        EXPECT_EQ(region.right, c.width - 1);
        EXPECT_EQ(region.bottom, c.height - 1);
        const std::vector<uint8_t> bytes = out.Bytes();
        // JPEG output of an embedded JPEG needs no new encoding, so the bytes must match exactly.
        // For the remaining cases the picture's size is what is checked.
        if (c.format == 2 && c.type == 4) {
            EXPECT_EQ(bytes, previewJpeg) << "the camera's JPEG, unchanged";
        }
        const Rgb got = PictureOf(c.format, bytes, c.width, c.height, m_scratch);
        EXPECT_EQ(got.width, uint32_t(c.width));
        EXPECT_EQ(got.height, uint32_t(c.height));
        EXPECT_EQ(got.bytes.size(), size_t(c.width) * c.height * 3);
    }
}

TEST_F(Develop, ProgressRisesToOneFinalReport)
{
    const qlDevRAWHandle raw = Open(Camera(kFamily1Model));
    for (uint8_t format : {uint8_t{4}, uint8_t{13}, uint8_t{2}}) {
        SCOPED_TRACE(int(format));
        MemStream inner;
        // The wrapper passes the written data on to the inner stream and keeps the percentages.
        // Its progress mode tells the develop how often to report.
        ClientOutput everyStep(inner.get(), QLL_PROGRESS_EVERY_STEP);
        ASSERT_EQ(DevelopEx(raw, 0, format, nullptr, everyStep.get()), 0);
        const std::vector<uint16_t>& r = everyStep.Reports();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.front(), 0);
        EXPECT_EQ(r.back(), 100);
        // Strictly rising, so a percentage reported twice fails as well.
        for (size_t i = 1; i < r.size(); ++i)
            EXPECT_LT(r[i - 1], r[i]) << "at " << i;
        MemStream inner2;
        ClientOutput finalOnly(inner2.get(), QLL_PROGRESS_FINAL_ONLY);
        ASSERT_EQ(DevelopEx(raw, 0, format, nullptr, finalOnly.get()), 0);
        // The same develop with fewer reports: a single 100 here, and no report in the mode below.
        EXPECT_EQ(finalOnly.Reports(), std::vector<uint16_t>{100});
        MemStream inner3;
        ClientOutput none(inner3.get(), QLL_PROGRESS_NONE);
        ASSERT_EQ(DevelopEx(raw, 0, format, nullptr, none.get()), 0);
        EXPECT_TRUE(none.Reports().empty());
    }
}

TEST_F(Develop, StoppingFromTheProgressHookLeavesNoFile)
{
    const qlDevRAWHandle raw = Open(Camera(kFamily0Model));
    for (uint8_t format : {uint8_t{13}, uint8_t{2}, uint8_t{4}}) {
        SCOPED_TRACE(int(format));
        // A folder of its own for each format, so that checking it for emptiness finds any
        // leftover file. The picture read back further down goes through m_scratch instead.
        Scratch folder;
        const std::string target = folder.File("developed");
        std::vector<uint16_t> reports;
        // The hook answers kCancelled from 40 percent on, and the develop has to return that as
        // its own failure, which makes DevelopIntoFile discard the temporary file.
        const int32_t status = DevelopIntoFile(
            target, QLL_PROGRESS_EVERY_STEP, 40,
            [&](qllStream* out) { return DevelopEx(raw, 0, format, nullptr, out); }, &reports);
        // The client's code comes back in the low bits: 1002 is 0x3EA, so the status is
        // 0x050003EA.
        EXPECT_EQ(status, 0x05000000 | kCancelled);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), 40) << "nothing is reported after the stop";
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(fs::is_empty(fs::path(target).parent_path())) << "no temporary file left";

        // The same object and target without a stop: the cancelled develop must leave both fit for
        // another run.
        ASSERT_EQ(DevelopIntoFile(target, QLL_PROGRESS_EVERY_STEP, -1,
                                  [&](qllStream* out) { return DevelopEx(raw, 0, format, nullptr, out); }),
                  0);
        EXPECT_TRUE(fs::exists(target));
        // Plain lines carry no header an image reader could go by.
        if (format != 4) {
            EXPECT_EQ(ReadBack(ReadFileBytes(target), m_scratch).width, kFullWidth);
        }
    }
}

TEST_F(Develop, RefusedRequests)
{
    const qlDevRAWHandle raw = Open(Camera(kFamily0Model));
    MemStream out;
    // Type 0 develops at full size, so a scale of 2048 contradicts it, while the same scale is
    // accepted with type 2.
    qlDevT_Dimension scaledFull{0, 0, 0, 0, 2048, 0, 0};
    // The right edge of 900 lies beyond the last column, 799.
    qlDevT_Dimension outside{700, 900, 0, 99, 4096, 0, 0};
    struct Case {
        const char* what;
        qlDevRAWHandle raw;
        uint32_t type;
        uint8_t format;
        qlDevT_Dimension* region;
        qllStream* output;
        int32_t status;
    } cases[] = {
        {"null object", nullptr, 0, 4, nullptr, out.get(), 0x05000061},
        {"null output", raw, 0, 4, nullptr, nullptr, 0x05000062},
        {"format 9", raw, 0, 9, nullptr, out.get(), 0x05000001},
        {"type 3", raw, 3, 4, nullptr, out.get(), 0x05000060},
        {"type 6", raw, 6, 4, nullptr, out.get(), 0x05000060},
        {"full develop at half scale", raw, 0, 4, &scaledFull, out.get(), 0x05000007},
        {"region beyond the picture", raw, 2, 4, &outside, out.get(), 0x05000060},
    };
    ModuleScript module = Module("rawmod140");
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DevelopEx(c.raw, c.type, c.format, c.region, c.output), c.status);
    }
    // The script is not reset between the cases, so this zero covers them all: each request is
    // refused before the module is asked to develop.
    EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 0u);
}

TEST_F(Develop, Ec223FullDevelopsUseTwoTasksWhileTheBehaviourAllows)
{
    const qlDevRAWHandle raw = Open(Camera(0x02230000));
    ModuleScript module = Module("rawmod223");
    auto behaviour = s_folder->Function<BehaviourFn>("QLDevelopSetDevelopBehavior");
    // This model develops at 4000 x 3000 although the file was made as 800 x 600. That is 36000000
    // bytes of 8-bit lines, so they are counted and not kept.
    CountingSink out;
    ASSERT_EQ(behaviour(2), 0);
    ASSERT_EQ(DevelopEx(raw, 0, 4, nullptr, &out.record), 0);
    EXPECT_EQ(module.LastMode(), 0x20000000u);
    EXPECT_EQ(module.LastRequest(), (std::vector<int32_t>{2, 0, 3999, 0, 2999, 4096})) << "its fixed size";
    // Checked before the second develop, which adds its bytes to the same sink.
    EXPECT_EQ(out.bytes, 4000u * 3000 * 3);
    ASSERT_EQ(behaviour(1), 0);
    ASSERT_EQ(DevelopEx(raw, 0, 4, nullptr, &out.record), 0);
    EXPECT_EQ(module.LastMode(), 0u);
    // The behaviour is set for the library and not for one RAW object, so it is put back to 2 for
    // the tests that follow in the same folder.
    behaviour(2);
}

TEST_F(Develop, TintsetColourModeHandsTheTableToTheModule)
{
    using FromBinaryFn = int32_t (*)(const uint8_t*, const void*, const void*, uint16_t, uint16_t, qllStream*);
    std::vector<uint8_t> table(4374, 7);
    uint8_t colour[136] = {};
    MemStream made;
    ASSERT_EQ(s_folder->Function<FromBinaryFn>("QLDevelopMakeTintsetDataFromBinary")(table.data(), colour, colour, 3,
                                                                                    5, made.get()),
              0);
    // The parameter set below is given the address of these bytes, so the vector has to stay alive
    // and unchanged through both develops.
    std::vector<uint8_t> block = made.Bytes();
    const qlDevRAWHandle raw = Open(Camera(kFamily0Model));
    ModuleScript module = Module("rawmod140");
    // Copies the four bytes out, because offsets such as 278 and 298 are not multiples of four.
    auto word = [](const uint8_t* at) {
        int32_t v;
        std::memcpy(&v, at, 4);
        return v;
    };
    CountingSink out;
    Change(raw, 0x6010, reinterpret_cast<intptr_t>(block.data()));
    ASSERT_EQ(DevelopEx(raw, 0, 4, nullptr, &out.record), 0);
    // Setting the table is not enough: at this point the colour mode item has not been changed,
    // and the word must still be 0.
    EXPECT_EQ(word(module.LastBlock() + 298), 0) << "only the Tintset colour mode takes the table";

    // With this item at 100 the next develop passes the table on.
    Change(raw, 0x1007, 100);
    ASSERT_EQ(DevelopEx(raw, 0, 4, nullptr, &out.record), 0);
    const uint8_t* sent = module.LastBlock();
    const int parameters[] = {8, 9, 4, 1, 6};
    // The block stores 16-bit little-endian values from offset 456 on, and the module gets five of
    // them as 32-bit words in the order of the list. For k = 0, parameter 8 is read at 472 and 473
    // and expected at 278; for k = 4, parameter 6 is read at 468 and 469 and expected at 294.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(word(sent + 278 + 4 * k), block[456 + 2 * parameters[k]] | block[457 + 2 * parameters[k]] << 8) << k;
    EXPECT_EQ(word(sent + 298), 2);
    const auto id = static_cast<uint32_t>(word(sent + 302));
    EXPECT_NE(id, 0u);
    // By now the develop has returned, so the id the module was given must no longer lead to
    // anything.
    EXPECT_EQ(qlIdLookup(id), nullptr) << "the table's id lives only for the module's call";
}

TEST(DevelopWithoutModule, MissingModuleIsReportedAndNothingIsWritten)
{
    // Just the parse and codec bundles, without the module for the model opened below. Creating
    // the object must still work; the develop is what reports the gap.
    std::vector<std::string> bundles = {"parselib", "codecA"};
    PlugInFolder folder(bundles);
    ASSERT_EQ(folder.Init(), 0);
    MemStream file(HeapRawFile(Camera(0x02230000)));
    qlDevRAWHandle raw = nullptr;
    ASSERT_EQ(folder.Function<CreateFn>("QLDevelopCreateRAWObject")(file.get(), &raw), 0);
    MemStream out;
    // BMP output begins with a header that could be written before any pixel exists, so the empty
    // stream shows that the module is looked for first.
    EXPECT_EQ(folder.Function<DevelopExFn>("QLDevelopEx")(raw, 0, 13, nullptr, out.get()), 0x0500000A);
    EXPECT_TRUE(out.Bytes().empty());
    // This test does not use the fixture, so it has to dispose the object itself while the file
    // stream is still alive.
    folder.Function<ObjectFn>("QLDevelopDisposeRAWObject")(raw);
}

TEST_F(Develop, CaptureThumbnailOfRawAndJpegFiles)
{
    auto thumbnail = s_folder->Function<ThumbnailFn>("QLDevelopGetAtCaptureThumbnail");
    MemStream raw(HeapRawFile(Camera(kFamily0Model)));
    MemStream lines;
    int32_t size[2] = {};
    // Filled with -1, so that the zeros expected below must have been written by the call.
    int32_t area[4] = {-1, -1, -1, -1};
    ASSERT_EQ(thumbnail(raw.get(), 4, size, area, lines.get()), 0);
    EXPECT_EQ(size[0], 160);
    EXPECT_EQ(size[1], 120);
    EXPECT_EQ(std::vector<int32_t>(area, area + 4), (std::vector<int32_t>{0, 159, 0, 119}));
    EXPECT_EQ(lines.Bytes().size(), 160u * 120 * 3);

    const qltest::Bytes jpeg = qltest::jfifExifJpeg();
    const qltest::Bytes embedded = qltest::encodeJpeg(qltest::CameraFileValues::kThumbWidth,
                                                      qltest::CameraFileValues::kThumbHeight, 3, false);
    MemStream photo(jpeg);
    MemStream copy;
    // The area may be null here, and further down the size is null instead: each is filled in just
    // when the caller asks for it.
    ASSERT_EQ(thumbnail(photo.get(), 2, size, nullptr, copy.get()), 0);
    // Asked for as JPEG, the embedded thumbnail is copied as it stands, without being decoded and
    // encoded again.
    EXPECT_EQ(copy.Bytes(), embedded);
    EXPECT_EQ(size[0], qltest::CameraFileValues::kThumbWidth);
    EXPECT_EQ(size[1], qltest::CameraFileValues::kThumbHeight);

    MemStream bmpInner;
    ClientOutput bmp(bmpInner.get(), QLL_PROGRESS_FINAL_ONLY);
    // The same stream is read a second time without being rewound here, so the function must find
    // its own way back to the start.
    ASSERT_EQ(thumbnail(photo.get(), 13, nullptr, area, bmp.get()), 0);
    EXPECT_EQ(std::vector<int32_t>(area, area + 4), (std::vector<int32_t>{0, 15, 0, 7}));
    const Rgb decoded = ReadBack(bmpInner.Bytes(), m_scratch);
    EXPECT_EQ(decoded.width, 16u);
    EXPECT_EQ(decoded.height, 8u);
    EXPECT_EQ(bmp.Reports(), std::vector<uint16_t>{100});

    MemStream tiff(qltest::exifTiff());
    MemStream none;
    // A TIFF is not accepted as a camera file by this function. The line after it shows that a
    // null input has a status of its own.
    EXPECT_EQ(thumbnail(tiff.get(), 4, size, area, none.get()), 0x05000007);
    EXPECT_EQ(thumbnail(nullptr, 4, size, area, none.get()), 0x05000062);
}

}  // namespace
}  // namespace devtest
