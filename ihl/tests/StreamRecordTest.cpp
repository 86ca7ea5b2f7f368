/*
 * Checks which progress reports reach a stream's callback under each mode, and that the callback's
 * status is handed back to the reporter. The streams are zeroed records with only the context,
 * mode and callback filled in. The context points at a ProgressLog, where logProgress records the
 * codes it gets and finds the status to answer with.
 */
#include "qllStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ProgressLog {
    std::vector<uint16_t> codes;
    // Written into the status of each report, to stand for a client that wants to stop.
    qllStatus answer = 0;
};

void logProgress(void* context, uint16_t code, qllStatus* status)
{
    auto* log = static_cast<ProgressLog*>(context);
    EXPECT_EQ(*status, 0) << "the consumer clears its status before reporting";
    log->codes.push_back(code);
    *status = log->answer;
}

TEST(StreamRecord, ProgressReportsFollowTheModeOfTheStream)
{
    struct Case {
        uint16_t mode;
        bool intermediate;
        bool final;
    };
    // The modes 0 and 7 behave like QLL_PROGRESS_FINAL_ONLY: an intermediate report is dropped,
    // and completion still arrives.
    const Case cases[] = {
        {QLL_PROGRESS_NONE, false, false},
        {QLL_PROGRESS_FINAL_ONLY, false, true},
        {QLL_PROGRESS_EVERY_STEP, true, true},
        {0, false, true},
        {7, false, true},
    };
    for (const Case& c : cases) {
        ProgressLog log;
        qllStream stream{};
        stream.context = &log;
        stream.progressMode = c.mode;
        stream.progress = logProgress;
        // Both calls return 0 even when the mode holds the report back, so a silent stream never
        // looks like a failed one.
        EXPECT_EQ(qllReportProgress(&stream, 40), 0);
        EXPECT_EQ(qllReportCompletion(&stream), 0);
        std::vector<uint16_t> expected;
        if (c.intermediate)
            expected.push_back(40);
        // Completion reaches the callback as code 100.
        if (c.final)
            expected.push_back(100);
        EXPECT_EQ(log.codes, expected) << "mode " << c.mode;
    }
}

TEST(StreamRecord, ProgressStatusIsHandedBackAndMissingOperationIsSkipped)
{
    ProgressLog log;
    log.answer = 0x1234;
    qllStream stream{};
    stream.context = &log;
    stream.progressMode = QLL_PROGRESS_EVERY_STEP;
    stream.progress = logProgress;
    EXPECT_EQ(qllReportProgress(&stream, 10), 0x1234);
    EXPECT_EQ(qllReportCompletion(&stream), 0x1234);

    // The mode still asks for each step; the missing callback alone makes both reports succeed
    // without a call.
    stream.progress = nullptr;
    EXPECT_EQ(qllReportProgress(&stream, 10), 0);
    EXPECT_EQ(qllReportCompletion(&stream), 0);
    EXPECT_EQ(qllReportCompletion(nullptr), 0);
}

}  // namespace
