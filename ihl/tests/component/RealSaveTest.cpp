// Saving over the real parse library: the saved JPEG carries the Exif data that library builds
// from a real camera photograph's properties, with the thumbnail the client gives or none.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "CameraFiles.h"
#include "ComponentFixture.h"
#include "temp/qlTempFiles.h"

namespace {

namespace fs = std::filesystem;
using SaveFn = int32_t (*)(const char*, const ihl_PixelRecord*, const ihl_PixelRecord*, const ihl_SaveSettings*,
                           const char*, qlRuntimeTypeProperty* const*, uint32_t, const char*);

const std::string kPhoto = std::string(IHL_SHARED_PHOTOS) + "/row_glacierpoint/IMG_0489.JPG";

// Gives the tag's bare value, or empty text when the tool, the file or the tag is missing. Two
// empty answers compare equal, so a comparison of two files needs a separate check that the value
// is there.
std::string exiftoolTag(const std::string& tag, const std::string& path)
{
    const std::string command = "exiftool -s3 -" + tag + " '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    // Only the first line is read, and no more than 127 characters of it.
    char line[128] = {};
    const bool got = pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr;
    if (pipe != nullptr)
        pclose(pipe);
    std::string text = got ? line : "";
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

class RealSave : public ihltest::LibraryTest {
protected:
    // Names parselib itself where the component fixture names its double, so the properties come
    // from reading the source file and nothing is scripted in these tests.
    RealSave() : LibraryTest({"orvanIHL", "parselib", "codecA", "devlibA", "dbl_proptextA"}) {}
};

TEST_F(RealSave, TheSavedJpegCarriesTheCamerasExifData)
{
    // The photograph lies outside the test's own data, so a machine without it skips the test
    // instead of failing it.
    if (access(kPhoto.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no shared photographs on this machine";
    std::vector<uint8_t> pixels(64 * 48 * 3, 0x80);
    const ihl_PixelRecord main{64, 48, 0, static_cast<uint32_t>(pixels.size()), pixels.data()};
    // No size and no pixels: the record of a client that gives no thumbnail.
    const ihl_PixelRecord thumbnail{0, 0, 0, 0, nullptr};
    const ihl_SaveSettings settings{IHL_KIND_CAMERA_JPEG, 6, 1, 0, 72, 0, 0, nullptr};
    ihltest::RatingRecord rating;
    rating.rating = 3.0f;
    // The list of extra properties ends with a null pointer. Its entry points into the local
    // rating record, which has to live until the save returns.
    qlRuntimeTypeProperty* extra[] = {rating.property(), nullptr};
    const std::string folder = ql::privateTempFolder() + "/realsave";
    // An existing folder is no error here, so a second run works in the same place.
    fs::create_directories(folder);
    const std::string destination = folder + "/panorama.jpg";

    ASSERT_EQ(fn<SaveFn>("IHL_SaveImage")(kPhoto.c_str(), &main, &thumbnail, &settings, "Panoquilt", extra, 0,
                                          destination.c_str()),
              0);
    EXPECT_EQ(exiftoolTag("EXIF:Model", destination), exiftoolTag("EXIF:Model", kPhoto));
    // Without this the comparison above would also pass if neither file gave a model, for example
    // with no exiftool installed.
    EXPECT_FALSE(exiftoolTag("EXIF:Model", destination).empty());
    // The width is that of the 64 x 48 pixels passed in, not the photograph's own.
    EXPECT_EQ(exiftoolTag("File:ImageWidth", destination), "64");
    EXPECT_EQ(exiftoolTag("XMP-xmp:Rating", destination), "3");
}

TEST_F(RealSave, AThumbnailIsSavedWhenGivenAndNoneWhenTheRecordIsNullOrEmpty)
{
    const std::string source = ihltest::WriteTempFile(qltest::jfifExifJpeg(), ".jpg");
    // The two pictures differ in size and in grey value, and the size tells whether the thumbnail
    // or the main picture was stored: 160 x 120 against 64 x 48.
    std::vector<uint8_t> pixels(64 * 48 * 3, 0x80), small(160 * 120 * 3, 0x40);
    const ihl_PixelRecord main{64, 48, 0, static_cast<uint32_t>(pixels.size()), pixels.data()};
    const ihl_PixelRecord given{160, 120, 0, static_cast<uint32_t>(small.size()), small.data()};
    const ihl_PixelRecord empty{0, 0, 0, 0, nullptr};
    const ihl_SaveSettings settings{IHL_KIND_CAMERA_JPEG, 6, 1, 0, 72, 0, 0, nullptr};
    const std::string folder = ql::privateTempFolder() + "/realsavethumbnail";
    fs::create_directories(folder);
    const struct {
        const char* name;
        const ihl_PixelRecord* thumbnail;
        // The size exiftool is to report for the extracted thumbnail; empty text means that there
        // must be none.
        const char* size;
    } cases[] = {{"given", &given, "160x120"}, {"empty", &empty, ""}, {"null", nullptr, ""}};
    for (const auto& c : cases) {
        // A file for each case, so a thumbnail saved by the first cannot be taken for one of a
        // later case.
        const std::string destination = folder + "/" + c.name + ".jpg";
        ASSERT_EQ(fn<SaveFn>("IHL_SaveImage")(source.c_str(), &main, c.thumbnail, &settings, "Panoquilt", nullptr, 0,
                                              destination.c_str()),
                  0)
            << c.name;
        EXPECT_EQ(exiftoolTag("File:ImageWidth", destination), "64") << c.name;
        const std::string thumbnail = folder + "/" + c.name + ".thumbnail.jpg";
        // The shell creates the output file even when exiftool prints nothing, so file_size below
        // finds a file in the cases without a thumbnail and answers 0 for it.
        std::system(("exiftool -b -ThumbnailImage '" + destination + "' > '" + thumbnail + "' 2>/dev/null").c_str());
        // An empty file becomes empty text without asking exiftool; otherwise the extracted bytes
        // must be a picture with the expected width and height.
        EXPECT_EQ(fs::file_size(thumbnail) == 0 ? "" : exiftoolTag("ImageSize", thumbnail), c.size) << c.name;
    }
}

}  // namespace
