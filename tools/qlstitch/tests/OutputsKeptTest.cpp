// The panoramas of the built-in samples and of the shared real photographs stay what they
// were when the references were made, to within one level per channel: work on speed may
// change rounding, never what is drawn. A reference is kept small: the panorama's size,
// the means of its 16 x 16 blocks, and its two middle rows at full resolution (they cross
// every seam of a row). The real photographs live beside the project, not in it, and are
// skipped where they are missing.
//   QLSTITCH_WRITE_REFERENCES=DIR  writes the references into DIR instead of comparing.
//   QLSTITCH_PHOTOS=DIR            the real photographs' folder, when not beside the project.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "image/ImageFile.h"

namespace fs = std::filesystem;

namespace {

const int kBlock = 16;
const int kStripRows = 2;

struct Case {
    const char* name;
    const char* folder;  // "samples/..." from --make-samples, else under the real photographs
    std::vector<std::string> options;
    std::vector<std::string> photos;
    int width, height;  // the panorama's
};

const Case kCases[] = {
    {"row", "samples/row", {"--arrange", "row"},
     {"row-01.jpg", "row-02.jpg", "row-03.jpg", "row-04.jpg", "row-05.jpg"}, 3352, 681},
    {"grid", "samples/grid", {"--arrange", "grid", "--columns", "3"},
     {"grid-01.jpg", "grid-02.jpg", "grid-03.jpg", "grid-04.jpg", "grid-05.jpg", "grid-06.jpg"}, 2161, 858},
    {"ring", "samples/ring", {"--arrange", "360"},
     {"ring-01.jpg", "ring-02.jpg", "ring-03.jpg", "ring-04.jpg", "ring-05.jpg", "ring-06.jpg",
      "ring-07.jpg", "ring-08.jpg", "ring-09.jpg", "ring-10.jpg", "ring-11.jpg", "ring-12.jpg"}, 7007, 735},
    {"scan", "samples/scan", {"--arrange", "row", "--shot", "scan"},
     {"scan-01.jpg", "scan-02.jpg", "scan-03.jpg"}, 2297, 761},
    {"glacier", "row_glacierpoint", {"--arrange", "row"},
     {"IMG_0491.JPG", "IMG_0490.JPG", "IMG_0489.JPG", "IMG_0488.JPG"}, 2008, 525},
    {"glacier-plane", "row_glacierpoint", {"--arrange", "row", "--projection", "plane"},
     {"IMG_0491.JPG", "IMG_0490.JPG", "IMG_0489.JPG", "IMG_0488.JPG"}, 2514, 641},
    {"sunset", "row_sunset", {"--arrange", "row"},
     {"sun1.jpg", "sun2.jpg", "sun3.jpg", "sun4.jpg", "sun5.jpg"}, 2255, 959},
};

// Runs the program, its output to /dev/null; true when it ends well.
bool RunProgram(const std::vector<std::string>& args)
{
    std::vector<std::string> words{QLSTITCH_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    qltest::ChildOutcome outcome = qltest::RunInChild([&] {
        std::vector<char*> argv;
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(argv[0], argv.data());
        return 127;
    });
    return outcome.exitStatus == 0;
}

// Each 16 x 16 block's mean per channel, rounded; the blocks at the right and bottom
// edges average the pixels they have.
platform::RgbImage BlockMeans(const platform::RgbImage& image)
{
    platform::RgbImage means;
    means.Resize((image.width + kBlock - 1) / kBlock, (image.height + kBlock - 1) / kBlock);
    for (int by = 0; by < means.height; ++by)
        for (int bx = 0; bx < means.width; ++bx) {
            unsigned sum[3] = {0, 0, 0}, n = 0;
            for (int y = by * kBlock; y < std::min(image.height, (by + 1) * kBlock); ++y)
                for (int x = bx * kBlock; x < std::min(image.width, (bx + 1) * kBlock); ++x, ++n)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += image.pixel(x, y)[c];
            for (int c = 0; c < 3; ++c)
                means.pixel(bx, by)[c] = uint8_t((sum[c] + n / 2) / n);
        }
    return means;
}

platform::RgbImage MiddleRows(const platform::RgbImage& image)
{
    platform::RgbImage strip;
    strip.Resize(image.width, kStripRows);
    const int first = (image.height - kStripRows) / 2;
    for (int y = 0; y < kStripRows; ++y)
        std::copy(image.row(first + y), image.row(first + y) + size_t(image.width) * 3, strip.row(y));
    return strip;
}

// The largest difference of any channel; a size mismatch is reported apart.
int LargestDifference(const platform::RgbImage& a, const platform::RgbImage& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.bgr.size(); ++i)
        largest = std::max(largest, std::abs(int(a.bgr[i]) - int(b.bgr[i])));
    return largest;
}

bool ReadBmp(const fs::path& path, platform::RgbImage& image)
{
    platform::ImageFile file;
    if (!platform::ReadImageFile(path.string(), file).ok())
        return false;
    image = std::move(file.pixels);
    return true;
}

class OutputsKept : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("qlstitch-kept-" + std::to_string(getpid()));
        fs::remove_all(s_dir);
        fs::create_directories(s_dir);
        s_samplesMade = RunProgram({"--quiet", "--make-samples", (s_dir / "samples").string()});
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    static fs::path s_dir;
    static bool s_samplesMade;
};

fs::path OutputsKept::s_dir;
bool OutputsKept::s_samplesMade = false;

fs::path RealPhotos()
{
    if (const char* dir = std::getenv("QLSTITCH_PHOTOS"))
        return dir;
    return QLSTITCH_SHARED_PHOTOS;
}

TEST_P(OutputsKept, WithinOneLevelOfTheReference)
{
    const Case& c = GetParam();
    const std::string folder = c.folder;
    fs::path photos;
    if (folder.rfind("samples/", 0) == 0) {
        ASSERT_TRUE(s_samplesMade);
        photos = s_dir / folder;
    } else {
        photos = RealPhotos() / folder;
        if (!fs::exists(photos))
            GTEST_SKIP() << photos << " is not here";
    }
    const fs::path output = s_dir / (std::string(c.name) + ".bmp");
    std::vector<std::string> args{"--quiet", "-o", output.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    for (const std::string& photo : c.photos)
        args.push_back((photos / photo).string());
    ASSERT_TRUE(RunProgram(args));
    platform::RgbImage panorama;
    ASSERT_TRUE(ReadBmp(output, panorama));
    const platform::RgbImage means = BlockMeans(panorama), strip = MiddleRows(panorama);

    if (std::getenv("QLSTITCH_WRITE_REFERENCES")) {
        std::printf("%s: %d x %d\n", c.name, panorama.width, panorama.height);
    } else {
        ASSERT_EQ(panorama.width, c.width);
        ASSERT_EQ(panorama.height, c.height);
    }
    const fs::path references = QLSTITCH_REFERENCES;
    const fs::path meansFile = references / (std::string(c.name) + "-means.bmp");
    const fs::path stripFile = references / (std::string(c.name) + "-middle.bmp");
    if (const char* write = std::getenv("QLSTITCH_WRITE_REFERENCES")) {
        const fs::path dir = write;
        fs::create_directories(dir);
        ASSERT_TRUE(platform::WriteImageFile((dir / meansFile.filename()).string(), platform::ImageFormat::Bmp,
                                             means, {})
                        .ok());
        ASSERT_TRUE(platform::WriteImageFile((dir / stripFile.filename()).string(), platform::ImageFormat::Bmp,
                                             strip, {})
                        .ok());
        return;
    }
    platform::RgbImage wantMeans, wantStrip;
    ASSERT_TRUE(ReadBmp(meansFile, wantMeans)) << meansFile;
    ASSERT_TRUE(ReadBmp(stripFile, wantStrip)) << stripFile;
    ASSERT_EQ(strip.width, wantStrip.width);
    ASSERT_EQ(means.width, wantMeans.width);
    ASSERT_EQ(means.height, wantMeans.height);
    EXPECT_LE(LargestDifference(means, wantMeans), 1) << "block means";
    EXPECT_LE(LargestDifference(strip, wantStrip), 1) << "middle rows";
}

INSTANTIATE_TEST_SUITE_P(Panoramas, OutputsKept, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
