/*
 * Checks how polygons and rectangles become paths, and which box and type a region reports for
 * them. Regions are made through CRgn or as plain handles; the plain ones have no owner object, so
 * those tests release the path themselves. Point counts are read from the path itself, since the
 * box would not show a merged or dropped point.
 */
#include "port/CRgn.h"

#include <gtest/gtest.h>

#include "path/PolygonPath.h"

namespace {

tagRECT Box(HRGN region, int* result)
{
    // No test expects -7 from a region, so a box still holding it was never written.
    tagRECT box{-7, -7, -7, -7};
    *result = GetRgnBox(region, &box);
    return box;
}

}  // namespace

TEST(Region, CollinearStepsOfEqualLengthMergeIntoOneSegment)
{
    tagPOINT points[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {0, 3}};
    CRgn region;
    ASSERT_TRUE(region.CreatePolygonRgn(points, 6, WINDING));
    // move to (0,0), lines to (3,0), (3,3), (0,3): four points in all.
    EXPECT_EQ(region.Path()->pointCount(), 4);
    int result = 0;
    tagRECT box = Box(region, &result);
    EXPECT_EQ(result, SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 3);
    EXPECT_EQ(box.bottom, 3);
    EXPECT_TRUE(XNSBezierPathRef_containsPoint(region, XNSPoint16{1, 1}));
    EXPECT_FALSE(XNSBezierPathRef_containsPoint(region, XNSPoint16{4, 1}));
}

TEST(Region, RepeatedPointsAndStepsOfOtherLengthAreKeptApart)
{
    // (0,0) -> (1,0) -> (1,0) repeated -> (3,0): the step changes length, so (1,0) stays.
    tagPOINT points[] = {{0, 0}, {1, 0}, {1, 0}, {3, 0}, {3, 2}};
    // The repeat adds nothing, so the path holds (0,0), (1,0), (3,0) and (3,2).
    CRgn region;
    ASSERT_TRUE(region.CreatePolygonRgn(points, 5, WINDING));
    EXPECT_EQ(region.Path()->pointCount(), 4);
}

TEST(Region, EmptyRectangleGivesEmptyPathAndNullRegionBox)
{
    CRgn region;
    tagRECT r{5, 5, 5, 9};
    ASSERT_TRUE(region.CreateRectRgnIndirect(&r));
    EXPECT_TRUE(region.Path()->isEmpty());
    int result = 0;
    Box(region, &result);
    EXPECT_EQ(result, NULLREGION);
}

TEST(Region, NullHandleBoxIsZeroAndLeavesOutputAlone)
{
    int result = -1;
    tagRECT box = Box(nullptr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(box.left, -7);
}

TEST(Region, CoordinatesKeepOnlyTheirLow16Bits)
{
    // 40000 - 65536 is -25536 and 40010 - 65536 is -25526, the values the 16-bit coordinates hold.
    HRGN region = CreateRectRgn(40000, 0, 40010, 10);
    int result = 0;
    tagRECT box = Box(region, &result);
    EXPECT_EQ(box.left, -25536);
    EXPECT_EQ(box.right, -25526);
    XNSBezierPathRef_release(region);
}

TEST(Region, SinglePointPolygonIsDegenerate)
{
    tagPOINT p{4, 5};
    HRGN region = CreatePolygonRgn(&p, 1, WINDING);
    int result = 0;
    tagRECT box = Box(region, &result);
    // Without area the region counts as null, yet its box still tells where the point lies.
    EXPECT_EQ(result, NULLREGION);
    EXPECT_EQ(box.left, 4);
    EXPECT_EQ(box.top, 5);
    XNSBezierPathRef_release(region);
}

TEST(Region, DeleteObjectReleasesOnceAndAttachRefusesZero)
{
    CRgn region;
    EXPECT_FALSE(region.DeleteObject());
    EXPECT_FALSE(region.Attach(0));
    tagRECT r{0, 0, 4, 4};
    ASSERT_TRUE(region.CreateRectRgnIndirect(&r));
    ASSERT_TRUE(region.CreateRectRgnIndirect(&r));  // the first path is released, not lost
    EXPECT_TRUE(region.DeleteObject());
    // The first delete must also clear the handle, or the same path would be released twice.
    EXPECT_FALSE(region.DeleteObject());
}
