/*
 * Checks where templates are placed: the positions a walk visits along each axis, and the step
 * between them that a matcher derives from its cut rectangle. The walks report positions through a
 * callback, which the tests collect in order. The step tests need no images, so the matchers get
 * null pointers and only the rectangle is set before SetTmpltShift.
 */
#include "registration/TemplateGrid.h"

#include <gtest/gtest.h>

#include <vector>

#include "registration/CTmpltMatchFine.h"
#include "registration/CTmpltMatchFstBase.h"
#include "registration/CTmpltMatchSndBase.h"

TEST(TemplateGridWalk, OuterLinesEndWithTheExtraLineUnlessTheTemplateSizeFits)
{
    // The walk starts at nearBound, which is the larger number when going backwards. From 0 to 10
    // by 3 the regular lines end at 9, and 10 is added.
    struct Case {
        int nearBound, farBound, step, size;
        bool backwards;
        std::vector<int> lines;
    } cases[] = {
        {0, 10, 3, 7, false, {0, 3, 6, 9, 10}},
        {0, 9, 3, 7, false, {0, 3, 6, 9, 9}},   // last regular line on the bound: repeated
        {0, 9, 3, 3, false, {0, 3, 6, 9}},      // ... unless the template size is the step
        {10, 0, 3, 7, true, {10, 7, 4, 1, 0}},  // backwards: the extra line on the near side
        {9, 0, 3, 3, true, {9, 6, 3, 0}},
        {5, 2, 3, 7, false, {2}},               // an inverted range still gets its line
    };
    for (const Case& c : cases) {
        std::vector<int> lines;
        WalkOuterLines(c.nearBound, c.farBound, c.step, c.size, c.backwards,
                       [&](int v) { lines.push_back(v); });
        EXPECT_EQ(lines, c.lines) << c.nearBound << ".." << c.farBound << " by " << c.step;
    }
}

TEST(TemplateGridWalk, InnerLineLandsOnItsBoundOnlyAfterASearch)
{
    std::vector<int> all;
    // The callback's result tells whether a search took place. After 8 the next step, 12, would
    // pass the bound, so the walk moves to 10 instead, provided 8 was searched.
    WalkInnerLine(0, 10, 4, [&](int v) { all.push_back(v); return true; });
    EXPECT_EQ(all, (std::vector<int>{0, 4, 8, 10}));

    std::vector<int> skippedLast;  // the position before the bound skipped: no placement
    WalkInnerLine(0, 10, 4, [&](int v) { skippedLast.push_back(v); return v != 8; });
    EXPECT_EQ(skippedLast, (std::vector<int>{0, 4, 8}));

    // A regular position already on the bound is not visited twice, unlike an outer line.
    std::vector<int> onBound;
    WalkInnerLine(0, 8, 4, [&](int v) { onBound.push_back(v); return true; });
    EXPECT_EQ(onBound, (std::vector<int>{0, 4, 8}));
}

TEST(TemplateGridStep, CoarseAndFineStepsFollowTheCutRectangle)
{
    CTmpltMatchFstBase coarse0(nullptr, nullptr, CSize(7, 7), 0, CSize(0, 0));
    CTmpltMatchFstBase coarse1(nullptr, nullptr, CSize(7, 7), 1, CSize(0, 0));
    CTmpltMatchFine fine0(nullptr, nullptr, CSize(9, 9), 0, CSize(0, 0));
    CTmpltMatchFine fine1(nullptr, nullptr, CSize(9, 9), 1, CSize(0, 0));
    // The expected steps fit a share of each side with a lower limit: coarse width / 3 but at
    // least 3 and height / 7 but at least 5, so 12 x 70 gives 4 and 10. Fine uses 9 and 18, with
    // limits 6 and 10. Direction 1 swaps the axes.
    struct Case {
        CTmpltMatch* matcher;
        const char* name;
        int width, height;
        CSize step;
    } cases[] = {
        {&coarse0, "coarse side by side", 8, 34, {3, 5}},
        {&coarse0, "coarse side by side", 9, 35, {3, 5}},
        {&coarse0, "coarse side by side", 12, 70, {4, 10}},
        {&coarse1, "coarse one above the other", 34, 8, {5, 3}},
        {&coarse1, "coarse one above the other", 70, 12, {10, 4}},
        {&fine0, "fine side by side", 53, 179, {6, 10}},
        {&fine0, "fine side by side", 54, 180, {6, 10}},
        {&fine0, "fine side by side", 63, 198, {7, 11}},
        {&fine1, "fine one above the other", 198, 63, {11, 7}},
        {&fine1, "fine one above the other", 179, 53, {10, 6}},
    };
    for (const Case& c : cases) {
        // The offset origin makes right and bottom differ from width and height, so a step taken
        // from the wrong pair shows.
        c.matcher->m_rectCut = CRect(10, 20, 10 + c.width, 20 + c.height);
        c.matcher->SetTmpltShift();
        EXPECT_EQ(c.matcher->m_sizeTmpltShift, c.step) << c.name << " " << c.width << "x" << c.height;
    }

    CTmpltMatchSndBase other(nullptr, nullptr, CSize(7, 7), 2, CSize(0, 0));
    other.m_sizeTmpltShift = CSize(4, 4);
    other.m_rectCut = CRect(0, 0, 50, 50);
    other.SetTmpltShift();
    EXPECT_EQ(other.m_sizeTmpltShift, CSize(4, 4));  // another direction keeps the step
}
