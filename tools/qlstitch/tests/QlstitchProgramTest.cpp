// Runs the built qlstitch program on small generated photographs and on every kind of
// bad input, checking the message, the exit status and what is left on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ExifWriter.h"
#include "ExitStatus.h"
#include "SyntheticScene.h"
#include "image/ImageFile.h"
#include "image/Orientation.h"

namespace fs = std::filesystem;
using namespace qlstitch;
using Image = platform::RgbImage;

namespace {

const int kWidth = 480, kHeight = 360;

bool WriteJpeg(const std::string& path, const Image& image, int quality,
               const std::vector<unsigned char>& exif = {})
{
    platform::WriteOptions options;
    options.jpegQuality = quality;
    if (!exif.empty())
        options.jpegSegments.push_back({0xE1, exif});
    return platform::WriteImageFile(path, platform::ImageFormat::Jpeg, image, options).ok();
}
const double kFocal35 = 35.0;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RunResult {
    int status;
    std::string err;
};

class qlstitchProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("qlstitch-test-" + std::to_string(getpid()));
        s_scratch = s_dir.string() + "-scratch";
        fs::create_directories(s_dir);
        fs::create_directories(s_scratch);
        // A panning row that overlaps, with Exif focal data, as the good run needs.
        for (int i = 0; i < 3; ++i)
            WritePan("row" + std::to_string(i) + ".jpg", 0, -30 + 30 * i, true);
        // A 2x2 grid shot the wrong way round, its second row above the first and its
        // second column left of the first: where the arrangement puts the photos next
        // to each other they have nothing in common.
        for (int i = 0; i < 4; ++i)
            WritePan("swapped" + std::to_string(i) + ".jpg", i < 2 ? 0 : -25, -30 * (i % 2),
                     false);
        // The same row stored turned a quarter left, with the Exif orientation that
        // turns it back.
        for (int i = 0; i < 3; ++i) {
            samples::CameraPose pose{0, -(-30 + 30 * i) * M_PI / 180, 0};
            Image turned = platform::ApplyOrientation(
                samples::RenderPanPhoto(kWidth, kHeight, kFocal35 / 43.26, pose), 8);
            ASSERT_TRUE(WriteJpeg((s_dir / ("turned" + std::to_string(i) + ".jpg")).string(),
                                  turned, 90, MakeFocalExif(7.2, kFocal35, kHeight, kWidth, 6)));
        }
        // A photo of something else: a flat sheet, nothing of the panning scene.
        samples::SheetView sheet;
        sheet.magnification = 1.5;
        ASSERT_TRUE(WriteJpeg((s_dir / "other.jpg").string(),
                              samples::RenderSheetPhoto(kWidth, kHeight, sheet), 90,
                              MakeFocalExif(7.2, kFocal35, kWidth, kHeight)));
        // A full turn in steps of 30 degrees, with Exif focal data.
        for (int i = 0; i < 12; ++i)
            WritePan("ring" + std::to_string(i) + ".jpg", 0, 30 * i, true);
        // The same row from a body the lens database knows, resized after shooting: its
        // focal-plane tags give far too long a focal length.
        for (int i = 0; i < 3; ++i) {
            samples::CameraPose pose{0, -(-30 + 30 * i) * M_PI / 180, 0};
            ASSERT_TRUE(WriteJpeg((s_dir / ("body" + std::to_string(i) + ".jpg")).string(),
                                  samples::RenderPanPhoto(kWidth, kHeight, kFocal35 / 43.26, pose), 90,
                                  MakeFocalExif(kFocal35 / 1.6, 2.5 * kFocal35, kWidth, kHeight, 1, "Canon",
                                                "Canon EOS 20D")));
        }
        // A path over two rows, right along the upper one and back along the lower one.
        for (int i = 0; i < 4; ++i)
            WritePan("path" + std::to_string(i) + ".jpg", i < 2 ? 0 : -25, i == 0 || i == 3 ? -15 : 15, true);
        WritePan("noexif0.jpg", 0, 0, false);
        WritePan("noexif1.jpg", 0, 30, false);

        samples::RgbImage small = samples::RenderPanPhoto(400, 300, kFocal35 / 43.26, {});
        ASSERT_TRUE(WriteJpeg((s_dir / "smaller.jpg").string(), small, 90,
                              MakeFocalExif(7.2, kFocal35, 400, 300)));
        std::string whole = ReadText(s_dir / "row0.jpg");
        std::ofstream(s_dir / "truncated.jpg", std::ios::binary) << whole.substr(0, whole.size() / 2);
        std::ofstream(s_dir / "notes.txt") << "not a photograph\n";
        // A PNG file's signature and the start of its header chunk.
        const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\xe0\0\0\x01\x68\x08\x02\0\0\0";
        std::ofstream(s_dir / "photo.png", std::ios::binary) << std::string(png, sizeof png - 1);
        // A photo that is a named pipe: no one ever writes to it.
        ASSERT_EQ(mkfifo((s_dir / "pipe.jpg").c_str(), 0600), 0);
        samples::RgbImage pixels = samples::RenderPanPhoto(kWidth, kHeight, kFocal35 / 43.26, {});
        ASSERT_TRUE(platform::WriteImageFile((s_dir / "photo.bmp").string(), platform::ImageFormat::Bmp, pixels).ok());
        std::string bmpBytes = ReadText(s_dir / "photo.bmp");
        std::ofstream(s_dir / "truncated.bmp", std::ios::binary) << bmpBytes.substr(0, bmpBytes.size() / 3);
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(s_dir);
        fs::remove_all(s_scratch);
    }

    void SetUp() override
    {
        // Every run gets its own TMPDIR, so that a leaked private folder shows.
        m_tmp = s_scratch / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_tmp);
        fs::create_directories(m_tmp);
    }

    // panDeg is the azimuth, positive to the right, so that photos named in turn lie left
    // to right; the renderer's pan turns the camera the other way.
    static void WritePan(const std::string& name, double tiltDeg, double panDeg, bool exif)
    {
        samples::CameraPose pose{tiltDeg * M_PI / 180, -panDeg * M_PI / 180, 0};
        samples::RgbImage photo = samples::RenderPanPhoto(kWidth, kHeight, kFocal35 / 43.26, pose);
        ASSERT_TRUE(WriteJpeg((s_dir / name).string(), photo, 90,
                              exif ? MakeFocalExif(7.2, kFocal35, kWidth, kHeight)
                                   : std::vector<unsigned char>{}));
    }

    RunResult Run(const std::string& args)
    {
        fs::path err = s_scratch / "stderr.txt";
        std::string command = "cd '" + s_dir.string() + "' && TMPDIR='" + m_tmp.string() + "' '" +
                              QLSTITCH_PROGRAM + "' " + args + " 2>'" + err.string() + "' >/dev/null";
        int raw = std::system(command.c_str());
        RunResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(err)};
        EXPECT_TRUE(fs::is_empty(m_tmp)) << "temporary files left behind by: " << args;
        return result;
    }

    static fs::path s_dir;      // the photos; outputs land here
    static fs::path s_scratch;  // each run's TMPDIR and its standard error
    fs::path m_tmp;
};

fs::path qlstitchProgram::s_dir;
fs::path qlstitchProgram::s_scratch;

// The size from a JPEG's frame header.
bool JpegSize(const std::string& bytes, int& width, int& height)
{
    for (size_t i = 2; i + 9 < bytes.size();) {
        auto at = [&](size_t k) { return unsigned(uint8_t(bytes[k])); };
        unsigned marker = at(i + 1), length = at(i + 2) << 8 | at(i + 3);
        if (marker == 0xC0 || marker == 0xC2) {
            height = int(at(i + 5) << 8 | at(i + 6));
            width = int(at(i + 7) << 8 | at(i + 8));
            return true;
        }
        i += 2 + length;
    }
    return false;
}

#define kSwapped "swapped0.jpg swapped1.jpg swapped2.jpg swapped3.jpg"

struct BadInput {
    const char* what;
    const char* args;  // the output is always out.jpg unless the case names another
    int status;
    const char* message;
    const char* alsoMessage = nullptr;  // a second part of the message, after the first
};

#define kRingFirstSeven "ring0.jpg ring1.jpg ring2.jpg ring3.jpg ring4.jpg ring5.jpg ring6.jpg "
#define kRing kRingFirstSeven "ring7.jpg ring8.jpg ring9.jpg ring10.jpg ring11.jpg"
#define kRingWithoutPhoto8 kRingFirstSeven "ring8.jpg ring9.jpg ring10.jpg ring11.jpg"

const BadInput kBadInputs[] = {
    {"missing photo", "-o out.jpg row0.jpg gone.jpg", kExitUnreadablePhoto, "gone.jpg: no such file"},
    {"truncated JPEG", "-o out.jpg row0.jpg truncated.jpg", kExitUnreadablePhoto,
     "truncated.jpg: damaged or truncated image"},
    {"truncated BMP", "-o out.jpg --focal-35mm 35 photo.bmp truncated.bmp", kExitUnreadablePhoto,
     "truncated.bmp: damaged or truncated image"},
    {"named pipe", "-o out.jpg row0.jpg pipe.jpg", kExitUnreadablePhoto, "pipe.jpg: not a regular file"},
    {"not an image", "-o out.jpg row0.jpg notes.txt", kExitUnsupportedFormat,
     "notes.txt: not a JPEG, TIFF or BMP file"},
    {"PNG photo", "-o out.jpg row0.jpg photo.png", kExitUnsupportedFormat,
     "photo.png: a PNG file, which is not read: convert it to JPEG or TIFF"},
    {"unknown output format", "-o out.png row0.jpg row1.jpg", kExitUnsupportedFormat,
     "the output must end in .jpg"},
    {"single photo", "-o out.jpg row0.jpg", kExitTooFewPhotos, "at least two photos are needed, 1 given"},
    {"different sizes", "-o out.jpg row0.jpg smaller.jpg", kExitSizesDiffer,
     "the photos differ in size (row0.jpg is 480x360, smaller.jpg is 400x300)"},
    // The engine lays every photo out at the first one's size: photos of two sizes are refused
    // under every shooting mode, not joined with a gap.
    {"different sizes, scanned", "-o out.jpg --shot scan row0.jpg smaller.jpg", kExitSizesDiffer,
     "the photos differ in size (row0.jpg is 480x360, smaller.jpg is 400x300)"},
    {"different sizes, shifted", "-o out.jpg --shot shift row0.jpg smaller.jpg", kExitSizesDiffer,
     "the photos differ in size (row0.jpg is 480x360, smaller.jpg is 400x300)"},
    {"no focal length", "-o out.jpg noexif0.jpg noexif1.jpg", kExitNoFocalLength,
     "give it with --focal-35mm"},
    {"grid shot the wrong way round", "-o out.jpg --focal-35mm 35 --arrange grid --columns 2 " kSwapped,
     kExitNoOverlap, "photos 1 and 2 overlap the other way round: are the photos in reverse order?"},
    {"row in reverse order", "-o out.jpg row2.jpg row1.jpg row0.jpg", kExitNoOverlap,
     "photos 1 and 2 overlap the other way round: are the photos in reverse order?"},
    {"same photo twice", "-o out.jpg row0.jpg row1.jpg row1.jpg", kExitNoOverlap,
     "photos 2 and 3 are the same picture: is a photo given twice?"},
    {"ring with a photo missing", "-o out.jpg --arrange 360 " kRingWithoutPhoto8, kExitNoOverlap,
     "photos 7 and 8 do not overlap: a photo may be missing between them (the ring's other photos are about 30 "
     "degrees apart, so a full turn takes 12 photos; 11 are given)"},
    {"same photo twice, apart", "-o out.jpg row0.jpg row1.jpg row2.jpg row0.jpg", kExitNoOverlap,
     "photo 4 is the same picture as photo 1: is a photo given twice?"},
    {"path over two rows given as a row", "-o out.jpg path0.jpg path1.jpg path2.jpg path3.jpg", kExitNoOverlap,
     "photos 2 and 3 lie one above the other, not side by side: are the photos a grid or a column"},
    // The turn depends on the projection's fit; the words around it do not.
    {"ring at too long a focal length", "-o out.jpg --arrange 360 --focal-35mm 52.5 " kRing, kExitNoOverlap,
     "the ring does not close: its photos turn ",
     " degrees in all, not 360, at a focal length of 52.5 mm (given with --focal-35mm); a photo may be missing "
     "(the widest step is between photos "},
    {"ring at far too short a focal length", "-o out.jpg --arrange 360 --focal-35mm 25 " kRing, kExitNoOverlap,
     "the joins between the photos do not fit together into a ring at a focal length of 25.0 mm (given with "
     "--focal-35mm): the focal length may be wrong"},
    {"unrelated photo inserted", "-o out.jpg row0.jpg row1.jpg other.jpg row2.jpg", kExitNoOverlap,
     "photos 2 and 3 do not overlap"},
    {"row given as a grid", "-o out.jpg --arrange grid --columns 2 row0.jpg row1.jpg row2.jpg row0.jpg",
     kExitNoOverlap, "photos 1 and 3 do not overlap"},
    {"output folder missing", "-o nowhere/out.jpg row0.jpg row1.jpg", kExitOutputNotWritable,
     "nowhere/out.jpg: cannot be written"},
    {"bad option value", "-o out.jpg --preview-size 300 row0.jpg row1.jpg", kExitUsage,
     "--preview-size must be 200, 400 or 800"},
    {"output is a photo", "-o row1.jpg row0.jpg row1.jpg", kExitUsage, "row1.jpg is one of the photos"},
    {"grid without columns", "-o out.jpg --arrange grid row0.jpg row1.jpg", kExitUsage,
     "--arrange grid needs --columns"},
};

TEST_F(qlstitchProgram, BadInputIsRefusedWithItsStatusAndNoOutput)
{
    for (const BadInput& bad : kBadInputs) {
        SCOPED_TRACE(bad.what);
        for (const char* out : {"out.jpg", "out.png", "nowhere/out.jpg"})
            fs::remove(s_dir / out);
        RunResult result = Run(bad.args);
        EXPECT_EQ(result.status, bad.status);
        const size_t at = result.err.find(bad.message);
        EXPECT_NE(at, std::string::npos) << result.err;
        if (bad.alsoMessage && at != std::string::npos)
            EXPECT_NE(result.err.find(bad.alsoMessage, at), std::string::npos) << result.err;
        // One line of complaint, after any progress lines.
        std::string last = result.err.substr(result.err.rfind("qlstitch: "));
        EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(fs::exists(s_dir / "out.jpg"));
        EXPECT_FALSE(fs::exists(s_dir / "out.png"));
    }
}

TEST_F(qlstitchProgram, FailedRunLeavesAnExistingOutputUntouched)
{
    std::ofstream(s_dir / "keep.jpg") << "the previous panorama";
    auto before = fs::directory_iterator(s_dir);
    size_t entries = std::distance(before, fs::directory_iterator());
    RunResult result = Run("-o keep.jpg --focal-35mm 35 --arrange grid --columns 2 " kSwapped);
    EXPECT_EQ(result.status, kExitNoOverlap);
    EXPECT_EQ(ReadText(s_dir / "keep.jpg"), "the previous panorama");
    // No temporary sibling of the output is left either.
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(s_dir), fs::directory_iterator())), entries);
    fs::remove(s_dir / "keep.jpg");
}

TEST_F(qlstitchProgram, StitchesARowIntoAJpegOfTheExpectedSize)
{
    RunResult full = Run("--quiet -o pano.jpg row0.jpg row1.jpg row2.jpg");
    ASSERT_EQ(full.status, kExitOk) << full.err;
    EXPECT_EQ(full.err, "");
    int width = 0, height = 0;
    ASSERT_TRUE(JpegSize(ReadText(s_dir / "pano.jpg"), width, height));
    // A vertical cylinder over 60 degrees of panning plus one photo's field of view,
    // at the photos' own resolution (focal length 35/43.26 of the 600-pixel diagonal).
    // The engine's cylinder and crop are its own; the bounds catch a panorama at the
    // preview size or one photo's width.
    double focalPixels = kFocal35 / 43.26 * 600;
    double cylinderWidth = (2 * std::atan(kWidth / 2 / focalPixels) + M_PI / 3) * focalPixels;
    EXPECT_GT(width, 0.9 * cylinderWidth);
    EXPECT_LT(width, 1.25 * cylinderWidth);
    EXPECT_GT(height, kHeight / 2);
    EXPECT_LE(height, kHeight);

    // The output is at the photos' resolution whatever the size of the stitched copies;
    // the crop, chosen in preview pixels, moves by a few of them.
    RunResult coarse = Run("--quiet --preview-size 200 -o coarse.jpg row0.jpg row1.jpg row2.jpg");
    ASSERT_EQ(coarse.status, kExitOk) << coarse.err;
    int coarseWidth = 0, coarseHeight = 0;
    ASSERT_TRUE(JpegSize(ReadText(s_dir / "coarse.jpg"), coarseWidth, coarseHeight));
    EXPECT_NEAR(coarseWidth, width, 0.05 * width);
    EXPECT_NEAR(coarseHeight, height, 0.05 * height);

    // Photos stored on their side come out as the upright ones do (give or take what
    // the different JPEG coding of their pixels moves the joins).
    RunResult turned = Run("--quiet -o turned.jpg turned0.jpg turned1.jpg turned2.jpg");
    ASSERT_EQ(turned.status, kExitOk) << turned.err;
    int turnedWidth = 0, turnedHeight = 0;
    ASSERT_TRUE(JpegSize(ReadText(s_dir / "turned.jpg"), turnedWidth, turnedHeight));
    EXPECT_NEAR(turnedWidth, width, 0.03 * width);
    EXPECT_NEAR(turnedHeight, height, 0.03 * height);

    RunResult half = Run("--quiet --scale 50 -o half.jpg row0.jpg row1.jpg row2.jpg");
    ASSERT_EQ(half.status, kExitOk) << half.err;
    int halfWidth = 0, halfHeight = 0;
    ASSERT_TRUE(JpegSize(ReadText(s_dir / "half.jpg"), halfWidth, halfHeight));
    EXPECT_NEAR(halfWidth, width / 2, 2);
    EXPECT_NEAR(halfHeight, height / 2, 2);
}

// A row stitched at a focal length other than its lens had still joins, but no rotation
// puts its photos on each other: the run says which joints may show a double, the focal
// length it used and the one at which they would fit. At the lens's own focal length it
// says nothing of the joints.
TEST_F(qlstitchProgram, WarnsOfJointsAtAFocalLengthThatCannotBeRight)
{
    RunResult wrong = Run("--quiet --focal-35mm 70 -o wrong.jpg row0.jpg row1.jpg row2.jpg");
    ASSERT_EQ(wrong.status, kExitOk) << wrong.err;
    for (const char* joint : {"photos 1 and 2", "photos 2 and 3"}) {
        const std::string start = std::string("qlstitch: warning: the joint of ") + joint +
                                  " could not be fitted at a focal length of 70.0 mm (given with --focal-35mm): they stay ";
        const size_t at = wrong.err.find(start);
        ASSERT_NE(at, std::string::npos) << wrong.err;
        const std::string line = wrong.err.substr(at, wrong.err.find('\n', at) - at);
        double apart = 0, within = 0, fits = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + start.size(), "%lf px apart, but would come within %lf px at about %lf mm",
                              &apart, &within, &fits),
                  3)
            << line;
        EXPECT_GT(apart, 2.0) << line;
        EXPECT_LT(within, apart / 2) << line;
        EXPECT_NEAR(fits, kFocal35, 0.1 * kFocal35) << line;
        EXPECT_NE(line.find("; the focal length may be wrong"), std::string::npos) << line;
    }
    RunResult right = Run("--quiet --focal-35mm 35 -o right.jpg row0.jpg row1.jpg row2.jpg");
    ASSERT_EQ(right.status, kExitOk) << right.err;
    EXPECT_EQ(right.err, "");

    ASSERT_EQ(Run("--quiet --make-samples samples").status, kExitOk);
    RunResult samples = Run("--quiet -o samples.jpg samples/row/row-01.jpg samples/row/row-02.jpg "
                            "samples/row/row-03.jpg samples/row/row-04.jpg samples/row/row-05.jpg");
    ASSERT_EQ(samples.status, kExitOk) << samples.err;
    EXPECT_EQ(samples.err, "");
}

// The run says where its focal length came from: the lens database for a body it knows (and
// then the right one, though the resized photos' tags say otherwise), the focal-plane tags with
// a note for one it does not.
TEST_F(qlstitchProgram, SaysWhereTheFocalLengthCameFrom)
{
    RunResult known = Run("-o known.jpg body0.jpg body1.jpg body2.jpg");
    ASSERT_EQ(known.status, kExitOk) << known.err;
    EXPECT_NE(known.err.find("qlstitch: stitched at a focal length of 35.0 mm (35 mm equivalent), from the lens "
                             "database: the Canon EOS 20D's 21.9 mm lens at its crop factor of 1.6\n"),
              std::string::npos)
        << known.err;
    EXPECT_EQ(known.err.find("warning"), std::string::npos) << known.err;

    RunResult unknown = Run("-o unknown.jpg row0.jpg row1.jpg row2.jpg");
    ASSERT_EQ(unknown.status, kExitOk) << unknown.err;
    EXPECT_NE(unknown.err.find("qlstitch: note: stitched at a focal length of 35.0 mm (35 mm equivalent) from the "
                               "photos' focal-plane resolution tags"),
              std::string::npos)
        << unknown.err;
}

TEST_F(qlstitchProgram, WritesTheFormatTheExtensionNames)
{
    struct Case {
        const char* file;
        std::string magic;
    } cases[] = {{"pano.tif", std::string("II*\0", 4)}, {"pano.bmp", "BM"}, {"pano.JPEG", "\xFF\xD8\xFF"}};
    // The engine reads the upright JPEGs where they are: whichever way the panorama
    // leaves it, they stay as they were.
    const std::string photos[] = {ReadText(s_dir / "row0.jpg"), ReadText(s_dir / "row1.jpg")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RunResult result = Run(std::string("--quiet --scale 25 -o ") + c.file + " row0.jpg row1.jpg");
        ASSERT_EQ(result.status, kExitOk) << result.err;
        EXPECT_EQ(ReadText(s_dir / c.file).substr(0, c.magic.size()), c.magic);
        EXPECT_TRUE(ReadText(s_dir / "row0.jpg") == photos[0] && ReadText(s_dir / "row1.jpg") == photos[1]);
    }
    platform::ImageFile tiffFile, bmpFile;
    platform::ImageStatus read = platform::ReadImageFile((s_dir / "pano.tif").string(), tiffFile);
    ASSERT_TRUE(read.ok()) << read.reason;
    read = platform::ReadImageFile((s_dir / "pano.bmp").string(), bmpFile);
    ASSERT_TRUE(read.ok()) << read.reason;
    const Image &tiff = tiffFile.pixels, &bmp = bmpFile.pixels;
    EXPECT_EQ(tiff.width, bmp.width);
    EXPECT_EQ(tiff.height, bmp.height);
    EXPECT_EQ(tiff.bgr, bmp.bgr);  // both lossless, from the same render
}

// A stitch writes neither a TIFF nor a movie most of the time: the libraries for those, with
// the hundred that libavcodec brings along, are loaded when first needed, not by every start.
TEST_F(qlstitchProgram, StartsWithoutTheTiffAndMovieLibraries)
{
    const fs::path listed = s_scratch / "libraries.txt";
    // The dynamic loader's own listing of what the program loads as it starts.
    const std::string command = std::string("LD_TRACE_LOADED_OBJECTS=1 '") + QLSTITCH_PROGRAM + "' >'" +
                                listed.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string libraries = ReadText(listed);
    ASSERT_NE(libraries.find("libjpeg"), std::string::npos) << libraries;
    for (const char* library : {"libtiff", "libavcodec", "libavutil", "libswscale"})
        EXPECT_EQ(libraries.find(library), std::string::npos) << library << " is loaded at start:\n" << libraries;
}

// Standard error and output go to a pipe whose reader is gone, as with `qlstitch ... 2>&1 | head
// -1`: every progress line fails to be written, and the run still writes its panorama. The part
// file a killed run left beside the same output is cleared.
TEST_F(qlstitchProgram, AClosedPipeDoesNotStopTheRunAndStalePartFilesGo)
{
    const fs::path output = s_dir / "piped.jpg";
    const fs::path stale = s_dir / "piped.jpg.partK1LLed";
    std::ofstream(stale) << "what a killed run had written";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    std::vector<std::string> args = {QLSTITCH_PROGRAM, "-o", output.string()};
    for (const char* photo : {"row0.jpg", "row1.jpg", "row2.jpg"})
        args.push_back((s_dir / photo).string());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string tmpdir = "TMPDIR=" + m_tmp.string();
    char* envp[] = {tmpdir.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, ends[1], STDERR_FILENO);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, QLSTITCH_PROGRAM, &files, nullptr, argv.data(), envp), 0);
    posix_spawn_file_actions_destroy(&files);
    close(ends[1]);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    EXPECT_EQ(WEXITSTATUS(raw), kExitOk);
    EXPECT_TRUE(fs::exists(output));
    EXPECT_FALSE(fs::exists(stale));
    for (const auto& entry : fs::directory_iterator(s_dir))
        EXPECT_EQ(entry.path().filename().string().find("piped.jpg.part"), std::string::npos) << entry.path();
    EXPECT_TRUE(fs::is_empty(m_tmp));
    fs::remove(output);
}

TEST_F(qlstitchProgram, CtrlCCancelsCleanly)
{
    // Photos large enough that the stitch is still running when the signal comes.
    const int width = 2000, height = 1500;
    std::vector<std::string> args = {QLSTITCH_PROGRAM, "--quiet", "--focal-35mm", "35", "-o",
                                     (s_dir / "cancelled.jpg").string()};
    for (int i = 0; i < 4; ++i) {
        samples::CameraPose pose{0, (-45 + 30 * i) * M_PI / 180, 0};
        std::string path = (s_scratch / ("big" + std::to_string(i) + ".jpg")).string();
        ASSERT_TRUE(WriteJpeg(path, samples::RenderPanPhoto(width, height, kFocal35 / 43.26, pose), 90));
        args.push_back(path);
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string tmpdir = "TMPDIR=" + m_tmp.string();
    char* envp[] = {tmpdir.data(), nullptr};

    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, QLSTITCH_PROGRAM, nullptr, nullptr, argv.data(), envp), 0);
    // The private folder appears once the photos are read and the stitch begins.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fs::is_empty(m_tmp) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(pid, SIGINT);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), kExitCancelled);
    EXPECT_FALSE(fs::exists(s_dir / "cancelled.jpg"));
    EXPECT_TRUE(fs::is_empty(m_tmp));
}

}  // namespace
