// The seam warp bends an image to meet its neighbour but never smears it: however far
// the pair model is off, no stretch of the image across the seam exceeds a bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "composition/CMergeAll.h"
#include "interface/CurrentStitch.h"
#include "manager/CStitchManager.h"
#include "records/CParamBox.h"
#include "dib/CDib.h"
#include "dib/DibRows.h"
#include "geometry/CGeometry.h"
#include "port/CObList.h"
#include "testsupport/StitchFixture.h"

using namespace stitchtest;

namespace {

// Each pixel holds its own column, so the output tells which source column lands where.
// 256 columns keep the column in one byte.
constexpr int kRampWidth = 256, kRampHeight = 192;

void FillColumns(CDib& dib, int width, int height)
{
    ASSERT_TRUE(dib.Create(CSize(width, height), 24));
    DibRows rows = LockDibRows(dib);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = rows.Row(y) + 3 * size_t(x);
            p[0] = p[1] = p[2] = static_cast<unsigned char>(x);
        }
}

// The largest local scale of the warped columns over windows of kWindow output pixels:
// a window that shows fewer source columns than its width is stretched, one that shows
// more is squeezed. The resampler truncates, so a column may read one low.
constexpr int kWindow = 10;

double LargestStretch(CDib& warped)
{
    DibRows rows = LockDibRows(warped);
    double largest = 1;
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x + kWindow < rows.width; ++x) {
            const int span = rows.Row(y)[3 * size_t(x + kWindow)] - rows.Row(y)[3 * size_t(x)];
            const double seen = std::max(span, 1);
            largest = std::max({largest, kWindow / seen, seen / kWindow});
        }
    return largest;
}

// Below a threefold scale the band bends; the smear it replaces stretched a strip of a
// few pixels over tens.
constexpr double kStretchBound = 2.6;

struct ControlPoint {
    double fx, fy, sx, sy;
};

TEST(WarpStretch, AShiftFarBeyondTheBandIsLimitedNotSmeared)
{
    CDib source, output;
    FillColumns(source, kRampWidth, kRampHeight);
    ASSERT_TRUE(output.Create(CSize(kRampWidth, kRampHeight), 24));
    const double focal = 1.0;
    CGeometry identity(CSize(kRampWidth, kRampHeight), &focal);
    CMergeAll composer;
    struct Case {
        const char* name;
        double from;  // where the feature lies; the seam point is at column 128
    } cases[] = {{"small shift", 125}, {"shift of four bands", 88}, {"shift the other way", 170}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObList points(10);
        for (int y = 10; y < kRampHeight - 4; y += 10) {
            auto* r = new CTwoDoublePoint;
            r->m_ptFst = CDoublePoint(128, y);
            r->m_ptSnd = CDoublePoint(c.from, y);
            r->m_nFlag = 1;
            points.AddTail(r);
        }
        ASSERT_EQ(composer.MakeWarpImgBound_H(&source, &points, &identity, 128, 10, &output), 1);
        CMergeAll::EmptyWarpPointList(&points);
        EXPECT_LE(LargestStretch(output), kStretchBound);
        // The feature still moves toward the seam point, and stays on its side of it.
        DibRows rows = LockDibRows(output);
        const int shown = rows.Row(kRampHeight / 2)[3 * 128];
        EXPECT_LE(std::abs(shown - int(c.from)), std::abs(128 - int(c.from)));
        EXPECT_GE((shown - 128) * (c.from - 128), 0);
    }
}

// The sample row stitched at twice and at half its true focal length: the pair model
// does not hold, and the warp of every image at its seam stays within the bound.
TEST(WarpStretch, ARowAtTwiceAndHalfItsFocalLengthIsNeverSmeared)
{
    for (float focal35 : {70.0f, 17.5f}) {
        SCOPED_TRACE(focal35);
        StitchInputs inputs;
        for (int i = 0; i < 4; ++i)
            inputs.AddPan(FL35toIMG(35.0f), {0, -20.0 * i, 0});
        ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 4, 1, QLDEF_SHOOT_PAN, 0, focal35), QLPROC_OK);
        ResetRecorder();
        ASSERT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);

        CStitchManager& manager = *CurrentStitch();
        CMergeAll composer(manager.m_ppParamBox, nullptr, 4, 1, QLDEF_SHOOT_PAN,
                           manager.m_wMapping, QLDEF_HDIR, &manager.m_dbFocalLength, 1,
                           manager.m_sizeMid);
        CDib ramp, warped;
        FillColumns(ramp, kRampWidth, kRampHeight);
        for (int i = 1; i < 4; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(composer.GetWarpImg(&ramp, manager.m_ppParamBox[i], 5, &warped,
                                          CSize(kRampWidth, kRampHeight), 0),
                      1);
            EXPECT_LE(LargestStretch(warped), kStretchBound);
        }
    }
}

}  // namespace
