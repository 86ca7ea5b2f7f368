// The layouts of an EC223 develop: scaled, narrowed to the requested rectangle with its
// partial-area decision, and widened by the stages' margins.
#include <gtest/gtest.h>

#include "qlEC223Layouts.h"

// Fields of packed records are compared by value (+field): a reference to one may be misaligned.

using namespace ec223;

namespace {

qlcImgLayout frame()
{
    return {34, 4000, 3000, 0, 0, 0, 0, 3999, 2999, 5, 6, 7, 8, {0, 0, 0, 0}};
}

TEST(EC223Layouts, ARequestAtAScaleNarrowsTheScaledFrame)
{
    qlcImgLayout l = frame();
    qlScaleLayout(1024, l);
    EXPECT_EQ(+l.width, 1000);
    EXPECT_EQ(+l.height, 750);
    int16_t partial = -1;
    ASSERT_EQ(qlSetRequestArea(0, 999, 0, 749, &partial, l), 0);
    EXPECT_EQ(+l.left, 0);
    EXPECT_EQ(+l.right, 999);
    EXPECT_EQ(+l.bottom, 749);
    EXPECT_EQ(partial, 0);
    EXPECT_EQ(+l.left2, 5) << "the second area stays";

    // An area not at the origin scales its start and its extent: 1001 x 1024 / 4096 = 250.25.
    qlcImgLayout offset = {34, 4000, 3000, 0, 0, 10, 20, 1010, 1020, 0, 0, 0, 0, {0, 0, 0, 0}};
    qlScaleLayout(1024, offset);
    EXPECT_EQ(+offset.left, 3);   // 10 x 1024 / 4096 = 2.5 rounds to 3
    EXPECT_EQ(+offset.right, 3 + 250 - 1);
    EXPECT_EQ(+offset.top, 5);
    EXPECT_EQ(+offset.bottom, 5 + 250 - 1);
}

TEST(EC223Layouts, ThePartialAreaDecision)
{
    const struct {
        const char* what;
        int32_t left, right, top, bottom;
        int32_t status;
        int16_t partial;
        uint16_t areaLeft, areaRight;
    } cases[] = {
        {"the whole frame", 0, 3999, 0, 2999, 0, 0, 0, 3999},
        {"the whole frame but its first column", 1, 3999, 0, 2999, 0, 1, 1, 3999},
        {"a small rectangle at the origin", 0, 99, 0, 99, 0, 1, 0, 99},
        {"no width", 5, 5, 0, 2999, 0, 0, 0, 3999},
        {"past the frame", 100, 4000, 0, 10, 96, 0, 0, 3999},
    };
    for (const auto& c : cases) {
        qlcImgLayout l = frame();
        int16_t partial = -1;
        EXPECT_EQ(qlSetRequestArea(c.left, c.right, c.top, c.bottom, &partial, l), c.status) << c.what;
        EXPECT_EQ(partial, c.partial) << c.what;
        EXPECT_EQ(+l.left, c.areaLeft) << c.what;
        EXPECT_EQ(+l.right, c.areaRight) << c.what;
    }
}

TEST(EC223Layouts, MarginsStayInsideTheFrame)
{
    qlcImgLayout l = {34, 100, 50, 0, 0, 4, 0, 95, 48, 0, 0, 0, 0, {0, 0, 0, 0}};
    qlAddMargins(4096, l);
    EXPECT_EQ(+l.left, 0);
    EXPECT_EQ(+l.right, 99);
    EXPECT_EQ(+l.bottom, 49);
    qlcImgLayout s = {34, 100, 50, 0, 0, 20, 0, 60, 30, 0, 0, 0, 0, {0, 0, 0, 0}};
    qlAddMargins(0, s);
    EXPECT_EQ(+s.left, 20) << "below full scale only the bottom moves";
    EXPECT_EQ(+s.right, 60);
    EXPECT_EQ(+s.bottom, 32);
}

}  // namespace
