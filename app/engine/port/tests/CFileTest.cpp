#include "port/CFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

class CFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = fs::temp_directory_path() /
               ("cfile-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::ofstream(path, std::ios::binary) << std::string(100, 'o');
    }
    void TearDown() override { fs::remove(path); }

    fs::path path;
};

TEST_F(CFileTest, WritingAnExistingFileUpdatesItInPlace)
{
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::shareDenyWrite | CFile::modeWrite));
    file.WriteHuge("0123456789", 10);
    file.Close();
    EXPECT_FALSE(file.WriteFailed());
    EXPECT_EQ(fs::file_size(path), 100u);
    std::ifstream in(path, std::ios::binary);
    std::string head(10, '\0');
    in.read(head.data(), 10);
    EXPECT_EQ(head, "0123456789");
}

TEST_F(CFileTest, SeekStopsAtTheEndAndRefusesBadOrigins)
{
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::shareDenyWrite));
    EXPECT_EQ(file.GetLength(), 100u);
    EXPECT_EQ(file.Seek(1000, CFile::begin), 100);
    EXPECT_EQ(file.Seek(10, CFile::begin), 10);
    EXPECT_EQ(file.Seek(5, CFile::current), 15);
    EXPECT_EQ(file.Seek(0, 3), -1);
    char buffer[200];
    file.Seek(90, CFile::begin);
    EXPECT_EQ(file.Read(buffer, 200), 10u);
    file.Close();
    EXPECT_EQ(file.Seek(0, CFile::begin), -1);
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(CFileTest, CreateMakesMissingFilesAndAbortDeletesThem)
{
    fs::path fresh = path.string() + ".new";
    CFile file;
    EXPECT_FALSE(file.Open(fresh.c_str(), CFile::modeWrite));  // no create flag
    ASSERT_TRUE(file.Open(fresh.c_str(), CFile::modeCreate | CFile::modeWrite));
    file.WriteHuge("abc", 3);
    EXPECT_EQ(file.Abort(), 0);
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(CFileTest, ReadingAMissingFileFails)
{
    CFile file;
    EXPECT_FALSE(file.Open((path.string() + ".missing").c_str(), CFile::shareDenyWrite));
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
}
