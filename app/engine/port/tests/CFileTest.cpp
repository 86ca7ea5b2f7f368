/*
 * Checks opening, reading, writing, seeking and aborting on real files in the temporary directory.
 * The fixture gives each test a file of 100 bytes and removes it afterwards, so expected lengths
 * and positions count from 100. Written bytes are read back through the standard library, not
 * through the class under test. The large-read test replaces the file with one of about 9 MiB.
 */
#include "port/CFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

class CFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run side by side from sharing a file.
        path = fs::temp_directory_path() /
               ("cfile-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a test opens it.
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
    // Still 100: the create flag must not truncate an existing file, which would leave 10 bytes.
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
    // Past the end the position is held at the length, and the return value is the position
    // reached, not the one asked for.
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

// Photograph-sized reads go in pieces on several threads, cut where the buffer crosses
// a huge page: every byte lands where one fread would put it, a file that ends early
// gives what it has, and the next read goes on behind the bytes read.
TEST_F(CFileTest, LargeReadsMatchOneSequentialRead)
{
    const size_t size = (9u << 20) + 12345;
    std::string bytes(size, '\0');
    // Scattered values, so that a piece put at a wrong offset shows up in the comparison; a
    // repeated filler would hide it.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    constexpr size_t kHuge = size_t(2) << 20;
    const struct Case {
        long offset;
        unsigned long count;
        unsigned long expected;
        size_t lead;  // the buffer's bytes before a huge page begins
    } cases[] = {
        {100, (8ul << 20) + 7, (8ul << 20) + 7, 40},  // behind a block's header
        {100, (2ul << 20) + (1ul << 18), (2ul << 20) + (1ul << 18), 40},
        {0, (unsigned long)size, (unsigned long)size, 3},
        {4096, (unsigned long)size, (unsigned long)size - 4096, kHuge},  // runs past the end
    };
    // aligned_alloc needs a size that is a multiple of the alignment. The spare blocks leave room
    // for the lead: 9449529 / 2097152 is 4, so 6 blocks of 2 MiB are taken.
    std::unique_ptr<char, decltype(&std::free)> room(
        static_cast<char*>(std::aligned_alloc(kHuge, (size / kHuge + 2) * kHuge)), &std::free);
    ASSERT_TRUE(room);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::shareDenyWrite));
        char head[10];
        ASSERT_EQ(file.Read(head, 10), 10u);  // the stream has buffered ahead
        ASSERT_EQ(file.Seek(c.offset, CFile::begin), c.offset);
        // A huge page begins lead bytes into the buffer: with lead 3 the boundary comes after 3
        // bytes, with lead kHuge the buffer itself starts on one.
        char* got = room.get() + kHuge - c.lead;
        std::memset(got, 0, c.count);
        ASSERT_EQ(file.ReadHuge(got, c.count), c.expected);
        EXPECT_TRUE(bytes.compare(size_t(c.offset), c.expected, got, c.expected) == 0);
        char next = 0;
        const size_t after = size_t(c.offset) + c.expected;
        EXPECT_EQ(file.Read(&next, 1), after < size ? 1u : 0u);
        if (after < size) {
            EXPECT_EQ(next, bytes[after]);
        }
        file.Close();
    }
}
