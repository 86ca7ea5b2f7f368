#include "files/SiblingTempFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SiblingTempFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    std::ofstream(target) << "a much longer old content";
    {
        platform::SiblingTempFile temp(target.string());
        ASSERT_TRUE(temp.ok());
        EXPECT_EQ(fs::path(temp.path()).parent_path(), dir);
        std::ofstream(temp.path()) << "new";
        EXPECT_TRUE(temp.commit());
    }
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

TEST_F(SiblingTempFileTest, DiscardLeavesTargetAndNoTemporary)
{
    std::ofstream(target) << "old";
    {
        platform::SiblingTempFile temp(target.string());
        std::ofstream(temp.path()) << "half";
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

TEST_F(SiblingTempFileTest, UnwritableFolderIsNotOk)
{
    platform::SiblingTempFile temp((dir / "missing" / "out.bin").string());
    EXPECT_FALSE(temp.ok());
    EXPECT_FALSE(temp.commit());
}
