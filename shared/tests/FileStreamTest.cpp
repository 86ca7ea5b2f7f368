/*
 * Drives file streams through their hooks on real files and compares statuses, positions and
 * counts with what the file system then shows. Each fixture test works in a folder inside the
 * process's private temporary folder, emptied between tests. The last test covers streams that
 * make their own temporary file, and also checks that disposing gives back every memory block.
 */
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"
#include "temp/qlTempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "StreamCalls.h"

namespace {

namespace st = streamtest;
namespace fs = std::filesystem;

class FileStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = ql::privateTempFolder() + "/file-stream-test";
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string path(const char* name) const { return m_folder + "/" + name; }

    static void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes
        // it, so the bytes are in the file before a stream opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

private:
    std::string m_folder;
};

TEST_F(FileStream, OpenReportsBadModesAndMissingFiles)
{
    qllStream* s = qlCreateFileStream(path("missing").c_str(), 1, 1, nullptr);
    ASSERT_NE(s, nullptr) << "creation modes other than 3 do not look at the file";
    // The mode is wrong and the file is missing; the mode is what gets reported.
    EXPECT_EQ(st::open(s, 5), QL_STREAM_BAD_MODE);
    // QL_STREAM_FILE_BASE plus QL_FS_NOT_FOUND.
    EXPECT_EQ(st::open(s, QLL_OPEN_READ), 0x30000 - 43);
    uint8_t byte = 0;
    EXPECT_NE(st::read(s, &byte, 1).status, 0) << "a stream that failed to open stays closed";
    EXPECT_EQ(st::close(s), 0);
    qlDisposeFileStream(s, 0);
    EXPECT_FALSE(fs::exists(path("missing")));

    // One character over the limit of 255.
    EXPECT_EQ(qlCreateFileStream(std::string(256, 'x').c_str(), 1, 1, nullptr), nullptr);
    EXPECT_EQ(qlCreateFileStream(nullptr, 1, 1, nullptr), nullptr);
}

TEST_F(FileStream, ReplacingCreatesAnEmptyFileInPlaceOfAFileOrLink)
{
    writeFile(path("target"), st::pattern(10));
    writeFile(path("elsewhere"), st::pattern(10));
    fs::create_symlink(path("elsewhere"), path("link"));
    // Three starting points: a regular file with content, a symbolic link, and a name that does
    // not exist yet.
    for (const char* name : {"target", "link", "fresh"}) {
        qllStream* s = qlCreateFileStream(path(name).c_str(), QL_FILE_REPLACE, 1, nullptr);
        ASSERT_NE(s, nullptr) << name;
        // symlink_status does not follow links, so "link" passes only if the link itself gave way
        // to a file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path(name)))) << name;
        EXPECT_EQ(fs::file_size(path(name)), 0u) << name;
        qlDisposeFileStream(s, 0);
    }
    EXPECT_EQ(fs::file_size(path("elsewhere")), 10u) << "the link's target is never written through";
}

TEST_F(FileStream, ReadsComeUpShortAtTheEndWithoutAnError)
{
    writeFile(path("data"), st::pattern(10));
    qllStream* s = qlCreateFileStream(path("data").c_str(), 1, 1, nullptr);
    ASSERT_EQ(st::open(s, QLL_OPEN_READ), 0);
    // Position 6 of 10 leaves 4 bytes, the first of them 7, so the read of 8 below comes up short.
    EXPECT_EQ(st::seek(s, QLL_SEEK_START, 6), 0);
    uint8_t bytes[8] = {};
    st::Transfer r = st::read(s, bytes, 8);
    EXPECT_EQ(r.count, 4u);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(bytes[0], 7);
    r = st::read(s, bytes, 8);
    EXPECT_EQ(r.count, 0u);
    EXPECT_EQ(r.status, 0);

    // The same position at the end that gave the plain read a count of 0 and status 0 is an error
    // for an exact read.
    EXPECT_EQ(qlStreamReadExact(s, bytes, 4), QL_STREAM_END_OF_FILE);
    st::seek(s, QLL_SEEK_END, -2);
    // A filler other than 0 tells zero-filled bytes from untouched ones; bytes[4] lies beyond the
    // 4 asked for and must keep it.
    std::fill(std::begin(bytes), std::end(bytes), 0xEE);
    EXPECT_EQ(qlStreamReadExact(s, bytes, 4), QL_STREAM_END_OF_FILE);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(bytes[1], 10);
    EXPECT_EQ(bytes[2], 0) << "the missing bytes read as zeros, not as what the buffer held";
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[4], 0xEE);
    EXPECT_NE(st::write(s, bytes, 1).status, 0) << "a file opened for reading takes no writes";
    qlDisposeFileStream(s, 0);
}

TEST_F(FileStream, SeekPastTheEndExtendsOnlyWritableFiles)
{
    writeFile(path("data"), st::pattern(10));
    qllStream* s = qlCreateFileStream(path("data").c_str(), 1, 1, nullptr);
    ASSERT_EQ(st::open(s, QLL_OPEN_READ), 0);
    EXPECT_EQ(st::seek(s, QLL_SEEK_END, 1000), QL_STREAM_END_OF_FILE);
    EXPECT_EQ(fs::file_size(path("data")), 10u);

    // Opened again with no close between: the stream takes on the new mode.
    ASSERT_EQ(st::open(s, QLL_OPEN_READ_WRITE), 0);
    EXPECT_EQ(st::seek(s, QLL_SEEK_END, 1000), 0);
    // The end at 10 plus 1000; the file has grown to match before anything is written there.
    EXPECT_EQ(st::tell(s), 1010u);
    EXPECT_EQ(fs::file_size(path("data")), 1010u);
    EXPECT_EQ(st::seek(s, QLL_SEEK_END, -1010), 0);
    EXPECT_EQ(st::tell(s), 0u);
    // QL_STREAM_FILE_BASE plus QL_FS_POSITION_ERROR; a refused seek leaves the position where it
    // was.
    EXPECT_EQ(st::seek(s, QLL_SEEK_CURRENT, -1), 0x30000 - 40);
    EXPECT_EQ(st::tell(s), 0u);
    EXPECT_EQ(st::readAll(s, 10), st::pattern(10)) << "modes 1 and 2 keep the content";

    ASSERT_EQ(st::open(s, QLL_OPEN_WRITE), 0);
    EXPECT_EQ(fs::file_size(path("data")), 0u) << "mode 3 starts the file anew";
    EXPECT_EQ(st::write(s, st::pattern(3)).count, 3u);
    EXPECT_EQ(st::tell(s), 3u);
    qlDisposeFileStream(s, 0);
    // Disposing closes the open stream, and flag 0 keeps the file with its 3 bytes.
    EXPECT_EQ(fs::file_size(path("data")), 3u);
}

// Lists just the .tmp files, the extension qlMakeTempFileName gives, so the fixture's own folder
// does not count.
std::vector<fs::path> temporaryFiles()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(ql::privateTempFolder()))
        if (entry.path().extension() == ".tmp")
            files.push_back(entry.path());
    return files;
}

TEST_F(FileStream, TemporaryFileStreamsLiveInThePrivateFolderAndGoWithTheirFlag)
{
    // Taken before any stream exists; the count must return to it whichever flag was used.
    const uint32_t live = qlMemTestLiveBlocks();
    for (int16_t deleteFlag : {0, 1}) {
        const size_t before = temporaryFiles().size();
        qllStream* s = qlCreateTempFileStream(1, nullptr);
        ASSERT_NE(s, nullptr);
        const std::vector<fs::path> files = temporaryFiles();
        ASSERT_EQ(files.size(), before + 1) << "the file exists from the stream's creation";
        ASSERT_EQ(st::open(s, QLL_OPEN_WRITE), 0);
        st::write(s, st::pattern(16));
        // Reopening for reading keeps the 16 bytes and starts at their beginning; asking for 32
        // shows that no more follow.
        st::open(s, QLL_OPEN_READ);
        EXPECT_EQ(st::readAll(s, 32), st::pattern(16));
        qlDisposeFileStream(s, deleteFlag);
        EXPECT_EQ(temporaryFiles().size(), before + (deleteFlag == 0 ? 1 : 0)) << deleteFlag;
        // Flag 0 leaves its file behind, so clear it here and let the next round start from none.
        for (const fs::path& file : temporaryFiles())
            fs::remove(file);
    }
    EXPECT_EQ(qlMemTestLiveBlocks(), live);
    EXPECT_EQ(qlDisposeFileStream(nullptr, 1), 0);
}

}  // namespace
