/*
 * Checks how permission bits and symbolic links decide whether a folder, and a bundle inside it,
 * are accepted. Each test has Layout build a small bundle on disk with known modes, then changes
 * one thing at a time and asks IsTrustedFolder or IsTrustedBundle again. The answers depend on
 * real file modes, so the tests need a file system that keeps Unix permissions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "ihlFolderTrust.h"
#include "temp/qlTempFiles.h"

namespace {

namespace fs = std::filesystem;

struct Layout {
    // The process id and the test name keep parallel runs and the tests of one run apart. There is
    // a current test only while one runs, so a Layout must be built inside a test body.
    std::string folder = ql::privateTempFolder() + "/trust" + std::to_string(getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    platform::BundleInfo bundle;

    Layout()
    {
        fs::create_directories(folder + "/lib.bundle");
        std::ofstream(folder + "/lib.bundle/Info") << "identifier=com.orvan.lib\nexecutable=lib.so\n";
        std::ofstream(folder + "/lib.bundle/lib.so") << "code";
        // The modes are set outright because the umask shapes those of new files; with a umask of
        // 002 the folders would start out writable by the group. The empty path is the folder
        // itself.
        for (const char* path : {"", "/lib.bundle"})
            chmod((folder + path).c_str(), 0755);
        for (const char* path : {"/lib.bundle/Info", "/lib.bundle/lib.so"})
            chmod((folder + path).c_str(), 0644);
        bundle = {folder + "/lib.bundle", "com.orvan.lib", "lib.so"};
    }
};

}  // namespace

TEST(FolderTrust, OnlyWhatNobodyElseMayChange)
{
    Layout layout;
    EXPECT_TRUE(ihl::IsTrustedFolder(layout.folder));
    EXPECT_TRUE(ihl::IsTrustedBundle(layout.bundle, layout.folder));

    // Each mode adds one write bit to one path: 0775 and 0664 for the group, 0757 and 0646 for
    // others.
    struct Case {
        const char* path;
        mode_t mode;
    } cases[] = {
        {"/lib.bundle", 0775}, {"/lib.bundle", 0757}, {"/lib.bundle/Info", 0664}, {"/lib.bundle/lib.so", 0646},
    };
    for (const Case& c : cases) {
        const std::string path = layout.folder + c.path;
        // The old mode is put back after each case, so that a refusal can come only from the case
        // at hand. The mask 07777 drops the file type bits of st_mode.
        struct stat before {};
        stat(path.c_str(), &before);
        chmod(path.c_str(), c.mode);
        EXPECT_FALSE(ihl::IsTrustedBundle(layout.bundle, layout.folder)) << c.path << " " << std::oct << c.mode;
        chmod(path.c_str(), before.st_mode & 07777);
    }
    chmod(layout.folder.c_str(), 0777);
    EXPECT_FALSE(ihl::IsTrustedFolder(layout.folder));
    chmod(layout.folder.c_str(), 0755);
}

TEST(FolderTrust, LinksAndBundlesElsewhereAreRefused)
{
    Layout layout;
    const std::string elsewhere = layout.folder + "-elsewhere";
    fs::create_directories(elsewhere);
    // With mode 0755 on this folder, the link is what gets refused, not a writable parent.
    chmod(elsewhere.c_str(), 0755);
    fs::create_directory_symlink(layout.folder, elsewhere + "/linked");
    EXPECT_FALSE(ihl::IsTrustedFolder(elsewhere + "/linked"));

    // A bundle folder that is a link into another folder.
    fs::create_directory_symlink(layout.bundle.folder, elsewhere + "/lib.bundle");
    platform::BundleInfo linked = layout.bundle;
    linked.folder = elsewhere + "/lib.bundle";
    EXPECT_FALSE(ihl::IsTrustedBundle(linked, elsewhere));
    // A bundle that does not lie in the folder asked about.
    EXPECT_FALSE(ihl::IsTrustedBundle(layout.bundle, elsewhere));

    // An executable that is a link.
    fs::remove(layout.folder + "/lib.bundle/lib.so");
    fs::create_symlink("/bin/true", layout.folder + "/lib.bundle/lib.so");
    EXPECT_FALSE(ihl::IsTrustedBundle(layout.bundle, layout.folder));
}
