// The program's private folders are made where TMPDIR says only when it names an absolute
// folder; a relative one would scatter copies of the photos into whatever folder the program
// was started from.
#include "files/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PrivateTempFolderPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* before = std::getenv("TMPDIR");
        m_had = before != nullptr;
        m_saved = before ? before : "";
        char pattern[] = "/tmp/privatefolder-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        if (m_had)
            setenv("TMPDIR", m_saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    fs::path m_dir;
    bool m_had = false;
    std::string m_saved;
};

TEST_F(PrivateTempFolderPlace, AnAbsoluteTmpdirHoldsItAndARelativeOneIsPassedOver)
{
    setenv("TMPDIR", m_dir.c_str(), 1);
    {
        const platform::PrivateTempFolder folder("placetest");
        ASSERT_TRUE(folder.ok()) << folder.error();
        EXPECT_EQ(fs::path(folder.path()).parent_path(), m_dir);
        struct stat info {};
        ASSERT_EQ(lstat(folder.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // Started from m_dir with a relative TMPDIR: nothing may appear under m_dir/relative.
    const fs::path started = fs::current_path();
    fs::current_path(m_dir);
    setenv("TMPDIR", "relative", 1);
    std::string made;
    {
        const platform::PrivateTempFolder folder("placetest");
        ASSERT_TRUE(folder.ok()) << folder.error();
        made = folder.path();
    }
    fs::current_path(started);
    EXPECT_EQ(made.rfind("/tmp/placetest-", 0), 0u) << made;
    EXPECT_FALSE(fs::exists(m_dir / "relative"));
}

}  // namespace
