// Progress splitting over passes and the two sample-format stages.
#include <gtest/gtest.h>

#include <vector>

#include "DevStage.h"
#include "PlugInFolder.h"

namespace devtest {
namespace {

using namespace devlib;

// The stream carries a pointer to its own recorder, so a Recorder must stay where it is while a
// stage uses it; the stream of a copy would still report into the first one.
struct Recorder {
    std::vector<int> reports;
    qllStream stream{};
    explicit Recorder(uint16_t mode)
    {
        stream.context = this;
        stream.reserved2 = 2;
        stream.progressMode = mode;
        stream.progress = [](void* c, uint16_t p, qllStatus* s) {
            static_cast<Recorder*>(c)->reports.push_back(p);
            *s = 0;
        };
    }
};

void Report(qllStream* stage, int percent)
{
    qllStatus status = 0;
    stage->progress(stage->context, static_cast<uint16_t>(percent), &status);
}

TEST(ProgressStage, ThreePassesShareOneRisingReport)
{
    Recorder final(3);
    int32_t status = 0;
    // Each stage is given the one before it, and all three report to the same final stream. They
    // are all created before the first report, so the number of passes is settled by then.
    qllStream* first = qlDevCreateProgressStage(nullptr, &final.stream, 7, &status);
    qllStream* second = qlDevCreateProgressStage(first, &final.stream, 7, &status);
    qllStream* third = qlDevCreateProgressStage(second, &final.stream, 7, &status);
    for (qllStream* stage : {first, second, third}) {
        // Each pass runs from 0 to 100 by itself. Handed on unchanged, the reports would fall back
        // to 0 twice.
        for (int p = 0; p <= 100; ++p)
            Report(stage, p);
    }
    ASSERT_FALSE(final.reports.empty());
    EXPECT_EQ(final.reports.front(), 0);
    int hundreds = 0;
    for (size_t i = 0; i < final.reports.size(); ++i) {
        // 100 is not a multiple of the step 7, the last one being 98, so the end counts as an
        // exception.
        EXPECT_TRUE(final.reports[i] % 7 == 0 || final.reports[i] == 100) << final.reports[i];
        if (i > 0) {
            EXPECT_GT(final.reports[i], final.reports[i - 1]);
        }
        hundreds += final.reports[i] == 100;
    }
    EXPECT_EQ(hundreds, 1);
    EXPECT_EQ(final.reports.back(), 100);
    // Newest first, so no stage is left behind that was built on a disposed one.
    for (qllStream* stage : {third, second, first})
        EXPECT_EQ(qlDevDisposeProgressStage(stage), 0);
}

TEST(ProgressStage, ModesTwoAndOne)
{
    for (uint16_t mode : {2, 1}) {
        Recorder final(mode);
        int32_t status = 0;
        qllStream* stage = qlDevCreateProgressStage(nullptr, &final.stream, 1, &status);
        for (int p = 0; p <= 100; p += 10)
            Report(stage, p);
        // Mode 2 hands on nothing but the final 100, and mode 1 nothing at all.
        EXPECT_EQ(final.reports, mode == 2 ? std::vector<int>{100} : std::vector<int>{});
        qlDevDisposeProgressStage(stage);
    }
    EXPECT_EQ(qlDevDisposeProgressStage(nullptr), 98);
}

TEST(SampleStages, SixteenToEightKeepsTheHighByte)
{
    MemStream out;
    qlBaseFullViewProperties description{};
    description.view.width = 1;
    int32_t status = 0;
    qllStream* stage = qlDevCreate16To8WriteStage(nullptr, out.get(), &description, &status);
    ASSERT_NE(stage, nullptr);
    const uint16_t row[] = {0x12AB, 0xFF00, 0x0001};
    uint32_t length = sizeof row;
    qllStatus s = 0;
    stage->write(stage->context, row, &length, &s);
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0x12, 0xFF, 0x00}));
    qlDevDisposeSimpleStage(stage);
}

TEST(SampleStages, OneBitGreyBecomesBlackAndWhite)
{
    MemStream out;
    qllStream* stage = qlDevCreateGreyToRgbWriteStage(out.get(), 8, 1, 0);
    ASSERT_NE(stage, nullptr);
    const uint8_t byte = 0x80;
    uint32_t length = 1;
    qllStatus s = 0;
    stage->write(stage->context, &byte, &length, &s);
    // One byte holds eight pixels, the first in its top bit. The set bit comes out black and the
    // seven clear ones white, three bytes a pixel.
    std::vector<uint8_t> expected(24, 255);
    expected[0] = expected[1] = expected[2] = 0;
    EXPECT_EQ(out.Bytes(), expected);
    // The length counts the grey bytes taken in, not the 24 bytes written out.
    EXPECT_EQ(length, 1u);
    qlDevDisposeGreyToRgbWriteStage(stage);
    EXPECT_EQ(qlDevCreateGreyToRgbWriteStage(out.get(), 8, 3, 0), nullptr);
}

}  // namespace
}  // namespace devtest
