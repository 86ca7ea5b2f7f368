// A RAW file of the fixture kit, of each codec the kit writes, the whole way through the library stack, as a client
// sees it through the IHL_ calls alone: the library, the real parse library, develop library,
// RAW module, codecs and property-string libraries copied from the application's plug-ins
// folder; the file's kind, size, model and shooting facts; develops at full size, at an eighth
// and as a thumbnail; the picture saved as an Exif JPEG and a 16-bit TIFF and read back by
// outside tools, and compared with the scene the file was made of.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "CommandOutput.h"
#include "LibraryFolder.h"
#include "RoadCodecs.h"
#include "SceneComparison.h"
#include "ihlDevelopApi.h"
#include "temp/qlTempFiles.h"

namespace {

namespace fs = std::filesystem;
using ihltest::LibraryFolder;
using ihltest::RoadCodec;

using DevelopFn = decltype(&IHL_Develop);  // the export as the library declares it
using SaveFn = int32_t (*)(const char*, const ihl_PixelRecord*, const ihl_PixelRecord*, const ihl_SaveSettings*,
                           const char*, qlRuntimeTypeProperty* const*, uint32_t, const char*);
using StartFn = int32_t (*)(uint32_t, uintptr_t, uintptr_t, const ihl_PropStrFileInfo*, int32_t*, int32_t*);
using LineFn = int32_t (*)(uint32_t, int32_t, int32_t*, char*, char*, char*);
using EndFn = int32_t (*)();

using qltest::CommandOutput;

bool toolsPresent()
{
    return !CommandOutput("command -v djpeg").empty() && !CommandOutput("command -v tiffinfo").empty() &&
           !CommandOutput("command -v exiftool").empty() && !CommandOutput("command -v convert").empty();
}

// The samples of a picture file as ImageMagick reads them: 8 or 16 bits, R, G, B per pixel.
std::vector<uint16_t> samplesOf(const std::string& path, int depth)
{
    const std::string raw = path + ".rgb";
    CommandOutput("convert '" + path + "' -depth " + std::to_string(depth) + " -endian LSB 'rgb:" + raw + "'");
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint16_t> samples;
    if (depth == 8)
        samples.assign(bytes.begin(), bytes.end()), std::transform(samples.begin(), samples.end(), samples.begin(),
                                                                    [](uint16_t v) { return uint16_t(v & 0xFF); });
    else
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            samples.push_back(uint16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    fs::remove(raw);
    return samples;
}

class RawDevelopRoad : public ::testing::TestWithParam<RoadCodec> {
protected:
    static void TearDownTestSuite()
    {
        if (!s_folder.empty())
            fs::remove_all(s_folder);
        s_folder.clear();
    }

    // The codec's kit file, written once.
    static std::string fileOf(const RoadCodec& codec)
    {
        const std::string path = s_folder + "/IMG_" + codec.name + ".VKF";
        if (fs::exists(path))
            return path;
        const qltest::Bytes bytes = ihltest::RoadFile(codec);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }

    const RoadCodec& C() const { return GetParam(); }

    // Where a picture of the whole image lies in the codec's sensor, pixel steps of `step` samples.
    qltest::SceneFrame frameOf(int width, int height) const
    {
        const std::vector<uint16_t> sensor = C().sensor();
        return {sensor[1], sensor[2], sensor[5], sensor[6], width, height, double(C().width) / width};
    }

    void SetUp() override
    {
        if (s_folder.empty()) {
            s_folder = ql::privateTempFolder() + "/rawroad";
            fs::create_directories(s_folder);
        }
        s_file = fileOf(C());
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_TRUE(folder.Load());
        ASSERT_EQ(folder.Ihl().Start(), 0);
        const FSRef file = ihltest::FileRef(s_file);
        ASSERT_EQ(folder.Ihl().CreateImageObjectFromFile(&file, nullptr, &image), 0);
    }
    void TearDown() override
    {
        if (image != 0)
            folder.Ihl().DisposeImageObject(image);
        if (folder.Ihl().End != nullptr)
            folder.Ihl().End();
    }

    ihltest::Property read(uint16_t id, uint32_t capacity = 256)
    {
        return ihltest::ReadProperty(folder.Ihl(), image, id, capacity);
    }
    // A develop into a buffer stream of the library: its status, the record and the bytes.
    struct Developed {
        int32_t status;
        qlDevT_Dimension dimension;
        std::vector<uint8_t> bytes;
    };
    Developed develop(uint32_t type, uint8_t kind, int32_t scale = 4096)
    {
        ihltest::Stream out(folder.Ihl(), {}, 8 << 20);
        Developed d{};
        d.dimension.scale = scale;
        d.status = folder.Function<DevelopFn>("IHL_Develop")(image, type, kind, &d.dimension, out.get());
        d.bytes = out.Bytes();
        return d;
    }
    // Every line of the image's property-text session as name -> value and unit.
    std::map<std::string, std::string> texts()
    {
        std::map<std::string, std::string> lines;
        int32_t first = 0, last = 0;
        EXPECT_EQ(folder.Function<StartFn>("IHL_StartPropStrGettingSession")(0, image, 0, nullptr, &first, &last), 0);
        auto line = folder.Function<LineFn>("IHL_GetPropertyString");
        char name[512], value[512], unit[512];
        for (int32_t item = first; item <= last; ++item) {
            int32_t at = 0;
            if (line(0, item, &at, name, value, unit) == 0)
                lines[name] = std::string(value) + (unit[0] != '\0' ? std::string(" ") + unit : "");
        }
        folder.Function<EndFn>("IHL_EndPropStrGettingSession")();
        return lines;
    }
    int32_t save(const std::vector<uint8_t>& pixels, int width, int height, const std::vector<uint8_t>& thumbnail,
                 uint32_t kind, const std::string& destination)
    {
        const ihl_PixelRecord main{width, height, 0, uint32_t(pixels.size()), const_cast<uint8_t*>(pixels.data())};
        const ihl_PixelRecord thumb{160, 120, 0, uint32_t(thumbnail.size()), const_cast<uint8_t*>(thumbnail.data())};
        const ihl_SaveSettings settings{kind, 8, 1, 0, 300, 0, 0, nullptr};
        return folder.Function<SaveFn>("IHL_SaveImage")(s_file.c_str(), &main, &thumb, &settings, "Panoquilt",
                                                          nullptr, 0, destination.c_str());
    }

    // Every RAW module of the plug-ins folder: the library picks the one of the file's codec.
    LibraryFolder folder{ihltest::RoadBundles()};
    const int kWidth = GetParam().width, kHeight = GetParam().height;
    uintptr_t image = 0;
    static std::string s_folder, s_file;
};
std::string RawDevelopRoad::s_folder, RawDevelopRoad::s_file;

TEST_P(RawDevelopRoad, TheFileReadsAsTheCameraWroteIt)
{
    const FSRef file = ihltest::FileRef(s_file);
    uint32_t source = 0;
    ASSERT_EQ(folder.Ihl().GetImageSourceKindFromFile(&file, &source), 0);
    EXPECT_EQ(source, 2u) << "a camera image of the first line";
    EXPECT_EQ(read(IHL_PROP_IMAGE_KIND).bytes.at(6), C().imageKind);
    const ihltest::Property size = read(IHL_PROP_IMAGE_SIZE);
    ASSERT_EQ(size.status, 0);
    EXPECT_EQ(size.U32(0), uint32_t(kWidth));
    EXPECT_EQ(size.U32(4), uint32_t(kHeight));
    const ihltest::Property model = read(IHL_PROP_MODEL_NAME, 38);
    ASSERT_EQ(model.status, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&model.bytes[6]), C().modelName);
    EXPECT_EQ(read(IHL_PROP_MODEL_ID).U32(0), C().modelId);

    const std::map<std::string, std::string> lines = texts();
    const auto line = [&lines](const std::string& name) {
        const auto found = lines.find(name);
        if (found != lines.end())
            return found->second;
        std::string all;
        for (const auto& [n, v] : lines)
            all += n + " = " + v + "\n";
        ADD_FAILURE() << "no line " << name << " among:\n" << all;
        return std::string();
    };
    EXPECT_EQ(line("Camera model"), C().modelName);
    EXPECT_EQ(line("Aperture"), "5.6");   // APEX 5
    EXPECT_EQ(line("Shutter speed"), "1/125");  // APEX 7, 1/128 s, shown as the camera's step
    EXPECT_EQ(line("Date shot").substr(0, 10), "2021/07/04");
    EXPECT_EQ(line("Image size"), std::to_string(kWidth) + "x" + std::to_string(kHeight));
}

TEST_P(RawDevelopRoad, DevelopedWholeAndSavedThePicturesShowTheScene)
{
    if (!toolsPresent())
        GTEST_SKIP() << "djpeg, tiffinfo, exiftool or ImageMagick missing";
    const Developed wide = develop(IHL_DEVELOP_FULL, IHL_KIND_PIXELS_16);
    ASSERT_EQ(wide.status, 0);
    ASSERT_EQ(wide.bytes.size(), size_t(kWidth) * kHeight * 6);
    EXPECT_EQ(wide.dimension.width, kWidth);
    EXPECT_EQ(wide.dimension.height, kHeight);
    const Developed narrow = develop(IHL_DEVELOP_FULL, IHL_KIND_PIXELS);
    ASSERT_EQ(narrow.status, 0);
    ASSERT_EQ(narrow.bytes.size(), size_t(kWidth) * kHeight * 3);
    const Developed thumbnail = develop(IHL_DEVELOP_THUMBNAIL, IHL_KIND_PIXELS);
    ASSERT_EQ(thumbnail.status, 0);
    ASSERT_EQ(thumbnail.bytes.size(), 160u * 120 * 3);

    const std::string jpeg = s_folder + "/developed_" + C().name + ".jpg";
    const std::string tiff = s_folder + "/developed_" + C().name + ".tif";
    ASSERT_EQ(save(narrow.bytes, kWidth, kHeight, thumbnail.bytes, IHL_KIND_CAMERA_JPEG, jpeg), 0);
    ASSERT_EQ(save(wide.bytes, kWidth, kHeight, thumbnail.bytes, IHL_KIND_TIFF_16, tiff), 0);

    // PANOQUILT_PICTURES names a folder that keeps the saved pictures to look at.
    if (const char* keep = std::getenv("PANOQUILT_PICTURES"))
        for (const std::string& saved : {jpeg, tiff})
            fs::copy_file(saved, std::string(keep) + "/" + C().name + "_" + fs::path(saved).filename().string(),
                          fs::copy_options::overwrite_existing);
    EXPECT_EQ(CommandOutput("djpeg -pnm '" + jpeg + "' | head -c 2"), "P6");
    const std::string info = CommandOutput("tiffinfo '" + tiff + "' 2>&1");
    EXPECT_NE(info.find("Image Width: " + std::to_string(kWidth) + " Image Length: " + std::to_string(kHeight)),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
    // What the saved files say of themselves: the picture's size, the camera and its capture time
    // (04.07.2021 12:34:56 UTC in the kit's files), and the save settings' resolution and text.
    const std::string width = std::to_string(kWidth), height = std::to_string(kHeight);
    const struct {
        const std::string& file;
        const char* tag;
        std::string expected;
    } tags[] = {
        {jpeg, "ImageWidth", width},
        {jpeg, "ImageHeight", height},
        {jpeg, "EXIF:ExifImageWidth", width},
        {jpeg, "EXIF:ExifImageHeight", height},
        {jpeg, "EXIF:Make", "Orvan"},
        {jpeg, "EXIF:Model", C().modelName},
        {jpeg, "EXIF:DateTimeOriginal", "2021:07:04 12:34:56"},
        {jpeg, "EXIF:ShutterSpeedValue", "1/128"},
        {jpeg, "EXIF:XResolution", "300"},
        {jpeg, "EXIF:Software", "Panoquilt"},
        {tiff, "EXIF:Model", C().modelName},
        {tiff, "EXIF:XResolution", "300"},
    };
    for (const auto& t : tags)
        EXPECT_EQ(CommandOutput("exiftool -s3 -" + std::string(t.tag) + " '" + t.file + "'"), t.expected)
            << t.tag << " of " << t.file;
    EXPECT_EQ(CommandOutput("exiftool -b -ThumbnailImage '" + jpeg + "' | exiftool -s3 -ImageSize -"), "160x120")
        << "the thumbnail in the Exif data";

    // The saved TIFF: grey stays grey, and after one tone curve per channel and one matrix the
    // picture is the scene.
    const std::vector<uint16_t> saved = samplesOf(tiff, 16);
    ASSERT_EQ(saved.size(), size_t(kWidth) * kHeight * 3);
    const qltest::SceneFrame frame = frameOf(kWidth, kHeight);
    for (int patch : qltest::kGreyPatches) {
        const std::array<double, 3> m = qltest::scenePatchMean(saved, frame, patch);
        RecordProperty("grey_patch_" + std::to_string(patch),
                       std::to_string(m[0]) + " " + std::to_string(m[1]) + " " + std::to_string(m[2]));
    }
    // As well as a good demosaic of the same mosaic: no colour the scene lacks in the zone plate's
    // coarse rings nor along the slanted edge.
    const double grey = qltest::greyPatchOffset(saved, frame);
    const double psnr = qltest::fittedPsnr(saved, frame);
    const double zone = qltest::zonePlateChroma(saved, frame), fringe = qltest::edgeFringe(saved, frame);
    RecordProperty("grey_offset", std::to_string(grey));
    RecordProperty("psnr_dB", std::to_string(psnr));
    RecordProperty("zone_plate_chroma", std::to_string(zone));
    RecordProperty("edge_fringe", std::to_string(fringe));
    EXPECT_LT(grey, 0.02);
    EXPECT_GE(psnr, C().leastPsnr);
    EXPECT_LE(zone, 0.12);
    EXPECT_LE(fringe, 0.10);

    // The saved JPEG: dark, grey and white in their order, apart, and the white not clipped.
    const std::vector<uint16_t> shown = samplesOf(jpeg, 8);
    ASSERT_EQ(shown.size(), size_t(kWidth) * kHeight * 3);
    const double mid = qltest::scenePatchMean(shown, frame, 4)[1], white = qltest::scenePatchMean(shown, frame, 5)[1];
    double dark = 0;
    int n = 0;
    for (int y = kHeight * 7 / 8; y < kHeight - 64; ++y)
        for (int x = 32; x < kWidth / 8; ++x, ++n)
            dark += shown[(size_t(y) * kWidth + size_t(x)) * 3 + 1];
    dark /= n;
    RecordProperty("dark_grey_white", std::to_string(dark) + " " + std::to_string(mid) + " " + std::to_string(white));
    EXPECT_LT(dark, 80);
    EXPECT_GT(mid, 100);
    EXPECT_LT(mid, 200);
    EXPECT_GT(white, mid + 20);
    EXPECT_LT(white, 250);
    if (C().ec140Tone) {
        EXPECT_NEAR(dark, 66, 12);
        EXPECT_NEAR(mid, 160, 12);
        EXPECT_NEAR(white, 209, 12);
    }
}

// At an eighth and as a thumbnail, with the settings of the capture, the develop library serves
// the picture from the camera's embedded preview and thumbnail; both show the scene's patches.
TEST_P(RawDevelopRoad, AnEighthAndTheThumbnailShowTheScene)
{
    const Developed eighth = develop(2, IHL_KIND_PIXELS, 512);
    ASSERT_EQ(eighth.status, 0);
    EXPECT_EQ(eighth.dimension.width, kWidth / 8);
    EXPECT_EQ(eighth.dimension.height, kHeight / 8);
    ASSERT_EQ(eighth.bytes.size(), size_t(kWidth / 8) * (kHeight / 8) * 3);
    const Developed thumbnail = develop(IHL_DEVELOP_THUMBNAIL, IHL_KIND_PIXELS);
    ASSERT_EQ(thumbnail.status, 0);
    EXPECT_EQ(thumbnail.dimension.width, 160);
    EXPECT_EQ(thumbnail.dimension.height, 120);
    struct Case {
        const Developed& picture;
        int width, height;
    } const cases[] = {{eighth, kWidth / 8, kHeight / 8}, {thumbnail, 160, 120}};
    for (const Case& c : cases) {
        const std::vector<uint16_t> rgb(c.picture.bytes.begin(), c.picture.bytes.end());
        const qltest::SceneFrame frame = frameOf(c.width, c.height);
        const std::array<double, 3> grey = qltest::scenePatchMean(rgb, frame, 4);
        const std::array<double, 3> white = qltest::scenePatchMean(rgb, frame, 5);
        const std::array<double, 3> red = qltest::scenePatchMean(rgb, frame, 0);
        EXPECT_NEAR(grey[0], grey[1], 8) << c.width;
        EXPECT_NEAR(grey[2], grey[1], 8) << c.width;
        EXPECT_GT(white[1], grey[1] + 20) << c.width;
        EXPECT_GT(red[0], red[1] + 40) << c.width;
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, RawDevelopRoad, ::testing::ValuesIn(ihltest::RoadCodecs()),
                         [](const ::testing::TestParamInfo<RoadCodec>& info) { return std::string(info.param.name); });

}  // namespace
