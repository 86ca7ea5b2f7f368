#include "renderers/LineCover.h"

#include <gtest/gtest.h>

#include <memory>

#include "RenderFixture.h"
#include "renderers/CHcyldrDib.h"
#include "renderers/CVcyldrDib.h"

using namespace renderfix;

namespace {

TEST(LineCover, StopsADrawOnlyWhereTheRunReachesItsEnd)
{
    LineCover cover;
    cover.Reset(10, 4);  // lines 10 .. 13
    cover.Set(10, 50, 120);
    cover.Set(11, 50, 90);
    cover.Set(12, 130, 200);
    struct Case {
        int line, end, stop;
    } cases[] = {
        {10, 100, 50},   // the run goes past the draw's end
        {10, 120, 50},   // and up to it
        {10, 121, 121},  // one short: nothing left out
        {11, 100, 100},  // a run that ends inside the draw
        {12, 100, 100},  // a run that begins past the draw's end
        {13, 100, 100},  // a line with no run
        {9, 100, 100},   // lines outside the cover
        {14, 100, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cover.StopFor(c.line, c.end), c.stop) << c.line << " " << c.end;
    EXPECT_FALSE(cover.Empty());
    cover.Reset(0, 0);
    EXPECT_TRUE(cover.Empty());
    EXPECT_EQ(cover.StopFor(0, 100), 100);
}

// Two photos of a row drawn full size. The second blends into the first across its near
// limit and then overwrites: the first drawn with the second's cover leaves pixels out,
// and once the second is drawn the panorama is the same byte for byte.
struct RowOfTwo {
    static constexpr int kW = 240, kH = 180;
    static constexpr double kPan = -0.42;  // to the right; about half the width overlaps
    Source first{samples::RenderPanPhoto(kW, kH, kFocal, {0, 0, 0})};
    Source second{samples::RenderPanPhoto(kW, kH, kFocal, {0, kPan, 0})};
    Geometry g1{kW, kH, 0, 0};
    Geometry g2{kW, kH, 0, kPan};
    CRect place1 = g1.Place(kW, kH, 1), place2 = g2.Place(kW, kH, 1);
    CRect panorama{std::min(place1.left, place2.left), std::min(place1.top, place2.top),
                   std::max(place1.right, place2.right), std::max(place1.bottom, place2.bottom)};
    std::vector<unsigned char> table = IdentityTable();
    Call call1, call2;

    RowOfTwo()
    {
        call1.tables = call2.tables = {table.data()};
        call1.colorCorrect = call2.colorCorrect = 1;
        call1.boundary = Corners(0, 0, kW, kH);
        call1.clip = &place1;
        // The second's near limit lies inside the overlap, a third of the way in.
        call2.boundary = Corners(kW / 3, 0, kW, kH);
        call2.cell = CPoint(1, 0);
        call2.clip = &place2;
    }

    int CoverOfSecond(CRenderDib& renderer, LineCover* cover, int narrowing = 1)
    {
        return renderer.CoverOf(second.dib, nullptr, &g2.g, 1, 0, call2.boundary.data(), 1, 1,
                                call2.cell, CSize(kW, kH), call2.clip, QLDEF_HDIR, panorama,
                                place1.right, narrowing, cover);
    }
};

TEST(LineCover, ADrawLeavesOutWhatTheNextOneOverwrites)
{
    RowOfTwo row;
    ASSERT_GT(row.place1.right, row.place2.left);
    ASSERT_GT(row.place2.left, row.place1.left);

    CVcyldrDib whole;
    MakeTarget(whole, row.panorama);
    ASSERT_EQ(row.call1.Render(whole, row.first, row.g1.g, true), 0);
    ASSERT_EQ(row.call2.Render(whole, row.second, row.g2.g, true), 0);

    CVcyldrDib culled;
    MakeTarget(culled, row.panorama);
    LineCover cover;
    ASSERT_EQ(row.CoverOfSecond(culled, &cover), 0);
    ASSERT_FALSE(cover.Empty());
    // Covering leaves the target as it was.
    EXPECT_EQ(Pixels(culled).bgr, Uniform(row.panorama.right - row.panorama.left,
                                           row.panorama.bottom - row.panorama.top, 255, 255, 255)
                                       .bgr);
    culled.SetLaterCover(&cover);
    ASSERT_EQ(row.call1.Render(culled, row.first, row.g1.g, true), 0);
    culled.SetLaterCover(nullptr);

    CVcyldrDib firstAlone;
    MakeTarget(firstAlone, row.panorama);
    ASSERT_EQ(row.call1.Render(firstAlone, row.first, row.g1.g, true), 0);
    const samples::RgbImage partial = Pixels(culled), alone = Pixels(firstAlone);
    int leftOut = 0;
    for (size_t i = 0; i < alone.bgr.size(); i += 3)
        leftOut += alone.bgr[i] != 255 && partial.bgr[i] == 255;
    // About the part of the overlap past the second's seam, on every row.
    EXPECT_GT(leftOut, RowOfTwo::kH * 20);

    ASSERT_EQ(row.call2.Render(culled, row.second, row.g2.g, true), 0);
    EXPECT_EQ(Pixels(culled).bgr, Pixels(whole).bgr);
}

// A cover is found beside the draw before it, while the renderer holds that draw's seam
// narrowing: it is found for the narrowing it is asked for, which the renderer keeps out
// of, so that the second photo's seam still blends into every pixel of the first it
// reaches, and the panorama is the one drawn whole.
TEST(LineCover, ACoverIsFoundForTheSeamNarrowingItIsAskedFor)
{
    struct Case {
        int first, second;  // the photos' seam narrowings
    } cases[] = {{5, 1}, {1, 5}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "narrowings " << c.first << ", " << c.second);
        RowOfTwo row;
        CVcyldrDib whole;
        MakeTarget(whole, row.panorama);
        whole.m_nSeamNarrowing = c.first;
        ASSERT_EQ(row.call1.Render(whole, row.first, row.g1.g, true), 0);
        whole.m_nSeamNarrowing = c.second;
        ASSERT_EQ(row.call2.Render(whole, row.second, row.g2.g, true), 0);

        CVcyldrDib culled;
        MakeTarget(culled, row.panorama);
        culled.m_nSeamNarrowing = c.first;
        LineCover cover;
        ASSERT_EQ(row.CoverOfSecond(culled, &cover, c.second), 0);
        ASSERT_FALSE(cover.Empty());
        EXPECT_EQ(culled.m_nSeamNarrowing, c.first);
        culled.SetLaterCover(&cover);
        ASSERT_EQ(row.call1.Render(culled, row.first, row.g1.g, true), 0);
        culled.SetLaterCover(nullptr);
        culled.m_nSeamNarrowing = c.second;
        ASSERT_EQ(row.call2.Render(culled, row.second, row.g2.g, true), 0);
        EXPECT_EQ(Pixels(culled).bgr, Pixels(whole).bgr);
    }
}

// The preview draws whole whatever it is given, and a renderer that cannot tell what a
// draw overwrites says nothing.
TEST(LineCover, OnlyTheFullSizeVerticalCylinderLeavesPixelsOut)
{
    RowOfTwo row;
    CVcyldrDib preview, previewWithCover;
    MakeTarget(preview, row.panorama);
    MakeTarget(previewWithCover, row.panorama);
    LineCover cover;
    ASSERT_EQ(row.CoverOfSecond(previewWithCover, &cover), 0);
    ASSERT_FALSE(cover.Empty());
    previewWithCover.SetLaterCover(&cover);
    ASSERT_EQ(row.call1.Merge(previewWithCover, row.first, row.g1.g), 0);
    ASSERT_EQ(row.call1.Merge(preview, row.first, row.g1.g), 0);
    EXPECT_EQ(Pixels(previewWithCover).bgr, Pixels(preview).bgr);

    CHcyldrDib other;
    MakeTarget(other, row.panorama);
    cover.Reset(0, 3);
    cover.Set(0, 1, 2);
    EXPECT_EQ(row.CoverOfSecond(other, &cover), 0);
    EXPECT_TRUE(cover.Empty());
}

}  // namespace
