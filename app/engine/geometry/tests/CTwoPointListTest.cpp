/*
 * Checks the point-pair record and its list: a new record's defaults, its computed length and
 * angle, and how lists are assigned, appended and reset. Fill numbers the first points upward from
 * a base, so a record's x tells which list it came from. The last test covers the unit
 * conversions.
 */
#include "geometry/CTwoPointList.h"
#include "geometry/Units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CTwoPoint<int>* Pair(int x1, int y1, int x2, int y2)
{
    auto* r = new CTwoPoint<int>;
    r->m_ptFst = CPoint(x1, y1);
    r->m_ptSnd = CPoint(x2, y2);
    return r;
}

void Fill(CTwoPointList& list, int n, int base)
{
    for (int i = 0; i < n; ++i)
        list.AddTail(Pair(base + i, 0, 0, 0));
}

}  // namespace

TEST(CTwoPoint, NewRecordHasMinusOneFlagAndIndex)
{
    CTwoPoint<int> r;
    EXPECT_EQ(r.m_nFlag, -1);
    EXPECT_EQ(r.m_nIndex, -1);
    EXPECT_EQ(r.m_nValue, 0);
    EXPECT_EQ(r.m_ptFst, CPoint(0, 0));
}

struct PolerCase {
    int x1, y1, x2, y2, axis;
    double length, angle;
};

TEST(CTwoPoint, CalcPolerTakesTheOneArgumentArcTangent)
{
    // Differences are first point minus second: (10, 5) and (4, 2) give dx 6 and dy 3. Axis 0
    // takes atan(dy / dx), axis 1 atan(dx / dy), so angles stay within -90 to 90 degrees and
    // opposite directions share one.
    const PolerCase cases[] = {
        {10, 5, 4, 2, 0, std::sqrt(45.0), RADtoDEG(std::atan(3.0 / 6.0))},
        {10, 5, 4, 2, 1, std::sqrt(45.0), RADtoDEG(std::atan(6.0 / 3.0))},
        {0, 0, 5, 0, 0, 5.0, 0.0},
        {0, 0, 5, 0, 1, 5.0, -90.0},  // dx / 0 with dx < 0
    };
    for (const PolerCase& c : cases) {
        CTwoPoint<int> r;
        r.m_ptFst = CPoint(c.x1, c.y1);
        r.m_ptSnd = CPoint(c.x2, c.y2);
        double length = 0, angle = 0;
        r.CalcPoler(&length, &angle, c.axis);
        EXPECT_DOUBLE_EQ(length, c.length);
        EXPECT_NEAR(angle, c.angle, 1e-12);
        // The results are stored in the record as well as handed out.
        EXPECT_EQ(r.m_dbLength, length);
        EXPECT_EQ(r.m_dbAngle, angle);
    }
}

TEST(CTwoPointList, AssignmentReplacesRecordsAndCopiesSizes)
{
    CTwoPointList source, target;
    Fill(source, 3, 100);
    source.m_sizeFst = CSize(640, 480);
    source.m_sizeStep = CSize(8, 8);
    // Starts longer than the source, so leftover records would show in the count.
    Fill(target, 5, 0);
    target = source;
    ASSERT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target.m_sizeFst, CSize(640, 480));
    EXPECT_EQ(target.m_sizeStep, CSize(8, 8));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(target[i]->m_ptFst.x, 100 + i);
        EXPECT_NE(target[i], source[i]);  // new records the target owns
    }
    // Self-assignment must not empty the list before copying from it.
    target = target;
    EXPECT_EQ(target.GetCount(), 3);
}

TEST(CTwoPointList, AppendingKeepsTargetSizesAndIgnoresItself)
{
    CTwoPointList a, b;
    Fill(a, 2, 0);
    Fill(b, 2, 10);
    a.m_sizeFst = CSize(1, 1);
    b.m_sizeFst = CSize(2, 2);
    a += b;
    EXPECT_EQ(a.GetCount(), 4);
    EXPECT_EQ(a[3]->m_ptFst.x, 11);
    EXPECT_EQ(a.m_sizeFst, CSize(1, 1));
    a += a;
    EXPECT_EQ(a.GetCount(), 4);
}

TEST(CTwoPointList, ResetWritesEveryRecord)
{
    CTwoPointList list;
    Fill(list, 4, 0);
    list.ReSetIndex(7);
    list.ReSetFlag(3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i]->m_nIndex, 7);
        EXPECT_EQ(list[i]->m_nFlag, 3);
    }
    // An index just past the last record yields null.
    EXPECT_EQ(list[4], nullptr);
}

TEST(Units, ConversionsRoundTrip)
{
    // Compared exactly, while the round trips below allow for rounding.
    EXPECT_EQ(DEGtoRAD(180), QL_PI);
    EXPECT_NEAR(RADtoDEG(DEGtoRAD(30)), 30, 1e-12);
    EXPECT_NEAR(IMGtoFL35(FL35toIMG(35)), 35, 1e-12);
}
