// The runs that must fail honestly: photos whose headers declare gigabytes, a Ctrl-C or
// SIGTERM while the panorama is written, temporary folders left by killed runs, and an
// output too large for its format. Each run is a child process of the built qlstitch.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "ExifWriter.h"
#include "ExitStatus.h"
#include "OutputLimits.h"
#include "OversizedImages.h"
#include "SyntheticScene.h"
#include "image/ImageFile.h"

namespace fs = std::filesystem;
using namespace qlstitch;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer the case that needs an address-space limit is skipped and the peak
// memory bounds are raised.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const int kWidth = 480, kHeight = 360;
// Stands in the output file before a run, to show whether the run touched it. sizeof counts the
// ending zero too, so the writes and the comparisons both use the full array.
const char kPrevious[] = "the previous panorama, byte for byte";

// A file that does not exist yet reads as an empty string, which the polling in the signal test
// relies on while the child has still to open its error file.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // The unnamed stream is closed at the end of the statement, so the bytes are in the file
    // before a child is started.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
}

// Lists the unfinished outputs in a folder, known by ".part" anywhere in their names. The tests
// use it both to catch the moment writing begins and to check that nothing is left afterwards.
std::vector<fs::path> PartFiles(const fs::path& dir)
{
    std::vector<fs::path> parts;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".part") != std::string::npos)
            parts.push_back(entry.path());
    return parts;
}

// Renders three overlapping photos once for the suite and runs the program on them in a folder
// named after this process. All tests share that folder, out.jpg and stderr.txt, so runs must
// follow one another and each test puts the old output back before it starts one.
class HonestFailures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("qlstitch-honest-" + std::to_string(getpid()));
        fs::remove_all(s_dir);
        fs::create_directories(s_dir);
        for (int i = 0; i < 3; ++i) {
            // The second angle goes 30, 0, -30 degrees for the three photos, given in radians.
            samples::CameraPose pose{0, -(-30 + 30 * i) * M_PI / 180, 0};
            samples::RgbImage photo = samples::RenderPanPhoto(kWidth, kHeight, 35.0 / 43.26, pose);
            platform::WriteOptions options;
            options.jpegQuality = 90;
            options.jpegSegments.push_back({0xE1, MakeFocalExif(7.2, 35.0, kWidth, kHeight)});
            ASSERT_TRUE(platform::WriteImageFile((s_dir / ("row" + std::to_string(i) + ".jpg")).string(),
                                                 platform::ImageFormat::Jpeg, photo, options)
                            .ok());
        }
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    void SetUp() override
    {
        // Each test has its own TMPDIR, so an empty folder at the end speaks for that test's runs
        // alone.
        m_tmp = s_dir / ("tmp-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(m_tmp);
    }

    // The program's command line and surroundings, made before any fork.
    struct Command {
        // The first word is the program itself, and Exec passes it as both the path and argv[0].
        std::vector<std::string> words;
        std::string tmpdir, errFile;
        std::vector<std::string> environment;  // besides TMPDIR
    };
    // tmpdir holds the whole "TMPDIR=..." setting, ready for the environment. The error file is
    // the same for each command and is emptied when the child opens it, so a test must read it
    // before the next run.
    Command Prepare(const std::vector<std::string>& args) const
    {
        Command command{{QLSTITCH_PROGRAM}, "TMPDIR=" + m_tmp.string(), (s_dir / "stderr.txt").string()};
        command.words.insert(command.words.end(), args.begin(), args.end());
        return command;
    }
    // In the child: into the photos' folder, standard error to a file, and exec.
    static int Exec(const Command& command)
    {
        // The pointers borrow the strings inside command, which must outlive the call; execve
        // wants both lists ended by a null pointer.
        std::vector<char*> argv;
        for (const std::string& word : command.words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        // The child gets this environment in place of the test's own. An XDG_RUNTIME_DIR of the
        // desktop, for example, does not reach it, and TMPDIR alone decides where its temporary
        // folder goes.
        std::vector<char*> envp{const_cast<char*>(command.tmpdir.c_str())};
        for (const std::string& setting : command.environment)
            envp.push_back(const_cast<char*>(setting.c_str()));
        envp.push_back(nullptr);
        // Relative names such as row0.jpg are found only after this change of folder. 126 reports
        // that the surroundings could not be set up, and 127 below that the program could not be
        // started, since execve returns only when it fails.
        if (chdir(s_dir.c_str()) != 0 || !freopen(command.errFile.c_str(), "w", stderr) ||
            !freopen("/dev/null", "w", stdout))
            return 126;
        execve(argv[0], argv.data(), envp.data());
        return 127;
    }

    static fs::path s_dir;
    fs::path m_tmp;
};

fs::path HonestFailures::s_dir;

TEST_F(HonestFailures, PhotosThatDeclareGigabytesFailWithoutTakingThem)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int status;
        const char* message;
        bool needsAddressLimit;  // the memory limit is the address-space limit below
    } cases[] = {
        {"huge.bmp", qltest::OversizedBmp(32768, 32768), kExitUnreadablePhoto,
         "huge.bmp: damaged or truncated image: is truncated: its pixels end before the header says", false},
        {"huge.tif", qltest::OversizedTiff(32768, 32768), kExitUnreadablePhoto,
         "huge.tif: damaged or truncated image: is truncated: its pixel data end before the header says", false},
        {"huge.pct", qltest::OversizedPict(9880, 9880), kExitUnsupportedFormat,
         "huge.pct: not a JPEG, TIFF or BMP file", false},
        {"huge.jpg", qltest::OversizedJpeg(32768, 32768), kExitUnreadablePhoto,
         "huge.jpg: damaged or truncated image: is truncated: its data are too short for the 32768 x 32768 "
         "pixels it declares",
         false},
        {"long.jpg", qltest::OversizedJpeg(32768, 32768, size_t(4) << 20), kExitOutOfMemory,
         "long.jpg: not enough memory: is too large for the memory there is: its 32768 x 32768 pixels need "
         "3.0 GB, more than the 1.0 GB that can be spared",
         true},
        // Under the machine's own limit: a few compressed bytes cannot hold such a picture.
        {"huge-lzw.tif", qltest::OversizedTiff(16000, 16000, 16, 5), kExitUnreadablePhoto,
         "huge-lzw.tif: damaged or truncated image: its compressed data are too short for the 16000 x 16000 "
         "pixels it declares",
         false},
    };
    // The numbers in the message for long.jpg follow from this: a quarter of 4 GB is the 1.0 GB to
    // spare, and 32768 x 32768 pixels of 3 bytes are 3.0 GB.
    const uint64_t addressSpace = uint64_t(4) << 30;  // a quarter of it is the limit
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsAddressLimit && kSanitized)
            continue;  // the sanitizers' shadow memory does not run under an address-space limit
        WriteBytes(s_dir / c.name, c.bytes);
        WriteBytes(s_dir / "out.jpg", std::vector<uint8_t>(kPrevious, kPrevious + sizeof kPrevious));
        // The bad photo stands between two good ones, so the run must also give up whatever it has
        // prepared for those.
        Command command = Prepare({"--quiet", "-o", "out.jpg", "row0.jpg", c.name, "row2.jpg"});
        qltest::ChildOutcome run =
            qltest::RunInChild([&] { return Exec(command); }, c.needsAddressLimit ? addressSpace : 0);
        std::string err = ReadText(command.errFile);
        EXPECT_EQ(run.exitStatus, c.status) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // With --quiet there are no progress lines, so the failure must be the only line, and a
        // library's own message beside it would fail the test.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(ReadText(s_dir / "out.jpg"), std::string(kPrevious, sizeof kPrevious));
        EXPECT_TRUE(PartFiles(s_dir).empty());
        // The run's private folder must be gone after a failure too, not only emptied.
        EXPECT_TRUE(fs::is_empty(m_tmp));
        // The two good photos and the engine cost some tens of megabytes; any of these
        // pictures would cost gigabytes.
        EXPECT_LT(run.peakKilobytes / 1024, kSanitized ? 800 : 200);
    }
}

// A photo too narrow to be stitched is refused from its header: its pixels are never decoded.
TEST_F(HonestFailures, APhotoOfAnUnusableSizeIsRefusedBeforeItIsDecoded)
{
    const int width = 100, height = 100000;
    platform::RgbImage tall;
    tall.width = width;
    tall.height = height;
    // One flat grey compresses to very little with LZW, so the file stays small while its pixels
    // come to 100 x 100000 x 3 = 30 million bytes.
    tall.bgr.assign(size_t(width) * height * 3, 0x60);
    platform::WriteOptions lzw;
    lzw.tiffLzw = true;
    ASSERT_TRUE(platform::WriteImageFile((s_dir / "tall.tif").string(), platform::ImageFormat::Tiff, tall, lzw).ok());
    // Gives the 30 MB back before the fork, as a child inherits this process's memory and it would
    // count towards the peak measured below.
    tall = platform::RgbImage();
    WriteBytes(s_dir / "out.jpg", std::vector<uint8_t>(kPrevious, kPrevious + sizeof kPrevious));
    Command command = Prepare({"--quiet", "-o", "out.jpg", "tall.tif", "row1.jpg"});
    qltest::ChildOutcome run = qltest::RunInChild([&] { return Exec(command); });
    const std::string err = ReadText(command.errFile);
    EXPECT_EQ(run.exitStatus, kExitUnsuitablePhotos) << err;
    EXPECT_NE(err.find("tall.tif: too small (100x100000; at least 200 pixels a side are needed)"), std::string::npos)
        << err;
    EXPECT_EQ(ReadText(s_dir / "out.jpg"), std::string(kPrevious, sizeof kPrevious));
    // Its 30 MB of pixels, and the rows of a strip beside them, are never taken.
    EXPECT_LT(run.peakKilobytes / 1024, kSanitized ? 300 : 30) << run.peakKilobytes;
    // Takes the photo away again, as the folder is shared with the other tests.
    fs::remove(s_dir / "tall.tif");
}

TEST_F(HonestFailures, ASignalWhileWritingKeepsTheOldOutput)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        WriteBytes(s_dir / "big.tif", std::vector<uint8_t>(kPrevious, kPrevious + sizeof kPrevious));
        // No --quiet here: the loop below waits for the "merging" line. The larger scale gives the
        // writing more rows to get through, and so more time in which to be interrupted.
        Command command = Prepare({"-o", "big.tif", "--scale", "300", "row0.jpg", "row1.jpg", "row2.jpg"});
        // Forked by hand because the test has to watch and signal the child while it runs.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // _exit keeps the child out of the rest of the test and the suite's teardown, which would
        // delete the folder the parent is still using.
        if (child == 0)
            _exit(Exec(command));
        // While the photos are merged there is no temporary file beside the output yet.
        bool sawMerging = false, sawPart = false;
        // Polls until the output's temporary file shows up, giving up after 60000 sleeps of 200
        // microseconds, at least 12 seconds in all.
        for (int i = 0; i < 60000 && !sawPart; ++i) {
            if (!sawMerging && ReadText(command.errFile).find("qlstitch: merging") != std::string::npos) {
                sawMerging = true;
                // The child is held still while the folder is looked at, so that it does not go on
                // to the writing in between; it must be continued whatever the check finds.
                kill(child, SIGSTOP);
                EXPECT_TRUE(PartFiles(s_dir).empty()) << "the temporary output exists before the writing";
                kill(child, SIGCONT);
            }
            // The temporary file marks the start of the writing. The signal is sent once, since
            // sawPart also ends the loop.
            if (!PartFiles(s_dir).empty()) {
                sawPart = true;
                kill(child, signal);
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        int status = 0;
        // Reaped before anything is asserted, so a failed check leaves no child behind. If the
        // writing was never seen, this waits for the run to end by itself.
        waitpid(child, &status, 0);
        std::string err = ReadText(command.errFile);
        EXPECT_TRUE(sawMerging) << err;
        ASSERT_TRUE(sawPart) << err;
        // The program must catch the signal and exit with its own status; a child killed by the
        // signal outright would not pass here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), kExitCancelled) << err;
        EXPECT_NE(err.find("qlstitch: cancelled\n"), std::string::npos) << err;
        EXPECT_EQ(ReadText(s_dir / "big.tif"), std::string(kPrevious, sizeof kPrevious));
        EXPECT_TRUE(PartFiles(s_dir).empty());
        EXPECT_TRUE(fs::is_empty(m_tmp));
    }
}

// A JPEG is put in place while the engine still renders: a stop that comes before the finished
// file is put in place keeps the old output and reports the cancel; one that comes just after
// leaves the new panorama, and the run ends as saved.
TEST_F(HonestFailures, AStopAroundTheJpegSaveEndsAsTheTargetIs)
{
    struct Case {
        const char* moment;
        int status;
        bool replaced;
    } cases[] = {{"close", kExitCancelled, false}, {"rename", kExitOk, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        WriteBytes(s_dir / "out.jpg", std::vector<uint8_t>(kPrevious, kPrevious + sizeof kPrevious));
        Command command = Prepare({"--quiet", "-o", "out.jpg", "row0.jpg", "row1.jpg", "row2.jpg"});
        // The preloaded library is told through QLTEST_SIGNAL_AT at which call the stop is to
        // come. The address sanitizer refuses to start when another library is loaded ahead of its
        // runtime, and the last setting lifts that check.
        command.environment = {std::string("LD_PRELOAD=") + QLSTITCH_SIGNAL_AT_SAVE,
                               std::string("QLTEST_SIGNAL_AT=") + c.moment,
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        qltest::ChildOutcome run = qltest::RunInChild([&] { return Exec(command); });
        const std::string err = ReadText(command.errFile);
        EXPECT_EQ(run.exitStatus, c.status) << err;
        // The word must appear exactly when the old file was kept: a run that replaced the output
        // may not call itself cancelled.
        EXPECT_EQ(err.find("cancelled") != std::string::npos, !c.replaced) << err;
        platform::ImageFile saved;
        if (c.replaced) {
            ASSERT_TRUE(platform::ReadImageFile((s_dir / "out.jpg").string(), saved).ok());
            // Wider than two photos side by side, over 960 pixels, so the saved file is a panorama
            // of the three and not one photo or a part.
            EXPECT_GT(saved.pixels.width, 2 * kWidth);
        } else {
            EXPECT_EQ(ReadText(s_dir / "out.jpg"), std::string(kPrevious, sizeof kPrevious));
        }
        EXPECT_TRUE(PartFiles(s_dir).empty());
        EXPECT_TRUE(fs::is_empty(m_tmp));
    }
}

TEST_F(HonestFailures, FoldersOfRunsThatDiedAreRemoved)
{
    // A child that ends at once supplies the id of a process that is gone. It must be waited for,
    // because an ended child keeps its id until it is reaped.
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    // Three folders that differ in one respect each: the first names a dead process, the second
    // this living one, and the third a dead process under a longer prefix. Only the first may be
    // removed, so the prefix must match whole and not just at its beginning.
    const fs::path dead = m_tmp / ("qlstitch-" + std::to_string(gone) + "-Ab3dE9");
    const fs::path living = m_tmp / ("qlstitch-" + std::to_string(getpid()) + "-Xy12z0");
    const fs::path other = m_tmp / ("qlstitchery-" + std::to_string(gone) + "-Ab3dE9");
    for (const fs::path& folder : {dead, living, other}) {
        fs::create_directories(folder);
        std::ofstream(folder / "photo-1.bmp") << "a copy";
    }
    // The missing photo ends the run early, yet the clearing still happens, because the temporary
    // folder is made, and old ones removed, before the photos are prepared.
    Command command = Prepare({"--quiet", "-o", "out.jpg", "row0.jpg", "missing.jpg"});
    qltest::ChildOutcome run = qltest::RunInChild([&] { return Exec(command); });
    EXPECT_EQ(run.exitStatus, kExitUnreadablePhoto);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(living / "photo-1.bmp"));
    EXPECT_TRUE(fs::exists(other / "photo-1.bmp"));
    // The run rightly left these two, so the test removes them itself.
    fs::remove_all(living);
    fs::remove_all(other);
}

TEST(OutputLimits, ATooLargeOutputIsRefusedWithAScaleThatFits)
{
    struct Case {
        const char* target;
        double wide, high;  // at 100 percent
        double scale;
        const char* limit;
        // For 70000 pixels, 93 percent gives 65100, within 65500, and 94 gives 65800. For 20000
        // pixels, 327 percent gives 65400 and 328 gives 65600. For 40000 x 40000, 94 percent is
        // 37600 rows of 112800 bytes, about 4.24 billion and under 2^32, while 95 percent is about
        // 4.33 billion.
        int fitting;  // the largest whole percentage whose size is within the limit
    } cases[] = {
        {"pano.jpg", 70000, 3000, 100, "JPEG takes at most 65500 pixels a row", 93},
        {"pano.jpg", 3000, 70000, 100, "JPEG takes at most 65500 rows", 93},
        {"pano.jpg", 20000, 3000, 400, "JPEG takes at most 65500 pixels a row", 327},
        {"pano.bmp", 40000, 40000, 100, "BMP files cannot be larger than 4 GB", 94},
        {"pano.tif", 40000, 40000, 100, "TIFF files cannot be larger than 4 GB", 94},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(int(c.wide)));
        // The percentage is of the size at 100 percent, not of the scale asked for, and fractions
        // of a pixel are dropped.
        auto sizeAt = [&](double percent) {
            return tagSIZE{int(c.wide * percent / 100), int(c.high * percent / 100)};
        };
        // The expected scale straight from the limits: a side of 65500, or 2^32 bytes
        // of 24-bit rows padded to 4 bytes (and a few headers).
        auto within = [&](int percent) {
            tagSIZE s = sizeAt(percent);
            if (std::string(c.target).find(".jpg") != std::string::npos)
                return s.cx <= 65500 && s.cy <= 65500;
            // Adding 3 before the division rounds a row up to a multiple of 4: 5 pixels are 15
            // bytes and take 16. The product is in 64 bits, as it may pass 2^32, which is what is
            // being tested.
            return (uint64_t(s.cx) * 3 + 3) / 4 * 4 * uint64_t(s.cy) + 4096 <= 0xFFFFFFFFull;
        };
        // Checks the table itself before the program: the listed percentage fits and the next one
        // does not, so it is the largest.
        ASSERT_TRUE(within(c.fitting));
        ASSERT_FALSE(within(c.fitting + 1));
        platform::ImageFormat format = platform::FormatFromExtension(c.target);
        EXPECT_EQ(FittingScale(format, c.scale, sizeAt), c.fitting);
        try {
            CheckOutputFits(c.target, c.scale, sizeAt);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << "not refused";
        } catch (const Failure& failure) {
            std::string message = failure.what();
            EXPECT_EQ(failure.status(), kExitOutputNotWritable);
            EXPECT_NE(message.find(std::string(c.target) + ": the panorama is too large for its format: "),
                      std::string::npos) << message;
            EXPECT_NE(message.find(c.limit), std::string::npos) << message;
            // The message gives the size at the scale asked for, so 20000 x 3000 at 400 percent is
            // reported as 80000 x 12000.
            tagSIZE size = sizeAt(c.scale);
            EXPECT_NE(message.find("it would be " + std::to_string(size.cx) + " x " + std::to_string(size.cy)),
                      std::string::npos) << message;
            EXPECT_NE(message.find("--scale " + std::to_string(c.fitting) + " fits"), std::string::npos) << message;
        }
    }
    // Within the limits nothing is said.
    EXPECT_NO_THROW(CheckOutputFits("pano.jpg", 100, [](double) { return tagSIZE{65500, 65500}; }));
}

}  // namespace
