/*
 * Pins down how a CParamBox stores what it is given: tables, point lists and geometries are
 * copied, corners are derived from the boundary edges, and assignment merges into the target
 * instead of replacing it. Each test builds its own record and reads the public fields directly,
 * so the tests share no state and can run in any order. The helpers supply point pairs and colour
 * tables with predictable contents.
 */
#include "records/CParamBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"

namespace {

// The pair must come from new: it goes straight into a CTwoPointList, and no test deletes it
// itself.
CTwoPoint<int>* Pair(int x1, int y1, int x2, int y2)
{
    auto* r = new CTwoPoint<int>;
    r->m_ptFst = CPoint(x1, y1);
    r->m_ptSnd = CPoint(x2, y2);
    return r;
}

// Entry i holds (i + offset) modulo 256: with offset 7, entry 0 is 7 and entry 249 wraps to 0. The
// offsets used here, 3 and 7, give tables that differ from the identity in every entry, so a
// copied ramp cannot pass for a default one.
std::vector<unsigned char> Ramp(int offset)
{
    std::vector<unsigned char> t(COLOR_TABLE_BYTES);
    for (int i = 0; i < COLOR_TABLE_BYTES; ++i)
        t[i] = static_cast<unsigned char>((i + offset) & 0xFF);
    return t;
}

// Each of the three channels must count from 0 to 255 on its own: entry 300 is c = 1, v = 44 and
// must hold 44.
bool IsIdentity(const unsigned char* table)
{
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            if (table[256 * c + v] != v)
                return false;
    return true;
}

}  // namespace

TEST(CParamBox, StartsEmptyWithItsDefaults)
{
    CParamBox box;
    EXPECT_STREQ(box.m_strFileName.GetString(), "");
    EXPECT_EQ(box.m_ptArrange, CPoint(-1, -1));
    EXPECT_EQ(box.m_nColorRatio, 100);
    EXPECT_EQ(box.m_nMerged, -1);
    EXPECT_EQ(box.m_hDib, 0u);
    EXPECT_EQ(box.m_sizeMid, CSize(0, 0));
    EXPECT_EQ(box.m_pBoundary, nullptr);
    EXPECT_EQ(box.m_pWlGeometry, nullptr);
    // The slot arrays themselves exist from construction and only their entries are null, which is
    // why they can be indexed here without a check.
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(box.m_ppRefArrange[s], nullptr);
        EXPECT_EQ(box.m_ppLcGeometry[s], nullptr);
        EXPECT_EQ(box.m_ppLcColorTable[s], nullptr);
        EXPECT_EQ(box.m_ppMatchPntList[s], nullptr);
    }
    // These tables have four slots, not one per neighbour.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(box.m_ppWlColorTable[i], nullptr);
}

TEST(CParamBox, ColourTablesAreIdentityForNullAndCopiesOtherwise)
{
    CParamBox box;
    ASSERT_EQ(box.SetLcColorTable(nullptr, 1), 1);
    EXPECT_TRUE(IsIdentity(box.m_ppLcColorTable[1]));

    std::vector<unsigned char> ramp = Ramp(7);
    box.SetLcColorTable(ramp.data(), 1);
    EXPECT_EQ(box.m_ppLcColorTable[1][0], 7);
    // 767 + 7 = 774 wraps to 6. Checking the last byte as well as the first shows that the copy
    // reaches the end of the block.
    EXPECT_EQ(box.m_ppLcColorTable[1][767], (767 + 7) & 0xFF);
    ramp[0] = 99;  // the record keeps its own copy
    EXPECT_EQ(box.m_ppLcColorTable[1][0], 7);

    // The whole table keeps its block and is refilled in place.
    box.SetWlColorTable(ramp.data(), 2);
    unsigned char* block = box.m_ppWlColorTable[2];
    box.SetWlColorTable(nullptr, 2);
    EXPECT_EQ(box.m_ppWlColorTable[2], block);
    EXPECT_TRUE(IsIdentity(block));

    // The argument is a neighbour slot. Emptying must also reset the pointer, since null is how a
    // slot reads as unset.
    box.EmptyColorTable(1);
    EXPECT_EQ(box.m_ppLcColorTable[1], nullptr);
}

TEST(CParamBox, BoundaryOfASizeAndItsCorners)
{
    CParamBox box;
    box.SetBoundary(CSize(640, 480));
    // Points are inclusive pixel positions, so a width of 640 ends at x = 639 and a height of 480
    // at y = 479.
    const CPoint expected[8] = {{0, 0},     {0, 0},     {639, 0}, {639, 0},
                                {639, 479}, {639, 479}, {0, 479}, {0, 479}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(box.m_pBoundary[i], expected[i]) << "b" << i;

    const CPoint corners[4] = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
    for (int i = 0; i < 4; ++i) {
        // GetCorner also stores its result, so m_pCorner is read after the call.
        EXPECT_EQ(box.GetCorner(i), corners[i]) << "corner " << i;
        EXPECT_EQ(box.m_pCorner[i], corners[i]);
    }
}

TEST(CParamBox, CornerIsTheCrossPointOfItsOwnTwoEdges)
{
    // A seam moved into the image: the right edge runs from b2 = (400, 0) down to
    // b5 = (500, 479), and the top edge was lowered at b0 = (0, 20) to b3 = (639, 20).
    CParamBox box;
    // The full rectangle comes first so that the points not moved below, b1, b4, b6 and b7, have
    // defined values for the edges that use them.
    box.SetBoundary(CSize(640, 480));
    box.SetBoundary(CPoint(0, 20), 0);
    box.SetBoundary(CPoint(639, 20), 3);
    box.SetBoundary(CPoint(400, 0), 2);
    box.SetBoundary(CPoint(500, 479), 5);
    // Top-right: y = 20 on the line x = 400 + 100 y / 479, so x = 404 (truncated).
    EXPECT_EQ(box.GetCorner(1), CPoint(404, 20));
    // Top-left still meets the untouched left edge.
    EXPECT_EQ(box.GetCorner(0), CPoint(0, 20));
    // Any other index is the bottom-left corner and is not stored.
    EXPECT_EQ(box.GetCorner(7), CPoint(0, 479));
}

TEST(CParamBox, PointListsCopyTheirOwnSizesOnly)
{
    CTwoPointList list;
    // Three different non-zero sizes, so a setter that copied the wrong one, or one too many, is
    // caught.
    list.m_sizeFst = CSize(480, 360);
    list.m_sizeSnd = CSize(300, 200);
    list.m_sizeStep = CSize(9, 9);
    list.AddTail(Pair(1, 2, 3, 4));
    list.AddTail(Pair(5, 6, 7, 8));

    CParamBox box;
    box.SetMatchPntList(&list, 0);
    box.SetColorPntList(&list, 1);
    box.SetWarpPntList(&list, 1);
    struct Case {
        CTwoPointList* copy;
        CSize step;
    } cases[] = {{box.m_ppMatchPntList[0], CSize(0, 0)},
                 {box.m_ppColorPntList[1], CSize(0, 0)},
                 {box.m_ppWarpPntList[1], CSize(9, 9)}};
    for (const Case& c : cases) {
        ASSERT_NE(c.copy, nullptr);
        ASSERT_NE(c.copy, &list);
        EXPECT_EQ(c.copy->GetCount(), 2);
        EXPECT_EQ(c.copy->m_sizeFst, CSize(480, 360));
        EXPECT_EQ(c.copy->m_sizeSnd, CSize(0, 0));
        EXPECT_EQ(c.copy->m_sizeStep, c.step);
        // Looks at the second pair, so a copy that repeated or dropped a record would fail even
        // with the right first one.
        EXPECT_EQ((*c.copy)[1]->m_ptSnd, CPoint(7, 8));
    }

    // Setting a slot from the list it already holds keeps the pairs.
    box.SetMatchPntList(box.m_ppMatchPntList[0], 0);
    // Source and slot are the same list here: emptying the slot before copying from it would lose
    // both pairs.
    EXPECT_EQ(box.m_ppMatchPntList[0]->GetCount(), 2);
}

TEST(CParamBox, GeometriesAreStoredAsCopies)
{
    double focal = 1.2;
    CGeometry g(CSize(480, 360), &focal);
    g.SetParamAt(1, 0.25);
    g.SetTransform(nullptr);

    CParamBox box;
    box.SetLcGeometry(&g, 0);
    box.SetWlGeometry(&g);
    // Changed only after both setters ran, so the stored 0.25 can survive only in separate
    // objects.
    g.SetParamAt(1, 0.0);
    ASSERT_NE(box.m_ppLcGeometry[0], nullptr);
    EXPECT_DOUBLE_EQ(box.m_ppLcGeometry[0]->GetParamAt(1), 0.25);
    EXPECT_DOUBLE_EQ(box.m_pWlGeometry->GetParamAt(1), 0.25);
    // The focal length is the exception to the copying: the copy points to the same double, which
    // therefore has to outlive the record.
    EXPECT_EQ(box.m_ppLcGeometry[0]->GetFocal(), &focal);

    // A slot set from its own geometry survives.
    box.SetLcGeometry(box.m_ppLcGeometry[0], 0);
    EXPECT_DOUBLE_EQ(box.m_ppLcGeometry[0]->GetParamAt(1), 0.25);
}

TEST(CParamBox, AssignmentCopiesWhatTheSourceHasAndKeepsTheRest)
{
    double focal = 1.0;
    CGeometry mine(CSize(100, 80), &focal);
    mine.SetParamAt(2, 0.5);
    CGeometry theirs(CSize(100, 80), &focal);
    theirs.SetParamAt(2, -0.1);

    CParamBox target;
    // The target fills geometry slot 1 and the source slot 0, so after the assignment one slot
    // shows copying and the other shows keeping.
    target.SetLcGeometry(&mine, 1);
    target.SetLcColorTable(nullptr, 0);
    target.SetCorner(CPoint(3, 3), 0);
    target.GetOptiRefList()->AddTail(reinterpret_cast<CObject*>(new CPoint(1, 1)));

    CParamBox source;
    source.m_strFileName = "b.bmp";
    source.m_ptArrange = CPoint(2, 1);
    source.m_hDib = 77;
    source.m_nColorRatio = 40;
    source.m_nMerged = 1;
    source.m_sizeMid = CSize(100, 80);
    source.SetRefArrangeInfo(CPoint(1, 1), 0);
    source.SetBoundary(CSize(100, 80));
    source.SetLcGeometry(&theirs, 0);
    source.SetWlGeometry(&theirs);
    std::vector<unsigned char> ramp = Ramp(3);
    source.SetWlColorTable(ramp.data(), 3);
    CTwoPointList list;
    list.m_sizeSnd = CSize(5, 5);
    list.AddTail(Pair(1, 1, 2, 2));
    source.SetMatchPntList(&list, 0);
    // SetMatchPntList leaves out the second-image size, so it is written into the stored copy
    // directly. The assignment is then expected to carry it over, unlike the setter.
    source.m_ppMatchPntList[0]->m_sizeSnd = CSize(5, 5);
    source.SetCorner(CPoint(9, 9), 0);

    target = source;
    EXPECT_STREQ(target.m_strFileName.GetString(), "b.bmp");
    EXPECT_EQ(target.m_ptArrange, CPoint(2, 1));
    EXPECT_EQ(target.m_hDib, 77u);
    EXPECT_EQ(target.m_nColorRatio, 40);
    EXPECT_EQ(target.m_nMerged, 1);
    EXPECT_EQ(target.m_sizeMid, CSize(100, 80));
    ASSERT_NE(target.m_ppRefArrange[0], nullptr);
    EXPECT_EQ(*target.m_ppRefArrange[0], CPoint(1, 1));
    EXPECT_EQ(target.m_pBoundary[4], CPoint(99, 79));
    EXPECT_EQ(target.m_ppWlColorTable[3][0], 3);
    ASSERT_NE(target.m_ppMatchPntList[0], nullptr);
    EXPECT_EQ(target.m_ppMatchPntList[0]->GetCount(), 1);
    EXPECT_EQ(target.m_ppMatchPntList[0]->m_sizeSnd, CSize(5, 5));  // list assignment
    EXPECT_DOUBLE_EQ(target.m_ppLcGeometry[0]->GetParamAt(2), -0.1);
    EXPECT_DOUBLE_EQ(target.m_pWlGeometry->GetParamAt(2), -0.1);

    // What the source lacks stays as the target had it.
    ASSERT_NE(target.m_ppLcGeometry[1], nullptr);
    EXPECT_DOUBLE_EQ(target.m_ppLcGeometry[1]->GetParamAt(2), 0.5);
    EXPECT_TRUE(IsIdentity(target.m_ppLcColorTable[0]));
    // Corners and optimiser lists are never copied.
    EXPECT_EQ(target.m_pCorner[0], CPoint(3, 3));
    EXPECT_EQ(target.GetOptiRefList()->GetCount(), 1);

    // Every owned block is both source and target here, so an assignment that freed before copying
    // would read released memory.
    target = target;
    EXPECT_EQ(target.m_ptArrange, CPoint(2, 1));
}

TEST(CParamBox, DestructorReleasesOptimiserListsAndLeavesTheDib)
{
    double focal = 1.0;
    auto* box = new CParamBox;
    // An arbitrary number, not the handle of a loaded image; the record must not try to free it.
    box->m_hDib = 123;
    // CPoint is stored through a cast, so the record has to cast back to CPoint before deleting;
    // the CGeometry below goes in without one.
    box->GetOptiRefList()->AddTail(reinterpret_cast<CObject*>(new CPoint(0, 0)));
    box->GetOptiGmtyList()->AddTail(new CGeometry(CSize(10, 10), &focal));
    // The leak checker of the sanitizer build sees anything left behind.
    delete box;
}
