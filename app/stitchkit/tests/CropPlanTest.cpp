// The conversion between preview and full-size pixels and the render request made
// from the engine's preview result.
#include <gtest/gtest.h>

#include "CropPlan.h"

using namespace stitchkit;

TEST(StitchCropPlan, ConvertsBetweenPreviewAndFullSize)
{
    struct Case {
        Coefficient k;
        int x;
        int toMid;
        int toOrg;
    } cases[] = {
        // The added 1 depends on the coefficient alone, also at 0.
        {{400, 2048}, 0, 1, 1},
        {{400, 2048}, 2048, 401, 10486},
        {{400, 2048}, 400, 79, 2049},
        {{400, 2000}, 400, 81, 2000},
        {{400, 400}, 123, 123, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(OrgToMid(c.x, c.k), c.toMid);
        EXPECT_EQ(MidToOrg(c.x, c.k), c.toOrg);
    }
}

TEST(StitchCropPlan, RendersTheCropAtTheScaleWithTheOutputsAspect)
{
    PreviewResult preview;
    preview.crop = tagRECT{10, 20, 210, 170};
    preview.width = 2000;
    preview.height = 1000;
    const Coefficient k{400, 2000};  // five full-size pixels a preview pixel
    RenderRequest full = PlanRender(preview, k, 100);
    EXPECT_EQ(full.size.cx, 1000);
    EXPECT_EQ(full.size.cy, 750);
    // Each conversion adds one pixel when the coefficient is not whole; the bottom then
    // follows the output's aspect: 21 + 201 * 750 / 1000.
    EXPECT_EQ(full.middleRect.left, 11);
    EXPECT_EQ(full.middleRect.top, 21);
    EXPECT_EQ(full.middleRect.right, 212);
    EXPECT_EQ(full.middleRect.bottom, 171);

    RenderRequest half = PlanRender(preview, k, 50);
    EXPECT_EQ(half.size.cx, 500);
    EXPECT_EQ(half.size.cy, 375);
    EXPECT_EQ(half.middleRect.right, 212);
}

TEST(StitchCropPlan, CropOutsideThePanoramaIsShiftedIn)
{
    PreviewResult preview;
    preview.crop = tagRECT{-20, 0, 380, 100};  // starts 100 full-size pixels left of 0
    preview.width = 2000;
    preview.height = 1000;
    RenderRequest request = PlanRender(preview, Coefficient{400, 2000}, 100);
    EXPECT_EQ(request.middleRect.left, OrgToMid(0, Coefficient{400, 2000}));
    EXPECT_EQ(request.size.cx, 2000);  // the width is kept
}

TEST(StitchCropPlan, TooSmallACropFallsBackToTheWholeCutPanorama)
{
    PreviewResult preview;
    preview.crop = tagRECT{0, 0, 24, 18};  // 120 x 90 full-size pixels
    preview.leftCut = 10;
    preview.rightCut = 210;
    preview.width = 2000;
    preview.height = 800;
    RenderRequest request = PlanRender(preview, Coefficient{400, 2000}, 100);
    EXPECT_EQ(request.size.cx, 1000);  // the 200 preview pixels between the cuts
    EXPECT_EQ(request.size.cy, 800);
}

TEST(StitchCropPlan, PreviewKeepsTheLongerSideAtTheBox)
{
    EXPECT_EQ(PreviewSize(1024, 768, 400).cx, 400);
    EXPECT_EQ(PreviewSize(1024, 768, 400).cy, 300);
    EXPECT_EQ(PreviewSize(768, 1024, 400).cx, 300);
    EXPECT_EQ(PreviewSize(768, 1024, 400).cy, 400);
}
