// The property texts of Exif photographs through the real property-string bundles: a JPEG made
// and tagged by exiftool, parsed by the real parse library, its texts compared with what exiftool
// itself reports of the same file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "CommandOutput.h"
#include "LibraryFolder.h"

namespace {

using ihltest::LibraryFolder;

using StartFn = int32_t (*)(uint32_t, uintptr_t, uintptr_t, const ihl_PropStrFileInfo*, int32_t*, int32_t*);
using LineFn = int32_t (*)(uint32_t, int32_t, int32_t*, char*, char*, char*);

using qltest::CommandOutput;

// Owns its temporary folder: the destructor deletes it with the photo inside, so the object must
// outlive every use of path(). Construction reports trouble only through ok(), which a test checks
// before it relies on the file.
class TaggedPhoto {
public:
    explicit TaggedPhoto(const std::string& model)
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array. If it
        // fails, m_folder stays empty, the destructor removes nothing and ok() stays false.
        char folder[] = "/tmp/pq-proptext-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        m_folder = folder;
        m_path = m_folder + "/photo.jpg";
        // Both commands send their error output into the captured text, and -q keeps exiftool
        // quiet on success, so an empty result means that both steps went through. The model is
        // placed between single quotes and must not contain one.
        const std::string made = CommandOutput("convert -size 64x48 xc:gray '" + m_path + "' 2>&1 && exiftool -q -overwrite_original"
                                     " -Make='Test' -Model='" + model + "' -ExposureTime=1/125 -FNumber=5.6 -ISO=400"
                                     " -ExposureCompensation=-0.7 -FocalLength=35 -FocalPlaneXResolution=4000 -FocalPlaneYResolution=4000"
                                     " -FocalPlaneResolutionUnit=inches '-DateTimeOriginal=2021:05:04 03:02:01'"
                                     " -GPSLatitude=35.505 -GPSLatitudeRef=N -GPSLongitude=139.758333 -GPSLongitudeRef=E '"
                                     + m_path + "' 2>&1");
        // A readable file alone is not enough: convert may have written it before the tagging
        // failed, and then the message in made is the only sign.
        m_ok = access(m_path.c_str(), R_OK) == 0 && made.empty();
    }
    ~TaggedPhoto()
    {
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    bool ok() const { return m_ok; }
    const std::string& path() const { return m_path; }
    // With -s3 exiftool prints the bare value without the tag's name, which is the form the tests
    // compare.
    std::string exif(const char* tag) const { return CommandOutput(std::string("exiftool -s3 -") + tag + " '" + m_path + "'"); }

private:
    std::string m_folder, m_path;
    bool m_ok = false;
};

bool toolsPresent()
{
    // The shell's command -v prints where a tool is found and nothing when it is missing.
    return !CommandOutput("command -v exiftool").empty() && !CommandOutput("command -v convert").empty();
}

// Every line of the image's session as name -> value and unit.
std::map<std::string, std::string> texts(LibraryFolder& folder, uintptr_t image)
{
    std::map<std::string, std::string> lines;
    int32_t first = 0, last = 0;
    // The session fills first and last with the range of items that the loop below asks for, both
    // ends included.
    const int32_t status = folder.Function<StartFn>("IHL_StartPropStrGettingSession")(0, image, 0, nullptr, &first, &last);
    EXPECT_EQ(status, 0) << "session";
    // EXPECT_EQ records the failure but does not stop. Without this return, a range still at 0 to
    // 0 would make the loop ask for item 0.
    if (status != 0)
        return lines;
    auto line = folder.Function<LineFn>("IHL_GetPropertyString");
    char name[512], value[512], unit[512];
    for (int32_t item = first; item <= last; ++item) {
        int32_t at = 0;
        // An item whose call fails is left out, and a name met twice keeps the later text. A value
        // 35.0 with the unit mm is stored as "35.0 mm", while a value without a unit gets no
        // trailing blank.
        if (line(0, item, &at, name, value, unit) == 0)
            lines[name] = std::string(value) + (unit[0] != '\0' ? std::string(" ") + unit : "");
    }
    return lines;
}

// The text of a line, or a failure that lists every line there is.
std::string lineOf(const std::map<std::string, std::string>& lines, const std::string& name)
{
    const auto found = lines.find(name);
    if (found != lines.end())
        return found->second;
    std::string all;
    for (const auto& [n, v] : lines)
        all += n + " = " + v + "\n";
    // ADD_FAILURE lets the test go on, so one run reports every missing line. The empty string
    // returned then also fails the caller's comparison, unless that expects an empty text.
    ADD_FAILURE() << "no line " << name << " among:\n" << all;
    return {};
}

class RealPropertyTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but gtest still calls TearDown, which
        // therefore checks End before calling it.
        if (!toolsPresent())
            GTEST_SKIP() << "exiftool or ImageMagick missing";
        // Set before the library starts: under UTC a conversion between seconds and wall-clock
        // time shifts nothing, so the date can be compared with the tag as written. setenv only
        // changes the environment; tzset makes the C library take it up.
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_TRUE(folder.Load());
        ASSERT_EQ(folder.Ihl().Start(), 0);
    }
    void TearDown() override
    {
        if (folder.Ihl().End != nullptr)
            folder.Ihl().End();
    }
    std::map<std::string, std::string> textsOf(const TaggedPhoto& photo) { return textsOf(photo.path()); }
    std::map<std::string, std::string> textsOf(const std::string& path)
    {
        const FSRef file = ihltest::FileRef(path);
        uintptr_t image = 0;
        EXPECT_EQ(folder.Ihl().CreateImageObjectFromFile(&file, nullptr, &image), 0);
        // The texts are read while the image exists. They are copied into strings, so the map
        // stays valid after the image is disposed of.
        std::map<std::string, std::string> lines = texts(folder, image);
        folder.Ihl().DisposeImageObject(image);
        return lines;
    }

    LibraryFolder folder{{"orvanIHL", "parselib", "codecA", "devlibA", "devlibB", "proptextA", "proptextB"}};
};

TEST_F(RealPropertyTexts, AnotherMakersPhotographThroughTheFirstLine)
{
    const TaggedPhoto photo("Test Camera X1");
    ASSERT_TRUE(photo.ok());
    const std::map<std::string, std::string> lines = textsOf(photo);
    EXPECT_EQ(lineOf(lines, "Camera model"), photo.exif("Model"));
    EXPECT_EQ(lineOf(lines, "Shutter speed"), photo.exif("ExposureTime"));
    EXPECT_EQ(lineOf(lines, "Aperture"), photo.exif("FNumber"));
    EXPECT_EQ(lineOf(lines, "ISO speed"), photo.exif("ISO"));
    EXPECT_EQ(lineOf(lines, "Exposure compensation"), photo.exif("ExposureCompensation"));
    EXPECT_EQ(lineOf(lines, "Focal length"), photo.exif("FocalLength"));
    std::string date = photo.exif("DateTimeOriginal");
    // exiftool prints 2021:05:04 03:02:01 and the property text has slashes in the date. Only
    // positions 4 and 7 change, the time keeps its colons, and the string must have at least eight
    // characters.
    date[4] = date[7] = '/';
    EXPECT_EQ(lineOf(lines, "Date shot"), date);
    // This size comes from the convert command in TaggedPhoto, not from a tag.
    EXPECT_EQ(lineOf(lines, "Image size"), "64x48");
}

// A real camera's photograph: every value the texts show is the one exiftool shows.
TEST_F(RealPropertyTexts, ARealPhotographShowsWhatExiftoolShows)
{
    const std::string path = std::string(IHL_SHARED_PHOTOS) + "/row_glacierpoint/IMG_0489.JPG";
    // The photograph is optional: where it can't be read, the test is skipped rather than failed.
    if (access(path.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no shared photographs here";
    auto exif = [&](const char* tag) { return CommandOutput(std::string("exiftool -s3 -") + tag + " '" + path + "'"); };
    const std::map<std::string, std::string> lines = textsOf(path);
    EXPECT_EQ(lineOf(lines, "Camera model"), exif("Model"));
    EXPECT_EQ(lineOf(lines, "Shutter speed"), exif("ExposureTime"));
    EXPECT_EQ(lineOf(lines, "Aperture"), exif("FNumber"));
    EXPECT_EQ(lineOf(lines, "ISO speed"), exif("ISO"));
    EXPECT_EQ(lineOf(lines, "Exposure compensation"), exif("ExposureCompensation"));
    EXPECT_EQ(lineOf(lines, "Focal length"), exif("FocalLength"));
    std::string date = exif("DateTimeOriginal");
    date[4] = date[7] = '/';
    EXPECT_EQ(lineOf(lines, "Date shot"), date);
    // exiftool gives the size as width, x and height, the same form as the property text, so it
    // needs no rewriting as the date does.
    std::string size = exif("ImageSize");
    EXPECT_EQ(lineOf(lines, "Image size"), size);
}

// The second line's parse library is a double here (there is no real one), scripted with what
// the parse of the photograph reports; the real parse library finds the model name that sends
// the photograph to the second line, and the texts come from the real second-line bundle.
TEST(RealSecondLineTexts, ASecondLinePhotographThroughTheSecondLine)
{
    // This test does not use the fixture, so it sets the time zone, loads, starts and ends the
    // library itself, in the same order.
    setenv("TZ", "UTC", 1);
    tzset();
    LibraryFolder folder({"orvanIHL", "parselib", "dbl_parselibB", "codecA", "codecB", "devlibA", "devlibB",
                          "proptextA", "proptextB"});
    ASSERT_TRUE(folder.Load());
    ASSERT_EQ(folder.Ihl().Start(), 0);
    // The answer says 640 by 480 while the file made below is 64 by 48, so the size text expected
    // at the end can only come from the scripted parse.
    ihltest::ParseAnswer answer = ihltest::ParseAnswer::Camera(IHL_KIND_CAMERA_JPEG, 640, 480, "Orvan Veyra 10");
    // This is 10921 seconds past midnight UTC, or 3 h 2 min 1 s, so the expected date text depends
    // on the time zone set above.
    answer.picture.shootingTime = 1620097321;  // 2021-05-04 03:02:01
    answer.picture.fileNumber = 0xFFFFFFFF;
    // The maker's own cameras report aperture and shutter speed as APEX values: f/5.6 and 1/125 s.
    answer.shooting = {4.97f, 6.97f, 100.0f, -1.0f, -1, 0xFF, 0};
    // The same exposure as numerator and denominator pairs: 1/125, 56/10 = 5.6 and 35/1 = 35. They
    // agree with the APEX values above, since 2 to the power 4.97/2 is about 5.6 and 2 to the
    // power 6.97 about 125.
    const uint32_t exposure[2] = {1, 125}, fNumber[2] = {56, 10}, focal[2] = {35, 1};
    const uint16_t iso = 400;
    answer.streams[1].Add(45, exposure).Add(46, fNumber).Add(12, iso).Add(8, focal);

    if (!toolsPresent())
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    const TaggedPhoto photo("Orvan Veyra 10");
    ASSERT_TRUE(photo.ok());
    // The GPS position as the parse reports it: the whole rationals exiftool writes into the file.
    const uint8_t version[4] = {2, 3, 0, 0};
    const char north[2] = {'N', 0}, east[2] = {'E', 0};
    // Turns exiftool's text into three rationals over 1: 35 deg 30' 18.00" becomes 35/1, 30/1,
    // 18/1. Adding 0.5 rounds the seconds to the nearest whole, where the cast alone would cut
    // 29.99 to 29. Parts that sscanf can't read stay 0.
    auto rationals = [&](const char* tag) {
        std::array<uint32_t, 6> r{};
        unsigned d = 0, m = 0;
        double sec = 0;
        std::sscanf(photo.exif(tag).c_str(), "%u deg %u' %lf", &d, &m, &sec);
        r = {d, 1, m, 1, static_cast<uint32_t>(sec + 0.5), 1};
        return r;
    };
    const std::array<uint32_t, 6> latitude = rationals("GPSLatitude"), longitude = rationals("GPSLongitude");
    answer.streams[1].Add(0x120, version).Add(0x121, north).Add(0x122, latitude).Add(0x123, east).Add(0x124, longitude);
    // The answer is handed to the double once the GPS entries are in it and before the file is
    // opened, because opening is what sets off the parse.
    answer.ScriptInto(folder.DoubleOf("dbl_parselibB"));
    const FSRef file = ihltest::FileRef(photo.path());
    uintptr_t image = 0;
    ASSERT_EQ(folder.Ihl().CreateImageObjectFromFile(&file, nullptr, &image), 0);
    const std::map<std::string, std::string> lines = texts(folder, image);
    EXPECT_EQ(lineOf(lines, "Camera model"), "Orvan Veyra 10");
    EXPECT_EQ(lineOf(lines, "Shutter speed"), "1/125");
    EXPECT_EQ(lineOf(lines, "Aperture"), "5.6");
    EXPECT_EQ(lineOf(lines, "ISO speed"), "400");
    EXPECT_EQ(lineOf(lines, "Focal length"), "35.0 mm");
    EXPECT_EQ(lineOf(lines, "Date shot"), "2021/05/04 03:02:01");
    EXPECT_EQ(lineOf(lines, "Image size"), "640x480");
    // exiftool shows 35 deg 30' 18.00" N and 139 deg 45' 30.00" E.
    char expected[64];
    // The even places hold the numerators, which gives "35  30  18  N" here. The width of two is a
    // minimum, so the longitude's 139 below keeps its three digits.
    std::snprintf(expected, sizeof expected, "%02u  %02u  %02u  N", latitude[0], latitude[2], latitude[4]);
    EXPECT_EQ(lineOf(lines, "Latitude"), expected);
    std::snprintf(expected, sizeof expected, "%02u  %02u  %02u  E", longitude[0], longitude[2], longitude[4]);
    EXPECT_EQ(lineOf(lines, "Longitude"), expected);
    // The image goes before End, which closes the library that made it.
    folder.Ihl().DisposeImageObject(image);
    folder.Ihl().End();
}

}  // namespace
