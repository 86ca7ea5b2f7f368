// A caller that shows no previews may have the merge steps leave their panoramas
// undrawn: it is told everything else exactly as a drawn merge tells it, and the saved
// panorama stays the same byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "interface/CurrentStitch.h"
#include "manager/CStitchManager.h"
#include "testsupport/StitchFixture.h"

using namespace stitchtest;

namespace {

// Stitches the same synthetic photos twice, with the merge-step previews drawn and with them
// switched off, and compares what the callback was told and the bytes saved. Record turns each
// callback call into a Report in g_reports and counts painted panoramas in g_drawnPanoramas;
// StitchOf clears both, then initialises, sets the switch, merges, copies them out and saves.
// Collapsed evens out repeated progress before reports are compared. The plain tests below cover
// when the switch is accepted and that later renders ignore it.
struct Arrangement {
    const char* name;
    unsigned short dir;
    unsigned long columns, rows;
    double stepDeg;
    float focal35;
};

// One preview callback call, with the quads it points at read out.
struct Report {
    unsigned short percent = 0;
    bool hasDib = false;
    int width = 0, height = 0;
    unsigned short count = 0;
    std::vector<long> quads;
    long crop[4] = {0, 0, 0, 0};
    unsigned short leftCut = 0, rightCut = 0;
    unsigned long orgWidth = 0, orgHeight = 0;

    // Whether a panorama came is compared, not its pixels, so a drawn and an undrawn report can be
    // equal. The crop goes through std::equal because == on two arrays would compare their
    // addresses.
    bool operator==(const Report& o) const
    {
        return percent == o.percent && hasDib == o.hasDib && width == o.width &&
               height == o.height && count == o.count && quads == o.quads &&
               std::equal(crop, crop + 4, o.crop) && leftCut == o.leftCut &&
               rightCut == o.rightCut && orgWidth == o.orgWidth && orgHeight == o.orgHeight;
    }
};

// Global because the callback's signature has no context argument through which a test could pass
// its own list.
std::vector<Report> g_reports;
// Panoramas reported with a pixel other than the empty 255.
int g_drawnPanoramas = 0;

// The pixels only: the padding at the end of each row is no pixel.
bool AllEmpty(HGLOBAL h)
{
    const DibShape shape = ShapeOf(h);
    const auto* pixels = static_cast<const unsigned char*>(GlobalLock(h)) + shape.headerSize;
    const size_t stride = testsupport::DibRowBytes(shape.width);
    // A DIB height is negative when its rows run top-down, so the row count is its absolute value.
    for (int y = 0; y < std::abs(shape.height); ++y)
        for (int x = 0; x < 3 * shape.width; ++x)
            if (pixels[y * stride + x] != 255)
                return false;
    return true;
}

signed char Record(unsigned short percent, unsigned long hDib, unsigned short count,
                   tagPOINT** quads, tagRECT crop, unsigned short leftCut,
                   unsigned short rightCut, unsigned long width, unsigned long height)
{
    Report r;
    r.percent = percent;
    r.hasDib = hDib != 0;
    if (hDib) {
        const DibShape shape = ShapeOf(hDib);
        r.width = shape.width;
        r.height = shape.height;
        if (!AllEmpty(hDib))
            ++g_drawnPanoramas;
        // The bound is inclusive: a count of 1 reads two quads, 16 numbers in all. They are copied
        // here so that a report does not depend on what later steps do to the quads.
        for (int i = 0; quads && i <= count; ++i) {
            for (int k = 0; k < 4; ++k) {
                r.quads.push_back(quads[i][k].x);
                r.quads.push_back(quads[i][k].y);
            }
        }
    }
    r.count = count;
    r.crop[0] = crop.left;
    r.crop[1] = crop.top;
    r.crop[2] = crop.right;
    r.crop[3] = crop.bottom;
    r.leftCut = leftCut;
    r.rightCut = rightCut;
    r.orgWidth = width;
    r.orgHeight = height;
    g_reports.push_back(r);
    return 1;
}

struct Stitched {
    std::vector<Report> reports;
    int drawn = 0;
    std::string saved;
};

Stitched StitchOf(const Arrangement& a, bool drawPreviews)
{
    g_reports.clear();
    g_drawnPanoramas = 0;
    Stitched result;
    StitchInputs inputs;
    // Photos are added row by row, the order the image indexes follow: in the 3 x 2 grid, image 4
    // is row 1, column 1, at tilt 20 and pan -25.
    for (unsigned long r = 0; r < a.rows; ++r)
        for (unsigned long c = 0; c < a.columns; ++c)
            inputs.AddPan(FL35toIMG(a.focal35), {20.0 * r, -a.stepDeg * c, 0});
    EXPECT_EQ(inputs.Initialize(a.dir, a.columns, a.rows, QLDEF_SHOOT_PAN, 0, a.focal35),
              QLPROC_OK);
    // This has to follow Initialize, since the setting is refused while no stitch is held, and
    // precede the merge whose steps it governs.
    if (!drawPreviews) {
        EXPECT_EQ(QLPROC_DrawMergePreviews(0), QLPROC_OK);
    }
    EXPECT_EQ(QLPROC_MergePreview(Record), QLPROC_OK);
    result.reports = g_reports;
    result.drawn = g_drawnPanoramas;
    const std::string path = inputs.File("panorama.bmp");
    float angle = 0;
    // The same mapping that Initialize chooses for these arrangements of panning shots.
    const unsigned short mapping = a.dir == QLDEF_2DIM ? QLDEF_MAP_SPHERE : QLDEF_MAP_VCYLINDER;
    EXPECT_EQ(QLPROC_MergeOriginalFile(RecordProgress, CurrentStitch()->State().rectCrop,
                                       mapping, {911, 307}, const_cast<char*>(path.c_str()),
                                       &angle),
              QLPROC_OK);
    result.saved = ReadFile(path);
    return result;
}

// Every panorama report, and of each run of bare reports of one percentage one report
// of that percentage alone: only it has a meaning there.
std::vector<Report> Collapsed(const std::vector<Report>& reports)
{
    std::vector<Report> kept;
    for (const Report& r : reports) {
        if (r.hasDib) {
            kept.push_back(r);
            continue;
        }
        // Rebuilt from the percentage alone, so whatever else a call without a panorama carried
        // cannot make two runs differ.
        Report bare;
        bare.percent = r.percent;
        // Bare reports of 10, 10, 20, then a panorama, then 20 become 10, 20, the panorama, 20:
        // the last one stays because a panorama report before it is not equal to a bare one.
        if (kept.empty() || !(kept.back() == bare))
            kept.push_back(bare);
    }
    return kept;
}

class UndrawnPreviews : public ::testing::TestWithParam<Arrangement> {};

TEST_P(UndrawnPreviews, ReportAndSaveWhatDrawnOnesDo)
{
    const Stitched drawn = StitchOf(GetParam(), true);
    const Stitched undrawn = StitchOf(GetParam(), false);
    ASSERT_GT(drawn.reports.size(), 2u);
    // One panorama for each image joined to the earlier ones: 3 for the row of 4 and 5 for the
    // grid of 6. The ring of 8 gives 8, because closing it is a step of its own.
    EXPECT_EQ(drawn.drawn, int(GetParam().columns * GetParam().rows) -
                               (GetParam().dir == QLDEF_360 ? 0 : 1));
    EXPECT_EQ(undrawn.drawn, 0);
    // The renderers repeat the percentage reached while they draw: the percentages run
    // through the same values, and the panoramas are reported alike.
    ASSERT_EQ(Collapsed(undrawn.reports).size(), Collapsed(drawn.reports).size());
    for (size_t i = 0; i < Collapsed(drawn.reports).size(); ++i)
        EXPECT_TRUE(Collapsed(undrawn.reports)[i] == Collapsed(drawn.reports)[i])
            << "report " << i << " (" << Collapsed(drawn.reports)[i].percent << " %) differs";
    // A BMP's file header and info header take 14 + 40 = 54 bytes, so a longer file also holds
    // pixels; two empty files would otherwise compare equal.
    ASSERT_GT(drawn.saved.size(), 54u);
    EXPECT_TRUE(undrawn.saved == drawn.saved) << "the saved panorama differs";
}

INSTANTIATE_TEST_SUITE_P(
    Stitches, UndrawnPreviews,
    ::testing::Values(Arrangement{"Row", QLDEF_HDIR, 4, 1, 25, 35},
                      Arrangement{"Grid", QLDEF_2DIM, 3, 2, 25, 35},
                      Arrangement{"Ring", QLDEF_360, 8, 1, 45, 24}),
    [](const ::testing::TestParamInfo<Arrangement>& info) { return info.param.name; });

TEST(UndrawnPreviewsSetting, NeedsAStitchAndAFlag)
{
    // Drops a stitch that an earlier test may have left, so that the next call meets none.
    QLPROC_Terminate();
    EXPECT_EQ(QLPROC_DrawMergePreviews(0), QLPROC_ERR_ARGUMENT);
    StitchInputs inputs;
    inputs.AddPan(FL35toIMG(35), {0, 0, 0});
    inputs.AddPan(FL35toIMG(35), {0, -25, 0});
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 2, 1, QLDEF_SHOOT_PAN, 0, 35), QLPROC_OK);
    EXPECT_EQ(QLPROC_DrawMergePreviews(2), QLPROC_ERR_ARGUMENT);
    EXPECT_EQ(QLPROC_DrawMergePreviews(-1), QLPROC_ERR_ARGUMENT);
    // Drawing is on by default, and the refused flags have not changed it.
    EXPECT_TRUE(CurrentStitch()->State().drawStepPreviews);
}

TEST(UndrawnPreviewsSetting, LeavesTheLaterRendersDrawn)
{
    QLPROC_Terminate();
    StitchInputs inputs;
    for (int i = 0; i < 3; ++i)
        inputs.AddPan(FL35toIMG(35), {0, -25.0 * i, 0});
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 3, 1, QLDEF_SHOOT_PAN, 0, 35), QLPROC_OK);
    ASSERT_EQ(QLPROC_DrawMergePreviews(0), QLPROC_OK);
    // StitchOf is not used here, so the count left by earlier tests has to be cleared by hand.
    g_drawnPanoramas = 0;
    ASSERT_EQ(QLPROC_MergePreview(Record), QLPROC_OK);
    EXPECT_EQ(g_drawnPanoramas, 0);
    Outputs o;
    // The setting is still off here, yet the new mapping's panorama must contain painted pixels.
    ASSERT_EQ(ChangeMapping(QLDEF_MAP_SPHERE, o), QLPROC_OK);
    ASSERT_NE(o.dib, 0u);
    EXPECT_FALSE(AllEmpty(o.dib));
}

}  // namespace
