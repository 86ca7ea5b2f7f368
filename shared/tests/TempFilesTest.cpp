/*
 * Checks that a temporary name comes with an empty file already created in a folder owned by this
 * user, and that TMPDIR is honoured only under fixed conditions. The tests touch the real file
 * system and the process environment, so they delete the files they get and put the variable back.
 */
#include "temp/qlTempFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(TempFiles, NamesAreNewFilesOfTheProcessPrivateFolder)
{
    char first[266];
    char second[266];
    int32_t error = -1;
    qlMakeTempFileName(first, sizeof first, &error);
    ASSERT_EQ(error, 0);
    qlMakeTempFileName(second, sizeof second, &error);
    ASSERT_EQ(error, 0);
    EXPECT_STRNE(first, second) << "the first name is taken the moment it is made";

    const std::string folder = ql::privateTempFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    // lstat does not follow a symbolic link, so a link standing in for the folder would fail the
    // directory check.
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());

    for (const char* path : {first, second}) {
        const std::string name(path);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // folder as a prefix.
        EXPECT_EQ(name.rfind(folder + "/", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
        ASSERT_EQ(lstat(path, &info), 0) << path;
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);
        EXPECT_EQ(info.st_mode & 0077, 0u) << "nobody else may read a temporary file";
        // The call creates the file, and removing it is left to the caller.
        unlink(path);
    }
}

TEST(TempFiles, TooSmallBufferIsRefusedAndLeftUnchanged)
{
    char out[8];
    // The known text shows that a refusal writes nothing, not even a terminator.
    std::strcpy(out, "keep");
    int32_t error = 0;
    qlMakeTempFileName(out, sizeof out, &error);
    EXPECT_EQ(error, QL_TEMP_NAME_ERROR);
    EXPECT_STREQ(out, "keep");
    qlMakeTempFileName(out, 0, &error);
    EXPECT_EQ(error, QL_TEMP_NAME_ERROR);
    qlMakeTempFileName(nullptr, 266, &error);
    EXPECT_EQ(error, QL_TEMP_NAME_ERROR);
}

// One reading of TMPDIR for every temporary folder: an absolute folder is taken as it is;
// unset, empty and relative all mean the default.
TEST(TempFiles, TmpdirIsTakenOnlyWhenAbsolute)
{
    // The value is copied because setenv and unsetenv may invalidate the returned pointer;
    // afterwards the pointer is only tested for null, to tell an unset variable from an empty one.
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    const struct {
        const char* tmpdir;  // null: unset
        const char* taken;
    } cases[] = {{"/var/tmp/mine", "/var/tmp/mine"}, {"/", "/"}, {"", ""}, {"work/tmp", ""}, {"./tmp", ""},
                 {nullptr, ""}};
    for (const auto& c : cases) {
        if (c.tmpdir)
            setenv("TMPDIR", c.tmpdir, 1);
        else
            unsetenv("TMPDIR");
        // An empty result stands for the default folder.
        EXPECT_EQ(ql::tempDirFromEnvironment(), c.taken) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
    // Other tests in this process read the same environment, so the variable goes back to its
    // value or to being unset.
    if (before)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

}  // namespace
