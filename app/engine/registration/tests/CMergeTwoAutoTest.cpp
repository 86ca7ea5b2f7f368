// Automatic registration of synthetic pairs with known cameras.
//
// Tolerances: the search's fine stage matches on copies of at most 160 pixels, so one
// fine pixel is 3 preview pixels here, about 0.33 degrees of a 52-degree view. The
// local fit over the fine pairs is held to half a degree for angles (1.5 fine
// pixels), to 1 % for a magnification (about one fine pixel over the overlap), and
// the seam's ends in the second image to 3 preview pixels of the true mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "registration/PairSearch.h"
#include "registration/tests/PairFixture.h"

using namespace testsupport;

namespace {

constexpr double kAngleTolDeg = 0.5;
constexpr int kSeamTolPx = 3;

struct CameraCase {
    const char* name;
    double tilt, pan, roll;  // degrees, of the second camera
    unsigned short mergeDir;
    unsigned short pairDir;
};

class KnownCamera : public ::testing::TestWithParam<CameraCase> {};
class KnownGridCamera : public ::testing::TestWithParam<CameraCase> {};

TEST_P(KnownCamera, RecoversTheRotationAndPutsTheSeamInTheOverlap)
{
    const CameraCase& c = GetParam();
    const CPoint secondCell = c.pairDir == 0 ? CPoint(1, 0) : CPoint(0, 1);
    PairFixture f(PanView(0, 0, 0), PanView(c.tilt, c.pan, c.roll), PanFocal(), CPoint(0, 0),
                  secondCell);
    CMergeTwo registrar(c.mergeDir, 3.0);
    f.Initialize(registrar, c.pairDir, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);

    double result[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(registrar.GetMergeAuto(0, result, nullptr, 0, 100, nullptr), QLPROC_OK);
    EXPECT_NEAR(RADtoDEG(result[0]), c.tilt, kAngleTolDeg);
    EXPECT_NEAR(RADtoDEG(result[1]), c.pan, kAngleTolDeg);
    EXPECT_NEAR(RADtoDEG(result[2]), c.roll, kAngleTolDeg);
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(result[i], 0.0);

    // The stored pair geometry and the second image's whole geometry (the first one
    // sits at the origin) carry the same rotation.
    ASSERT_NE(f.Second().m_ppLcGeometry[0], nullptr);
    ASSERT_NE(f.Second().m_pWlGeometry, nullptr);
    EXPECT_NEAR(RADtoDEG(f.Second().m_pWlGeometry->GetParamAt(1)), c.pan, kAngleTolDeg);

    // The seam lies where both images show the scene, and its ends in the second
    // image are where the true camera sees the seam's ends.
    const CGeometry truth = TruePair(&f.focal, c.tilt, c.pan, c.roll);
    const CPoint* b = f.First().m_pBoundary;
    const CPoint* s = f.Second().m_pBoundary;
    ASSERT_NE(b, nullptr);
    ASSERT_NE(s, nullptr);
    CPoint edge;
    if (c.pairDir == 0) {
        truth.GetPointInv(CPoint(0, kHeight / 2), &edge, 3, 0);
        for (int i : {2, 5}) {
            EXPECT_GT(b[i].x, edge.x) << "b" << i;
            EXPECT_LT(b[i].x, kWidth - 1) << "b" << i;
        }
        // The second image's b1 and b6 are where the seam crosses its top and bottom
        // rows.
        CPoint back;
        truth.GetPointInv(CPoint(s[1].x, 0), &back, 3, 0);
        EXPECT_NEAR(back.x, b[2].x, kSeamTolPx);
        truth.GetPointInv(CPoint(s[6].x, kHeight - 1), &back, 3, 0);
        EXPECT_NEAR(back.x, b[5].x, kSeamTolPx);
    } else {
        truth.GetPointInv(CPoint(kWidth / 2, 0), &edge, 3, 0);
        for (int i : {4, 7}) {
            EXPECT_GT(b[i].y, edge.y) << "b" << i;
            EXPECT_LT(b[i].y, kHeight - 1) << "b" << i;
        }
        CPoint back;
        // b0 and b3 are where the seam crosses its left and right columns.
        truth.GetPointInv(CPoint(0, s[0].y), &back, 3, 0);
        EXPECT_NEAR(back.y, b[7].y, kSeamTolPx);
        truth.GetPointInv(CPoint(kWidth - 1, s[3].y), &back, 3, 0);
        EXPECT_NEAR(back.y, b[4].y, kSeamTolPx);
    }

    // The pair also leaves its point lists and tables for the later passes.
    EXPECT_NE(f.Second().m_ppMatchPntList[0], nullptr);
    EXPECT_NE(f.Second().m_ppWarpPntList[0], nullptr);
    EXPECT_NE(f.Second().m_ppLcColorTable[0], nullptr);
    EXPECT_NE(f.First().m_ppLcGeometry[0], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, KnownCamera,
    ::testing::Values(CameraCase{"PanRow", 0, -20, 0, QLDEF_HDIR, 0},
                      // A roll the search finds: the five-parameter model refines it.
                      CameraCase{"RolledRow", 0, -20, 10, QLDEF_HDIR, 0},
                      CameraCase{"RolledBackRow", 0, -20, -10, QLDEF_HDIR, 0},
                      CameraCase{"TiltColumn", 15, 0, 0, QLDEF_VDIR, 1},
                      CameraCase{"GridRow", 0, -20, 0, QLDEF_2DIM, 0},
                      CameraCase{"Ring", 0, -25, 0, QLDEF_360, 0}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return info.param.name; });

// A grid pair is fitted over an overlap a third of the frame wide and must still place
// the second photograph's far side: the pair geometry maps each of its corners where
// the true camera does, to about one preview pixel (a third of a fine pixel).
TEST_P(KnownGridCamera, PlacesTheFarCornersOfTheSecondPhotograph)
{
    const CameraCase& c = GetParam();
    const CPoint secondCell = c.pairDir == 0 ? CPoint(1, 0) : CPoint(0, 1);
    PairFixture f(PanView(0, 0, 0), PanView(c.tilt, c.pan, c.roll), PanFocal(), CPoint(0, 0),
                  secondCell);
    CMergeTwo registrar(c.mergeDir, 3.0);
    f.Initialize(registrar, c.pairDir, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);
    double result[6];
    ASSERT_EQ(registrar.GetMergeAuto(0, result, nullptr, 0, 100, nullptr), QLPROC_OK);

    const CGeometry* g = f.Second().m_ppLcGeometry[0];
    ASSERT_NE(g, nullptr);
    const CGeometry truth = TruePair(&f.focal, c.tilt, c.pan, c.roll);
    for (const CDoublePoint& corner : {CDoublePoint(0, 0), CDoublePoint(kWidth - 1, 0),
                                      CDoublePoint(0, kHeight - 1),
                                      CDoublePoint(kWidth - 1, kHeight - 1)}) {
        CDoublePoint found, expected;
        g->GetPointInv(corner, &found, 3);
        truth.GetPointInv(corner, &expected, 3);
        EXPECT_NEAR(found.x, expected.x, 1.0) << "corner " << corner.x << "," << corner.y;
        EXPECT_NEAR(found.y, expected.y, 1.0) << "corner " << corner.x << "," << corner.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grid, KnownGridCamera,
    ::testing::Values(CameraCase{"Row", 0, -20, 0, QLDEF_2DIM, 0},
                      // A roll between the 5-degree steps of the search's vote.
                      CameraCase{"RolledRow", 0, -20, 3, QLDEF_2DIM, 0},
                      // A column at the side of a grid turns about the scene's axis.
                      CameraCase{"RolledColumn", 15, 0, -8, QLDEF_2DIM, 1}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return info.param.name; });

double MappedScale(const CGeometry& g)
{
    const CPoint p1(300, 100), p2(400, 250);
    CPoint q1, q2;
    g.GetPoint(p1, &q1, 3);
    g.GetPoint(p2, &q2, 3);
    return std::hypot(q2.x - q1.x, q2.y - q1.y) / std::hypot(p2.x - p1.x, p2.y - p1.y);
}

struct SheetCase {
    const char* name;
    unsigned short shootingMode;
    double magnification, rollDeg;
};

class KnownSheet : public ::testing::TestWithParam<SheetCase> {};

TEST_P(KnownSheet, RecoversTheMagnificationAndRoll)
{
    const SheetCase& c = GetParam();
    samples::SheetView firstView, secondView;
    secondView.centreU = 0.3;  // the second section lies 180 pixels to the right
    secondView.magnification = c.magnification;
    secondView.roll = DEGtoRAD(c.rollDeg);
    const bool scan = c.shootingMode == QLDEF_SHOOT_SCAN;
    PairFixture f(samples::RenderSheetPhoto(kWidth, kHeight, firstView),
                  samples::RenderSheetPhoto(kWidth, kHeight, secondView),
                  scan ? 1.0 : PanFocal());
    CMergeTwo registrar(QLDEF_HDIR, 3.0);
    f.Initialize(registrar, 0, c.shootingMode, QLDEF_MAP_PLANE);

    double result[6];
    ASSERT_EQ(registrar.GetMergeAuto(0, result, nullptr, 0, 100, nullptr), QLPROC_OK);
    const CGeometry* g = f.Second().m_ppLcGeometry[0];
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(MappedScale(*g), c.magnification, 0.01 * c.magnification);
    EXPECT_NEAR(RADtoDEG(result[2]), c.rollDeg, kAngleTolDeg);

    // A sheet point seen at (300, 100) in the first photo: 0.1 of the diagonal right
    // of the centre, so (0.1 - 0.3) * m of it from the second photo's centre.
    CPoint q;
    g->GetPoint(CPoint(300, 100), &q, 3);
    if (c.rollDeg == 0) {
        EXPECT_NEAR(q.x, 240 + (0.1 - 0.3) * c.magnification * 600, kSeamTolPx);
        EXPECT_NEAR(q.y, 180 - 80 * c.magnification, kSeamTolPx);
    }
    // The seam lies right of the first photo's column that the second one starts at.
    const CPoint* b = f.First().m_pBoundary;
    EXPECT_GT(b[2].x, 420 - 240 / c.magnification);
    EXPECT_LT(b[2].x, kWidth - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, KnownSheet,
    ::testing::Values(SheetCase{"ParallelLarger", QLDEF_SHOOT_SHIFT, 1.1, 0},
                      SheetCase{"ParallelSmaller", QLDEF_SHOOT_SHIFT, 0.9, 0},
                      // Scans keep the scale at 1 and fit roll and shift only.
                      SheetCase{"ScanRolled", QLDEF_SHOOT_SCAN, 1.0, 3}),
    [](const ::testing::TestParamInfo<SheetCase>& info) { return info.param.name; });

// Nothing matches between two blank photos: joining them at the made-up 30 % overlap
// would report a panorama that is none, so the pair is refused and left unstored.
TEST(CMergeTwoAuto, TexturelessPairIsRefusedNotPlacedAtAMadeUpOverlap)
{
    PairFixture f(Uniform(kWidth, kHeight, 128), Uniform(kWidth, kHeight, 128), PanFocal());
    CMergeTwo registrar(QLDEF_HDIR, 3.0);
    f.Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);

    double result[6];
    EXPECT_EQ(registrar.GetMergeAuto(0, result, nullptr, 0, 100, nullptr), QLPROC_ERR_ARGUMENT);
    EXPECT_TRUE(registrar.m_evidence.defaultPlacement);
    EXPECT_FALSE(IsJoined(registrar.m_evidence));
    EXPECT_EQ(f.Second().m_ppLcGeometry[0], nullptr);
}

// Percentages and crops seen by the preview callback; refuses from the given one on.
std::vector<unsigned short> g_seen;
std::vector<CRect> g_crops;
unsigned short g_refuseFrom = 0;

signed char RecordingCallback(unsigned short percent, unsigned long, unsigned short, tagPOINT**,
                              tagRECT crop, unsigned short, unsigned short, unsigned long,
                              unsigned long)
{
    g_seen.push_back(percent);
    g_crops.push_back(CRect(crop));
    return percent >= g_refuseFrom ? 0 : 1;
}

TEST(CMergeTwoAuto, CancelLeavesTheRecordsUntouched)
{
    // An odd span of 41 from 10: the search gets 20, and the registration reports 30.
    struct Case {
        unsigned short refuseFrom;
        bool searchRuns;
    } cases[] = {{0, false}, {30, true}};
    for (const Case& c : cases) {
        PairFixture f(PanView(0, 0, 0), PanView(0, -20, 0), PanFocal());
        CMergeTwo registrar(QLDEF_HDIR, 3.0);
        f.Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);
        g_seen.clear();
        g_crops.clear();
        g_refuseFrom = c.refuseFrom;
        double result[6] = {9, 9, 9, 9, 9, 9};
        // Every progress call, the search's own included, reports the crop it is given.
        const tagRECT crop{5, 6, 70, 80};
        EXPECT_EQ(registrar.GetMergeAuto(0, result, RecordingCallback, 10, 41, nullptr, crop),
                  QLPROC_ERR_CANCELLED);
        ASSERT_FALSE(g_seen.empty());
        for (const CRect& seen : g_crops)
            EXPECT_EQ(seen, CRect(crop));
        if (c.searchRuns) {
            EXPECT_EQ(g_seen.back(), 30);
            for (unsigned short p : g_seen)
                EXPECT_TRUE(p >= 10 && p <= 30) << p;
        }
        EXPECT_EQ(result[0], 9.0);
        EXPECT_EQ(f.First().m_pBoundary, nullptr);
        EXPECT_EQ(f.Second().m_ppLcGeometry[0], nullptr);
        EXPECT_EQ(f.Second().m_ppWarpPntList[0], nullptr);
    }
}

// A pair's search made ahead, on another thread, is taken over by the registration when
// it was made for the same inputs: the result and the reports are those of the
// registration's own search. One made for other inputs is passed over.
TEST(CMergeTwoAuto, ASearchMadeAheadIsTakenOnlyForTheSameInputs)
{
    struct Run {
        int code;
        std::vector<double> result;
        std::vector<unsigned short> seen;
        double misfit;
    };
    // change: what becomes of the search made ahead before it is handed over; none:
    // no search is made ahead.
    auto run = [](void (*change)(PairSearchOutcome&), bool ahead) {
        PairFixture f(PanView(0, 0, 0), PanView(2, -20, 1), PanFocal());
        CMergeTwo registrar(QLDEF_HDIR, 3.0);
        f.Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);
        PairSearchOutcome outcome;
        if (ahead) {
            registrar.SearchAhead(&outcome);
            if (change)
                change(outcome);
        }
        g_seen.clear();
        g_refuseFrom = 0xFFFF;
        Run r{0, std::vector<double>(6, 9.0), {}, 0};
        r.code = registrar.GetMergeAuto(0, r.result.data(), RecordingCallback, 10, 41, nullptr,
                                        tagRECT{0, 0, 0, 0}, ahead ? &outcome : nullptr);
        r.seen = g_seen;
        r.misfit = registrar.m_evidence.misfit;
        return r;
    };
    const Run own = run(nullptr, false);
    ASSERT_EQ(own.code, QLPROC_OK);
    ASSERT_GT(own.seen.size(), 2u);

    const Run taken = run(nullptr, true);
    EXPECT_EQ(taken.code, QLPROC_OK);
    EXPECT_EQ(taken.result, own.result);
    EXPECT_EQ(taken.seen, own.seen);

    // What the outcome says is what the registration goes by...
    auto failed = [](PairSearchOutcome& o) { o.found = QLPROC_ERR_ARGUMENT; };
    EXPECT_EQ(run(failed, true).code, QLPROC_ERR_ARGUMENT);
    // ... unless it was made for another focal length, when the pair is searched again.
    auto otherFocal = [](PairSearchOutcome& o) {
        o.found = QLPROC_ERR_ARGUMENT;
        o.inputs.focal += 1;
    };
    const Run searchedAgain = run(otherFocal, true);
    EXPECT_EQ(searchedAgain.code, QLPROC_OK);
    EXPECT_EQ(searchedAgain.result, own.result);
    EXPECT_EQ(searchedAgain.seen, own.seen);
    EXPECT_EQ(taken.misfit, own.misfit);
}

// The second look at the pair's larger images is taken with the search made ahead, and
// the registration goes by it only when it was taken from the geometry the
// registration's own fit arrives at.
TEST(CMergeTwoAuto, ASecondLookTakenAheadServesOnlyTheGeometryItStartedFrom)
{
    // The pair's photos are three times the search copy: the look measures them, and
    // the misfit is reported at the full size, four times the reduced photos'.
    constexpr double kClaimedApart = 5.0;
    auto run = [](void (*change)(PairSearchOutcome&)) {
        PairFixture f(PanView(0, 0, 0), PanView(2, -20, 1), PanFocal());
        CMergeTwo registrar(QLDEF_HDIR, 3.0);
        f.Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);
        PairSearchOutcome outcome;
        registrar.SearchAhead(&outcome);
        EXPECT_TRUE(outcome.looked);
        EXPECT_TRUE(outcome.look.measured);
        // A look that claims the photos stay this far apart, with no correction.
        outcome.look = PairSecondLook{};
        outcome.look.measured = true;
        outcome.look.before = kClaimedApart;
        if (change)
            change(outcome);
        double result[6];
        EXPECT_EQ(registrar.GetMergeAuto(0, result, nullptr, 0, 100, nullptr,
                                         tagRECT{0, 0, 0, 0}, &outcome),
                  QLPROC_OK);
        return registrar.m_evidence.misfit;
    };
    EXPECT_DOUBLE_EQ(run(nullptr), 4 * kClaimedApart);
    // Taken from another geometry, or not taken, the look is the registration's own.
    PairFixture f(PanView(0, 0, 0), PanView(2, -20, 1), PanFocal());
    CMergeTwo registrar(QLDEF_HDIR, 3.0);
    f.Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);
    double result[6];
    ASSERT_EQ(registrar.GetMergeAuto(0, result, nullptr, 0, 100, nullptr), QLPROC_OK);
    const double own = registrar.m_evidence.misfit;
    ASSERT_GE(own, 0.0);
    ASSERT_NE(own, 4 * kClaimedApart);
    auto otherGeometry = [](PairSearchOutcome& o) {
        o.lookedFrom.SetParamAt(1, o.lookedFrom.GetParamAt(1) + 1e-9);
    };
    auto notTaken = [](PairSearchOutcome& o) { o.looked = false; };
    EXPECT_EQ(run(otherGeometry), own);
    EXPECT_EQ(run(notTaken), own);
}

// The placement the matches give is made with the search made ahead, and the
// registration takes it only when it was checked under the registration's own mapping.
TEST(CMergeTwoAuto, APlacementMadeAheadServesOnlyTheMappingItWasCheckedIn)
{
    auto run = [](void (*change)(PairSearchOutcome&)) {
        PairFixture f(PanView(0, 0, 0), PanView(2, -20, 1), PanFocal());
        CMergeTwo registrar(QLDEF_HDIR, 3.0);
        f.Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);
        PairSearchOutcome outcome;
        PairSearchOutcome* ahead = nullptr;
        if (change) {
            registrar.SearchAhead(&outcome);
            EXPECT_TRUE(outcome.placed);
            change(outcome);
            ahead = &outcome;
        }
        std::vector<double> result(6, 9.0);
        EXPECT_EQ(registrar.GetMergeAuto(0, result.data(), nullptr, 0, 100, nullptr,
                                         tagRECT{0, 0, 0, 0}, ahead),
                  QLPROC_OK);
        return result;
    };
    const std::vector<double> own = run(nullptr);
    EXPECT_EQ(run([](PairSearchOutcome&) {}), own);
    // A placement moved by a hundredth of a radian shows whether it is taken.
    auto moved = [](PairSearchOutcome& o) {
        o.placement.SetParamAt(1, o.placement.GetParamAt(1) + 0.01);
    };
    EXPECT_NE(run(moved), own);
    auto movedElsewhere = [](PairSearchOutcome& o) {
        o.placement.SetParamAt(1, o.placement.GetParamAt(1) + 0.01);
        o.placedMapping = QLDEF_MAP_VCYLINDER;
    };
    EXPECT_EQ(run(movedElsewhere), own);
    auto notPlaced = [](PairSearchOutcome& o) {
        o.placement.SetParamAt(1, o.placement.GetParamAt(1) + 0.01);
        o.placed = false;
    };
    EXPECT_EQ(run(notPlaced), own);
}

TEST(CMergeTwoAuto, RecordWithoutImageIsRefused)
{
    PairFixture f(PanView(0, 0, 0), PanView(0, -20, 0), PanFocal());
    f.Second().SetDIBHandle(0);
    CMergeTwo registrar(QLDEF_HDIR, 3.0);
    f.Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);
    double result[6];
    EXPECT_EQ(registrar.GetMergeAuto(0, result, nullptr, 0, 100, nullptr), QLPROC_ERR_ARGUMENT);
}

}  // namespace
