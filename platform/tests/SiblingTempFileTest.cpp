/*
 * Checks that content written to a temporary file beside its target replaces the target on
 * commit() and vanishes without it, and that RemoveStale() clears leftovers of earlier writers.
 * Each test works in a folder of its own, so counting the entries there shows whether a temporary
 * remained. The inner braces end the temporary's life before the assertions, because what its
 * destructor leaves behind is part of the check.
 */
#include "files/SiblingTempFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

#include "ByteWriter.h"

namespace fs = std::filesystem;

namespace {

class SiblingTempFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep test programs running side by side, and the tests
        // within one, out of each other's files.
        dir = fs::temp_directory_path() / ("sibling-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        target = dir / "out.bin";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir, target;
};

}  // namespace

TEST_F(SiblingTempFileTest, CommitReplacesTargetWithShorterContent)
{
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // next line. At 25 characters against 3, any tail of the old content would show.
    std::ofstream(target) << "a much longer old content";
    {
        platform::SiblingTempFile temp(target.string());
        ASSERT_TRUE(temp.ok());
        // A rename works only within one file system, and the entry count below would miss a
        // temporary left in another folder.
        EXPECT_EQ(fs::path(temp.path()).parent_path(), dir);
        std::ofstream(temp.path()) << "new";
        EXPECT_TRUE(temp.commit());
    }
    EXPECT_EQ(qltest::readFileText(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

TEST_F(SiblingTempFileTest, DiscardLeavesTargetAndNoTemporary)
{
    std::ofstream(target) << "old";
    {
        platform::SiblingTempFile temp(target.string());
        std::ofstream(temp.path()) << "half";
    }
    EXPECT_EQ(qltest::readFileText(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

TEST_F(SiblingTempFileTest, UnwritableFolderIsNotOk)
{
    // Nothing creates "missing", so no temporary can be made there; commit() must then answer
    // false.
    platform::SiblingTempFile temp((dir / "missing" / "out.bin").string());
    EXPECT_FALSE(temp.ok());
    EXPECT_FALSE(temp.commit());
}

// A writer that was killed leaves its temporary file; the next writer of the same target
// removes it, but never one a living writer holds, nor anything of another name.
TEST_F(SiblingTempFileTest, StaleTemporaryFilesOfTheTargetGoAndLiveOnesStay)
{
    platform::SiblingTempFile live(target.string());
    ASSERT_TRUE(live.ok());
    const fs::path stale = dir / "out.bin.partQ1w2E3";
    // Near misses of the stale name, which is the target's name, ".part" and six characters: five
    // characters, another target, seven characters, and the target itself.
    const std::vector<fs::path> kept = {dir / "out.bin.partQ1w2E", dir / "other.bin.partQ1w2E3",
                                        dir / "out.bin.partQ1w2E3x", dir / "out.bin"};
    std::ofstream(stale) << "half a panorama";
    for (const fs::path& p : kept)
        std::ofstream(p) << "someone's";
    // Both names fit the pattern with six letters, so only being a folder or a link spares them.
    fs::create_directory(dir / "out.bin.partFOLDER");
    fs::create_symlink(dir / "out.bin", dir / "out.bin.partLINKED");

    EXPECT_EQ(platform::SiblingTempFile::RemoveStale(target.string()), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live.path())) << "a living writer's file stays";
    for (const fs::path& p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::is_directory(dir / "out.bin.partFOLDER"));
    // exists() would follow the link to out.bin; is_symlink() looks at the link itself.
    EXPECT_TRUE(fs::is_symlink(dir / "out.bin.partLINKED"));

    std::ofstream(live.path()) << "the new panorama";
    EXPECT_TRUE(live.commit());
    EXPECT_EQ(qltest::readFileText(target), "the new panorama");
    platform::SiblingTempFile abandoned(target.string());
    abandoned.discard();
    // The committed and the discarded temporary leave nothing to count, and the folder and link
    // still don't count.
    EXPECT_EQ(platform::SiblingTempFile::RemoveStale(target.string()), 0);
}
