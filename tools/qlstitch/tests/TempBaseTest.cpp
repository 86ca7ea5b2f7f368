// Where the run's files go: a folder the user named wins, the desktop's runtime folder
// serves only when it is private to this user and has room, else the default.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace fs = std::filesystem;
using qlstitch::ChooseTempBase;

namespace {

class TempBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("qlstitch-base-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Folder(const char* name, mode_t mode)
    {
        const fs::path path = m_dir / name;
        fs::create_directory(path);
        chmod(path.c_str(), mode);
        return path.string();
    }

    fs::path m_dir;
};

TEST_F(TempBase, ChoosesTheNamedFolderThenAPrivateRuntimeFolder)
{
    const std::string runtime = Folder("runtime", 0700);
    const std::string open = Folder("open", 0755);
    const std::string link = (m_dir / "link").string();
    fs::create_directory_symlink(runtime, link);
    struct Case {
        const char* tmpdir;
        std::string runtimeDir;
        uint64_t leastFree;
        std::string chosen;
    } cases[] = {
        {"/somewhere", runtime, 0, "/somewhere"},           // the user's choice wins
        {"", runtime, 0, runtime},                          // empty TMPDIR is unset
        {nullptr, runtime, 0, runtime},
        {nullptr, open, 0, ""},                             // others may enter
        {nullptr, link, 0, ""},                             // a link, not the folder
        {nullptr, (m_dir / "missing").string(), 0, ""},
        {nullptr, "relative/dir", 0, ""},
        {nullptr, runtime, UINT64_MAX, ""},                 // no room
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseTempBase(c.tmpdir, c.runtimeDir.c_str(), c.leastFree), c.chosen)
            << (c.tmpdir ? c.tmpdir : "(no TMPDIR)") << " / " << c.runtimeDir;
    EXPECT_EQ(ChooseTempBase(nullptr, nullptr, 0), "");
}

}  // namespace
