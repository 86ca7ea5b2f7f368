#include "composition/CMergeAll.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "composition/OutlineMemo.h"
#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "geometry/Units.h"
#include "numerics/CMatrix.h"

namespace {

constexpr int kW = 160;  // preview image: diagonal 200, sensor 0.8 x 0.6
constexpr int kH = 120;
const CSize kSize(kW, kH);
const CSize kOrgSize(2 * kW, 2 * kH);

// Focal length (units of the diagonal) that gives the horizontal angle of view.
double FocalForView(double degrees)
{
    return 0.4 / std::tan(DEGtoRAD(degrees / 2));
}

// A camera turned right by pan degrees and down by tilt degrees. The transform carries a
// scene direction into the camera frame, so turning the camera right is a negative
// rotation about y.
CGeometry Camera(const double* focal, double pan, double tilt = 0)
{
    CGeometry g(kSize, focal);
    g.SetParamAt(0, DEGtoRAD(tilt));
    g.SetParamAt(1, -DEGtoRAD(pan));
    g.SetTransform(nullptr);
    return g;
}

// Pixels of the panorama per degree of pan on a cylinder or sphere of these images.
double PixelsPerDegree(double focal)
{
    const double pitch = std::atan(0.4 / focal) / 0.4;  // radians per sensor unit
    return DEGtoRAD(1) / pitch * kW / 0.8;
}

// A grid of records over one focal length, and the composer that lays them out.
struct Stitch {
    double focal;
    int columns, rows;
    std::vector<std::unique_ptr<CParamBox>> records;
    std::vector<CParamBox*> table;
    std::unique_ptr<CMergeAll> merge;

    Stitch(double viewDegrees, int nh, int nv)
        : focal(FocalForView(viewDegrees)), columns(nh), rows(nv)
    {
        for (int i = 0; i < nh * nv; ++i) {
            records.push_back(std::make_unique<CParamBox>());
            records.back()->SetBoundary(kSize);
            records.back()->m_rectPlace = CRect(-7, -7, -7, -7);
            table.push_back(records.back().get());
        }
    }

    CParamBox& Record(int i) { return *records[i]; }
    void Place(int i, double pan, double tilt = 0)
    {
        CGeometry g = Camera(&focal, pan, tilt);
        Record(i).SetWlGeometry(&g);
    }

    CMergeAll& Compose(unsigned short dir, unsigned short mapping, unsigned short shooting = 0)
    {
        const unsigned long nh = columns, nv = rows;
        merge = std::make_unique<CMergeAll>(table.data(), nullptr, nh, nv, shooting, mapping,
                                            dir, &focal, static_cast<signed char>(1), kSize);
        return *merge;
    }

    int Layout(int last, int* leftCut = nullptr, int* rightCut = nullptr)
    {
        int l = 0, r = 0;
        return merge->SetMergeAllParam(last, kOrgSize, leftCut ? leftCut : &l,
                                       rightCut ? rightCut : &r);
    }
};

CRect OpenCrop()
{
    return CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
}

void ExpectQuad(const CPoint* q, std::vector<CPoint> expected)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q[k].x, expected[k].x) << "quad point " << k;
        EXPECT_EQ(q[k].y, expected[k].y) << "quad point " << k;
    }
}

// A composer with allocated quads, for the seam and crop operations alone.
struct QuadTable {
    CMergeAll merge;
    QuadTable(int nh, int nv, unsigned short dir)
        : merge(nullptr, nullptr, static_cast<unsigned long>(nh), static_cast<unsigned long>(nv),
                0, 1, dir, nullptr, static_cast<signed char>(1), CSize())
    {
        for (int s = 0; s < merge.QuadCount(); ++s)
            merge.m_ppPtSecImgPlace[s] = new tagPOINT[4]();
    }
    CPoint* Quad(int c, int r) { return merge.Quad(merge.QuadSlot(c, r)); }
    void Set(int c, int r, int left, int top, int right, int bottom)
    {
        CPoint* q = Quad(c, r);
        q[QLDEF_LEFTTOP] = CPoint(left, top);
        q[QLDEF_LEFTBOTTOM] = CPoint(left, bottom);
        q[QLDEF_RIGHTBOTTOM] = CPoint(right, bottom);
        q[QLDEF_RIGHTTOP] = CPoint(right, top);
    }
};

}  // namespace

// ---- Crop -------------------------------------------------------------------------

TEST(CMergeAllCrop, EdgeImagesNarrowOnlyTheirOwnEdges)
{
    struct Case {
        const char* name;
        int nh, nv;
        unsigned short dir;
        int c, r;
        CRect expected;
    };
    // The quad: left x 10 / 12, right x 90 / 88, top y 5 / 7, bottom y 60 / 58.
    const Case cases[] = {
        {"single image", 1, 1, QLDEF_HDIR, 0, 0, CRect(12, 7, 88, 58)},
        {"first of a row", 3, 1, QLDEF_HDIR, 0, 0, CRect(12, 7, INT_MAX, 58)},
        {"middle of a row", 3, 1, QLDEF_HDIR, 1, 0, CRect(INT_MIN, 7, INT_MAX, 58)},
        {"last of a row", 3, 1, QLDEF_HDIR, 2, 0, CRect(INT_MIN, 7, 88, 58)},
        {"inner grid image", 3, 3, QLDEF_2DIM, 1, 1, OpenCrop()},
        {"bottom-right of a grid", 3, 3, QLDEF_2DIM, 2, 2, CRect(INT_MIN, INT_MIN, 88, 58)},
        {"ring: column 0 is not the edge", 3, 1, QLDEF_360, 0, 0, CRect(INT_MIN, 7, INT_MAX, 58)},
        {"ring: the closing copy is", 3, 1, QLDEF_360, -1, 0, CRect(12, 7, INT_MAX, 58)},
        {"no ring: no closing copy", 3, 1, QLDEF_HDIR, -1, 0, CRect(INT_MIN, 7, INT_MAX, 58)},
    };
    for (const Case& k : cases) {
        QuadTable t(k.nh, k.nv, k.dir);
        CPoint quad[4] = {CPoint(10, 5), CPoint(12, 58), CPoint(90, 60), CPoint(88, 7)};
        t.merge.m_rectCrop = OpenCrop();
        t.merge.SetCropRect(quad, k.c, k.r);
        EXPECT_EQ(t.merge.m_rectCrop, k.expected) << k.name;
    }
}

// ---- Seams ------------------------------------------------------------------------

TEST(CMergeAllSeams, FirstRowMeetsInTheMiddleWithAThirtyPixelBand)
{
    QuadTable t(3, 1, QLDEF_HDIR);
    const CPoint origin(10, 20);
    t.Set(0, 0, 0, 0, 80, 100);  // already moved when it was drawn
    t.Set(1, 0, 110, 20, 200, 120);

    // The first image of a row without a ring is only moved.
    CPoint first[4] = {CPoint(10, 20), CPoint(10, 120), CPoint(90, 120), CPoint(90, 20)};
    t.merge.SetBoundaryPoint(first, 0, 0, origin);
    ExpectQuad(first, {CPoint(0, 0), CPoint(0, 100), CPoint(80, 100), CPoint(80, 0)});

    t.merge.SetBoundaryPoint(t.Quad(1, 0), 1, 0, origin);
    // Q0.x 100 against the neighbour's 80: the seam is at 90.
    ExpectQuad(t.Quad(1, 0), {CPoint(75, 0), CPoint(75, 100), CPoint(190, 100), CPoint(190, 0)});
    ExpectQuad(t.Quad(0, 0), {CPoint(0, 0), CPoint(0, 100), CPoint(105, 100), CPoint(105, 0)});
}

TEST(CMergeAllSeams, RingCopyAndFirstImageReachOverTheCut)
{
    QuadTable t(3, 1, QLDEF_360);
    t.Set(-1, 0, 0, 0, 50, 40);
    t.Set(0, 0, 40, 0, 90, 40);
    t.merge.SetBoundaryPoint(t.Quad(-1, 0), -1, 0, CPoint(0, 0));
    t.merge.SetBoundaryPoint(t.Quad(0, 0), 0, 0, CPoint(0, 0));
    ExpectQuad(t.Quad(-1, 0), {CPoint(0, 0), CPoint(0, 40), CPoint(65, 40), CPoint(65, 0)});
    ExpectQuad(t.Quad(0, 0), {CPoint(25, 0), CPoint(25, 40), CPoint(90, 40), CPoint(90, 0)});
}

TEST(CMergeAllSeams, LowerRowsSeamWithTheLeftAndUpperNeighbours)
{
    QuadTable t(2, 2, QLDEF_2DIM);
    t.Set(0, 0, 0, 0, 100, 90);
    t.Set(1, 0, 80, 4, 180, 94);
    t.Set(0, 1, 2, 70, 102, 160);
    t.Set(1, 1, 84, 76, 184, 166);

    t.merge.SetBoundaryPoint(t.Quad(0, 1), 0, 1, CPoint(0, 0));
    // Only the upper seam, at y = (70 + 90) / 2 = 80 on both sides.
    ExpectQuad(t.Quad(0, 1), {CPoint(2, 65), CPoint(2, 160), CPoint(102, 160), CPoint(102, 65)});
    ExpectQuad(t.Quad(0, 0), {CPoint(0, 0), CPoint(0, 95), CPoint(100, 95), CPoint(100, 0)});

    t.merge.SetBoundaryPoint(t.Quad(1, 1), 1, 1, CPoint(0, 0));
    // Left seam at (84 + 102) / 2 = 93, then the upper seam at (76 + 94) / 2 = 85.
    ExpectQuad(t.Quad(1, 1), {CPoint(78, 70), CPoint(78, 166), CPoint(184, 166), CPoint(184, 70)});
    ExpectQuad(t.Quad(0, 1), {CPoint(2, 65), CPoint(2, 160), CPoint(108, 160), CPoint(108, 65)});
    ExpectQuad(t.Quad(1, 0), {CPoint(80, 4), CPoint(80, 100), CPoint(180, 100), CPoint(180, 4)});
}

TEST(CMergeAllSeams, MissingNeighbourQuadLeavesTheSeamAlone)
{
    QuadTable t(2, 1, QLDEF_HDIR);
    delete[] t.merge.m_ppPtSecImgPlace[0];
    t.merge.m_ppPtSecImgPlace[0] = nullptr;
    t.Set(1, 0, 100, 0, 200, 50);
    t.merge.SetBoundaryPoint(t.Quad(1, 0), 1, 0, CPoint(0, 0));
    ExpectQuad(t.Quad(1, 0), {CPoint(100, 0), CPoint(100, 50), CPoint(200, 50), CPoint(200, 0)});
}

// ---- Layout pass ------------------------------------------------------------------

TEST(CMergeAllLayoutPass, SingleUnturnedImageOnAPlaneIsPlacedAsItIs)
{
    Stitch s(50, 1, 1);
    s.Place(0, 0);
    CMergeAll& m = s.Compose(QLDEF_HDIR, 3);
    ASSERT_EQ(s.Layout(0), 1);

    // Boundary corners run to the last pixel; the rectangle covers the whole frame.
    ExpectQuad(m.Quad(0), {CPoint(0, 0), CPoint(0, 119), CPoint(159, 119), CPoint(159, 0)});
    EXPECT_EQ(s.Record(0).m_rectPlace, CRect(0, 0, kW, kH));
    EXPECT_EQ(m.m_rectWhole, s.Record(0).m_rectPlace);
    EXPECT_EQ(m.m_rectCrop, CRect(0, 0, 159, 119));
    EXPECT_EQ(m.m_rectOrg, CRect(0, 0, kOrgSize.cx, kOrgSize.cy));
    // Half the 50-degree view on either side, to the degree.
    EXPECT_NEAR(m.m_rectViewAngle.left, -25, 1);
    EXPECT_NEAR(m.m_rectViewAngle.right, 25, 1);
}

TEST(CMergeAllLayoutPass, PannedRowLinesUpOnTheCylinder)
{
    Stitch s(50, 3, 1);
    const double pans[3] = {-30, 0, 30};
    for (int i = 0; i < 3; ++i)
        s.Place(i, pans[i]);
    CMergeAll& m = s.Compose(QLDEF_HDIR, 1);
    ASSERT_EQ(s.Layout(2), 1);

    const double shift = 30 * PixelsPerDegree(s.focal);
    for (int i = 0; i < 3; ++i) {
        const CPoint* q = m.Quad(i);
        const double expectedLeft = (i - 1) * shift;
        EXPECT_NEAR(q[QLDEF_LEFTTOP].x, expectedLeft, 1.5) << "image " << i;
        EXPECT_NEAR(q[QLDEF_RIGHTTOP].x, expectedLeft + 159, 1.5) << "image " << i;
        EXPECT_NEAR(s.Record(i).m_rectPlace.left, expectedLeft, 1.5) << "image " << i;
    }
    EXPECT_EQ(m.m_rectWhole.left, s.Record(0).m_rectPlace.left);
    EXPECT_EQ(m.m_rectWhole.right, s.Record(2).m_rectPlace.right);
    // Left from the first image, right from the last, top and bottom from every one.
    EXPECT_EQ(m.m_rectCrop.left, std::max(m.Quad(0)[0].x, m.Quad(0)[1].x));
    EXPECT_EQ(m.m_rectCrop.right, std::min(m.Quad(2)[2].x, m.Quad(2)[3].x));
    EXPECT_NEAR(m.m_rectViewAngle.left, -55, 1);
    EXPECT_NEAR(m.m_rectViewAngle.right, 55, 1);
    EXPECT_NEAR(m.m_rectAngleCrop.left, -55, 1);
    EXPECT_NEAR(m.m_rectAngleCrop.right, 55, 1);
    // The original-size box is the preview box at twice the resolution.
    EXPECT_NEAR(m.m_rectOrg.Width(), 2.0 * m.m_rectWhole.Width(), 2);
}

TEST(CMergeAllLayoutPass, ImageWithoutGeometryTakesNoPart)
{
    Stitch s(50, 2, 1);
    s.Place(0, 0);
    CMergeAll& m = s.Compose(QLDEF_HDIR, 1);
    ASSERT_EQ(s.Layout(1), 1);
    EXPECT_EQ(m.m_ppPtSecImgPlace[1], nullptr);
    EXPECT_EQ(s.Record(1).m_rectPlace, CRect(-7, -7, -7, -7));
    EXPECT_EQ(m.m_rectWhole, s.Record(0).m_rectPlace);
    // Nor does it bound the crop from the right.
    EXPECT_EQ(m.m_rectCrop.right, INT_MAX);
}

TEST(CMergeAllLayoutPass, ClosedRingSpansOneTurnBetweenTheCuts)
{
    // Six 70-degree images, 60 degrees apart, the middle column just right of centre;
    // the ring-closing copy of the last image sits one turn to its left.
    Stitch s(70, 6, 1);
    for (int c = 0; c < 6; ++c)
        s.Place(c, 60.0 * c - 150);
    CGeometry closing = Camera(&s.focal, 150 - 360);
    s.Record(5).SetLcGeometry(&closing, 1);
    CMergeAll& m = s.Compose(QLDEF_360, 1);

    int leftCut = 0, rightCut = 0;
    ASSERT_EQ(s.Layout(5, &leftCut, &rightCut), 1);
    const double turn = 360 * PixelsPerDegree(s.focal);
    EXPECT_NEAR(rightCut - leftCut, turn, 2);
    EXPECT_NEAR(leftCut, -210 * PixelsPerDegree(s.focal) + kW / 2.0, 2);
    EXPECT_EQ(m.m_rectWhole.left, leftCut);
    EXPECT_EQ(m.m_rectWhole.right, rightCut);
    EXPECT_NEAR(m.m_rectOrg.Width(), 2 * turn, 4);

    // Slot 0 holds the closing copy, one turn left of the last image; it bounds the
    // crop on the left, and column 0 does not.
    const CPoint* copy = m.Quad(0);
    const CPoint* last = m.Quad(6);
    EXPECT_NEAR(last[QLDEF_LEFTTOP].x - copy[QLDEF_LEFTTOP].x, turn, 2);
    EXPECT_EQ(m.m_rectCrop.left, std::max(copy[0].x, copy[1].x));
}

TEST(CMergeAllLayoutPass, RingWithoutClosingGeometryLeavesOutImageZero)
{
    Stitch s(70, 6, 1);
    for (int c = 0; c < 6; ++c)
        s.Place(c, 60.0 * c - 150);
    CMergeAll& m = s.Compose(QLDEF_360, 1);
    ASSERT_EQ(s.Layout(5), 1);
    EXPECT_EQ(m.m_ppPtSecImgPlace[0], nullptr);
    EXPECT_EQ(m.m_ppPtSecImgPlace[1], nullptr);
    EXPECT_EQ(s.Record(0).m_rectPlace, CRect(-7, -7, -7, -7));
    ASSERT_NE(m.m_ppPtSecImgPlace[2], nullptr);
}

// The boxes a layout keeps for the next one must be those the next one would map: after
// each change, every placement equals that of a layout without kept boxes, and only the
// outlines the change touched are mapped again.
TEST(CMergeAllLayoutPass, KeptOutlinesGiveTheBoxesOfAFreshLayout)
{
    struct Case {
        const char* name;
        int firstLast, secondLast;
        double secondPan;      // image 1's pan at the second layout
        double secondView;     // the angle of view the shared focal length is set to
        unsigned short secondMapping;
        int expectedMapped;
    };
    const Case cases[] = {
        {"nothing changed", 2, 2, 0, 50, 1, 0},
        {"middle image turned", 2, 2, 4, 50, 1, 1},
        // The records hold the focal length by address: the same address, a new value.
        {"focal length changed in place", 2, 2, 0, 60, 1, 3},
        {"image added", 1, 2, 0, 50, 1, 1},
        // The middle column moves from image 0 to image 1: image 0 changes side.
        {"images added past the middle", 0, 2, 0, 50, 1, 3},
        {"sphere in place of cylinder", 2, 2, 0, 50, 0, 3},
    };
    for (const Case& k : cases) {
        Stitch s(50, 3, 1);
        const double pans[3] = {-30, 0, 30};
        for (int i = 0; i < 3; ++i)
            s.Place(i, pans[i]);
        OutlineMemo memo;
        CMergeAll& first = s.Compose(QLDEF_HDIR, 1);
        first.m_pOutlineMemo = &memo;
        ASSERT_EQ(s.Layout(k.firstLast), 1) << k.name;

        s.focal = FocalForView(k.secondView);
        s.Place(1, k.secondPan);
        CMergeAll& fresh = s.Compose(QLDEF_HDIR, k.secondMapping);
        ASSERT_EQ(s.Layout(k.secondLast), 1) << k.name;
        std::vector<CRect> expected;
        for (int i = 0; i <= k.secondLast; ++i)
            expected.push_back(s.Record(i).m_rectPlace);
        const CRect expectedWhole = fresh.m_rectWhole;

        for (int i = 0; i <= k.secondLast; ++i)
            s.Record(i).m_rectPlace = CRect(-7, -7, -7, -7);
        CMergeAll& kept = s.Compose(QLDEF_HDIR, k.secondMapping);
        kept.m_pOutlineMemo = &memo;
        ASSERT_EQ(s.Layout(k.secondLast), 1) << k.name;
        for (int i = 0; i <= k.secondLast; ++i)
            EXPECT_EQ(s.Record(i).m_rectPlace, expected[size_t(i)]) << k.name << ", image " << i;
        EXPECT_EQ(kept.m_rectWhole, expectedWhole) << k.name;
        EXPECT_EQ(memo.LastMapped(), k.expectedMapped) << k.name;
    }
}

// A ring on the vertical cylinder keeps the box of its closing copy beside the images':
// a layout from kept boxes equals a fresh one, the copy's box included (tilted, the
// copy alone reaches the panorama's top), and a copy turned since is mapped again, alone.
// The images and the copy carry camera matrices of their own, as the ring's closing
// optimisation leaves them, and nothing unchanged is mapped again.
TEST(CMergeAllLayoutPass, RingKeepsTheClosingCopysOutlineWithTheImages)
{
    Stitch s(70, 6, 1);
    for (int c = 0; c < 6; ++c) {
        s.Place(c, 60.0 * c - 150);
        s.Record(c).m_pWlGeometry->GetCamMatrix()->SetDataAt(0, 2, 0.004 * c);
    }
    const auto setCopy = [&](double tilt) {
        CGeometry closing = Camera(&s.focal, 150 - 360, tilt);
        s.Record(5).SetLcGeometry(&closing, 1);
        s.Record(5).m_ppLcGeometry[1]->GetCamMatrix()->SetDataAt(1, 2, 0.003);
    };
    const auto layout = [&](OutlineMemo* memo) {
        CMergeAll& m = s.Compose(QLDEF_360, 1);
        m.m_pOutlineMemo = memo;
        EXPECT_EQ(s.Layout(5), 1);
        return m.m_rectWhole;
    };

    setCopy(8);
    const CRect fresh = layout(nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(s.Record(i).m_rectPlace.top, fresh.top) << "image " << i;
    OutlineMemo memo;
    EXPECT_EQ(layout(&memo), fresh);
    EXPECT_EQ(memo.LastMapped(), 7);
    EXPECT_EQ(layout(&memo), fresh);
    EXPECT_EQ(memo.LastMapped(), 0);

    setCopy(12);
    const CRect turned = layout(nullptr);
    ASSERT_LT(turned.top, fresh.top);
    EXPECT_EQ(layout(&memo), turned);
    EXPECT_EQ(memo.LastMapped(), 1);
}

TEST(CMergeAllLayoutPass, BrokenLayoutsAreRejectedOnlyWhereTheyAreChecked)
{
    struct Case {
        const char* name;
        unsigned short mapping;
        unsigned short shooting;
        double pan, tilt;
        bool foldedBoundary;
        int expected;
    };
    const Case cases[] = {
        {"sound image", 3, 0, 0, 0, false, 1},
        // Its right edge 85 degrees off the plane's axis: eleven times too wide.
        {"stretched across the plane", 3, 0, 60, 0, false, -1},
        {"stretched, but shifted shots are not measured", 3, 1, 60, 0, false, 1},
        {"corners beyond the sphere's latitude limit", 0, 0, 0, -80, false, -1},
        {"seam boundary folded over", 3, 0, 0, 0, true, -1},
        {"folded, but shifted shots are not measured", 3, 1, 0, 0, true, 1},
    };
    for (const Case& k : cases) {
        Stitch s(50, 1, 1);
        s.Place(0, k.pan, k.tilt);
        if (k.foldedBoundary) {
            // The left edge's points beyond the right edge's.
            s.Record(0).SetBoundary(CPoint(150, 0), 1);
            s.Record(0).SetBoundary(CPoint(150, 119), 6);
            s.Record(0).SetBoundary(CPoint(10, 0), 2);
            s.Record(0).SetBoundary(CPoint(10, 119), 5);
        }
        CMergeAll& m = s.Compose(QLDEF_HDIR, k.mapping, k.shooting);
        m.m_rectWhole = CRect(1, 2, 3, 4);
        const int result = s.Layout(0);
        EXPECT_EQ(result, k.expected) << k.name;
        if (result == -1) {
            EXPECT_EQ(m.m_rectWhole, CRect(1, 2, 3, 4)) << k.name << ": rectangles kept";
        }
    }
}

// ---- Wide view --------------------------------------------------------------------

TEST(CMergeAllWideView, RangeIsCutToTheLimitAroundItsStart)
{
    struct Case {
        const char* name;
        unsigned short direction;
        int lo, hi;                 // of the angle crop on the limited axis
        int expectedLo, expectedHi;
        double expectedTanOfHalf;  // sets the pixel extent
    };
    const Case cases[] = {
        {"both sides too wide", 0, -80, 70, -60, 60, std::tan(DEGtoRAD(60))},
        {"within the limit", 0, -50, 40, -50, 40, 1.0},
        // The half span is counted from the limit, not from the top.
        {"vertical, within the limit", 1, -30, 40, -30, 70, std::tan(DEGtoRAD(50))},
    };
    for (const Case& k : cases) {
        Stitch s(50, 1, 1);
        s.Place(0, 0);
        CMergeAll& m = s.Compose(k.direction == 0 ? QLDEF_HDIR : QLDEF_VDIR, 3);
        m.m_rectWhole = CRect(-500, -400, 500, 400);
        m.m_rectCrop = CRect(-300, -200, 300, 200);
        m.m_rectAngleCrop = k.direction == 0 ? CRect(k.lo, -1, k.hi, 1) : CRect(-1, k.lo, 1, k.hi);
        m.SetWideViewRange(kOrgSize, k.direction, 60);

        const double pixelsPerUnit = k.direction == 0 ? kW / 0.8 : kH / 0.6;
        const double extent = pixelsPerUnit * 2 * s.focal * k.expectedTanOfHalf;
        if (k.direction == 0) {
            EXPECT_EQ(m.m_rectViewAngle.left, k.expectedLo) << k.name;
            EXPECT_EQ(m.m_rectViewAngle.right, k.expectedHi) << k.name;
            const double left =
                kW / 2.0 - pixelsPerUnit * s.focal * std::tan(DEGtoRAD(-k.expectedLo));
            EXPECT_NEAR(m.m_rectWhole.left, left, 1) << k.name;
            EXPECT_NEAR(m.m_rectWhole.Width(), extent, 1) << k.name;
            EXPECT_NEAR(m.m_rectOrg.Width(), 2 * extent, 1) << k.name;
            EXPECT_EQ(m.m_rectWhole.top, -400) << k.name << ": the other axis stays";
        } else {
            EXPECT_EQ(m.m_rectViewAngle.top, k.expectedLo) << k.name;
            EXPECT_EQ(m.m_rectViewAngle.bottom, k.expectedHi) << k.name;
            EXPECT_EQ(m.m_rectWhole.top, -200) << k.name << ": the crop's top is kept";
            EXPECT_NEAR(m.m_rectWhole.Height(), extent, 1) << k.name;
        }
    }
}

namespace {

// Three images 50 degrees apart along the merge direction, each seeing 50 degrees along
// it, re-rendered on a plane: 130 degrees in all.
struct WidePlane : Stitch {
    bool vertical;
    explicit WidePlane(bool column)
        : Stitch(column ? 2 * std::atan(0.4 * std::tan(DEGtoRAD(25)) / 0.3) * 180 / QL_PI : 50,
                 column ? 1 : 3, column ? 3 : 1),
          vertical(column)
    {
        const double turns[3] = {-40, 0, 40};
        for (int i = 0; i < 3; ++i)
            vertical ? Place(i, 0, turns[i]) : Place(i, turns[i]);
        Compose(vertical ? QLDEF_VDIR : QLDEF_HDIR, 3);
    }
    // Low and high sides of a rectangle along the merge direction, and across it.
    int Lo(const CRect& r) const { return vertical ? r.top : r.left; }
    int Hi(const CRect& r) const { return vertical ? r.bottom : r.right; }
    int CrossLo(const CRect& r) const { return vertical ? r.left : r.top; }
    int CrossHi(const CRect& r) const { return vertical ? r.right : r.bottom; }
    int Along(const tagPOINT& p) const { return vertical ? p.y : p.x; }
    int Across(const tagPOINT& p) const { return vertical ? p.x : p.y; }
    // Pixels per sensor unit and the image's half extent along the merge direction.
    double PixelsPerUnit() const { return vertical ? kH / 0.6 : kW / 0.8; }
    double HalfExtent() const { return vertical ? kH / 2.0 : kW / 2.0; }
};

}  // namespace

TEST(CMergeAllWideView, FlagRaisedOnlyAboveOneHundredTwentyDegrees)
{
    struct Case {
        int left, right;
        bool limited;
    };
    const Case cases[] = {{-60, 60, false}, {-60, 61, true}};
    for (const Case& k : cases) {
        WidePlane s(false);
        ASSERT_EQ(s.Layout(2), 1);
        CMergeAll& m = *s.merge;
        m.m_rectViewAngle.left = k.left;
        m.m_rectViewAngle.right = k.right;
        const CRect whole = m.m_rectWhole;
        EXPECT_EQ(m.SetWideViewRect(kOrgSize, 2), k.limited) << k.right - k.left;
        if (!k.limited) {
            EXPECT_EQ(m.m_rectWhole, whole);
        } else {
            EXPECT_NE(m.m_rectWhole, whole);
        }
    }
}

TEST(CMergeAllWideView, WidePlaneIsClippedAtSixtyDegrees)
{
    for (bool column : {false, true}) {
        SCOPED_TRACE(column ? "column" : "row");
        WidePlane s(column);
        ASSERT_EQ(s.Layout(2), 1);
        CMergeAll& m = *s.merge;
        ASSERT_GT(s.Hi(m.m_rectViewAngle) - s.Lo(m.m_rectViewAngle), 120);
        const CRect middle = s.Record(1).m_rectPlace;

        EXPECT_TRUE(m.SetWideViewRect(kOrgSize, 2));
        EXPECT_EQ(s.Lo(m.m_rectViewAngle), -60);
        EXPECT_EQ(s.Hi(m.m_rectViewAngle), 60);
        const double half = s.PixelsPerUnit() * s.focal * std::tan(DEGtoRAD(60));
        EXPECT_NEAR(s.Lo(m.m_rectWhole), s.HalfExtent() - half, 2);
        EXPECT_NEAR(s.Hi(m.m_rectWhole), s.HalfExtent() + half, 2);
        EXPECT_EQ(s.Lo(m.m_rectCrop), s.Lo(m.m_rectWhole));
        EXPECT_EQ(s.Hi(m.m_rectCrop), s.Hi(m.m_rectWhole));

        // The outer images end at the limit lines; the middle one keeps its place.
        EXPECT_EQ(s.Lo(s.Record(0).m_rectPlace), s.Lo(m.m_rectWhole));
        EXPECT_EQ(s.Hi(s.Record(2).m_rectPlace), s.Hi(m.m_rectWhole));
        EXPECT_EQ(s.Record(1).m_rectPlace, middle);
        // The clipped corners lie on the limit lines, and the other axis grew to hold
        // them.
        const int first[2] = {QLDEF_LEFTTOP, column ? QLDEF_RIGHTTOP : QLDEF_LEFTBOTTOM};
        const int last[2] = {QLDEF_RIGHTBOTTOM, column ? QLDEF_LEFTBOTTOM : QLDEF_RIGHTTOP};
        for (int k : first) {
            EXPECT_EQ(s.Along(m.Quad(0)[k]), s.Lo(m.m_rectWhole)) << "corner " << k;
            EXPECT_GE(s.Across(m.Quad(0)[k]), s.CrossLo(m.m_rectWhole));
            EXPECT_LE(s.Across(m.Quad(0)[k]), s.CrossHi(m.m_rectWhole));
        }
        for (int k : last)
            EXPECT_EQ(s.Along(m.Quad(2)[k]), s.Hi(m.m_rectWhole)) << "corner " << k;
        EXPECT_LT(s.CrossLo(m.m_rectWhole), 0);
        EXPECT_GT(s.CrossHi(m.m_rectWhole), 0);
    }
}
