#include "registration/CExpntPan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CGmtyRole.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Units.h"
#include "GlobalMemory.h"
#include "qlproc.h"
#include "registration/CProcImage.h"
#include "registration/tests/ExpntFixtures.h"

using expnttest::AddPair;
using expnttest::Grey;
using expnttest::Photo;
using expnttest::ProgressLog;
using expnttest::SeenFrom;

namespace {

const double kFocal = FL35toIMG(35);
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The starting geometry is fitted to pairs on copies 80 pixels wide, so its angles are
// good to about one coarse pixel (the 53-degree view over 80 pixels); the roll is voted
// in 5-degree steps, so it must land on the right step.
const double kCoarsePixelDeg = RADtoDEG(2 * std::atan(0.4 / kFocal)) / 80;
constexpr double kRollStepDeg = 2.5;

samples::CameraPose Pose(double tiltDeg, double panDeg, double rollDeg)
{
    return samples::CameraPose{DEGtoRAD(tiltDeg), DEGtoRAD(panDeg), DEGtoRAD(rollDeg)};
}

Photo ViewAt(const samples::CameraPose& pose, int width = kWidth, int height = kHeight)
{
    return Photo(samples::RenderPanPhoto(width, height, kFocal, pose));
}

void PrepareList(CTwoPointList& list, const Photo& a, const Photo& b)
{
    list.m_sizeFst = a.size;
    list.m_sizeSnd = b.size;
}

struct RotationCase {
    const char* name;
    double tilt, pan, roll;  // degrees, the second camera's pose
    int pairDir;
    unsigned short mergeDir;
    unsigned short mode;
    CPoint hint;          // expected displacement handed in, (0, 0) for none
    double expectedRoll;  // what the search may believe of the roll
};

class PanRecovery : public ::testing::TestWithParam<RotationCase> {};

TEST_P(PanRecovery, StartingGeometryMatchesTheCamera)
{
    const RotationCase& c = GetParam();
    Photo a = ViewAt(Pose(0, 0, 0));
    Photo b = ViewAt(Pose(c.tilt, c.pan, c.roll));
    CSize size = a.size;
    CExpntPan search(&a.dib, &b.dib, c.pairDir, &size, &kFocal, c.mode, c.mergeDir);
    CGeometry geometry;
    CTwoPointList list;
    PrepareList(list, a, b);
    if (c.hint != CPoint(0, 0))
        AddPair(list, CPoint(0, 0), c.hint);

    ASSERT_EQ(search.GetExpntList(&geometry, &list, nullptr, 0, 100, nullptr), 0);

    EXPECT_NEAR(RADtoDEG(geometry.GetParamAt(0)), c.tilt, kCoarsePixelDeg);
    EXPECT_NEAR(RADtoDEG(geometry.GetParamAt(1)), c.pan, kCoarsePixelDeg);
    EXPECT_NEAR(RADtoDEG(geometry.GetParamAt(2)), c.expectedRoll, kRollStepDeg);
    // The fine stage leaves the geometry, the caller's size and the pairs at 160 pixels.
    EXPECT_EQ(size, CSize(160, 120));
    EXPECT_EQ(geometry.GetDimensions(), CSize(160, 120));
    EXPECT_GT(list.GetCount(), 20);
    EXPECT_EQ(list.m_sizeFst, a.size);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CTwoPoint<int>* pair = list.NextRecord(pos);
        EXPECT_LE(std::abs(pair->m_ptFst.x - pair->m_ptSnd.x), 10);
        EXPECT_LE(std::abs(pair->m_ptFst.y - pair->m_ptSnd.y), 10);
    }
}

// About 45 % of the width (or height) apart: the overlap is about 55 %.
INSTANTIATE_TEST_SUITE_P(
    Views, PanRecovery,
    ::testing::Values(
        RotationCase{"Row", 0, -25, 0, 0, QLDEF_HDIR, QLDEF_AUTO, {}, 0},
        RotationCase{"Column", 20, 0, 0, 1, QLDEF_VDIR, QLDEF_AUTO, {}, 0},
        RotationCase{"ClosedRow", 0, -25, 0, 0, QLDEF_360, QLDEF_AUTO, {}, 0},
        RotationCase{"RowWithLargeRoll", 0, -25, 10, 0, QLDEF_HDIR, QLDEF_AUTO, {}, 10},
        RotationCase{"GridWithRoll", 0, -25, -10, 0, QLDEF_2DIM, QLDEF_AUTO, {}, -10},
        RotationCase{"GridColumnWithRoll", 18, 0, 10, 1, QLDEF_2DIM, QLDEF_AUTO, {}, 10},
        // A row does not believe a roll smaller than two vote steps.
        RotationCase{"RowWithSmallRoll", 0, -25, 3, 0, QLDEF_HDIR, QLDEF_AUTO, {}, 0},
        RotationCase{"RowWithExpectedShift", 0, -25, 0, 0, QLDEF_HDIR, QLDEF_AUTO, {144, 0}, 0},
        RotationCase{"JointSearchesRoll", 0, -25, 10, 0, QLDEF_HDIR, 1, {144, 0}, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CExpntPan, JointPairsGiveTheirOwnRotation)
{
    // Several user pairs fix the rotation without any vote, so the roll is not stepped.
    const samples::CameraPose truth = Pose(0, -25, 4);
    Photo a = ViewAt(Pose(0, 0, 0));
    Photo b = ViewAt(truth);
    CTwoPointList list;
    PrepareList(list, a, b);
    for (CPoint p : {CPoint(200, 40), CPoint(260, 60), CPoint(220, 200), CPoint(290, 180),
                     CPoint(240, 120)})
        AddPair(list, p, SeenFrom(truth, p, kWidth, kHeight, kFocal));

    CSize size = a.size;
    CExpntPan search(&a.dib, &b.dib, 0, &size, &kFocal, 2, QLDEF_HDIR);
    CGeometry geometry;
    ASSERT_EQ(search.GetExpntList(&geometry, &list, nullptr, 0, 100, nullptr), 0);
    EXPECT_NEAR(RADtoDEG(geometry.GetParamAt(0)), 0, 0.5);
    EXPECT_NEAR(RADtoDEG(geometry.GetParamAt(1)), -25, 0.5);
    EXPECT_NEAR(RADtoDEG(geometry.GetParamAt(2)), 4, 0.5);
}

TEST(CExpntPan, OneJointPairGivesTheOverlapCorners)
{
    Photo a(Grey(kWidth, kHeight));
    Photo b(Grey(kWidth, kHeight));
    CTwoPointList list;
    PrepareList(list, a, b);
    // The pair enters as first point minus second point, like the displacement of a
    // hint: the second image lies 144 pixels to the right.
    AddPair(list, CPoint(56, 120), CPoint(200, 120));
    CSize size = a.size;
    CExpntPan search(&a.dib, &b.dib, 0, &size, &kFocal, 3, QLDEF_HDIR);
    CGeometry geometry;
    ASSERT_EQ(search.GetExpntList(&geometry, &list, nullptr, 0, 100, nullptr), 0);

    // Twice the angle of half the displacement; the halving is an integer one, which
    // may cost a pixel (0.35 degrees here).
    const double pan = geometry.GetParamAt(1);
    EXPECT_NEAR(pan, -2 * std::atan(72 * (0.8 / kWidth) / kFocal), DEGtoRAD(0.4));
    EXPECT_EQ(geometry.GetParamAt(2), 0.0);
    // The fine frame (160 x 120, diagonal 200) is covered from where the second
    // image's left edge lands in the first.
    ASSERT_EQ(list.GetCount(), 4);
    const CTwoPoint<int>* lt = list[0];
    EXPECT_NEAR(lt->m_ptFst.x, 80 + 200 * kFocal * std::tan(-pan - std::atan(0.4 / kFocal)), 1.5);
    const CPoint expected[4] = {CPoint(lt->m_ptFst.x, 0), CPoint(lt->m_ptFst.x, 120),
                                CPoint(160, 0), CPoint(160, 120)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i]->m_ptFst, expected[i]) << i;
        EXPECT_EQ(list[i]->m_ptSnd, expected[i]) << i;
    }
}

TEST(CExpntPan, JointsWithoutPairsAndUnknownModesAreRefused)
{
    Photo a(Grey(kWidth, kHeight));
    Photo b(Grey(kWidth, kHeight));
    for (unsigned short mode : {2, 3, 4}) {
        SCOPED_TRACE(mode);
        CTwoPointList list;
        PrepareList(list, a, b);
        CSize size = a.size;
        CExpntPan search(&a.dib, &b.dib, 0, &size, &kFocal, mode, QLDEF_HDIR);
        CGeometry geometry;
        EXPECT_EQ(search.GetExpntList(&geometry, &list, nullptr, 0, 100, nullptr), 6);
        EXPECT_TRUE(list.IsEmpty());
    }
}

struct NoMatchCase {
    const char* name;
    unsigned short mode;
    int pairDir;
    CPoint hint;  // a joint's hint pair, or (0, 0) for none
    double tilt, pan;  // expected radians
};

class PanWithoutMatches : public ::testing::TestWithParam<NoMatchCase> {};

TEST_P(PanWithoutMatches, FallsBackToAPlainShift)
{
    const NoMatchCase& c = GetParam();
    Photo a(Grey(kWidth, kHeight));
    Photo b(Grey(kWidth, kHeight));
    CTwoPointList list;
    PrepareList(list, a, b);
    if (c.mode == 1)
        AddPair(list, CPoint(0, 0), c.hint);
    const int before = list.GetCount();
    CSize size = a.size;
    CExpntPan search(&a.dib, &b.dib, c.pairDir, &size, &kFocal, c.mode, QLDEF_HDIR);
    CGeometry geometry;

    ASSERT_EQ(search.GetExpntList(&geometry, &list, nullptr, 0, 100, nullptr), 1);
    EXPECT_EQ(list.GetCount(), before);
    EXPECT_NEAR(geometry.GetParamAt(0), c.tilt, DEGtoRAD(kCoarsePixelDeg));
    EXPECT_NEAR(geometry.GetParamAt(1), c.pan, DEGtoRAD(kCoarsePixelDeg));
    EXPECT_EQ(geometry.GetParamAt(2), 0.0);
}

// 70 % of the image away; sensor width 0.8 and height 0.6 for 4:3.
INSTANTIATE_TEST_SUITE_P(
    Textureless, PanWithoutMatches,
    ::testing::Values(
        NoMatchCase{"SideBySide", QLDEF_AUTO, 0, {}, 0, -2 * std::atan(0.35 * 0.8 / kFocal)},
        NoMatchCase{"OneAboveTheOther", QLDEF_AUTO, 1, {}, 2 * std::atan(0.35 * 0.6 / kFocal), 0},
        // A joint's hint pair is trusted instead: 200 pixels to the right.
        NoMatchCase{"JointHint", 1, 0, {200, 0}, 0, -2 * std::atan(100 * (0.8 / kWidth) / kFocal)}),
    [](const auto& info) { return std::string(info.param.name); });

struct StageSizeCase {
    CSize first, second, coarseFst, coarseSnd, fineFst, fineSnd;
};

TEST(CExpntPan, EachImageIsReducedFromItsOwnSize)
{
    const StageSizeCase cases[] = {
        {{1600, 1200}, {1600, 1200}, {80, 60}, {80, 60}, {160, 120}, {160, 120}},
        {{60, 40}, {60, 40}, {60, 40}, {60, 40}, {60, 40}, {60, 40}},
        // A smaller second image is reduced by the same factor, never asked for more.
        {{320, 240}, {150, 112}, {80, 60}, {37, 28}, {160, 120}, {75, 56}},
    };
    for (const StageSizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first.cx << "x" << c.first.cy << " and "
                                        << c.second.cx << "x" << c.second.cy);
        Photo a(Grey(c.first.cx, c.first.cy));
        Photo b(Grey(c.second.cx, c.second.cy));
        CSize size = a.size;
        CExpntPan search(&a.dib, &b.dib, 0, &size, &kFocal, QLDEF_AUTO, QLDEF_HDIR);
        CGmtyRole roll;
        CTwoPointList list;
        ASSERT_EQ(search.GetExpntCoarse(&roll, &list), 0);
        EXPECT_EQ(search.m_pProcFst->GetRect().Size(), c.coarseFst);
        EXPECT_EQ(search.m_pProcSnd->GetRect().Size(), c.coarseSnd);
        EXPECT_EQ(roll.GetDimensions(), c.coarseFst);

        CGeometry geometry;
        ASSERT_EQ(search.GetExpntFine(&geometry, &list), 0);
        EXPECT_EQ(search.m_pProcFst->GetRect().Size(), c.fineFst);
        EXPECT_EQ(search.m_pProcSnd->GetRect().Size(), c.fineSnd);
        EXPECT_EQ(size, c.fineFst);
    }
}

TEST(CExpntPan, CancelledSearchLeavesTheListAlone)
{
    Photo a = ViewAt(Pose(0, 0, 0));
    Photo b = ViewAt(Pose(0, -25, 0));
    // Start 10, span 51: the calls come at 10 + 51 / 4 and 10 + 51 / 2.
    const std::vector<unsigned short> calls = {22, 35};
    for (int stopAt : {1, 2}) {
        SCOPED_TRACE(stopAt);
        CTwoPointList list;
        PrepareList(list, a, b);
        AddPair(list, CPoint(0, 0), CPoint(144, 0));
        CSize size = a.size;
        CExpntPan search(&a.dib, &b.dib, 0, &size, &kFocal, QLDEF_AUTO, QLDEF_HDIR);
        search.SetProgressCrop(tagRECT{1, 2, 3, 4});
        CGeometry geometry;
        ProgressLog::Reset(stopAt);
        EXPECT_EQ(search.GetExpntList(&geometry, &list, ProgressLog::Callback, 10, 51, nullptr), 7);
        EXPECT_EQ(ProgressLog::percents,
                  std::vector<unsigned short>(calls.begin(), calls.begin() + stopAt));
        EXPECT_EQ(ProgressLog::lastCrop.left, 1);
        EXPECT_EQ(ProgressLog::lastCrop.bottom, 4);
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list[0]->m_ptSnd, CPoint(144, 0));
    }
}

TEST(CExpntPan, OutOfMemoryReleasesBothImages)
{
    Photo a = ViewAt(Pose(0, 0, 0));
    Photo b = ViewAt(Pose(0, -25, 0));
    for (int failing : {1, 2}) {  // the first image's block, then the second's
        SCOPED_TRACE(failing);
        CTwoPointList list;
        PrepareList(list, a, b);
        CSize size = a.size;
        CExpntPan search(&a.dib, &b.dib, 0, &size, &kFocal, QLDEF_AUTO, QLDEF_HDIR);
        CGeometry geometry;
        GlobalAllocFailAfter(failing);
        const int result = search.GetExpntList(&geometry, &list, nullptr, 0, 100, nullptr);
        GlobalAllocFailAfter(0);
        EXPECT_EQ(result, 5);
        EXPECT_EQ(search.m_pProcFst, nullptr);
        EXPECT_EQ(search.m_pProcSnd, nullptr);
        EXPECT_TRUE(list.IsEmpty());
    }
}

}  // namespace
