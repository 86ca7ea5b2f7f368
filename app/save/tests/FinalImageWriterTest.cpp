// The one final-image writer both front ends put their panorama in place with: whatever ends
// a write before the rename leaves the old file as it was and nothing beside it.
#include "ImageTestSupport.h"

#include <cerrno>
#include <stdexcept>
#include <sys/xattr.h>

#include "FinalImageWriter.h"
#include "files/HfsCodes.h"

using namespace imagetest;
using namespace platform;
using namespace save;

namespace {

const std::vector<uint8_t> kOld{'o', 'l', 'd'};
const std::vector<uint8_t> kNew{'n', 'e', 'w', '!'};

// Each test starts with pano.tif holding the old bytes in a scratch folder, so a test can tell an
// untouched destination from a replaced one.
class FinalImageWriter : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        target = File("pano.tif");
        WriteBytes(target, kOld);
    }
    // A write of kNew; the encoder notes where it was asked to write.
    FinalImageWrite Write()
    {
        FinalImageWrite write;
        write.destination = target;
        // The path is stored in the fixture, not in the write, so a test can read it afterwards.
        // It stays empty when the encoder was never called.
        write.encode = [this](const std::string& path) {
            encodedAt = path;
            WriteBytes(path, kNew);
            return ImageStatus::Ok();
        };
        return write;
    }

    std::string target;
    std::string encodedAt;
};

}  // namespace

TEST_F(FinalImageWriter, NewFileReplacesTheOldOnlyOnceComplete)
{
    FinalImageWrite write = Write();
    write.proceed = [this] {
        // Asked after the encoding, while the old file is still in place.
        EXPECT_EQ(ReadBytes(target), kOld);
        return true;
    };
    WriteResult result = WriteFinalImage(write);
    EXPECT_TRUE(result.saved());
    // The temporary file must share the destination's folder, because a rename cannot cross from
    // one file system to another.
    EXPECT_EQ(fs::path(encodedAt).parent_path(), dir);
    EXPECT_NE(encodedAt, target);
    EXPECT_EQ(ReadBytes(target), kNew);
    // The folder holds the destination alone, so the temporary name is gone after the commit.
    EXPECT_EQ(Names(), std::vector<std::string>{"pano.tif"});
}

TEST_F(FinalImageWriter, EveryEndBeforeTheRenameKeepsTheOldFile)
{
    struct Case {
        const char* name;
        std::function<ImageStatus(const std::string&)> encode;  // none: the test's own
        std::function<bool()> proceed;
        WriteStep step;
        ImageCode code;
    } cases[] = {
        {"encoder fails",
         [](const std::string& path) {
             // Half a picture is really written before the failure, so the check of the folder
             // below also proves that the temporary file is removed.
             WriteBytes(path, {'h', 'a', 'l', 'f'});
             return ImageStatus::Fail(ImageCode::NoMemory, "no memory");
         },
         {}, WriteStep::Encoding, ImageCode::NoMemory},
        {"stop asked for once encoded", {}, [] { return false; }, WriteStep::Stopped, ImageCode::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinalImageWrite write = Write();
        // An empty function keeps the encoder that Write() supplied, so the second case encodes
        // fully and fails only at the question.
        if (c.encode)
            write.encode = c.encode;
        // Left empty in the first case, which the writer takes as consent.
        write.proceed = c.proceed;
        WriteResult result = WriteFinalImage(write);
        EXPECT_EQ(result.step, c.step);
        EXPECT_EQ(result.status.code, c.code);
        EXPECT_EQ(ReadBytes(target), kOld);
        EXPECT_EQ(Names(), std::vector<std::string>{"pano.tif"});
    }
}

// The command-line stitcher throws its failures from inside its encoder.
TEST_F(FinalImageWriter, EncoderThatThrowsLeavesNothingBeside)
{
    FinalImageWrite write = Write();
    write.encode = [](const std::string& path) -> ImageStatus {
        WriteBytes(path, {'h', 'a', 'l', 'f'});
        // The exception unwinds through WriteFinalImage, whose local temporary file object has to
        // remove the half-written file on the way out.
        throw std::runtime_error("the engine's panorama is damaged");
    };
    EXPECT_THROW(WriteFinalImage(write), std::runtime_error);
    EXPECT_EQ(ReadBytes(target), kOld);
    EXPECT_EQ(Names(), std::vector<std::string>{"pano.tif"});
}

TEST_F(FinalImageWriter, FolderThatTakesNoFileIsReportedWithItsError)
{
    FinalImageWrite write = Write();
    // The folder "nowhere" is never created, so the temporary file cannot be opened there and
    // errno becomes ENOENT.
    write.destination = File("nowhere/pano.tif");
    WriteResult result = WriteFinalImage(write);
    EXPECT_EQ(result.step, WriteStep::NoTemporaryFile);
    EXPECT_EQ(result.status.systemError, ENOENT);
    // Still empty: the encoder must not run when there is no file to write into.
    EXPECT_TRUE(encodedAt.empty());
}

TEST_F(FinalImageWriter, CodesAreStoredOnlyWhenAskedFor)
{
    const std::string probe = File("probe");
    WriteBytes(probe, {1});
    // Tries a user attribute on a throwaway file first, since some file systems refuse them and
    // the codes could not be read back there.
    const bool attributesWork = setxattr(probe.c_str(), "user.probe", "x", 1, 0) == 0;
    std::remove(probe.c_str());
    if (!attributesWork)
        GTEST_SKIP() << "this file system keeps no user attributes";
    std::string type, creator;
    ASSERT_TRUE(WriteFinalImage(Write()).saved());
    // The first write names no type, so the file must carry no codes. The second write replaces
    // that same file, and its codes can then only come from the new one.
    EXPECT_FALSE(GetHfsCodes(target, type, creator));
    FinalImageWrite write = Write();
    write.hfsType = "TIFF";
    write.creator = "QLVc";
    ASSERT_TRUE(WriteFinalImage(write).saved());
    ASSERT_TRUE(GetHfsCodes(target, type, creator));
    EXPECT_EQ(type, "TIFF");
    EXPECT_EQ(creator, "QLVc");
}
