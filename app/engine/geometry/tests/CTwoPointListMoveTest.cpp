/*
 * Moves the first or second points of a pair list through a geometry, into another list or in
 * place, and checks what changes and what must not. Mode 0 maps forward, mode 1 backward, and mode
 * 2 leaves the points as they are. The two stub geometries shift points by fixed amounts, so
 * expected coordinates can be worked out by hand. FillTwo gives each test the same two pairs, with
 * distinctive values in other fields so that a lost field shows.
 */
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/tests/PairListFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Forward adds (100, 10), backward subtracts (1, 2); both record the arguments they get.
class ShiftGeometry : public CGeometry {
public:
    using CGeometry::GetPoint;
    using CGeometry::GetPointInv;
    // Only the whole-pixel overload is replaced. The CDoublePoint overload stays the base class's,
    // so the two answer differently, which the fraction test below uses as a case of its own.
    int GetPoint(const CPoint& p, CPoint* out, const int& mapping) const override
    {
        mappings.push_back(mapping);
        *out = CPoint(p.x + 100, p.y + 10);
        return 1;
    }
    int GetPointInv(const CPoint& p, CPoint* out, const int& mapping, const int& side) const override
    {
        mappings.push_back(mapping);
        sides.push_back(side);
        *out = CPoint(p.x - 1, p.y - 2);
        return 1;
    }
    // Mutable because the overrides are const. Each mapped point adds one entry, so the length
    // also counts the calls.
    mutable std::vector<int> mappings;
    mutable std::vector<int> sides;
};

void FillTwo(CTwoPointList& list)
{
    // The returned pointer is the record the list holds, so these writes change the list's own
    // entry.
    CTwoPoint<int>* r = AddPair(list, 10, 20, 30, 40);
    r->m_nColorFst = 0x112233;
    r->m_nFlag = 5;
    r->m_nIndex = 6;
    r->m_dbLength = 1.5;
    AddPair(list, 50, 60, 70, 80)->m_nValue = 9;
}

}  // namespace

TEST(CTwoPointListMove, CreateMovesTheChosenPointOfEveryCopy)
{
    struct Case {
        bool first;
        int mode;
        CPoint fst0, snd0;  // the first copy's points
    };
    // Worked from the first pair, (10, 20) and (30, 40): forward gives 10 + 100 and 20 + 10, so
    // (110, 30); backward on the second point gives 30 - 1 and 40 - 2, so (29, 38). Mode 2 copies
    // both points and asks the geometry for nothing.
    const Case cases[] = {
        {true, 0, CPoint(110, 30), CPoint(30, 40)},
        {true, 1, CPoint(9, 18), CPoint(30, 40)},
        {false, 0, CPoint(10, 20), CPoint(130, 50)},
        {false, 1, CPoint(10, 20), CPoint(29, 38)},
        {false, 2, CPoint(10, 20), CPoint(30, 40)},
    };
    for (const Case& c : cases) {
        ShiftGeometry g;
        CTwoPointList source, target;
        FillTwo(source);
        // An earlier pair and a size of its own tell appending from replacing: 1 + 2 records make
        // the 3 expected below.
        AddPair(target, 1, 1, 1, 1);
        target.m_sizeFst = CSize(7, 7);
        const int mapping = 1;

        const bool ok = c.first ? source.CreateMoveFstList(c.mode, &g, &target, mapping)
                                : source.CreateMoveSndList(c.mode, &g, &target, mapping);

        EXPECT_TRUE(ok);
        // Appended behind what the target held, whose sizes stay.
        ASSERT_EQ(target.GetCount(), 3);
        EXPECT_EQ(target[0]->m_ptFst, CPoint(1, 1));
        EXPECT_EQ(target.m_sizeFst, CSize(7, 7));
        EXPECT_EQ(target[1]->m_ptFst, c.fst0) << c.first << c.mode;
        EXPECT_EQ(target[1]->m_ptSnd, c.snd0) << c.first << c.mode;
        EXPECT_EQ(target[1]->m_nColorFst, 0x112233);
        EXPECT_EQ(target[1]->m_nFlag, 5);
        EXPECT_EQ(target[2]->m_nValue, 9);
        // The caller's mapping, and side 0 backward.
        EXPECT_EQ(g.mappings, std::vector<int>(c.mode < 2 ? 2 : 0, mapping));
        if (c.mode == 1) {
            EXPECT_EQ(g.sides, std::vector<int>(2, 0));
        }
        // The source is only read.
        EXPECT_EQ(source[0]->m_ptFst, CPoint(10, 20));
        EXPECT_EQ(source[0]->m_ptSnd, CPoint(30, 40));
    }
}

TEST(CTwoPointListMove, CreateRefusesTheListItselfAsTarget)
{
    ShiftGeometry g;
    CTwoPointList list;
    FillTwo(list);
    // Mode 2 maps no point, yet the call is still refused: the refusal depends on the target, not
    // on the mode.
    EXPECT_FALSE(list.CreateMoveSndList(2, &g, &list, 3));
    EXPECT_FALSE(list.CreateMoveFstList(0, &g, &list, 3));
    // A refused call leaves the list as it was, with no copies added and no point moved.
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0]->m_ptFst, CPoint(10, 20));
}

TEST(CTwoPointListMove, MoveInPlaceChangesOnlyTheChosenPointThroughThePlane)
{
    ShiftGeometry g;
    CTwoPointList list;
    FillTwo(list);

    EXPECT_TRUE(list.MoveFstList(1, &g));

    EXPECT_EQ(list[0]->m_ptFst, CPoint(9, 18));
    EXPECT_EQ(list[1]->m_ptFst, CPoint(49, 58));
    EXPECT_EQ(list[0]->m_ptSnd, CPoint(30, 40));
    EXPECT_EQ(list[1]->m_ptSnd, CPoint(70, 80));
    EXPECT_EQ(list[0]->m_nColorFst, 0x112233);
    EXPECT_EQ(list[0]->m_nFlag, 5);
    EXPECT_EQ(list[0]->m_nIndex, 6);
    EXPECT_EQ(list[0]->m_dbLength, 1.5);
    EXPECT_EQ(list[1]->m_nValue, 9);
    // MoveFstList takes no mapping argument; both points were asked for with 3, the value of
    // QLDEF_MAP_PLANE.
    EXPECT_EQ(g.mappings, std::vector<int>(2, 3));
    EXPECT_EQ(g.sides, std::vector<int>(2, 0));

    EXPECT_TRUE(list.MoveSndList(0, &g));
    EXPECT_EQ(list[0]->m_ptSnd, CPoint(130, 50));
    // Still the result of the earlier backward move, since moving second points must not touch the
    // first ones.
    EXPECT_EQ(list[0]->m_ptFst, CPoint(9, 18));
    // The geometry keeps recording across both moves: two entries from each make four.
    EXPECT_EQ(g.mappings, std::vector<int>(4, 3));
}

// A fraction measured for a first point describes that point only; once the point is
// mapped to another whole pixel it no longer applies.
TEST(CTwoPointListMove, MovingTheFirstPointsDropsTheirFractions)
{
    ShiftGeometry g;
    struct Case {
        bool first;
        int mode;
        double kept;  // the fraction left on the first point
    } cases[] = {{true, 0, 0}, {true, 1, 0}, {true, 2, 0.25}, {false, 0, 0.25}, {false, 1, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " mode " << c.mode);
        CTwoPointList list, target;
        FillTwo(list);
        // 0.25 has an exact binary form, so the checks below can compare for equality.
        list[0]->m_dbFstFracX = list[0]->m_dbFstFracY = 0.25;
        if (c.first)
            list.CreateMoveFstList(c.mode, &g, &target, 3);
        else
            list.CreateMoveSndList(c.mode, &g, &target, 3);
        ASSERT_EQ(target.GetCount(), 2);
        EXPECT_EQ(target[0]->m_dbFstFracX, c.kept);
        EXPECT_EQ(target[0]->m_dbFstFracY, c.kept);
        // The in-place move comes after the copy because it changes the list that the copy was
        // made from.
        if (c.first)
            list.MoveFstList(c.mode, &g);
        else
            list.MoveSndList(c.mode, &g);
        EXPECT_EQ(list[0]->m_dbFstFracX, c.kept);
        EXPECT_EQ(list[0]->m_dbFstFracY, c.kept);
    }
}

namespace {

// Forward adds (100.25, -10.75), in whole pixels truncated as the engine's mapping does;
// backward subtracts (1, 2).
class FractionGeometry : public CGeometry {
public:
    // Goes through the CDoublePoint overload so that both agree on the whole pixel: (30, 40) lands
    // on (130.25, 29.25) and is cut to (130, 29).
    int GetPoint(const CPoint& p, CPoint* out, const int& mapping) const override
    {
        CDoublePoint d;
        GetPoint(CDoublePoint(p.x, p.y), &d, mapping);
        *out = CPoint(int(d.x), int(d.y));
        return 1;
    }
    int GetPoint(const CDoublePoint& p, CDoublePoint* out, const int&) const override
    {
        *out = CDoublePoint(p.x + 100.25, p.y - 10.75);
        return 1;
    }
    using CGeometry::GetPointInv;
    int GetPointInv(const CPoint& p, CPoint* out, const int&, const int&) const override
    {
        *out = CPoint(p.x - 1, p.y - 2);
        return 1;
    }
};

}  // namespace

// The seam warp rescales second points from a small search frame, where a dropped
// fraction is several output pixels: a second point moved forward keeps where between
// pixels it landed, its whole pixel staying what the integer mapping gives.
TEST(CTwoPointListMove, SecondPointsMovedForwardKeepTheirFraction)
{
    // A fraction is expected only for a forward move whose two overloads agree on the whole pixel.
    // Otherwise it is 0 and the integer result stands.
    struct Case {
        const char* name;
        bool fractions;  // FractionGeometry, else ShiftGeometry (whose mappings disagree)
        int mode;
        CPoint snd;
        double fx, fy;
    } cases[] = {
        {"forward", true, 0, CPoint(130, 29), 0.25, 0.25},
        {"backward", true, 1, CPoint(29, 38), 0, 0},
        {"mappings that disagree", false, 0, CPoint(130, 50), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FractionGeometry fraction;
        ShiftGeometry shift;
        // The cast gives both branches a common type; pointers to two sibling classes have none.
        CGeometry* g = c.fractions ? static_cast<CGeometry*>(&fraction) : &shift;
        CTwoPointList list, target;
        FillTwo(list);
        list.CreateMoveSndList(c.mode, g, &target, 3);
        list.MoveSndList(c.mode, g);
        // The copy and the in-place move must give the same point and fraction.
        for (CTwoPointList* moved : {&target, &list}) {
            EXPECT_EQ((*moved)[0]->m_ptSnd, c.snd);
            EXPECT_DOUBLE_EQ((*moved)[0]->m_dbSndFracX, c.fx);
            EXPECT_DOUBLE_EQ((*moved)[0]->m_dbSndFracY, c.fy);
        }
    }
    // Moved on, a second point starts from where it lies between pixels.
    FractionGeometry g;
    CTwoPointList list;
    FillTwo(list);
    list.MoveSndList(0, &g);
    list.MoveSndList(0, &g);
    // The second move starts from (130.25, 29.25) and reaches (230.5, 18.5). Starting from the
    // whole pixel (130, 29) would give the same pixel but fractions of 0.25, so only the fractions
    // below reveal a lost remainder.
    EXPECT_EQ(list[0]->m_ptSnd, CPoint(230, 18));
    EXPECT_DOUBLE_EQ(list[0]->m_dbSndFracX, 0.5);
    EXPECT_DOUBLE_EQ(list[0]->m_dbSndFracY, 0.5);
}
