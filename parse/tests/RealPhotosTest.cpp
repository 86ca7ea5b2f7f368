// Real camera JPEGs, and JPEGs that exiftool wrote tags onto: the model, focal length, focal-plane
// resolution, orientation and date the library reports must equal what exiftool reads. Skipped
// when exiftool is not installed; the shared photographs are used when they are there.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ByteWriter.h"
#include "JpegWriter.h"
#include "support/ParseRun.h"

using namespace qltest;

namespace {

// Checks the library against exiftool in two tests, one over shared photographs and one over small
// JPEGs encoded here and then tagged by exiftool. Both hand file paths to compareWithExiftool,
// which reads the same file once with each reader and compares the fields. Each test asks
// haveExiftool first, because the later commands need the program. A value exiftool does not find
// turns into NAN, -1 or an empty string.
bool haveExiftool()
{
    return std::system("exiftool -ver > /dev/null 2>&1") == 0;
}

// Returns only what the command prints to standard output. The exit status is dropped, so a caller
// that needs to know about success must make the command print something.
std::string run(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

struct ExiftoolView {
    std::string model, date;
    double focalLength = NAN, planeX = NAN, planeY = NAN;
    int unit = -1, orientation = -1;
};

ExiftoolView exiftoolView(const std::string& path)
{
    // With -f a missing tag prints as "-" instead of being left out, so seven tags give seven
    // lines and v[0] to v[6] follow the order of the options. -n gives plain numbers that stod and
    // stoi can read.
    std::istringstream lines(run("exiftool -s3 -n -f -Model -FocalLength -FocalPlaneXResolution "
                                 "-FocalPlaneYResolution -FocalPlaneResolutionUnit -Orientation -DateTimeOriginal '" +
                                 path + "'"));
    std::string v[7];
    for (std::string& s : v)
        std::getline(lines, s);
    auto number = [](const std::string& s) { return s == "-" ? NAN : std::stod(s); };
    ExiftoolView e;
    e.model = v[0] == "-" ? "" : v[0];
    e.focalLength = number(v[1]);
    e.planeX = number(v[2]);
    e.planeY = number(v[3]);
    e.unit = v[4] == "-" ? -1 : std::stoi(v[4]);
    e.orientation = v[5] == "-" ? -1 : std::stoi(v[5]);
    e.date = v[6] == "-" ? "" : v[6];
    return e;
}

// A zero denominator gives NAN, which EXPECT_NEAR never accepts, so a broken rational fails the
// test.
double ratio(uint32_t n, uint32_t d)
{
    return d ? double(n) / d : NAN;
}

// Returns void because the ASSERT macros need it; a failed ASSERT leaves only this function, and
// the caller's loop goes on to the next file.
void compareWithExiftool(const std::string& path)
{
    SCOPED_TRACE(path);
    const ExiftoolView e = exiftoolView(path);
    MemoryFile file(qltest::readFileBytes(path));
    ParseRun r;
    parseFile(file, r);
    ASSERT_EQ(r.status, 0);
    // The reported name holds at most 31 characters: the long model of mirrored.jpg is expected as
    // "A camera model name that is lon".
    EXPECT_EQ(std::string(r.fullView.view.modelName), e.model.substr(0, 31));
    if (!e.date.empty()) {
        EXPECT_EQ(+r.picture.shootingTime, localSeconds(e.date));
    }

    const auto records = r.records();
    const Bytes* fp = findRecord(records, 8);
    // Record 8 is required only when exiftool finds all four values; little-endian.jpg has just a
    // focal length, so it skips this block.
    if (!std::isnan(e.focalLength) && !std::isnan(e.planeX) && !std::isnan(e.planeY) && e.unit >= 0) {
        ASSERT_NE(fp, nullptr);
        qlFocalPlaneInfo info;
        std::memcpy(&info, fp->data(), sizeof info);
        EXPECT_NEAR(ratio(info.focalLength[0], info.focalLength[1]), e.focalLength, 1e-3);
        EXPECT_NEAR(ratio(info.xResolution[0], info.xResolution[1]), e.planeX, 1e-3 * e.planeX);
        EXPECT_NEAR(ratio(info.yResolution[0], info.yResolution[1]), e.planeY, 1e-3 * e.planeY);
        EXPECT_EQ(info.resolutionUnit, e.unit);
    }
    const Bytes* turn = findRecord(records, 7);
    if (e.orientation > 0) {
        ASSERT_NE(turn, nullptr);
        // Indexed by the Exif orientation, with slot 0 as filler: 6 expects 90 and not mirrored, 7
        // expects 90 and mirrored.
        static const int kRotation[9] = {0, 0, 0, 180, 180, 270, 90, 90, 270};
        static const int kMirrored[9] = {0, 0, 1, 0, 1, 1, 0, 1, 0};
        EXPECT_EQ(valueAt<int32_t>(*turn, 0), kRotation[e.orientation]);
        EXPECT_EQ(valueAt<int16_t>(*turn, 4), kMirrored[e.orientation]);
    }
}

TEST(RealPhotosTest, SharedCameraPhotographsAgreeWithExiftool)
{
    if (!haveExiftool())
        GTEST_SKIP() << "exiftool is not installed";
    std::vector<std::string> photos;
    for (const char* folder : {PANOQUILT_SHARED_PHOTOS "/row_glacierpoint", PANOQUILT_SHARED_PHOTOS "/row_sunset"}) {
        DIR* dir = opendir(folder);
        if (!dir)
            continue;
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && (name.ends_with(".jpg") || name.ends_with(".JPG")))
                photos.push_back(std::string(folder) + "/" + name);
        }
        closedir(dir);
    }
    if (photos.empty())
        GTEST_SKIP() << "no shared photographs here";
    for (const std::string& path : photos)
        compareWithExiftool(path);
}

TEST(RealPhotosTest, TagsThatExiftoolWritesAreReadBack)
{
    if (!haveExiftool())
        GTEST_SKIP() << "exiftool is not installed";
    char folder[] = "/tmp/parse-exiftool-XXXXXX";
    // mkdtemp writes the unique name over the X characters, so folder must be a writable array.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const struct {
        const char* name;
        bool jfif;
        const char* tags;
    } cases[] = {
        {"all.jpg", true,
         "-Make=ORVAN -Model='ORVAN Test Camera' -FocalLength=35.5 -FocalPlaneXResolution=3062.2 "
         "-FocalPlaneYResolution=3076.9 -FocalPlaneResolutionUnit#=2 -Orientation#=6 "
         "'-DateTimeOriginal=2019:12:31 23:59:58' -ExifImageWidth=320 -ExifImageHeight=240"},
        {"mirrored.jpg", false,
         "-Make=Another -Model='A camera model name that is longer than thirty-one characters' "
         "-Orientation#=7 -FocalLength=4.3 -FocalPlaneXResolution=12000 -FocalPlaneYResolution=12000 "
         "-FocalPlaneResolutionUnit#=3 '-DateTimeOriginal=2001:02:03 04:05:06'"},
        {"little-endian.jpg", true,
         "-ExifByteOrder=II -Model=Tiny -Orientation#=3 '-DateTimeOriginal=2024:06:30 12:00:00' -FocalLength=50"},
    };
    for (const auto& c : cases) {
        const std::string path = std::string(folder) + "/" + c.name;
        {
            const Bytes jpeg = encodeJpeg(320, 240, 3, c.jfif);
            // The temporary stream closes at the end of this statement, so the bytes are on file
            // before exiftool opens it.
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                        static_cast<std::streamsize>(jpeg.size()));
        }
        // "ok" is printed only if exiftool succeeds, and -q keeps it quiet otherwise.
        // -overwrite_original leaves no backup copy, which would keep rmdir from removing the
        // folder.
        ASSERT_NE(run("exiftool -q -overwrite_original " + std::string(c.tags) + " '" + path + "' && echo ok"), "")
            << c.name;
        compareWithExiftool(path);
        unlink(path.c_str());
    }
    rmdir(folder);
}

}  // namespace
