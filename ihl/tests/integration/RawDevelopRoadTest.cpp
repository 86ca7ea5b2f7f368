// A RAW file of the fixture kit, of each codec the kit writes, the whole way through the library stack, as a client
// sees it through the IHL_ calls alone: the library, the real parse library, develop library,
// RAW module, codecs and property-string libraries copied from the application's plug-ins
// folder; the file's kind, size, model and shooting facts; develops of every size a client asks
// for, at the capture's settings and after changes of them; the picture saved as an Exif JPEG and
// a 16-bit TIFF and read back by outside tools, and compared with the scene the file was made of.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "CommandOutput.h"
#include "LibraryFolder.h"
#include "PictureLevels.h"
#include "RoadCodecs.h"
#include "SceneComparison.h"
#include "bundle/Bundle.h"
#include "ihlDevelopApi.h"
#include "qlDevelopExports.h"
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
    std::vector<uint16_t> samples = qltest::samplesOfBytes(qltest::readFileBytes(raw), depth == 16);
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
        const int top = sensor[6] + (width == C().width ? C().firstRow : 0);
        return {sensor[1], sensor[2], sensor[5], top, width, height, double(C().width) / width};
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
    // One exiftool run a file: with -f a tag the file lacks prints "-", so its lines follow the tags asked.
    for (const std::string* file : {&jpeg, &tiff}) {
        std::string command = "exiftool -s3 -f";
        for (const auto& t : tags)
            if (&t.file == file)
                command += std::string(" -") + t.tag;
        std::istringstream lines(CommandOutput(command + " '" + *file + "'"));
        for (const auto& t : tags) {
            if (&t.file != file)
                continue;
            std::string value;
            std::getline(lines, value);
            EXPECT_EQ(value, t.expected) << t.tag << " of " << *file;
        }
    }
    EXPECT_EQ(CommandOutput("exiftool -b -ThumbnailImage '" + jpeg + "' | exiftool -s3 -ImageSize -"), "160x120")
        << "the thumbnail in the Exif data";

    // The saved TIFF: grey stays grey, and after one tone curve per channel and one matrix the
    // picture is the scene (38 dB; the oldest cameras' toned 16-bit picture fits to 30.5).
    const std::vector<uint16_t> saved = samplesOf(tiff, 16);
    ASSERT_EQ(saved.size(), size_t(kWidth) * kHeight * 3);
    const qltest::SceneFrame frame = frameOf(kWidth, kHeight);
    for (int patch : qltest::kGreyPatches) {
        const std::array<double, 3> m = qltest::scenePatchMean(saved, frame, patch);
        RecordProperty("grey_patch_" + std::to_string(patch),
                       std::to_string(m[0]) + " " + std::to_string(m[1]) + " " + std::to_string(m[2]));
    }
    // As well as a good demosaic of the same mosaic: no colour the scene lacks in the zone plate's
    // coarse rings nor along the slanted edge (every module's edge reads below 1 %; a zipper that
    // paints it orange and blue some 8 %).
    const double grey = qltest::greyPatchOffset(saved, frame);
    const auto [psnr, zone, fringe] = qltest::fittedMeasures(saved, frame);
    RecordProperty("grey_offset", std::to_string(grey));
    RecordProperty("psnr_dB", std::to_string(psnr));
    RecordProperty("zone_plate_chroma", std::to_string(zone));
    RecordProperty("edge_fringe", std::to_string(fringe));
    EXPECT_LT(grey, 0.02);
    EXPECT_GE(psnr, C().leastPsnr);
    EXPECT_LE(zone, 0.12);
    EXPECT_LE(fringe, 0.03);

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

// Every develop a client asks for, at the settings of the capture (through IHL_Develop) and after
// a change of settings (through the develop library's parameter calls on a RAW object of its
// own, the one road on which changed settings reach a develop): the picture of the size asked
// for, its greys grey within 3 %, neither black nor white, and a 16-bit develop the 8-bit one's
// tone at 16 bits.
struct Ask {
    const char* name;
    uint32_t type;
    uint8_t kind;
    int32_t scale;
    bool rectangle;  // a rectangle of the scaled picture, holding both grey patches
};
const Ask kAsks[] = {
    {"full 8-bit", IHL_DEVELOP_FULL, IHL_KIND_PIXELS, 4096, false},
    {"full 16-bit", IHL_DEVELOP_FULL, IHL_KIND_PIXELS_16, 4096, false},
    {"half", 2, IHL_KIND_PIXELS, 2048, false},
    {"half, rectangle", 2, IHL_KIND_PIXELS, 2048, true},
    {"quarter", 2, IHL_KIND_PIXELS, 1024, false},
    {"quarter, rectangle", 2, IHL_KIND_PIXELS, 1024, true},
    {"eighth", 2, IHL_KIND_PIXELS, 512, false},
    {"eighth, rectangle", 2, IHL_KIND_PIXELS, 512, true},
    {"thumbnail", 1, IHL_KIND_PIXELS, 4096, false},
    {"camera's thumbnail", IHL_DEVELOP_THUMBNAIL, IHL_KIND_PIXELS, 4096, false},
};

// A setting change: item and value, or the item's maximum.
struct Change {
    uint32_t item;
    int32_t value;
    bool maximum = false;
};
constexpr uint32_t kItemColourMode = 0x1007, kItemSharpness = 0x200a, kItemNoiseReduction = 0x200e,
                   kItemBypass = 0x400d;
struct Setting {
    const char* name;
    std::vector<Change> changes;  // none: the capture's settings, through IHL_Develop
    bool bypass;
    const char* changed;  // the develop the change must show in (an 8-bit whole picture never
                          // takes the bypass)
};
const Setting kSettings[] = {
    {"at capture", {}, false, nullptr},
    {"bypass", {{kItemBypass, 1}}, true, "full 16-bit"},
    {"sharpening and noise reduction", {{kItemSharpness, 0, true}, {kItemNoiseReduction, 0, true}}, false,
     "full 8-bit"},
};

// The develop library's exports a client calls on a RAW object, from the plug-ins folder's copy.
struct DevelopLibrary {
    explicit DevelopLibrary(const std::string& bundle)
    {
        platform::Bundle::OpenAtPath(bundle, code);
    }
    template <class F>
    F* Fn(const char* name)
    {
        return reinterpret_cast<F*>(code.GetFunction(name));
    }
    platform::Bundle code;
};

class RawDevelopRoadSizes : public RawDevelopRoad {
protected:
    struct Picture {
        int32_t status = -1;
        qlDevT_Dimension dimension{};
        std::vector<uint16_t> rgb;  // R, G, B per pixel, 8 or 16 bits
        bool sixteen = false;
    };

    static qlDevT_Dimension regionOf(const Ask& a, int width, int height)
    {
        qlDevT_Dimension d{0, 0, 0, 0, a.scale, 0, 0};
        if (a.rectangle) {
            const int w = (a.scale * width + 2048) / 4096, h = (a.scale * height + 2048) / 4096;
            d.left = w / 2 & ~1;
            d.right = w - 1 - (w / 16 & ~1);
            d.top = h / 16 & ~1;
            d.bottom = h / 2;
        }
        return d;
    }
    static Picture pictureOf(int32_t status, const qlDevT_Dimension& d, const std::vector<uint8_t>& bytes,
                             bool sixteen)
    {
        return {status, d, qltest::samplesOfBytes(bytes, sixteen), sixteen};
    }

    Picture developAtCapture(const Ask& a)
    {
        ihltest::Stream out(folder.Ihl(), {}, 8 << 20);
        qlDevT_Dimension d = regionOf(a, kWidth, kHeight);
        const int32_t status = folder.Function<DevelopFn>("IHL_Develop")(image, a.type, a.kind, &d, out.get());
        return pictureOf(status, d, out.Bytes(), a.kind == IHL_KIND_PIXELS_16);
    }

    // The changes made on a RAW object of the develop library and reflected; false when one is
    // refused. Sharpening works in the colour mode that opens the three picture settings.
    bool change(DevelopLibrary& lib, qlDevRAWObjectHandle raw, const Setting& setting)
    {
        auto supported = lib.Fn<qlDevIsSupportParamItemFn>("QLDevelopIsSupportParamItem");
        auto get = lib.Fn<qlDevGetParamValueFn>("QLDevelopGetParamValue");
        auto set = lib.Fn<qlDevSetParamValueFn>("QLDevelopSetParamValue");
        for (const Change& c : setting.changes) {
            uint32_t answer = 0;
            supported(raw, c.item, &answer);
            if (c.item == kItemSharpness)
                for (int32_t mode : {6, 15})
                    if (answer != 4097 && set(raw, kItemColourMode, mode) == 0)
                        supported(raw, c.item, &answer);
            int32_t value = c.value;
            if (c.maximum && get(raw, 3, c.item, &value) != 0)
                continue;  // an item without a range on this camera
            // An item the library does not list for the camera may still be taken (the bypass of
            // the oldest cameras is); one it lists must be.
            if (set(raw, c.item, value) != 0 && answer != 0) {
                ADD_FAILURE() << std::hex << c.item << " " << std::dec << value;
                return false;
            }
        }
        return lib.Fn<qlDevReflectParamValuesFn>("QLDevelopReflectParamValues")(raw, 0) == 0;
    }

    // Every ask after the setting change, on one RAW object made from the file.
    std::vector<Picture> developChanged(const Setting& setting)
    {
        DevelopLibrary lib(folder.BundlePath("devlibA"));
        const qltest::Bytes bytes = qltest::readFileBytes(s_file);
        ihltest::Stream file(folder.Ihl(), bytes, 1 << 20);
        qlDevRAWObjectHandle raw = nullptr;
        std::vector<Picture> pictures;
        EXPECT_EQ(lib.Fn<qlDevCreateRAWObjectFn>("QLDevelopCreateRAWObject")(file.get(), &raw), 0);
        if (raw == nullptr || !change(lib, raw, setting))
            return pictures;
        for (const Ask& a : kAsks) {
            ihltest::Stream out(folder.Ihl(), {}, 8 << 20);
            qlDevT_Dimension d = regionOf(a, kWidth, kHeight);
            const int32_t status =
                lib.Fn<qlDevDevelopExFn>("QLDevelopEx")(raw, a.type, a.kind, &d, out.get());
            pictures.push_back(pictureOf(status, d, out.Bytes(), a.kind == IHL_KIND_PIXELS_16));
        }
        lib.Fn<qlDevDisposeRAWObjectFn>("QLDevelopDisposeRAWObject")(raw);
        return pictures;
    }

    // The size a develop must have.
    std::pair<int, int> sizeOf(const Ask& a) const
    {
        if (a.type == 1 || a.type == IHL_DEVELOP_THUMBNAIL)
            return {160, 120};
        const qlDevT_Dimension d = regionOf(a, kWidth, kHeight);
        if (a.rectangle)
            return {d.right - d.left + 1, d.bottom - d.top + 1};
        return {(a.scale * kWidth + 2048) / 4096, (a.scale * kHeight + 2048) / 4096};
    }
    // Where the picture lies in the scene.
    qltest::SceneFrame frameOf(const Ask& a, int width, int height) const
    {
        const std::vector<uint16_t> sensor = C().sensor();
        if (!a.rectangle)
            return RawDevelopRoad::frameOf(width, height);
        const double step = double(kWidth) / ((a.scale * kWidth + 2048) / 4096);
        const qlDevT_Dimension d = regionOf(a, kWidth, kHeight);
        return {sensor[1], sensor[2], int(sensor[5] + d.left * step), int(sensor[6] + d.top * step), width, height,
                step};
    }
};

TEST_P(RawDevelopRoadSizes, EveryDevelopAtEverySizeAndSettingShowsTheScene)
{
    std::vector<Picture> atCapture;
    for (const Setting& setting : kSettings) {
        std::vector<Picture> pictures;
        if (setting.changes.empty())
            for (const Ask& a : kAsks)
                pictures.push_back(developAtCapture(a));
        else
            pictures = developChanged(setting);
        ASSERT_EQ(pictures.size(), std::size(kAsks)) << setting.name;
        std::map<std::string, const Picture*> byName;
        for (size_t i = 0; i < pictures.size(); ++i) {
            const Ask& a = kAsks[i];
            const Picture& p = pictures[i];
            byName[a.name] = &p;
            SCOPED_TRACE(std::string(setting.name) + ", " + a.name);
            ASSERT_EQ(p.status, 0);
            const auto [width, height] = sizeOf(a);
            EXPECT_EQ(p.dimension.width, width);
            EXPECT_EQ(p.dimension.height, height);
            ASSERT_EQ(p.rgb.size(), size_t(width) * size_t(height) * 3);
            const qltest::PictureLevels levels = qltest::pictureLevels(p.rgb, p.sixteen ? 65535.0 : 255.0);
            EXPECT_GT(levels.mean, 0.03) << "not black";
            EXPECT_LT(levels.mean, 0.97) << "not white";
            EXPECT_GT(levels.spread, 0.15) << "not one flat colour";
            const qltest::SceneFrame frame = frameOf(a, width, height);
            const double offset = qltest::greyPatchOffset(p.rgb, frame);
            RecordProperty(std::string(setting.name) + ", " + a.name + ": grey offset", std::to_string(offset));
            EXPECT_LT(offset, 0.03) << "grey stays grey";
            // PANOQUILT_PICTURES names a folder that keeps the half-size pictures to look at.
            if (const char* keep = std::getenv("PANOQUILT_PICTURES"); keep && std::string(a.name) == "half") {
                std::ofstream ppm(std::string(keep) + "/" + C().name + "_half_" + setting.name + ".ppm",
                                  std::ios::binary);
                ppm << "P6\n" << width << " " << height << "\n255\n";
                for (uint16_t v : p.rgb)
                    ppm.put(char(v));
            }
        }
        if (setting.changes.empty())
            atCapture = pictures;
        for (size_t i = 0; setting.changed && i < pictures.size(); ++i)
            if (std::string(kAsks[i].name) == setting.changed && i < atCapture.size())
                EXPECT_TRUE(pictures[i].rgb != atCapture[i].rgb) << setting.name << ": the change reaches the picture";
        // The 16-bit develop carries the tone of the 8-bit one: the patches' means agree within one
        // and a half percent of the range. On the bypass the 16-bit develop is the plain one by
        // design (the 8-bit develop of a whole picture never takes the bypass).
        if (setting.bypass)
            continue;
        const Picture& narrow = *byName["full 8-bit"];
        const Picture& wide = *byName["full 16-bit"];
        if (narrow.status != 0 || wide.status != 0 || narrow.rgb.size() != wide.rgb.size())
            continue;
        const qltest::SceneFrame frame = RawDevelopRoad::frameOf(kWidth, kHeight);
        for (int patch = 0; patch < 6; ++patch) {
            const std::array<double, 3> m8 = qltest::scenePatchMean(narrow.rgb, frame, patch);
            const std::array<double, 3> m16 = qltest::scenePatchMean(wide.rgb, frame, patch);
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(m16[c] / 65535.0, m8[c] / 255.0, 0.015)
                    << setting.name << ", patch " << patch << ", channel " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, RawDevelopRoadSizes, ::testing::ValuesIn(ihltest::RoadCodecs()),
                         [](const ::testing::TestParamInfo<RoadCodec>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Codecs, RawDevelopRoad, ::testing::ValuesIn(ihltest::RoadCodecs()),
                         [](const ::testing::TestParamInfo<RoadCodec>& info) { return std::string(info.param.name); });

}  // namespace
