// The stage framework: rings of lines, window sizing along the graph, and the pull protocol.
#include <gtest/gtest.h>

#include "support/TestStages.h"

using namespace rawtest;

namespace {

// Runs stages with simple arithmetic, so that every pulled value and every computed line can be
// predicted. The source value y x 1000 + x names its own line and column, which makes a line taken
// from the wrong place show up. Inputs are connected first, then the window sizes spread from the
// output stage to its inputs, and only then are lines pulled one after another. The source counts
// what it computes, which shows whether lines are reused.
int32_t lineValue(int x, int y)
{
    return y * 1000 + x;
}

TEST(ImgData, ARingOfFiveLinesRotatesItsOldestLineToTheNewest)
{
    qlcImgData d("plane", 4, 4);
    EXPECT_EQ(d.GetLineData(0), nullptr);
    EXPECT_EQ(d.AllocLines(0), 96);
    ASSERT_EQ(d.AllocLines(5), 0);
    EXPECT_EQ(d.AllocLines(9), 0) << "a second allocation changes nothing";
    // Five lines hold offsets -2 to 2 around the current one; offsets beyond them give null.
    EXPECT_EQ(d.RingLines(), 5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d.GetLineData(-2)) % 8, 0u);
    EXPECT_EQ(d.GetLineData(3), nullptr);
    EXPECT_EQ(d.GetLineData(-3), nullptr);
    int32_t* oldest = d.GetLineData(-2);
    // Only the order of the lines changes: the oldest buffer comes back as the newest, ready to be
    // overwritten, and no samples move.
    EXPECT_EQ(d.Advance(), oldest);
    EXPECT_EQ(d.GetLineData(2), oldest);
}

TEST(ImgProc, SizesWindowsFromTheOutputStageDown)
{
    const qlcImgLayout l = layoutOf(8, 40, 0, 7);
    FunctionStage c(1, l, lineValue);
    VerticalSumStage b(l, 3);
    VerticalSumStage a(l, 5);
    VerticalSumStage out(l, 1);
    b.AddInput(&c);
    a.AddInput(&b);
    out.AddInput(&a);
    // Sizing starts here, so all inputs must be connected by now.
    out.AttachRawInfo(nullptr);
    EXPECT_EQ(out.WindowLines(), 0);
    EXPECT_EQ(a.WindowLines(), 0);
    // The window is last offset less first, one fewer than the lines held. The five-line sum needs
    // -2 to 2 of b, hence 4; b reaches one line further each way into c, hence -3 to 3 and 6.
    EXPECT_EQ(b.WindowLines(), 4);
    EXPECT_EQ(b.FirstOffset(), -2);
    EXPECT_EQ(c.WindowLines(), 6);
    EXPECT_EQ(c.FirstOffset(), -3);
    EXPECT_EQ(c.LastOffset(), 3);
}

TEST(ImgProc, PulledLinesEqualAPlainComputationOverTheWholeImage)
{
    const qlcImgLayout l = layoutOf(6, 30, 0, 5);
    FunctionStage src(1, l, lineValue);
    VerticalSumStage v3(l, 3);
    VerticalSumStage v5(l, 5);
    v3.AddInput(&src);
    v5.AddInput(&v3);
    const auto lines = pullLines(v5, 4, 20);
    ASSERT_EQ(lines.size(), 17u);
    for (int y = 4; y <= 20; ++y)
        for (int x = 0; x < 6; ++x) {
            int32_t expected = 0;
            for (int j = -2; j <= 2; ++j)
                for (int k = -1; k <= 1; ++k)
                    expected += lineValue(x, y + j + k);
            EXPECT_EQ(lines[size_t(y - 4)][size_t(x)], expected) << x << "," << y;
        }
    EXPECT_EQ(src.computed, 7 + 16) << "every line once: the first window, then one per pull";
}

TEST(ImgProc, TwoConsumersOfOneInputAdvanceItOnce)
{
    const qlcImgLayout l = layoutOf(4, 20, 0, 3);
    FunctionStage src(1, l, lineValue);
    VerticalSumStage left(l, 3), right(l, 3), out(l, 1);
    left.AddInput(&src);
    right.AddInput(&src);
    out.AddInput(&left);
    out.AddInput(&right);
    pullLines(out, 2, 10);
    EXPECT_EQ(src.computed, 3 + 8);
    EXPECT_EQ(src.CurrentLine(), 10);
    EXPECT_EQ(src.GetLine(10), 0) << "the line it holds";
}

TEST(ImgProc, RefusesPullsBeforeStartAndAnEleventhInput)
{
    const qlcImgLayout l = layoutOf(4, 10, 0, 3);
    FunctionStage src(1, l, lineValue);
    VerticalSumStage s(l);
    // Without a start there is no current line to advance from, so the pull is refused with status
    // 8.
    EXPECT_EQ(s.GetLine(3), 8);
    // The same stage may fill several slots; ten is the limit, and the refused eleventh leaves the
    // tenth in place.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.AddInput(&src), 0);
    EXPECT_EQ(s.AddInput(&s), 7);
    EXPECT_EQ(s.Input(9), &src);
    EXPECT_EQ(s.GetLineData(0, 10), nullptr);
    EXPECT_EQ(s.GetLineData(0, 1), nullptr) << "an absent plane";
}

TEST(ImgProc, AnOutputStageWithoutConsumersKeepsOneLine)
{
    const qlcImgLayout l = layoutOf(4, 10, 0, 3);
    FunctionStage src(1, l, lineValue);
    src.AttachRawInfo(nullptr);
    ASSERT_EQ(src.StartAt(0), 0);
    EXPECT_EQ(src.Plane(0)->RingLines(), 1);
    EXPECT_EQ(src.FirstOffset(), 0);
    EXPECT_EQ(src.LastOffset(), 0);
}

TEST(ImgProc, AStageAtAnotherScaleMapsItsLinesToTheSensor)
{
    qlcImgLayout l = layoutOf(4, 100, 0, 3, 12, 60);
    VerticalSumStage s(l, 1);
    s.SetScale(2048);
    // Without a RAW object the sensor top is 0 and the crop flag off.
    EXPECT_EQ(s.MapLine(12), 0);
    EXPECT_EQ(s.MapLine(13), (1 * 4096 + 1024) / 2048);
    EXPECT_EQ(s.MapLine(20), (8 * 4096 + 1024) / 2048);
}

}  // namespace
