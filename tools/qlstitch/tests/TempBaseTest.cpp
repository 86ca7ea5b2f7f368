// Where the run's files go: a folder the user named wins, the desktop's runtime folder
// serves only when it is private to this user and has room, then a memory-backed shared
// folder with room whose entries only their owners may remove, else the default.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace fs = std::filesystem;
using qlstitch::ChooseTempBase;

namespace {

constexpr long kTmpfsMagic = 0x01021994;

bool InMemory(const char* folder)
{
    struct statfs kind;
    return statfs(folder, &kind) == 0 && long(kind.f_type) == kTmpfsMagic;
}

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
        EXPECT_EQ(ChooseTempBase(c.tmpdir, c.runtimeDir.c_str(), nullptr, c.leastFree), c.chosen)
            << (c.tmpdir ? c.tmpdir : "(no TMPDIR)") << " / " << c.runtimeDir;
    EXPECT_EQ(ChooseTempBase(nullptr, nullptr, nullptr, 0), "");
}

// The shared-memory folder comes after the runtime folder, and only when it lives in
// memory: a disk folder open to all, as /tmp is, gains nothing over the default.
TEST_F(TempBase, TakesTheSharedMemoryFolderOnlyWhenItIsInMemoryAndRoomy)
{
    const std::string runtime = Folder("runtime", 0700);
    const std::string onDisk = Folder("sticky", 01777);
    if (InMemory(m_dir.c_str()))
        GTEST_SKIP() << m_dir << " is itself in memory";
    EXPECT_EQ(ChooseTempBase(nullptr, nullptr, onDisk.c_str(), 0), "");
    EXPECT_EQ(ChooseTempBase(nullptr, nullptr, "relative/shm", 0), "");

    const char* shared = "/dev/shm";
    if (!InMemory(shared) || access(shared, W_OK | X_OK) != 0)
        GTEST_SKIP() << "no writable shared-memory folder here";
    EXPECT_EQ(ChooseTempBase(nullptr, nullptr, shared, 0), shared);
    EXPECT_EQ(ChooseTempBase(nullptr, runtime.c_str(), shared, 0), runtime);
    EXPECT_EQ(ChooseTempBase("/somewhere", runtime.c_str(), shared, 0), "/somewhere");
    EXPECT_EQ(ChooseTempBase(nullptr, nullptr, shared, UINT64_MAX), "");  // no room

    // A folder in memory that others may write to serves only where they cannot remove
    // or rename this user's entries.
    std::string inMemory = std::string(shared) + "/qlstitch-base-XXXXXX";
    ASSERT_NE(mkdtemp(inMemory.data()), nullptr);
    const struct {
        mode_t mode;
        bool chosen;
    } modes[] = {{0700, true}, {0755, true}, {01777, true}, {0777, false}, {0770, false}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        ASSERT_EQ(chmod(inMemory.c_str(), m.mode), 0);
        EXPECT_EQ(ChooseTempBase(nullptr, nullptr, inMemory.c_str(), 0),
                  m.chosen ? inMemory : std::string());
    }
    rmdir(inMemory.c_str());
}

}  // namespace

// Files handed over for removal go, the others stay until the folder goes, and the
// folder waits for a removal still under way.
TEST(TempFolderRemoval, RemovesTheNamedFilesAndWaitsForThemBeforeItGoes)
{
    std::string folder;
    std::vector<std::string> photos;
    {
        qlstitch::TempFolder temp;
        folder = temp.path();
        for (const char* name : {"QLT0.DIB", "QLT1.DIB", "panorama.bmp"}) {
            FILE* file = std::fopen(temp.File(name).c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fputs("pixels", file);
            std::fclose(file);
        }
        photos = {temp.File("QLT0.DIB"), temp.File("QLT1.DIB")};
        temp.RemoveSoon(photos);
        temp.RemoveSoon({});  // waits for the first removal
        for (const std::string& photo : photos)
            EXPECT_FALSE(fs::exists(photo)) << photo;
        EXPECT_TRUE(fs::exists(temp.File("panorama.bmp")));
        temp.RemoveSoon({temp.File("panorama.bmp")});
    }
    EXPECT_FALSE(fs::exists(folder));
}

// Whatever is handed over, a file outside the folder is never removed: the user's photos
// are among the engine's inputs, beside the files made for it.
TEST(TempFolderRemoval, LeavesEveryFileOutsideTheFolderAlone)
{
    qlstitch::TempFolder outside;
    qlstitch::TempFolder temp;
    const std::string photo = outside.File("photo.jpg");
    const std::string beside = temp.path() + "-photo.jpg";  // the folder's name as a prefix
    for (const std::string& path : {photo, beside, temp.File("QLT0.DIB")}) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("pixels", file);
        std::fclose(file);
    }
    const std::string up = fs::path(outside.path()).filename().string() + "/photo.jpg";
    temp.RemoveSoon({photo, beside, temp.File("../" + up), temp.path(), temp.File("QLT0.DIB")});
    temp.RemoveSoon({});
    EXPECT_TRUE(fs::exists(photo));
    EXPECT_TRUE(fs::exists(beside));
    EXPECT_FALSE(fs::exists(temp.File("QLT0.DIB")));
    fs::remove(beside);
}
