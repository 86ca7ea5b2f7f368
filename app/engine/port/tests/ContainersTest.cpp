/*
 * Checks the linked list, the growing array, the shared text and the point types against exact
 * values. The list and array tests also read the block chain, the end pointers and the capacity,
 * because when memory is taken, kept or given back is part of what they pin down, not only the
 * contents.
 */
#include "port/CArray.h"
#include "port/CObList.h"
#include "port/CString.h"
#include "port/PointTypes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "geometry/CDoublePoint.h"

namespace {

int BlockCount(const CObList& list)
{
    int n = 0;
    for (CPlex* b = list.m_pBlockChain; b; b = b->pNext)
        ++n;
    return n;
}

std::vector<CObject*> Elements(const CObList& list)
{
    std::vector<CObject*> out;
    // GetNext returns the element at pos and moves pos on, to null after the tail, which ends the
    // loop.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNext(pos));
    return out;
}

}  // namespace

TEST(CObList, NodesComeFromBlocksThatAreFreedWhenTheListEmpties)
{
    CObject items[11];
    // Nodes are allocated 10 to a block, so the eleventh element needs a second one.
    CObList list(10);
    for (int i = 0; i < 10; ++i)
        list.AddTail(&items[i]);
    EXPECT_EQ(BlockCount(list), 1);
    list.AddTail(&items[10]);
    EXPECT_EQ(BlockCount(list), 2);
    EXPECT_EQ(list.GetCount(), 11);
    while (list.GetCount() > 0)
        list.RemoveAt(list.GetHeadPosition());
    EXPECT_EQ(BlockCount(list), 0);
    EXPECT_EQ(list.m_pHead, nullptr);
    EXPECT_EQ(list.m_pTail, nullptr);
}

TEST(CObList, InsertBeforeAndRemoveKeepLinksConsistent)
{
    CObject a, b, c, d;
    CObList list;
    list.InsertBefore(nullptr, &b);  // empty list: head and tail
    EXPECT_EQ(list.GetAt(list.GetHeadPosition()), &b);
    EXPECT_EQ(list.GetAt(list.GetTailPosition()), &b);
    list.AddTail(&d);
    list.InsertBefore(list.GetHeadPosition(), &a);
    // Index 2 is d at this point, in the list a, b, d, so c lands between b and d.
    list.InsertBefore(list.FindIndex(2), &c);
    EXPECT_EQ(Elements(list), (std::vector<CObject*>{&a, &b, &c, &d}));

    list.RemoveAt(list.FindIndex(3));  // the tail
    list.RemoveAt(list.FindIndex(1));  // an inner node
    EXPECT_EQ(Elements(list), (std::vector<CObject*>{&a, &c}));
    POSITION tail = list.GetTailPosition();
    // GetPrev returns the element at the position and then steps it back, so tail names a's node
    // afterwards.
    EXPECT_EQ(list.GetPrev(tail), &c);
    EXPECT_EQ(list.GetAt(tail), &a);
}

TEST(CObList, FindIndexOutsideTheListGivesNoPosition)
{
    CObject a;
    CObList list;
    EXPECT_EQ(list.FindIndex(0), nullptr);
    list.AddTail(&a);
    EXPECT_NE(list.FindIndex(0), nullptr);
    EXPECT_EQ(list.FindIndex(1), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
}

struct GrowthCase {
    int initialSize;
    int expectedCapacity;
};

void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.initialSize; }

class ArrayGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(ArrayGrowth, AutomaticStepIsAnEighthHeldWithin4To1024)
{
    CArray<double, double> a;
    // The 0 leaves the growth step to the array; writing just past the end then makes it grow.
    a.SetSize(GetParam().initialSize, 0);
    a.SetAtGrow(GetParam().initialSize, 7.0);
    EXPECT_EQ(a.m_nSize, GetParam().initialSize + 1);
    EXPECT_EQ(a.m_nCapacity, GetParam().expectedCapacity);
    EXPECT_EQ(a[GetParam().initialSize], 7.0);
}

// An eighth of 10 is 1, raised to 4; of 40 it is 5, used as it is; of 10000 it is 1250, cut to
// 1024.
INSTANTIATE_TEST_SUITE_P(Steps, ArrayGrowth,
                         ::testing::Values(GrowthCase{10, 14}, GrowthCase{40, 45},
                                           GrowthCase{10000, 11024}));

TEST(CArray, ShrinkKeepsCapacityAndRegrowthReadsZero)
{
    CArray<double, double> a;
    a.SetSize(10);
    for (int i = 0; i < 10; ++i)
        a[i] = i + 1;
    a.SetSize(5);
    EXPECT_EQ(a.m_nCapacity, 10);
    // Growing within the kept capacity uses slots 5 to 7 again, which held 6, 7 and 8; they must
    // be cleared.
    a.SetSize(8);
    EXPECT_EQ(a[4], 5.0);
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(a[i], 0.0) << i;
}

TEST(CArray, InsertPastTheEndZeroFillsTheGap)
{
    CArray<CDoublePoint, CDoublePoint> a;
    for (int i = 0; i < 10; ++i)
        a.Add(CDoublePoint(i, -i));
    // The array ends at index 9, so indexes 10 and 11 are the gap and the two copies take 12 and
    // 13.
    a.InsertAt(12, CDoublePoint(3.5, 4.5), 2);
    ASSERT_EQ(a.m_nSize, 14);
    EXPECT_EQ(a.GetAt(9).x, 9.0);
    EXPECT_EQ(a.GetAt(10).x, 0.0);
    EXPECT_EQ(a.GetAt(11).y, 0.0);
    EXPECT_EQ(a.GetAt(12).x, 3.5);
    EXPECT_EQ(a.GetAt(13).y, 4.5);
}

TEST(CArray, InsertInsideShiftsAndRemoveClosesTheGap)
{
    CArray<double, double> a;
    for (double v : {1.0, 2.0, 3.0})
        a.Add(v);
    a.InsertAt(1, 9.0, 2);
    EXPECT_EQ(std::vector<double>(a.m_pData, a.m_pData + a.m_nSize),
              (std::vector<double>{1, 9, 9, 2, 3}));
    a.RemoveAt(0, 3);
    EXPECT_EQ(std::vector<double>(a.m_pData, a.m_pData + a.m_nSize),
              (std::vector<double>{2, 3}));
    int capacity = a.m_nCapacity;
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.m_nSize, 0);
    EXPECT_EQ(a.m_nCapacity, capacity);
}

TEST(CArray, InsertingAnElementOfTheArrayItselfCopiesItFirst)
{
    // The argument type is a reference, so InsertAt gets one into the array's own storage.
    // Shifting in place would leave 2.0 there, so the value has to be saved before elements move.
    CArray<double, const double&> a;
    for (double v : {1.0, 2.0, 3.0})
        a.Add(v);
    a.InsertAt(0, a[2], 1);
    EXPECT_EQ(a[0], 3.0);
}

TEST(CString, NullTextIsNotAnEmptyOneAndCopiesShareTheText)
{
    CString none(nullptr), empty("");
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_STREQ(none.GetString(), "");
    CString abc("abc");
    CString copy = abc;
    EXPECT_EQ(copy.RawText(), abc.RawText());
    EXPECT_EQ(copy.GetLength(), 3);
}

TEST(PointTypes, OperatorsAndCentreTruncateTowardZero)
{
    // -3 / 2 is -1; rounding down would give -2.
    EXPECT_EQ(CRect(-3, -3, 0, 0).CenterPoint(), CPoint(-1, -1));
    EXPECT_EQ(CRect(2, 4, 12, 10).Size(), CSize(10, 6));
    EXPECT_EQ(CPoint(3, 4) - CSize(1, 1), CPoint(2, 3));
    EXPECT_EQ(CPoint(3, 4) + CPoint(1, -4), CPoint(4, 0));
    EXPECT_EQ(-CPoint(3, -4), CPoint(-3, 4));
    EXPECT_EQ(CSize(5, 6) + CPoint(1, 2), CPoint(6, 8));
}
