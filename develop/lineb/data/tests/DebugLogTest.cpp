#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "ByteWriter.h"
#include "LooksetTestSupport.h"

namespace devlibb::test {
namespace {

using DebugLogTest = LogFolder;

TEST_F(DebugLogTest, LinesAreStampedAndTheFirstOfTheProcessEmptiesTheFile)
{
    // Puts an old line in the file first. The pattern must match the whole text, so a leftover
    // line would make it fail.
    std::filesystem::create_directories(m_root + "/panoquilt");
    std::ofstream(LooksetDebugLog::Process().LogPath()) << "left from before\n";
    DebugLog(nullptr, "first %d", 7);
    DebugLog(nullptr, "second");
    std::string text = LogText();
    std::regex line("#\\d\\d/\\d\\d,\\d\\d:\\d\\d:\\d\\d  first 7\n#\\d\\d/\\d\\d,\\d\\d:\\d\\d:\\d\\d  second\n");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST_F(DebugLogTest, TheFirstDumpEmptiesTheFileAgainAndPadsItsLastRow)
{
    DebugLog(nullptr, "before the dump");
    // The zero byte inside the data is why the length is passed as 20. The second row then holds
    // 51 52 00 54, and the zero is shown as a dot.
    const char data[] = "ABCDEFGHIJKLMNOPQR\0T";
    DebugDump(nullptr, 0, data, 20, "title %s", "x");
    std::string text = LogText();
    ASSERT_EQ(text.find("before the dump"), std::string::npos);
    size_t rows = text.find('\n') + 1;
    EXPECT_TRUE(std::regex_match(text.substr(0, rows), std::regex("#\\d\\d/\\d\\d,\\d\\d:\\d\\d:\\d\\d  title x\n")));
    EXPECT_EQ(text.substr(rows),
              "  0000 : 41424344 45464748 494a4b4c 4d4e4f50  | ABCDEFGHIJKLMNOP\n"
              "  0010 : 51520054                             | QR.T\n");
    // The bars stand in one column.
    size_t second = text.find("  0010");
    // Compares the bar's distance from the start of each row, so the short row must be padded to
    // the width of a full one.
    EXPECT_EQ(text.find('|', rows) - rows, text.find('|', second) - second);
}

TEST_F(DebugLogTest, AnEmptyDumpWritesOnlyItsLine)
{
    DebugDump(nullptr, 0, nullptr, 0, "nothing");
    EXPECT_TRUE(std::regex_match(LogText(), std::regex("#[^\n]*  nothing\n")));
}

TEST_F(DebugLogTest, TheLogIsPrivateAndNeverFollowsALink)
{
    DebugLog(nullptr, "one");
    struct stat info{};
    ASSERT_EQ(stat(LooksetDebugLog::Process().LogPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::string victim = m_root + "/victim";
    std::ofstream(victim) << "keep";
    std::filesystem::remove(LooksetDebugLog::Process().LogPath());
    // A link now stands under the log's name. Both the log writer and DebugWriteFile must refuse
    // it, or the target would change.
    ASSERT_EQ(symlink(victim.c_str(), LooksetDebugLog::Process().LogPath().c_str()), 0);
    LooksetDebugLog::Process().Configure();
    DebugLog(nullptr, "two");
    DebugWriteFile(nullptr, "debug.log", "xx", 2);
    std::ifstream in(victim);
    std::string kept;
    in >> kept;
    // The file was written without a line end, so appended text would join the word and also be
    // noticed.
    EXPECT_EQ(kept, "keep");
}

TEST_F(DebugLogTest, NothingIsWrittenUnlessAskedFor)
{
    setenv("PANOQUILT_LOOKSET_LOG", "0", 1);
    LooksetDebugLog::Process().Configure();
    DebugLog(nullptr, "quiet");
    DebugWriteFile(nullptr, "Params4Camera", "x", 1);
    // With logging off not even the folder is made.
    EXPECT_FALSE(std::filesystem::exists(m_root + "/panoquilt"));
}

TEST_F(DebugLogTest, AFolderThatCannotBeMadeLosesTheLinesQuietly)
{
    std::ofstream(m_root + "/file") << "x";
    // A plain file serves as the state folder, so no folder can be created below it. Reaching the
    // end is the whole check.
    setenv("XDG_STATE_HOME", (m_root + "/file").c_str(), 1);
    LooksetDebugLog::Process().Configure();
    DebugLog(nullptr, "lost");
    DebugDump(nullptr, 0, "ab", 2, "lost");
    SUCCEED();
}

TEST_F(DebugLogTest, WrittenFilesGoBesideTheLog)
{
    DebugWriteFile(nullptr, "Params4Camera", "abc", 3);
    EXPECT_EQ(qltest::readFileText(m_root + "/panoquilt/Params4Camera"), "abc");
    DebugWriteFile(nullptr, "../escape", "abc", 3);
    EXPECT_FALSE(std::filesystem::exists(m_root + "/escape"));
}

}  // namespace
}  // namespace devlibb::test
