/*
 * Exercises the search for a starting shift and magnification between two flat views, on rendered
 * sheet photos with a known answer and on plain grey ones with nothing to match. A test builds two
 * photos, records their sizes in a pair list, and hands the search pointers to the photos, a focal
 * length and a size variable. GetExpntList then fills a geometry and the list, and ReadSimilarity
 * turns that geometry into numbers the test can compare. The result codes checked are 0 for a
 * found geometry, 1 for the fallback placement, 5 for failed allocation and 7 for a cancelled
 * search.
 */
#include "registration/CExpntShift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CGmtyAffine.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Units.h"
#include "GlobalMemory.h"
#include "qlproc.h"
#include "registration/CProcImage.h"
#include "registration/Tunables.h"
#include "registration/tests/ExpntFixtures.h"

using expnttest::AddPair;
using expnttest::Grey;
using expnttest::Photo;
using expnttest::ProgressLog;

namespace {

const double kFocal = FL35toIMG(35);
// Handed to the search in place of kFocal when the shooting mode is 2.
const double kScanFocal = 1.0;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The root of 320 * 320 + 240 * 240. Dividing pixels by it gives the unit of the expected shifts,
// so 140 pixels are 0.35.
constexpr double kDiagonal = 400;

// The shift is fitted to pairs on copies whose diagonal is 100 pixels, so it is good to
// about a coarse pixel (0.01 diagonals); the magnification is voted in 5 % steps.
constexpr double kCoarsePixel = 0.01;
// Half of a 5 % step is 0.025; the other 0.005 is slack for the fit.
constexpr double kHalfVoteStep = 0.03;

Photo Sheet(double centreU, double centreV, double magnification)
{
    return Photo(samples::RenderSheetPhoto(kWidth, kHeight,
                                           samples::SheetView{centreU, centreV, magnification, 0}));
}

// Pairs are given in pixels of the full-size photos, so the list has to carry those sizes before a
// search reads it.
void PrepareList(CTwoPointList& list, const Photo& a, const Photo& b)
{
    list.m_sizeFst = a.size;
    list.m_sizeSnd = b.size;
}

// The similarity in the pair geometry's transform: X = a u + b v + tx, in diagonals.
struct Similarity {
    double a, tx, ty;
};

// The transform holds its translation divided by the focal length, so entries 2 and 5 are
// multiplied by it to get diagonals again: a shift of -0.35 is stored as -0.35 / f. Entry 1, the
// rotation part, is not returned and has to be checked separately.
Similarity ReadSimilarity(const CGeometry& g)
{
    const double* t = g.GetTransform();
    const double f = g.GetSnrFocal();
    return Similarity{t[0], t[2] * f, t[5] * f};
}

struct SheetCase {
    const char* name;
    double centreU, centreV, magnification;  // the second view of the sheet
    int pairDir;
    unsigned short shootingMode;
    unsigned short mode;
    // Read when mode is 1; the other rows leave it empty.
    CPoint hint;  // a joint's displacement, first minus second, in pixels
    Similarity expected;
    double tolerance;  // on the shift
};

class ShiftRecovery : public ::testing::TestWithParam<SheetCase> {};

TEST_P(ShiftRecovery, StartingGeometryMatchesTheSheet)
{
    const SheetCase& c = GetParam();
    Photo a = Sheet(0, 0, 1);
    Photo b = Sheet(c.centreU, c.centreV, c.magnification);
    CSize size = a.size;
    // The search receives a pointer, so the focal length must outlive it; both candidates are
    // constants at namespace scope.
    const double* focal = c.shootingMode == 2 ? &kScanFocal : &kFocal;
    CExpntShift search(&a.dib, &b.dib, c.pairDir, &size, focal, c.mode, c.shootingMode);
    CGeometry geometry;
    CTwoPointList list;
    PrepareList(list, a, b);
    // A joint starts from one rough pair. Its 120 pixels are 0.3 * 400, the true centre offset of
    // that row, while the magnification of 1.1 is left for the search to find.
    if (c.mode == 1)
        AddPair(list, CPoint(0, 0), c.hint);

    ASSERT_EQ(search.GetExpntList(&geometry, &list, nullptr, 0, 100, nullptr), 0);

    const Similarity s = ReadSimilarity(geometry);
    EXPECT_NEAR(s.a, c.expected.a, kHalfVoteStep);
    EXPECT_NEAR(s.tx, c.expected.tx, c.tolerance);
    EXPECT_NEAR(s.ty, c.expected.ty, c.tolerance);
    EXPECT_EQ(geometry.GetTransform()[1], 0.0);  // no roll is searched
    // The search writes its fine working size through the pointer it was given, here half of 320 x
    // 240.
    EXPECT_EQ(size, CSize(160, 120));
    EXPECT_GT(list.GetCount(), 20);
}

// The second view sees sheet point (u, v) at magnification * ((u, v) - centre), so the
// similarity is a = magnification, t = -magnification * centre.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ShiftRecovery,
    ::testing::Values(
        SheetCase{"Shifted", 0.35, 0, 1, 0, 1, QLDEF_AUTO, {}, {1, -0.35, 0}, kCoarsePixel},
        SheetCase{"Magnified", 0.3, 0, 1.1, 0, 1, QLDEF_AUTO, {}, {1.1, -0.33, 0}, kCoarsePixel},
        SheetCase{"Reduced", 0.3, 0, 0.9, 0, 1, QLDEF_AUTO, {}, {0.9, -0.27, 0}, kCoarsePixel},
        SheetCase{"Below", 0, 0.25, 1, 1, 1, QLDEF_AUTO, {}, {1, 0, -0.25}, kCoarsePixel},
        SheetCase{"Scanned", 0.3, 0.02, 1, 0, 2, QLDEF_AUTO, {}, {1, -0.3, -0.02}, kCoarsePixel},
        // Scans hold the magnification at 1 in the starting fit, whatever the vote said;
        // the shift then only averages the scale error out over the overlap.
        SheetCase{"ScannedMagnified", 0.3, 0, 1.1, 0, 2, QLDEF_AUTO, {}, {1, -0.3, 0}, 0.05},
        SheetCase{"JointSearchesMagnification", 0.3, 0, 1.1, 0, 1, 1, {120, 0},
                  {1.1, -0.33, 0}, kCoarsePixel}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CExpntShift, JointPairsGiveTheirOwnSimilarity)
{
    const double magnification = 1.1, centreU = 0.3;
    Photo a = Sheet(0, 0, 1);
    Photo b = Sheet(centreU, 0, magnification);
    CTwoPointList list;
    PrepareList(list, a, b);
    // Each point of the first photo is carried to the second by the known similarity. The 0.5
    // moves between pixel indices and pixel centres. For (200, 40), u is 40.5 / 400 = 0.10125, x
    // is 1.1 * (0.10125 - 0.3) = -0.218625, and the column is -87.45 + 159.5 = 72.05, rounded to
    // 72; the row comes to 32. Rounding costs at most half a pixel, 0.00125 diagonals, well inside
    // the 0.005 allowed below.
    for (CPoint p : {CPoint(200, 40), CPoint(260, 60), CPoint(220, 200), CPoint(290, 180)}) {
        const double u = (p.x + 0.5 - kWidth / 2.0) / kDiagonal;
        const double v = (p.y + 0.5 - kHeight / 2.0) / kDiagonal;
        const double x = magnification * (u - centreU), y = magnification * v;
        AddPair(list, p, CPoint(int(std::lround(x * kDiagonal + kWidth / 2.0 - 0.5)),
                                int(std::lround(y * kDiagonal + kHeight / 2.0 - 0.5))));
    }
    CSize size = a.size;
    CExpntShift search(&a.dib, &b.dib, 0, &size, &kFocal, 2, 1);
    CGeometry geometry;
    ASSERT_EQ(search.GetExpntList(&geometry, &list, nullptr, 0, 100, nullptr), 0);

    const Similarity s = ReadSimilarity(geometry);
    EXPECT_NEAR(s.a, 1.1, 0.005);
    EXPECT_NEAR(s.tx, -0.33, 0.005);
    EXPECT_NEAR(s.ty, 0, 0.005);
    EXPECT_EQ(list.GetCount(), 4);  // the overlap's corners
}

struct NoMatchCase {
    const char* name;
    int pairDir;
    unsigned short shootingMode;
    Similarity expected;
};

class ShiftWithoutMatches : public ::testing::TestWithParam<NoMatchCase> {};

// A result of 1 still comes with a usable geometry, but with no pairs. The placement is computed
// from the image size rather than voted, hence the tolerance of 1e-12. Side by side the shift is
// 0.7 * 0.8 = 0.56 diagonals, or 224 of 320 pixels.
TEST_P(ShiftWithoutMatches, PlacesTheSecondImageAtSeventyPercent)
{
    const NoMatchCase& c = GetParam();
    Photo a(Grey(kWidth, kHeight));
    Photo b(Grey(kWidth, kHeight));
    CTwoPointList list;
    PrepareList(list, a, b);
    CSize size = a.size;
    const double* focal = c.shootingMode == 2 ? &kScanFocal : &kFocal;
    CExpntShift search(&a.dib, &b.dib, c.pairDir, &size, focal, QLDEF_AUTO, c.shootingMode);
    CGeometry geometry;

    ASSERT_EQ(search.GetExpntList(&geometry, &list, nullptr, 0, 100, nullptr), 1);
    EXPECT_TRUE(list.IsEmpty());
    const Similarity s = ReadSimilarity(geometry);
    EXPECT_NEAR(s.a, c.expected.a, 1e-12);
    EXPECT_NEAR(s.tx, c.expected.tx, 1e-12);
    EXPECT_NEAR(s.ty, c.expected.ty, 1e-12);
}

// 4:3 images are 0.8 by 0.6 diagonals.
INSTANTIATE_TEST_SUITE_P(
    Textureless, ShiftWithoutMatches,
    ::testing::Values(NoMatchCase{"SideBySide", 0, 1, {1, -0.7 * 0.8, 0}},
                      NoMatchCase{"OneAboveTheOther", 1, 1, {1, 0, -0.7 * 0.6}},
                      NoMatchCase{"Scan", 0, 2, {1, -0.7 * 0.8, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StageSizeCase {
    // callerFine is what the caller's size variable must hold after the fine stage; in these rows
    // it equals fineFst.
    CSize first, second, coarseFst, coarseSnd, fineFst, fineSnd, callerFine;
};

// Runs the two stages by hand, coarse before fine, with the same list passed on. For 320 x 240 the
// coarse factor is 4 and the fine one 2, so a 150 x 112 partner becomes 37 x 28 (37.5 cut down)
// and then 75 x 56. Images of 60 x 40 are already small enough and are not enlarged. Both stages
// return 0 even on grey photos; finding no match is reported by GetExpntList.
TEST(CExpntShift, BothImagesShareTheLargestImagesFactor)
{
    const StageSizeCase cases[] = {
        {{1600, 1200}, {1200, 1600}, {80, 60}, {60, 80}, {160, 120}, {120, 160}, {160, 120}},
        {{320, 240}, {150, 112}, {80, 60}, {37, 28}, {160, 120}, {75, 56}, {160, 120}},
        {{60, 40}, {60, 40}, {60, 40}, {60, 40}, {60, 40}, {60, 40}, {60, 40}},
    };
    for (const StageSizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first.cx << "x" << c.first.cy << " and "
                                        << c.second.cx << "x" << c.second.cy);
        Photo a(Grey(c.first.cx, c.first.cy));
        Photo b(Grey(c.second.cx, c.second.cy));
        CSize size = a.size;
        CExpntShift search(&a.dib, &b.dib, 0, &size, &kFocal, QLDEF_AUTO, 1);
        CGmtyAffine affine;
        CTwoPointList list;
        ASSERT_EQ(search.GetExpntCoarse(&affine, &list), 0);
        EXPECT_EQ(search.m_pProcFst->GetRect().Size(), c.coarseFst);
        EXPECT_EQ(search.m_pProcSnd->GetRect().Size(), c.coarseSnd);

        CGeometry geometry;
        ASSERT_EQ(search.GetExpntFine(&geometry, &list), 0);
        EXPECT_EQ(search.m_pProcFst->GetRect().Size(), c.fineFst);
        EXPECT_EQ(search.m_pProcSnd->GetRect().Size(), c.fineSnd);
        EXPECT_EQ(size, c.callerFine);
    }
}

TEST(CExpntShift, CancelledSearchLeavesTheListAlone)
{
    Photo a = Sheet(0, 0, 1);
    Photo b = Sheet(0.35, 0, 1);
    CTwoPointList list;
    PrepareList(list, a, b);
    AddPair(list, CPoint(0, 0), CPoint(140, 0));
    CSize size = a.size;
    CExpntShift search(&a.dib, &b.dib, 0, &size, &kFocal, QLDEF_AUTO, 1);
    search.SetProgressCrop(tagRECT{1, 2, 3, 4});
    CGeometry geometry;
    // The log is static and shared between tests, so it is reset before the run; the argument
    // makes the first progress call cancel.
    ProgressLog::Reset(1);

    EXPECT_EQ(search.GetExpntList(&geometry, &list, ProgressLog::Callback, 40, 20, nullptr), 7);
    // Start 40 plus a quarter of the span of 20. A single entry also shows that no progress call
    // follows the cancelled one.
    EXPECT_EQ(ProgressLog::percents, std::vector<unsigned short>{45});
    // Unlike the roll search, this one reports no crop rectangle.
    EXPECT_EQ(CRect(ProgressLog::lastCrop), CRect(0, 0, 0, 0));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0]->m_ptSnd, CPoint(140, 0));
}

// Fails the first allocation, then the second. In the second round one reduced image already
// exists when the failure comes, and it must be released too, leaving both pointers null.
TEST(CExpntShift, OutOfMemoryReleasesBothImages)
{
    Photo a = Sheet(0, 0, 1);
    Photo b = Sheet(0.35, 0, 1);
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        CTwoPointList list;
        PrepareList(list, a, b);
        CSize size = a.size;
        CExpntShift search(&a.dib, &b.dib, 0, &size, &kFocal, QLDEF_AUTO, 1);
        CGeometry geometry;
        // Armed after the photos and the search are built, so that their own allocations are not
        // counted, and switched off again before the checks because the setting is global.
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
