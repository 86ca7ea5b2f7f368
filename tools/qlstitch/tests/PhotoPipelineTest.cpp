// The way photos reach the engine and the panorama leaves it: photos decoded straight
// into DIBs, prepared on several threads, and the engine's BMP panorama handed to the
// encoders a band of rows at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "CropPlan.h"
#include "ExifFocal.h"
#include "ExifWriter.h"
#include "ExitStatus.h"
#include "FocalReport.h"
#include "PhotoPreparer.h"
#include "Progress.h"
#include "Rows.h"
#include "SyntheticScene.h"
#include "ReducedCopy.h"
#include "image/BmpFileRows.h"
#include "image/BmpFormat.h"
#include "image/ImageFile.h"
#include "image/JpegFormat.h"
#include "image/Orientation.h"
#include "image/TiffFormat.h"
#include "GlobalMemory.h"
#include "dib/CDib.h"

namespace fs = std::filesystem;
using namespace qlstitch;

using platform::ApplyOrientation;

namespace {

const int kWidth = 320, kHeight = 240;
const int kTallWidth = 640, kTallHeight = 1100;

platform::WriteOptions JpegOptions(int quality, const std::vector<unsigned char>& exif = {})
{
    platform::WriteOptions options;
    options.jpegQuality = quality;
    if (!exif.empty())
        options.jpegSegments.push_back({0xE1, exif});
    return options;
}

bool WriteJpeg(const std::string& path, const Image& image, int quality,
               const std::vector<unsigned char>& exif = {})
{
    return platform::WriteImageFile(path, platform::ImageFormat::Jpeg, image,
                                    JpegOptions(quality, exif)).ok();
}

bool WriteJpeg(const std::string& path, RowSource& rows, int quality)
{
    return platform::WriteJpegRows(path, rows, JpegOptions(quality)).ok();
}

bool WriteTiff(const std::string& path, const Image& image)
{
    return platform::WriteImageFile(path, platform::ImageFormat::Tiff, image).ok();
}

bool WriteTiff(const std::string& path, RowSource& rows)
{
    return platform::WriteTiffRows(path, rows, {}).ok();
}

bool WriteBmp(const std::string& path, const Image& image)
{
    return platform::WriteImageFile(path, platform::ImageFormat::Bmp, image).ok();
}

const double kFocal35 = 35.0;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(in ? size_t(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

std::string BlockBytes(unsigned long handle)
{
    return std::string(static_cast<const char*>(GlobalLock(handle)), GlobalSize(handle));
}

// The full-size picture as the engine loads it from one of its input files.
std::string EngineInput(const std::string& path)
{
    CDib dib;
    return dib.LoadDIB(path.c_str()) ? BlockBytes(dib.m_hDib) : std::string();
}

// The same of a BMP file holding the picture, written by the image library.
std::string EngineInputOf(const Image& image, const TempFolder& temp)
{
    const std::string path = temp.File("expected.bmp");
    return platform::WriteImageFile(path, platform::ImageFormat::Bmp, image).ok() ? EngineInput(path) : std::string();
}

// What the engine gets of each photo prepared on `threads` threads: its full-size input and
// its reduced copy; `check` looks at each prepared photo first.
struct PreparedBytes {
    std::vector<std::string> inputs, reduced;
};

PreparedBytes PrepareToBytes(const std::vector<std::string>& paths, int threads,
                             const std::function<void(const PreparedPhotos&, size_t)>& check)
{
    PreparedBytes bytes;
    TempFolder temp;
    PreparedPhotos prepared;
    PreparePhotos(paths, 200, temp, threads, prepared);
    prepared.ThrowIfUnprepared();
    EXPECT_EQ(prepared.photos.size(), paths.size());
    for (size_t i = 0; i < paths.size() && i < prepared.photos.size(); ++i) {
        check(prepared, i);
        bytes.inputs.push_back(EngineInput(prepared.files[i]));
        EXPECT_NE(prepared.dibs[i], 0u);
        bytes.reduced.push_back(prepared.dibs[i] ? BlockBytes(prepared.dibs[i]) : std::string());
    }
    return bytes;
}

Image PanPhoto(double panDeg)
{
    return samples::RenderPanPhoto(kWidth, kHeight, kFocal35 / 43.26,
                                   {0, panDeg * M_PI / 180, 0});
}

// Every pixel different from its neighbours, so that a row out of place shows.
Image Pattern(int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.bgr.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x * 7 + y * 13);
        }
    return image;
}

class qlstitchPhotoPipeline : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetQuiet(true);
        s_dir = fs::temp_directory_path() / ("qlstitch-pipeline-" + std::to_string(getpid()));
        fs::create_directories(s_dir);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(WriteJpeg(Path("row" + std::to_string(i) + ".jpg"), PanPhoto(-40 + 20 * i),
                                  90, MakeFocalExif(7.2, kFocal35, kWidth, kHeight)));
        }
        // Stored a quarter turn left, with the orientation that turns it back.
        ASSERT_TRUE(WriteJpeg(Path("turned.jpg"), ApplyOrientation(PanPhoto(0), 8), 90,
                              MakeFocalExif(7.2, kFocal35, kHeight, kWidth, 6)));
        // Rows whose bytes are not a multiple of four: the BMP file pads them.
        ASSERT_TRUE(WriteJpeg(Path("odd.jpg"), Pattern(333, 251), 90, MakeFocalExif(7.2, kFocal35, 333, 251)));
        ASSERT_TRUE(WriteTiff(Path("photo.tif"), PanPhoto(10)));
        ASSERT_TRUE(WriteBmp(Path("photo.bmp"), PanPhoto(20)));
        const std::string whole = ReadFile(Path("row0.jpg"));
        std::ofstream(Path("truncated.jpg"), std::ios::binary) << whole.substr(0, whole.size() / 2);
        // Tall enough to be decoded in several bands.
        ASSERT_TRUE(WriteJpeg(Path("tall0.jpg"), Pattern(kTallWidth, kTallHeight), 90));
        ASSERT_TRUE(WriteJpeg(Path("tall1.jpg"), ApplyOrientation(Pattern(kTallHeight, kTallWidth), 3), 90));
        ASSERT_TRUE(WriteJpeg(Path("tallturned.jpg"), ApplyOrientation(Pattern(kTallHeight, kTallWidth), 8), 90,
                              MakeFocalExif(7.2, kFocal35, kTallWidth, kTallHeight, 6)));
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    static std::string Path(const std::string& name) { return (s_dir / name).string(); }

    static fs::path s_dir;
};

fs::path qlstitchPhotoPipeline::s_dir;

// JPEGs are decoded straight into the photo; what comes out is the upright picture the
// general reader gives.
TEST_F(qlstitchPhotoPipeline, ReadingGivesTheUprightPhoto)
{
    for (const char* name : {"row0.jpg", "turned.jpg", "photo.tif", "photo.bmp"}) {
        SCOPED_TRACE(name);
        platform::ImageFile file;
        ASSERT_TRUE(platform::ReadImageFile(Path(name), file).ok());
        const Photo photo = ReadPhoto(Path(name));
        EXPECT_EQ(photo.image.width, file.pixels.width);
        EXPECT_EQ(photo.image.height, file.pixels.height);
        EXPECT_TRUE(photo.image.bgr == file.pixels.bgr);
    }
}

TEST_F(qlstitchPhotoPipeline, PreparedInputsAreTheSameOnOneThreadAndOnFour)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(Path("row" + std::to_string(i) + ".jpg"));
    std::vector<std::string> inputs[2], reduced[2];
    for (int run = 0; run < 2; ++run) {
        PreparedBytes bytes = PrepareToBytes(paths, run == 0 ? 1 : 4, [&](const PreparedPhotos& prepared, size_t i) {
            const Photo& photo = prepared.photos[i];
            EXPECT_EQ(photo.path, paths[i]);
            EXPECT_EQ(photo.image.width, kWidth);
            EXPECT_EQ(photo.image.height, kHeight);
            EXPECT_NEAR(photo.focal35mm, kFocal35, 0.5);
            EXPECT_TRUE(photo.image.bgr.empty());
        });
        inputs[run] = std::move(bytes.inputs);
        reduced[run] = std::move(bytes.reduced);
    }
    ASSERT_EQ(inputs[0].size(), paths.size());
    // The engine's input holds the photo's pixels; the reduced copy is 200 pixels wide.
    TempFolder temp;
    EXPECT_TRUE(inputs[0][2] == EngineInputOf(ReadPhoto(paths[2]).image, temp));
    int32_t reducedWidth = 0;
    std::memcpy(&reducedWidth, reduced[0][2].data() + 4, 4);
    EXPECT_EQ(reducedWidth, 200);

    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_TRUE(inputs[0][i] == inputs[1][i]) << "full-size input of photo " << i;
        EXPECT_TRUE(reduced[0][i] == reduced[1][i]) << "reduced DIB of photo " << i;
    }
}

// Whether the engine gets the photo itself (an upright JPEG, which it decodes) or a BMP
// file made for it from memory (a photo to turn, a TIFF, a BMP), it loads the upright
// pixels and gets the reduced copy of them; only the files made for it are given to be
// removed.
TEST_F(qlstitchPhotoPipeline, PreparedInputsHoldTheUprightPixels)
{
    const struct {
        const char* name;
        bool asIs;  // the photo is the engine's input
    } cases[] = {{"row0.jpg", true}, {"odd.jpg", true}, {"turned.jpg", false},
                 {"photo.tif", false}, {"photo.bmp", false}};
    std::vector<std::string> paths;
    for (const auto& c : cases)
        paths.push_back(Path(c.name));
    TempFolder temp;
    PreparedPhotos prepared;
    PreparePhotos(paths, 200, temp, 2, prepared);
    prepared.ThrowIfUnprepared();
    const std::vector<std::string> made = prepared.MadeFiles();
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(prepared.files[i] == paths[i], cases[i].asIs);
        EXPECT_EQ(std::count(made.begin(), made.end(), prepared.files[i]), cases[i].asIs ? 0 : 1);
        EXPECT_EQ(fs::path(prepared.files[i]).parent_path() == fs::path(temp.path()), !cases[i].asIs);
        const Image upright = ReadPhoto(paths[i]).image;
        EXPECT_TRUE(EngineInput(prepared.files[i]) == EngineInputOf(upright, temp));
        const tagSIZE size = stitchkit::PreviewSize(upright.width, upright.height, 200);
        const unsigned long dib = stitchkit::ReduceToDib(upright, size.cx, size.cy);
        ASSERT_NE(dib, 0u);
        EXPECT_TRUE(BlockBytes(dib) == BlockBytes(prepared.dibs[i]));
        GlobalFree(dib);
    }
    EXPECT_EQ(made.size(), 3u);
}

// The engine reads an upright JPEG where the user keeps it: a photo removed, cut short or
// replaced by one of another size since it was read is found, the first in order; the
// photos given to the engine as files made for it are not the user's to change.
TEST_F(qlstitchPhotoPipeline, APhotoChangedSinceItWasReadIsFound)
{
    TempFolder own;
    std::vector<std::string> paths;
    for (const char* name : {"row0.jpg", "row1.jpg", "row2.jpg", "turned.jpg"}) {
        paths.push_back(own.File(name));
        fs::copy_file(Path(name), paths.back());
    }
    TempFolder temp;
    PreparedPhotos prepared;
    PreparePhotos(paths, 200, temp, 2, prepared);
    prepared.ThrowIfUnprepared();
    EXPECT_EQ(prepared.ChangedOriginal(), "");
    // Rewritten with the same pixels: still the photo it was.
    ASSERT_TRUE(WriteJpeg(paths[2], PanPhoto(0), 70));
    EXPECT_EQ(prepared.ChangedOriginal(), "");

    const std::string whole = ReadFile(paths[1]);
    const struct {
        const char* name;
        size_t photo;
        std::function<void()> change;
    } cases[] = {
        {"cut short", 1, [&] { std::ofstream(paths[1], std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2); }},
        {"another size", 1, [&] { ASSERT_TRUE(WriteJpeg(paths[1], Pattern(kWidth, kHeight - 16), 90)); }},
        {"removed", 1, [&] { fs::remove(paths[1]); }},
        {"an earlier one removed too", 0, [&] { fs::remove(paths[0]); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(prepared.ChangedOriginal(), paths[c.photo]);
    }
}

// A photo whose BMP file cannot be made is still read, so that the checks of the photos
// can come first; the file's failure is kept for after them.
TEST_F(qlstitchPhotoPipeline, AFileThatCannotBeMadeFailsOnlyOnceThePhotosAreRead)
{
    TempFolder temp;
    fs::remove_all(temp.path());
    PreparedPhotos prepared;
    PreparePhotos({Path("row0.jpg"), Path("turned.jpg")}, 200, temp, 2, prepared);
    for (const Photo& photo : prepared.photos) {
        SCOPED_TRACE(photo.path);
        EXPECT_EQ(photo.image.width, kWidth);
        EXPECT_EQ(photo.image.height, kHeight);
        EXPECT_NEAR(photo.focal35mm, kFocal35, 0.5);
    }
    try {
        prepared.ThrowIfUnprepared();
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.status(), kExitStitchFailed);
        EXPECT_NE(std::string(failure.what()).find("cannot write the temporary file"), std::string::npos)
            << failure.what();
    }
}

TEST_F(qlstitchPhotoPipeline, TheFirstUnreadablePhotoInOrderIsReported)
{
    const std::vector<std::string> paths = {Path("row0.jpg"), Path("truncated.jpg"),
                                            Path("missing.jpg"), Path("row1.jpg")};
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        TempFolder temp;
        PreparedPhotos prepared;
        try {
            PreparePhotos(paths, 200, temp, threads, prepared);
            ADD_FAILURE() << "no failure reported";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.status(), kExitUnreadablePhoto);
            EXPECT_NE(std::string(failure.what()).find("truncated.jpg"), std::string::npos)
                << failure.what();
        }
    }
}

// With fewer photos than threads each photo is decoded in bands: the engine gets the
// same inputs, and the reduced copies are the ones the rows from the top make.
TEST_F(qlstitchPhotoPipeline, PhotosDecodedInBandsGiveTheSameInputs)
{
    const std::vector<std::string> paths = {Path("tall0.jpg"), Path("tallturned.jpg"), Path("tall1.jpg"),
                                            Path("row0.jpg")};
    std::vector<std::string> inputs[2], reduced[2];
    for (int run = 0; run < 2; ++run) {
        PreparedBytes bytes = PrepareToBytes(paths, run == 0 ? 1 : 12, [&](const PreparedPhotos& prepared, size_t i) {
            EXPECT_EQ(prepared.files[i] == paths[i], i != 1) << paths[i];
        });
        inputs[run] = std::move(bytes.inputs);
        reduced[run] = std::move(bytes.reduced);
    }
    ASSERT_EQ(inputs[1].size(), paths.size());
    TempFolder temp;
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const Image upright = ReadPhoto(paths[i]).image;
        EXPECT_TRUE(inputs[1][i] == EngineInputOf(upright, temp));
        const tagSIZE size = stitchkit::PreviewSize(upright.width, upright.height, 200);
        const unsigned long dib = stitchkit::ReduceToDib(upright, size.cx, size.cy);
        ASSERT_NE(dib, 0u);
        EXPECT_TRUE(BlockBytes(dib) == reduced[1][i]);
        EXPECT_TRUE(reduced[0][i] == reduced[1][i]);
        GlobalFree(dib);
    }
}

// A band decoded after the damage, or before it, hides nothing: the photo is reported
// damaged in the words of one decoder reading it from the top.
TEST_F(qlstitchPhotoPipeline, ADamagedPhotoDecodedInBandsIsReportedAsDamaged)
{
    const std::string good = ReadFile(Path("tall0.jpg"));
    std::string overwritten = good;
    overwritten.replace(good.size() * 3 / 4, 64, 64, '\xFF');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"cut short", good.substr(0, good.size() / 2)}, {"coded data overwritten", overwritten}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder own;
        const std::vector<std::string> paths = {Path("tall1.jpg"), own.File("damaged.jpg")};
        std::ofstream(paths[1], std::ios::binary) << c.bytes;
        std::string reported[2];
        for (int run = 0; run < 2; ++run) {
            TempFolder temp;
            PreparedPhotos prepared;
            try {
                PreparePhotos(paths, 200, temp, run == 0 ? 1 : 8, prepared);
                ADD_FAILURE() << "no failure reported";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.status(), kExitUnreadablePhoto);
                reported[run] = failure.what();
            }
        }
        EXPECT_NE(reported[1].find("damaged.jpg: damaged or truncated image"), std::string::npos) << reported[1];
        EXPECT_EQ(reported[1], reported[0]);
    }
}

// A photo too thin for a reduced copy at the preview size fails to be prepared as it
// does when read by one decoder.
TEST_F(qlstitchPhotoPipeline, AThinPhotoDecodedInBandsFailsAsWhenReadWhole)
{
    TempFolder own;
    const std::vector<std::string> paths = {own.File("thin.jpg"), Path("tall0.jpg")};
    ASSERT_TRUE(WriteJpeg(paths[0], Pattern(2, kTallHeight), 90));
    std::string reported[2];
    for (int run = 0; run < 2; ++run) {
        TempFolder temp;
        PreparedPhotos prepared;
        PreparePhotos(paths, 200, temp, run == 0 ? 1 : 8, prepared);
        try {
            prepared.ThrowIfUnprepared();
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.status(), kExitOutOfMemory);
            reported[run] = failure.what();
        }
        EXPECT_NE(prepared.dibs[1], 0u);
    }
    EXPECT_EQ(reported[1], reported[0]);
}

// A photo resized after shooting keeps the focal-plane resolution of the camera's pixel
// grid: computed over its own smaller size, the equivalent comes out far too long. The
// camera's recorded equivalent is what the lens was.
TEST_F(qlstitchPhotoPipeline, TheRecordedEquivalentWinsOverTheFocalPlaneComputation)
{
    struct Case {
        const char* name;
        double planeGives;   // what the focal-plane tags alone give
        unsigned recorded;   // 0: no recorded equivalent
        double expected;
    };
    const Case cases[] = {
        {"resized, both tags", 64.0, 26, 26.0},
        {"resized, both tags, long", 95.0, 30, 30.0},
        {"focal-plane tags only", 64.0, 0, 64.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("focal.jpg");
        ASSERT_TRUE(WriteJpeg(path, PanPhoto(0), 90,
                              MakeFocalExif(16.0, c.planeGives, kWidth, kHeight, 1, {}, {},
                                            c.recorded)));
        EXPECT_NEAR(ReadExifFacts(path, kWidth, kHeight).focal35mm, c.expected, 0.5);
        EXPECT_NEAR(ReadPhoto(path).focal35mm, c.expected, 0.5);
    }
}

// The photos' own tags cannot tell a resized photo from the camera's; the body's sensor size
// can. A body the lens database knows gives its lens times its crop factor, whatever the
// focal-plane tags say; only an unknown body falls back to the tags, and the run says so.
TEST_F(qlstitchPhotoPipeline, AKnownBodyGivesItsLensTimesItsCropFactor)
{
    struct Case {
        const char* name;
        const char* make;
        const char* model;
        double lensMm;
        double planeGives;  // what the focal-plane tags alone give over the resized size
        unsigned recorded;  // 0: no recorded equivalent
        double expected;
        FocalSource source;
    };
    const Case cases[] = {
        // An APS-C body (a 1.6 crop) at 16 mm, resized to 1024 pixels.
        {"Canon EOS 20D resized", "Canon", "Canon EOS 20D", 16.0, 63.9, 0, 16.0 * 1.6,
         FocalSource::CameraDatabase},
        // A compact's 1/1.7-inch sensor (a crop of about 4.7) at 6 mm: about 28 mm.
        {"PowerShot S95 resized", "Canon", "Canon PowerShot S95", 6.0, 94.6, 0, 28.0,
         FocalSource::CameraDatabase},
        {"unknown body, focal-plane tags", "Panoquilt", "Panoquilt test body", 16.0, 64.0, 0, 64.0,
         FocalSource::FocalPlaneTags},
        {"unknown body, recorded equivalent", "Panoquilt", "Panoquilt test body", 16.0, 64.0, 26, 26.0,
         FocalSource::RecordedEquivalent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("body.jpg");
        ASSERT_TRUE(WriteJpeg(path, PanPhoto(0), 90,
                              MakeFocalExif(c.lensMm, c.planeGives, kWidth, kHeight, 1, c.make, c.model,
                                            c.recorded)));
        const Photo photo = ReadPhoto(path);
        EXPECT_NEAR(photo.focal35mm, c.expected, 0.3);
        EXPECT_EQ(photo.exif.source, c.source);

        Options options;
        const std::string note = NoteOnFocal({photo}, options, photo.focal35mm);
        const std::string said = FocalSourceText({photo}, options);
        switch (c.source) {
        case FocalSource::CameraDatabase:
            EXPECT_NE(said.find(std::string("from the lens database: the ") + c.model), std::string::npos) << said;
            EXPECT_EQ(note.find("note:"), std::string::npos) << note;
            break;
        case FocalSource::FocalPlaneTags:
            EXPECT_EQ(note.find("note: "), 0u) << note;
            EXPECT_NE(note.find("focal-plane resolution tags"), std::string::npos) << note;
            EXPECT_NE(note.find(c.model), std::string::npos) << note;
            EXPECT_NE(note.find("--focal-35mm"), std::string::npos) << note;
            break;
        default:
            EXPECT_NE(said.find("recorded"), std::string::npos) << said;
            break;
        }
    }
}

class qlstitchBmpFileRows : public ::testing::Test {
protected:
    void SetUp() override { SetQuiet(true); }

    // Every row as the source gives it, from the top.
    static Image Drain(RowSource& rows)
    {
        Image image;
        image.width = rows.Width();
        image.height = rows.Height();
        image.bgr.resize(size_t(image.width) * image.height * 3);
        for (int y = 0; y < image.height; ++y) {
            const unsigned char* row = rows.Row(y);
            if (!row)
                return Image{};
            std::memcpy(image.pixel(0, y), row, size_t(image.width) * 3);
        }
        return image;
    }

    TempFolder m_temp;
};

TEST_F(qlstitchBmpFileRows, RowsComeFromTheTopWhicheverWayTheFileStoresThem)
{
    // Over 4 MB, so that the rows come in more than one band; an odd width pads them.
    const Image image = Pattern(1101, 1300);
    const std::string bottomUp = m_temp.File("bottom-up.bmp");
    ASSERT_TRUE(WriteBmp(bottomUp, image));

    // The same pixels stored from the top: the rows reversed, the height negative.
    std::string bytes = ReadFile(bottomUp);
    const size_t stride = (size_t(image.width) * 3 + 3) / 4 * 4;
    std::string topDown = bytes.substr(0, 54);
    for (int r = image.height - 1; r >= 0; --r)
        topDown += bytes.substr(54 + size_t(r) * stride, stride);
    const int32_t negative = -image.height;
    std::memcpy(&topDown[22], &negative, 4);
    std::ofstream(m_temp.File("top-down.bmp"), std::ios::binary) << topDown;

    for (const char* name : {"bottom-up.bmp", "top-down.bmp"}) {
        SCOPED_TRACE(name);
        platform::BmpFileRows rows;
        std::string reason;
        ASSERT_TRUE(rows.Open(m_temp.File(name), reason)) << reason;
        EXPECT_EQ(rows.Width(), image.width);
        EXPECT_EQ(rows.Height(), image.height);
        EXPECT_TRUE(Drain(rows).bgr == image.bgr);
        EXPECT_EQ(rows.Row(image.height), nullptr);
        // Bands, as the encoder's threads read them: any run of rows, top down.
        for (const auto& [first, count] : {std::pair{0, 1}, {7, 640}, {1299, 1}, {650, 650}}) {
            SCOPED_TRACE(first);
            std::vector<uint8_t> buffer;
            std::vector<const uint8_t*> band;
            ASSERT_TRUE(rows.ReadBand(first, count, buffer, band));
            ASSERT_EQ(band.size(), size_t(count));
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(std::memcmp(band[size_t(i)], image.pixel(0, first + i), size_t(image.width) * 3), 0) << i;
        }
        std::vector<uint8_t> buffer;
        std::vector<const uint8_t*> band;
        EXPECT_FALSE(rows.ReadBand(1200, 101, buffer, band));
        EXPECT_FALSE(rows.ReadBand(-1, 2, buffer, band));
    }
}

TEST_F(qlstitchBmpFileRows, RefusesFilesWhoseRowsItCannotGive)
{
    ASSERT_TRUE(WriteBmp(m_temp.File("good.bmp"), Pattern(50, 40)));
    const std::string good = ReadFile(m_temp.File("good.bmp"));
    auto with = [&](size_t at, std::initializer_list<uint8_t> values) {
        std::string b = good;
        size_t i = at;
        for (uint8_t v : values)
            b[i++] = char(v);
        return b;
    };
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated rows", good.substr(0, good.size() - 1)},
        {"headers only", good.substr(0, 54)},
        {"not a BMP", with(0, {'P', 'K'})},
        {"32 bits a pixel", with(28, {32, 0})},
        {"compressed", with(30, {1, 0, 0, 0})},
        {"no width", with(18, {0, 0, 0, 0})},
        {"rows before the headers", with(10, {20, 0, 0, 0})},
        {"huge height", with(22, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_temp.File("bad.bmp");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        platform::BmpFileRows rows;
        std::string reason;
        EXPECT_FALSE(rows.Open(path, reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(rows.Row(0), nullptr);
    }
}

// A source that gives out part way (a damaged file under the reader) must never leave
// a short output that reads as complete.
TEST_F(qlstitchBmpFileRows, EncodersFailWhenTheRowsRunOut)
{
    class RunsDry : public RowSource {
    public:
        explicit RunsDry(const Image& image) : m_image(image) {}
        int Width() const override { return m_image.width; }
        int Height() const override { return m_image.height; }
        const unsigned char* Row(int y) override
        {
            return y < m_image.height / 2 ? m_image.pixel(0, y) : nullptr;
        }

    private:
        const Image& m_image;
    };
    const Image image = Pattern(64, 48);
    RunsDry jpegRows(image), tiffRows(image);
    EXPECT_FALSE(WriteJpeg(m_temp.File("short.jpg"), jpegRows, 90));
    EXPECT_FALSE(WriteTiff(m_temp.File("short.tif"), tiffRows));
}

}  // namespace
