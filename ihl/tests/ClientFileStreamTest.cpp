/*
 * Runs the file streams against a real file in the private temporary folder. The fixture writes
 * ten bytes with the values 1 to 10 and makes the file reference before each test; afterwards it
 * removes the file and checks that no memory block is left. The tests look at the file's size and
 * content as well as at the returned statuses, because opening, seeking and disposing can each
 * change the file itself.
 */
#include "ihlStreams.h"
#include "memory/qlHandleMemory.h"
#include "temp/qlTempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "StreamCalls.h"

namespace {

namespace st = streamtest;
namespace fs = std::filesystem;

// Keeps the reports in the order they arrive; the answer is what the callback returns to the
// library as its status.
struct ProgressLog {
    std::vector<std::pair<uintptr_t, uint16_t>> calls;
    qllStatus answer = 0;
};

// The callback reaches the log through this pointer because its user data is itself under test. It
// does not check for null, so the pointer must be set before a stream reports.
ProgressLog* g_log = nullptr;

void logProgress(uintptr_t userData, uint16_t code, qllStatus* status)
{
    g_log->calls.emplace_back(userData, code);
    *status = g_log->answer;
}

class ClientFileStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_live = qlMemTestLiveBlocks();
        // The test's name in the path keeps the tests from sharing a file.
        m_path = ql::privateTempFolder() + "/client-file-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        writeFile(st::pattern(10));
        // The file must be written first, since a reference to a missing path is refused.
        ASSERT_EQ(ihl_MakeFileRef(m_path.c_str(), &m_ref), 0);
    }
    void TearDown() override
    {
        // Removing a file that is already gone is no error, so tests may delete it themselves.
        fs::remove(m_path);
        qlMemTestClearFailure();
        EXPECT_EQ(qlMemTestLiveBlocks(), m_live);
    }

    void writeFile(const std::vector<uint8_t>& bytes)
    {
        // The temporary stream truncates the file on opening and closes it at the end of the
        // statement, so the bytes can be read by the next one.
        std::ofstream(m_path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    uintmax_t fileSize() const { return fs::file_size(m_path); }

    qllStream* make(const ihl_ProgressCallBackInfo* info = nullptr)
    {
        qllStream* s = nullptr;
        EXPECT_EQ(IHL_CreateQllFileStream(&m_ref, info, &s), 0);
        return s;
    }

    std::string m_path;
    FSRef m_ref{};

private:
    uint32_t m_live = 0;
};

TEST_F(ClientFileStream, ReadsPastTheEndDeliverTheRestThenNothing)
{
    qllStream* s = make();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->progressMode, QLL_PROGRESS_NONE) << "no progress information means mode 1";
    uint8_t bytes[16] = {};
    st::Transfer r = st::read(s, bytes, 16);  // a closed stream opens itself for reading
    EXPECT_EQ(r.count, 10u);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(bytes[9], 10);
    r = st::read(s, bytes, 16);
    EXPECT_EQ(r.count, 0u);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(IHL_DisposeQllStream(s), 0);
    EXPECT_TRUE(fs::exists(m_path)) << "disposing keeps the file";
}

TEST_F(ClientFileStream, SeekBeyondTheEndExtendsOnlyAStreamOpenForWriting)
{
    qllStream* s = make();
    ASSERT_EQ(st::open(s, QLL_OPEN_READ), 0);
    EXPECT_EQ(st::seek(s, QLL_SEEK_START, 100), IHL_STRM_CANNOT_SEEK);
    EXPECT_EQ(fileSize(), 10u);

    // The stream is opened again without a close in between, here and below.
    ASSERT_EQ(st::open(s, QLL_OPEN_READ_WRITE), 0);
    EXPECT_EQ(fileSize(), 10u) << "mode 2 keeps the content";
    EXPECT_EQ(st::seek(s, QLL_SEEK_START, 100), 0);
    EXPECT_EQ(fileSize(), 100u);
    EXPECT_EQ(st::tell(s), 100u);
    // 100 - 30 gives 70; the next seek of 40 reaches 110 and extends the file by 10 bytes.
    EXPECT_EQ(st::seek(s, QLL_SEEK_END, -30), 0);
    EXPECT_EQ(st::tell(s), 70u);
    EXPECT_EQ(st::seek(s, QLL_SEEK_CURRENT, 40), 0);
    EXPECT_EQ(fileSize(), 110u);
    EXPECT_EQ(st::seek(s, QLL_SEEK_START, -5), 0) << "a negative offset from the start counts as 0";
    EXPECT_EQ(st::tell(s), 0u);
    // Unlike the negative offset from the start, a step back from position 0 is refused.
    EXPECT_EQ(st::seek(s, QLL_SEEK_CURRENT, -1), IHL_STRM_CANNOT_SEEK);

    ASSERT_EQ(st::open(s, QLL_OPEN_WRITE), 0);
    EXPECT_EQ(fileSize(), 0u) << "mode 3 starts the file anew";
    EXPECT_EQ(st::open(s, 4), IHL_STRM_BAD_ARGUMENT);
    uint8_t byte = 0;
    EXPECT_EQ(st::read(s, &byte, 1).count, 0u) << "after a refused open the stream is closed and reopens itself";
    ihl_DisposeStream(s, 1);
    EXPECT_FALSE(fs::exists(m_path)) << "the general disposal with flag 1 deletes the file";
}

TEST_F(ClientFileStream, ImplicitOpensNeverTruncate)
{
    // Round 0 writes, round 1 seeks and round 2 tells, each on a stream that was never opened. The
    // file is written anew each time because round 0 alters it.
    for (int operation = 0; operation < 3; ++operation) {
        writeFile(st::pattern(10));
        qllStream* s = make();
        if (operation == 0)
            EXPECT_EQ(st::write(s, st::pattern(2, 0xA0)).count, 2u);
        else if (operation == 1)
            EXPECT_EQ(st::seek(s, QLL_SEEK_START, 4), 0);
        else
            EXPECT_EQ(st::tell(s), 0u);
        st::close(s);
        EXPECT_EQ(fileSize(), 10u) << operation;
        st::open(s, QLL_OPEN_READ);
        const std::vector<uint8_t> back = st::readAll(s, 10);
        // The write covers bytes 0 and 1 only, so byte 2 must still be 3 in all rounds, while byte
        // 0 becomes 0xA0 in the first.
        EXPECT_EQ(back[2], 3) << operation;
        EXPECT_EQ(back[0], operation == 0 ? 0xA0 : 1) << operation;
        IHL_DisposeQllStream(s);
    }
}

TEST_F(ClientFileStream, MissingFileFailsToOpenAndTheWriteOfAReadOnlyFileFails)
{
    qllStream* s = make();
    // Removed only after the stream was made, so the constructor succeeds and the failure shows at
    // the first open.
    fs::remove(m_path);
    EXPECT_EQ(st::open(s, QLL_OPEN_READ), IHL_STRM_CANNOT_OPEN);
    uint8_t byte = 1;
    EXPECT_EQ(st::read(s, &byte, 1).status, IHL_STRM_CANNOT_OPEN);
    EXPECT_EQ(st::write(s, &byte, 1).status, IHL_STRM_CANNOT_OPEN);
    EXPECT_EQ(st::seek(s, QLL_SEEK_START, 0), IHL_STRM_CANNOT_OPEN);
    EXPECT_EQ(st::tell(s), 0u);
    IHL_DisposeQllStream(s);

    writeFile(st::pattern(4));
    s = make();
    ASSERT_EQ(st::open(s, QLL_OPEN_READ), 0);
    // A stream opened for reading is not reopened for the write; the write fails and reports no
    // bytes.
    const st::Transfer w = st::write(s, &byte, 1);
    EXPECT_EQ(w.status, IHL_STRM_WRITE_FAILED);
    EXPECT_EQ(w.count, 0u);
    IHL_DisposeQllStream(s);
}

TEST_F(ClientFileStream, ProgressIsForwardedToTheClientWithItsUserData)
{
    ProgressLog log;
    g_log = &log;
    const ihl_ProgressCallBackInfo info{QLL_PROGRESS_EVERY_STEP, logProgress, 0xC0FFEE};
    qllStream* s = make(&info);
    EXPECT_EQ(s->progressMode, QLL_PROGRESS_EVERY_STEP);
    EXPECT_EQ(qllReportProgress(s, 50), 0);
    log.answer = 7;
    // Completion reaches the client as code 100, which the log confirms below.
    EXPECT_EQ(qllReportCompletion(s), 7) << "the client's status stops the work";
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0], std::make_pair(uintptr_t{0xC0FFEE}, uint16_t{50}));
    EXPECT_EQ(log.calls[1].second, 100);
    IHL_DisposeQllStream(s);

    const ihl_ProgressCallBackInfo silent{QLL_PROGRESS_EVERY_STEP, nullptr, 1};
    s = make(&silent);
    EXPECT_EQ(qllReportProgress(s, 10), 0) << "without a client function the status stays 0";
    IHL_DisposeQllStream(s);
    // The log is a local of this test, so the pointer must not outlive it.
    g_log = nullptr;
}

TEST_F(ClientFileStream, ConstructorChecksItsArgumentsAndLeavesNothingOnFailure)
{
    // Starts as a non-null value, so the check after the refused call proves that the result is
    // cleared.
    qllStream* s = reinterpret_cast<qllStream*>(this);
    EXPECT_EQ(IHL_CreateQllFileStream(&m_ref, nullptr, nullptr), IHL_STRM_NULL_POINTER);
    EXPECT_EQ(IHL_CreateQllFileStream(nullptr, nullptr, &s), IHL_STRM_NULL_POINTER);
    EXPECT_EQ(s, nullptr);
    // Fails the first and then the second allocation; the fixture's count shows whether anything
    // was left over.
    for (uint32_t step = 0; step < 2; ++step) {
        qlMemTestFailAfter(step);
        EXPECT_EQ(IHL_CreateQllFileStream(&m_ref, nullptr, &s), IHL_STRM_OUT_OF_MEMORY) << step;
    }
    FSRef ref{};
    EXPECT_EQ(ihl_MakeFileRef((m_path + ".none").c_str(), &ref), IHL_FSREF_NOT_FOUND);
    EXPECT_EQ(ihl_MakeFileRef(nullptr, &ref), IHL_FSREF_BAD_PATH);
    EXPECT_EQ(IHL_DisposeQllStream(nullptr), IHL_STRM_NULL_POINTER);
}

}  // namespace
