// Saving the final panorama as each still type, reading it back by our readers and by
// an independent one, and what a save leaves on disk when it fails or is cancelled.
#include "ImageTestSupport.h"

#include <sys/xattr.h>

#include "files/HfsCodes.h"
#include "image/BmpFormat.h"
#include "image/ImageFile.h"
#include "FinalImageSaver.h"

using namespace imagetest;
using namespace platform;
using namespace save;

namespace {

// Gives each test a scratch folder that already holds the final panorama as a BMP, together with
// the same pixels in memory to compare against. That BMP is the one extra name in the tests'
// counts of files left behind.
class StillImageSave : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        // A row of 613 pixels is 1839 bytes, so BMP pads it by one byte to 1840.
        panorama = Panorama(613, 211);  // odd sizes: BMP row padding, PICT row counts
        bmp = File("final.BMP");
        ASSERT_TRUE(WriteImageFile(bmp, ImageFormat::Bmp, panorama).ok());
    }
    // Not every file system accepts user attributes, so this tries one on a throwaway file. The
    // probe is removed whether or not that worked, since a leftover would upset the Names()
    // counts.
    bool AttributesWork()
    {
        std::string probe = File("probe");
        WriteBytes(probe, {1});
        bool works = setxattr(probe.c_str(), "user.probe", "x", 1, 0) == 0;
        std::remove(probe.c_str());
        return works;
    }

    RgbImage panorama;
    std::string bmp;
};

struct StillCase {
    SaveType type;
    const char* file;
    ImageFormat format;
    const char* hfsType;
    // The largest difference allowed in any one value. A nonzero tolerance also turns on the check
    // of the mean, so that a picture wrong all over cannot pass by staying just under the limit.
    int ourTolerance;  // 0: lossless
    // Set only for lossless types, because the independent reading must match the panorama
    // exactly.
    bool imageMagickToo;
};

const StillCase kStillCases[] = {
    {SaveType::Bmp, "pano.bmp", ImageFormat::Bmp, "BMP ", 0, true},
    {SaveType::Pict, "pano.pct", ImageFormat::Pict, "PICT", 0, true},
    {SaveType::Tiff, "pano.tif", ImageFormat::Tiff, "TIFF", 0, false},
    {SaveType::Jpeg, "pano.jpg", ImageFormat::Jpeg, "JPEG", 40, false},
};

}  // namespace

TEST_F(StillImageSave, EachTypeReadsBackAsThePanorama)
{
    const bool attributes = AttributesWork();
    for (const StillCase& c : kStillCases) {
        SCOPED_TRACE(c.file);
        std::vector<int> steps;
        // Returning true lets the save go on; the recorded percentages must come out as exactly 0,
        // 50 and 100.
        SaveOutcome outcome = SaveFinalImage(c.type, bmp, File(c.file), 360, {}, [&](int percent) {
            steps.push_back(percent);
            return true;
        });
        // Fatal, since the checks that follow read the saved file.
        ASSERT_TRUE(outcome.saved) << outcome.reason;
        EXPECT_EQ(outcome.messageKey, nullptr);
        EXPECT_EQ(steps, (std::vector<int>{0, 50, 100}));

        ImageFile back;
        ImageStatus read = ReadImageFile(File(c.file), back);
        ASSERT_TRUE(read.ok()) << read.reason;
        EXPECT_EQ(back.format, c.format);
        EXPECT_LE(MaxDifference(back.pixels, panorama), c.ourTolerance);
        if (c.ourTolerance) {
            EXPECT_LT(MeanDifference(back.pixels, panorama), 2.0);  // quality 100
        }
        if (c.imageMagickToo && Convert()) {
            RgbImage independent = ReadWithImageMagick(File(c.file));
            EXPECT_EQ(MaxDifference(independent, panorama), 0) << "as ImageMagick reads it";
        }
        // The type and creator codes are checked only where the probe succeeded, so a file system
        // without attributes does not fail the test.
        if (attributes) {
            std::string type, creator;
            ASSERT_TRUE(GetHfsCodes(File(c.file), type, creator));
            EXPECT_EQ(type, c.hfsType);
            EXPECT_EQ(creator, "QLVc");
        }
    }
    // Nothing beside the saved files: no temporary names left over.
    EXPECT_EQ(Names().size(), std::size(kStillCases) + 1);
}

TEST_F(StillImageSave, BmpFileHasTheBridgeLayout)
{
    ASSERT_TRUE(SaveFinalImage(SaveType::Bmp, bmp, File("pano.bmp"), 360).saved);
    std::vector<uint8_t> bytes = ReadBytes(File("pano.bmp"));
    // Rows are rounded up to a multiple of four bytes: 1839 becomes 1840, and 211 rows after 54
    // bytes of headers make a file of 388294 bytes.
    const size_t stride = (613 * 3 + 3) / 4 * 4;
    // Fatal, because the offsets below index straight into these bytes.
    ASSERT_EQ(bytes.size(), 54 + stride * 211);
    // The bytes promote to int, so the result is signed; that is why the file size is cast to int
    // before it is compared.
    auto le32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
    EXPECT_EQ(le32(2), int(bytes.size()));
    EXPECT_EQ(le32(10), 54);
    EXPECT_EQ(le32(14), 40);
    EXPECT_EQ(le32(18), 613);
    EXPECT_EQ(le32(22), 211);  // positive: bottom-up
    // The first stored row is the panorama's last, blue first.
    EXPECT_EQ(bytes[54], panorama.pixel(0, 210)[0]);
    // The third byte of the stored pixel matches index 2 in memory, so the channels keep their
    // order on the way to the file.
    EXPECT_EQ(bytes[54 + 2], panorama.pixel(0, 210)[2]);
}

TEST_F(StillImageSave, CancelAtHalfWayLeavesTheOldFile)
{
    const std::string target = File("pano.tif");
    // An existing target shows that a cancelled save neither truncates nor replaces what was
    // there.
    WriteBytes(target, {'o', 'l', 'd'});
    // The callback accepts 0 and returns false at 50, which stops the save after its first step.
    // Two names may remain, the source BMP and the old target.
    SaveOutcome outcome = SaveFinalImage(SaveType::Tiff, bmp, target, 360, {},
                                         [](int percent) { return percent < 50; });
    EXPECT_FALSE(outcome.saved);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.messageKey, nullptr);  // a cancel shows nothing
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(Names().size(), 2u);
}

// Both a missing and an unreadable source are expected to give the memory alert, while a target
// that cannot be created gives the write alert. None may leave a target file.
TEST_F(StillImageSave, FailuresAreReportedWithTheirAlert)
{
    struct Case {
        const char* name;
        SaveType type;
        std::string source, target;
        const char* key;
    } cases[] = {
        {"missing final image", SaveType::Jpeg, File("gone.bmp"), File("a.jpg"), "#MacOSErrors_InsufficientFreeMemory"},
        {"unreadable final image", SaveType::Jpeg, File("junk.bmp"), File("a.jpg"), "#MacOSErrors_InsufficientFreeMemory"},
        {"folder that does not exist", SaveType::Bmp, bmp, File("nowhere/a.bmp"), "#SaveErrors_WriteFailed"},
    };
    // The right two first letters but only five bytes, far short of the 54 bytes of headers. It
    // must exist before the loop runs; the table holds only its path.
    WriteBytes(File("junk.bmp"), {'B', 'M', 1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveOutcome outcome = SaveFinalImage(c.type, c.source, c.target, 360);
        EXPECT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.cancelled);
        // A failure must carry an alert, unlike a cancel, whose key is null.
        ASSERT_NE(outcome.messageKey, nullptr);
        EXPECT_STREQ(outcome.messageKey, c.key);
        EXPECT_FALSE(fs::exists(c.target));
    }
}

TEST_F(StillImageSave, FullDiskGetsTheDiskSpaceAlert)
{
    // On Linux, writes to this device fail with the error of a full disk, so the case needs no
    // disk to be filled.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ImageStatus full = WriteWholeFile("/dev/full", std::vector<uint8_t>(1 << 16, 7));
    EXPECT_EQ(full.code, ImageCode::WriteFailed);
    // A full disk gets its own alert, not the general write alert that the missing folder gets
    // above.
    EXPECT_STREQ(MessageKeyFor(full, false), "#MacOSErrors_NotEnoughedDiskSpace");
    // A picture the encoder had no memory for is the memory alert, not a size or disk one.
    ImageStatus noMemory = ImageStatus::Fail(ImageCode::NoMemory, "is too large for the memory there is");
    EXPECT_STREQ(MessageKeyFor(noMemory, false), "#MacOSErrors_InsufficientFreeMemory");
}

TEST_F(StillImageSave, PictureBeyondItsFormatIsRefusedNotWritten)
{
    RgbImage wide;
    // Two rows keep the picture tiny, so only its width of 4096 can be what the format refuses.
    // SaveStillImage takes the pixels directly, without a DecideSaveSize call here first.
    wide.Resize(4096, 2);
    SaveOutcome outcome = SaveStillImage(SaveType::Pict, wide, File("wide.pct"));
    EXPECT_FALSE(outcome.saved);
    EXPECT_STREQ(outcome.messageKey, "#SaveErrors_ImageTooLarge");
    EXPECT_FALSE(fs::exists(File("wide.pct")));
    EXPECT_EQ(Names().size(), 1u);
}
