// A merge step that leaves the earlier images where they were draws only what changed
// onto the last preview's pixels: every preview it reports is the one a redraw of all
// images gives, byte for byte. Steps that move the earlier images (each step of a row or
// a ring turns the whole panorama, a ring's closing shears it) are drawn whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/CurrentStitch.h"
#include "manager/CStitchManager.h"
#include "testsupport/StitchFixture.h"

using namespace stitchtest;

namespace {

struct Arrangement {
    const char* name;
    unsigned short dir;
    unsigned long columns, rows;
    unsigned short mode;
    double stepDeg;
    float focal35;
    // Images taken over from the last preview: in a grid, a step inside a row changes
    // its image's left, upper and upper-left neighbours, so the images before the
    // upper-left one are taken over; every other step moves all earlier images.
    long reused;
};

std::vector<std::string> g_panoramas;
// Steps whose panorama report turns the drawing of the following previews off, and on.
size_t g_drawingOffAfter = 0, g_drawingOnAfter = 0;

signed char KeepPanorama(unsigned short, unsigned long hDib, unsigned short, tagPOINT**,
                         tagRECT, unsigned short, unsigned short, unsigned long,
                         unsigned long)
{
    if (hDib) {
        const char* block = static_cast<const char*>(GlobalLock(hDib));
        g_panoramas.emplace_back(block, GlobalSize(hDib));
        if (g_panoramas.size() == g_drawingOffAfter)
            QLPROC_DrawMergePreviews(0);
        if (g_panoramas.size() == g_drawingOnAfter)
            QLPROC_DrawMergePreviews(1);
    }
    return 1;
}

struct Merged {
    std::vector<std::string> panoramas;
    long reused = 0;
};

Merged MergeOf(const Arrangement& a, bool reuse)
{
    g_panoramas.clear();
    StitchInputs inputs;
    for (unsigned long r = 0; r < a.rows; ++r)
        for (unsigned long c = 0; c < a.columns; ++c) {
            if (a.mode == QLDEF_SHOOT_PAN) {
                inputs.AddPan(FL35toIMG(a.focal35), {20.0 * r, -a.stepDeg * c, 0});
            } else {
                samples::SheetView view;
                view.centreU = 0.3 * c;
                view.centreV = 0.25 * r;
                inputs.AddSheet(view);
            }
        }
    EXPECT_EQ(inputs.Initialize(a.dir, a.columns, a.rows, a.mode, 0, a.focal35), QLPROC_OK);
    CurrentStitch()->m_bReusePreviews = reuse;
    EXPECT_EQ(QLPROC_MergePreview(KeepPanorama), QLPROC_OK);
    return Merged{g_panoramas, CurrentStitch()->Memo().reused};
}

class PreviewReuse : public ::testing::TestWithParam<Arrangement> {};

TEST_P(PreviewReuse, EveryPreviewIsTheWholeRedraw)
{
    const Arrangement& a = GetParam();
    const Merged whole = MergeOf(a, false);
    const Merged reused = MergeOf(a, true);
    EXPECT_EQ(whole.reused, 0);
    EXPECT_EQ(reused.reused, a.reused);
    const size_t steps = a.columns * a.rows - (a.dir == QLDEF_360 ? 0 : 1);
    ASSERT_EQ(whole.panoramas.size(), steps);
    ASSERT_EQ(reused.panoramas.size(), steps);
    for (size_t i = 0; i < steps; ++i)
        EXPECT_TRUE(reused.panoramas[i] == whole.panoramas[i]) << "step " << i + 1 << " differs";
}

INSTANTIATE_TEST_SUITE_P(
    Stitches, PreviewReuse,
    ::testing::Values(
        Arrangement{"Row", QLDEF_HDIR, 4, 1, QLDEF_SHOOT_PAN, 25, 35, 0},
        Arrangement{"Column", QLDEF_VDIR, 1, 3, QLDEF_SHOOT_PAN, 25, 35, 0},
        Arrangement{"Ring", QLDEF_360, 8, 1, QLDEF_SHOOT_PAN, 45, 24, 0},
        // Steps of images 5, 7 and 8 (0-based) take over images 0, 0..2 and 0..3.
        Arrangement{"SphereGrid3x3", QLDEF_2DIM, 3, 3, QLDEF_SHOOT_PAN, 25, 35, 8},
        Arrangement{"PlaneGrid", QLDEF_2DIM, 3, 3, QLDEF_SHOOT_SHIFT, 0, 35, 8}),
    [](const ::testing::TestParamInfo<Arrangement>& info) { return info.param.name; });

TEST(PreviewReuseAfterUndrawnSteps, DrawsWhatAWholeRedrawDraws)
{
    // Undrawn steps register and optimise images the kept pixels show: the first drawn
    // step after them starts afresh.
    const Arrangement grid{"Grid", QLDEF_2DIM, 3, 3, QLDEF_SHOOT_PAN, 25, 35, 0};
    const Merged whole = MergeOf(grid, false);
    g_drawingOffAfter = 4;
    g_drawingOnAfter = 6;
    const Merged resumed = MergeOf(grid, true);
    g_drawingOffAfter = g_drawingOnAfter = 0;
    ASSERT_EQ(resumed.panoramas.size(), 8u);
    ASSERT_EQ(whole.panoramas.size(), 8u);
    for (size_t i : {0u, 1u, 2u, 3u, 6u, 7u})
        EXPECT_TRUE(resumed.panoramas[i] == whole.panoramas[i]) << "step " << i + 1 << " differs";
}

}  // namespace
