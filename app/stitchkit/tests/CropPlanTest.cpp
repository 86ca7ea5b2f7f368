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

// The default crop and the save size both front ends use, worked out by hand: a side
// counts as the truncated length times the scale, and a save is never below 100 pixels.
TEST(StitchCropPlan, DefaultCropAndSaveSizeAtTheScale)
{
    struct Case {
        const char* what;
        double percent;
        tagRECT crop;
        tagSIZE cut;
        tagRECT crop_wanted;
        tagSIZE save_wanted;
    } cases[] = {
        {"90 high is short of 100", 100, {0, 0, 120, 90}, {1000, 800}, {0, 0, 1000, 800}, {1000, 800}},
        {"exactly 100 both ways is kept", 100, {5, 5, 105, 105}, {1000, 800}, {5, 5, 105, 105}, {100, 100}},
        {"199 at half is 99", 50, {0, 0, 300, 199}, {600, 400}, {0, 0, 600, 400}, {300, 200}},
        {"200 at half is 100", 50, {10, 0, 310, 200}, {600, 400}, {10, 0, 310, 200}, {150, 100}},
        {"70 high at 7 percent", 7, {0, 0, 2000, 1000}, {3000, 1500}, {0, 0, 3000, 1500}, {210, 105}},
        {"a small save is raised to 100", 5, {0, 0, 10, 10}, {1000, 800}, {0, 0, 1000, 800}, {100, 100}},
        {"a fractional scale", 33.3, {0, 0, 301, 301}, {1000, 800}, {0, 0, 301, 301}, {100, 100}},
        {"an empty crop", 100, {40, 40, 40, 40}, {500, 300}, {0, 0, 500, 300}, {500, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tagRECT crop = DefaultCrop(c.crop, c.cut, c.percent);
        EXPECT_EQ(crop.left, c.crop_wanted.left);
        EXPECT_EQ(crop.top, c.crop_wanted.top);
        EXPECT_EQ(crop.right, c.crop_wanted.right);
        EXPECT_EQ(crop.bottom, c.crop_wanted.bottom);
        tagSIZE save = SaveSize(crop.right - crop.left, crop.bottom - crop.top, c.percent);
        EXPECT_EQ(save.cx, c.save_wanted.cx);
        EXPECT_EQ(save.cy, c.save_wanted.cy);
    }
}

TEST(StitchCropPlan, CutSizeIsThePanoramaBetweenTheCuts)
{
    PreviewResult preview;
    preview.width = 2000;
    preview.height = 700;
    const Coefficient k{400, 2000};
    EXPECT_EQ(CutSize(preview, k).cx, 2000);  // no cuts
    preview.leftCut = 30;
    preview.rightCut = 130;
    EXPECT_EQ(CutSize(preview, k).cx, 500);
    EXPECT_EQ(CutSize(preview, k).cy, 700);
    preview.leftCut = 130;
    preview.rightCut = 30;  // wrapped cuts keep the whole width
    EXPECT_EQ(CutSize(preview, k).cx, 2000);
}
