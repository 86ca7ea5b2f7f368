#include "renderers/CHcyldrDib.h"
#include "renderers/CVcyldrDib.h"
#include "renderers/PixelBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "RenderFixture.h"

using namespace renderfix;

namespace {

// The vertical cylinder works along rows, the horizontal one along columns; the tests
// name a pixel by its position along the scan line and across it.
enum class Axis { Vertical, Horizontal };

std::unique_ptr<CDib> MakeRenderer(Axis a)
{
    if (a == Axis::Vertical)
        return std::make_unique<CVcyldrDib>();
    return std::make_unique<CHcyldrDib>();
}

int MappingOf(Axis a)
{
    return a == Axis::Vertical ? 1 : 2;
}

const char* NameOf(Axis a)
{
    return a == Axis::Vertical ? "vertical" : "horizontal";
}

// Pixel of a target image at panorama position `along` the scan line and `across` it.
struct LineView {
    const samples::RgbImage& image;
    CRect place;
    Axis axis;
    const uint8_t* at(int along, int across) const
    {
        return axis == Axis::Vertical ? image.pixel(along - place.left, across - place.top)
                                      : image.pixel(across - place.left, along - place.top);
    }
};

// ---- projection ----------------------------------------------------------------------

// Every pixel the reference puts well inside the image is drawn, within 1 per channel;
// every pixel well outside stays unwritten.
TEST(CylinderDib, FirstImageAgreesWithReferenceProjection)
{
    struct Case {
        const char* name;
        Axis axis;
        double tilt, pan, roll;
        bool camera;  // a camera matrix other than the identity (vertical only)
        bool fullSize, nullClip;
        double minCover;  // share of inside pixels drawn
    } cases[] = {
        {"vertical identity", Axis::Vertical, 0, 0, 0, false, false, false, 1.0},
        // A tilted image's left edge is curved on the cylinder; its limit is the chord.
        {"vertical tilted and panned", Axis::Vertical, 0.2, 0.4, 0.05, false, true, true, 0.97},
        {"vertical camera matrix", Axis::Vertical, 0, 0.2, 0, true, false, true, 0.97},
        {"horizontal identity", Axis::Horizontal, 0, 0, 0, false, true, false, 1.0},
        {"horizontal tilted and panned", Axis::Horizontal, 0.4, 0.2, 0.05, false, false, true,
         0.97},
    };
    const int w = 160, h = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Source src(samples::RenderPanPhoto(w, h, kFocal, {c.tilt, c.pan, c.roll}));
        Geometry geo(w, h, c.tilt, c.pan, c.roll);
        if (c.camera)
            geo.SetCam(1.04, 0.03, 0.05, -0.02);
        const int mapping = MappingOf(c.axis);
        const CRect place = geo.Place(w, h, mapping);
        const CRect frame(place.left - 12, place.top - 12, place.right + 12, place.bottom + 12);
        std::unique_ptr<CDib> target = MakeRenderer(c.axis);
        MakeTarget(*target, frame);
        Call call;
        call.mapping = mapping;
        call.tables = {nullptr};
        call.boundary = Corners(0, 0, w, h);
        call.clip = c.nullClip ? nullptr : &place;
        ASSERT_EQ(call.Render(*target, src, geo.g, c.fullSize), 0);
        EXPECT_EQ(src.dib.m_lpbi, nullptr);  // unlocked again

        renderref::Camera cam = renderref::CameraOf(geo.g, true);
        if (c.camera) {
            const double m[4] = {1.04, 0.03, 0.05, -0.02};
            std::copy(m, m + 4, cam.cam);
        }
        ExpectMatchesReference(*target, frame, src.image, cam,
                               c.axis == Axis::Vertical ? renderref::Surface::VerticalCylinder
                                                        : renderref::Surface::HorizontalCylinder,
                               w * h / 2, c.minCover);
    }
}

// ---- the 360-degree ring ----------------------------------------------------------

// An image 45 degrees wide, so one turn of the cylinder is exactly 8 image widths.
constexpr int kRingW = 120, kRingH = 90, kTurn = 8 * kRingW;
double RingFocal()
{
    const double W = kRingW / std::hypot(double(kRingW), double(kRingH));
    return W / 2 / std::tan(std::numbers::pi / 8);
}

// The last image of a ring, facing backwards, is drawn once on the right of the seam
// (side 1) and once as the ring-closing copy on the left (side -1, no clip, -1 images
// per row). The copy repeats the image exactly one turn to the left and is drawn from
// the panorama's left edge on.
TEST(VcyldrDib, RingClosingCopyRepeatsTheImageOneTurnLeft)
{
    const double f = RingFocal();
    Source src(samples::RenderPanPhoto(kRingW, kRingH, f, {0, std::numbers::pi, 0}));
    Geometry geo(kRingW, kRingH, 0, std::numbers::pi, 0, f);
    const CRect left = geo.Place(kRingW, kRingH, 1, -1);
    const CRect right = geo.Place(kRingW, kRingH, 1, 1);
    EXPECT_NEAR(right.left - left.left, kTurn, 1);
    const CRect place(left.left + 30, std::min(left.top, right.top) - 4, right.right + 4,
                      std::max(left.bottom, right.bottom) + 4);
    CVcyldrDib target;
    MakeTarget(target, place);

    Call call;
    call.tables = {nullptr};
    call.boundary = Corners(0, 0, kRingW, kRingH);
    call.direction = QLDEF_360;
    call.columns = 9;
    call.cell = CPoint(8, 0);
    call.side = 1;
    call.clip = &right;
    ASSERT_EQ(call.Merge(target, src, geo.g), 0);
    call.columns = -1;
    call.cell = CPoint(0, 0);
    call.side = -1;
    call.clip = nullptr;
    ASSERT_EQ(call.Merge(target, src, geo.g), 0);

    const samples::RgbImage out = Pixels(target);
    auto at = [&](int x, int y) { return out.pixel(x - place.left, y - place.top); };
    int compared = 0, wrong = 0;
    for (int y = place.top; y < place.bottom; ++y)
        for (int x = place.left; x < left.right; ++x) {
            const uint8_t *p = at(x, y), *q = at(x + kTurn, y);
            if (p[0] == 255 || q[0] == 255)
                continue;
            ++compared;
            for (int k = 0; k < 3; ++k)
                wrong += std::abs(int(p[k]) - int(q[k])) > 1;
        }
    EXPECT_GT(compared, (left.right - place.left) * kRingH * 8 / 10);
    EXPECT_EQ(wrong, 0);
    const int mid = (place.top + place.bottom) / 2;
    EXPECT_NE(at(place.left, mid)[0], 255);  // drawn from the panorama's left edge
    EXPECT_EQ(at(left.right + 2, mid)[0], 255);  // between the copy and the image
}

// The ring-closing copy's left limit is the drawn rectangle's left edge, so it blends
// into the panorama's first image from there. A normal call (and every full-size call)
// takes the limit from the boundary points, here left of the rectangle: no seam.
TEST(VcyldrDib, RingClosingCopyBlendsFromTheLeftEdge)
{
    const double f = RingFocal();
    const int half = CRenderDib::SeamHalfWidth(kRingW);  // 6; the band is 8
    struct Case {
        const char* name;
        int columns;
        bool fullSize;
        bool ramp;
    } cases[] = {
        {"ring-closing copy", -1, false, true},
        {"normal image", 9, false, false},
        {"full size", -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Source src(Uniform(kRingW, kRingH, 200, 200, 200));
        Geometry geo(kRingW, kRingH, 0, std::numbers::pi, 0, f);
        const CRect left = geo.Place(kRingW, kRingH, 1, -1);
        const CRect place(left.left + 30, left.top, left.right + 10, left.bottom);
        CVcyldrDib target;
        MakeTarget(target, place, 40);
        Call call;
        call.tables = {nullptr};
        call.boundary = Corners(0, 0, kRingW, kRingH);
        call.direction = QLDEF_360;
        call.columns = c.columns;
        call.side = -1;
        ASSERT_EQ(call.Render(target, src, geo.g, c.fullSize), 0);
        const samples::RgbImage out = Pixels(target);
        const uint8_t* row = out.pixel(0, kRingH / 2);
        for (int d = 0; d <= half + 2; ++d) {
            const int expect = c.ramp ? Blend(40, 200, SeamRampRise(d, half)) : 200;
            EXPECT_EQ(row[3 * d + 1], expect) << d;
        }
    }
}

// ---- seams and fades -----------------------------------------------------------------

// A later image, 400 pixels across its scan direction: band 28, half-width 20. Its seam
// run starts at the first pixel past the near limit less the band (one later where the
// comparison is strict), only fills empty pixels until the ramp begins, blends over
// 2 x 20 pixels and then writes in full. A narrowed seam does all of it over a fifth of
// those widths: band 5, half-width 4. The vertical cylinder's full-size draw does so where
// the photos agree over the narrowed fade, as two flat photos do; where it plans the seam
// instead, it keeps the whole band for its seam run (room to move a fade to where the
// photos agree) and narrows its fade only.
TEST(CylinderDib, SeamRunAcrossTheNearLimit)
{
    struct Case {
        Axis axis;
        bool fullSize;
        int narrowing;
        int firstDrawn;  // relative to the near limit
        int choice = CRenderDib::kSeamDecide;
    } cases[] = {
        {Axis::Vertical, false, 1, -28},
        {Axis::Vertical, true, 1, -27},
        {Axis::Horizontal, false, 1, -27},
        {Axis::Horizontal, true, 1, -27},
        {Axis::Vertical, false, 5, -5},
        {Axis::Vertical, true, 5, -4},
        {Axis::Vertical, true, 5, -27, CRenderDib::kSeamPlanned},
        {Axis::Horizontal, true, 5, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.axis) << (c.fullSize ? " Merge2" : " Merge")
                                        << " narrowed " << c.narrowing << " choice " << c.choice);
        const bool v = c.axis == Axis::Vertical;
        const bool planned = c.choice == CRenderDib::kSeamPlanned;
        const int band = planned ? 28 : 28 / c.narrowing, half = 20 / c.narrowing;
        const int w = v ? 400 : 100, h = v ? 100 : 400;
        Source src(Uniform(w, h, 200, 200, 200));
        Geometry geo(w, h);
        const int mapping = MappingOf(c.axis);
        const CRect place = geo.Place(w, h, mapping);
        std::unique_ptr<CDib> target = MakeRenderer(c.axis);
        static_cast<CRenderDib&>(*target).m_nSeamNarrowing = c.narrowing;
        static_cast<CRenderDib&>(*target).m_nSeamChoice = c.choice;
        MakeTarget(*target, place, 40);
        // Half of the scan lines cross an earlier image, half an empty target.
        if (v) {
            FillRows(*target, 0, (place.bottom - place.top) / 2, 255);
        } else {
            DibRows rows = LockDibRows(*target);
            for (int y = 0; y < rows.height; ++y)
                std::memset(rows.Row(y), 255, 3 * size_t(rows.width / 2));
            target->UnlockDibHandle();
        }
        Call call;
        call.mapping = mapping;
        call.tables = {nullptr};
        call.boundary = v ? Corners(200, 0, w, h) : Corners(0, 200, w, h);
        call.clip = &place;
        call.cell = v ? CPoint(1, 0) : CPoint(0, 1);
        ASSERT_EQ(call.Render(*target, src, geo.g, c.fullSize), 0);

        // Merge2 rescales the boundary point, which may move it by a pixel.
        CPoint limit, point = v ? CPoint(200, 0) : CPoint(0, 200);
        if (c.fullSize)
            point = geo.g.GetResizePoint(CSize(w, h), point);
        geo.g.GetPointInv2(point, &limit, mapping, 0);
        const int nearLimit = v ? limit.x : limit.y;
        const samples::RgbImage out = Pixels(*target);
        const LineView view{out, place, c.axis};
        const int crossEmpty = v ? place.top + 10 : place.left + 10;
        const int crossFilled = v ? place.bottom - 10 : place.right - 10;
        for (int d = -35; d <= 35; ++d) {
            SCOPED_TRACE(d);
            const int along = nearLimit + d;
            const double weight = d < -half ? 0 : d > half ? 1 : (d + half) / (2.0 * half);
            EXPECT_EQ(view.at(along, crossFilled)[1], d < -band ? 40 : Blend(40, 200, weight));
            EXPECT_EQ(view.at(along, crossEmpty)[1], d < c.firstDrawn ? 255 : 200);
        }
        // A narrowed full-size seam reports what it took, for the photo drawn alone.
        const int chosen = static_cast<CRenderDib&>(*target).m_nSeamChosen;
        if (v && c.fullSize && c.narrowing > 1)
            EXPECT_EQ(chosen, planned ? CRenderDib::kSeamPlanned : CRenderDib::kSeamUsual);
        else
            EXPECT_EQ(chosen, CRenderDib::kSeamDecide);
    }
}

// The one table applies in full at the near limit plus the band and fades towards the
// far limit less the band, where the colour ratio's share of the source takes over.
TEST(CylinderDib, InteriorFadesTheTableTowardsTheFarLimit)
{
    struct Case {
        Axis axis;
        int ratio;
        signed char flag;
        int nearV, midV, farV, beyondV;
    } cases[] = {
        {Axis::Vertical, 100, 1, 100, 150, 200, 200},
        {Axis::Vertical, 50, 1, 100, 125, 150, 150},
        {Axis::Vertical, 100, 0, 200, 200, 200, 200},  // no table at all
        {Axis::Horizontal, 100, 1, 100, 150, 200, 200},
    };
    std::vector<unsigned char> table = ConstantTable(100, 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.axis) << " ratio " << c.ratio << " flag "
                                        << int(c.flag));
        const bool v = c.axis == Axis::Vertical;
        const int w = v ? 400 : 100, h = v ? 100 : 400;
        Source src(Uniform(w, h, 200, 200, 200));
        Geometry geo(w, h);
        const int mapping = MappingOf(c.axis);
        const CRect place = geo.Place(w, h, mapping);
        std::unique_ptr<CDib> target = MakeRenderer(c.axis);
        MakeTarget(*target, place);
        target->m_nColorRatio = c.ratio;
        Call call;
        call.mapping = mapping;
        call.tables = {table.data()};
        call.colorCorrect = c.flag;
        call.boundary = v ? Corners(100, 0, 300, h) : Corners(0, 100, w, 300);
        call.clip = &place;
        call.cell = v ? CPoint(1, 0) : CPoint(0, 1);
        ASSERT_EQ(call.Merge(*target, src, geo.g), 0);

        CPoint a, b;
        geo.g.GetPointInv2(CPoint(100, 100), &a, mapping, 0);
        geo.g.GetPointInv2(CPoint(300, 300), &b, mapping, 0);
        const int band = 28;
        const int from = (v ? a.x : a.y) + band, to = (v ? b.x : b.y) - band;
        const samples::RgbImage out = Pixels(*target);
        const LineView view{out, place, c.axis};
        const int across = v ? (place.top + place.bottom) / 2 : (place.left + place.right) / 2;
        EXPECT_EQ(view.at(from, across)[1], c.nearV);
        EXPECT_NEAR(view.at((from + to) / 2, across)[1], c.midV, 1);
        EXPECT_EQ(view.at(to, across)[1], c.farV);
        EXPECT_EQ(view.at(to + 15, across)[1], c.beyondV);
    }
}

// Boundaries that define no proper limit (all points in one place, two points of a
// near limit on one row or column, points rescaled from an empty frame) still draw the
// image inside its own rectangle and nowhere else.
TEST(CylinderDib, DegenerateBoundaryStaysInsideTheImage)
{
    struct Case {
        const char* name;
        std::array<tagPOINT, 8> boundary;
        CSize frame;  // Merge2's boundary frame; (0, 0) divides by zero when rescaling
        bool fullSize;
    } cases[] = {
        {"one point", Corners(40, 30, 40, 30), CSize(80, 60), false},
        {"near limit across", {{{0, 10}, {0, 10}, {80, 0}, {80, 0}, {80, 60}, {80, 60},
                                {70, 10}, {70, 10}}}, CSize(80, 60), true},
        {"empty frame", Corners(0, 0, 80, 60), CSize(0, 0), true},
    };
    const int w = 80, h = 60;
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << NameOf(axis) << " " << c.name);
            Source src(Uniform(w, h, 10, 20, 30));
            Geometry geo(w, h);
            const int mapping = MappingOf(axis);
            const CRect place = geo.Place(w, h, mapping);
            const CRect frame(place.left - 20, place.top - 20, place.right + 20, place.bottom + 20);
            std::unique_ptr<CDib> target = MakeRenderer(axis);
            MakeTarget(*target, frame);
            Call call;
            call.mapping = mapping;
            call.tables = {nullptr};
            call.boundary = c.boundary;
            call.cell = CPoint(1, 1);
            call.clip = &place;
            const int result = c.fullSize ? call.Merge2(*target, src, geo.g, c.frame)
                                          : call.Merge(*target, src, geo.g);
            EXPECT_EQ(result, 0);
            const samples::RgbImage out = Pixels(*target);
            EXPECT_EQ(WrittenAmiss(out, frame, place, 10), 0);
        }
    }
}

// ---- results, progress, cancel, threads ------------------------------------------

TEST(CylinderDib, NothingDrawnLeavesTargetUntouched)
{
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        SCOPED_TRACE(NameOf(axis));
        const int w = 80, h = 60;
        Source src(Uniform(w, h, 10, 20, 30));
        Geometry geo(w, h);
        const CRect place = geo.Place(w, h, MappingOf(axis));
        const CRect elsewhere(place.right + 5, place.top, place.right + 50, place.bottom);
        std::unique_ptr<CDib> target = MakeRenderer(axis);
        MakeTarget(*target, elsewhere, 77);
        Call call;
        call.mapping = MappingOf(axis);
        call.tables = {nullptr};
        call.boundary = Corners(0, 0, w, h);
        for (bool fullSize : {false, true}) {
            call.clip = &place;  // meets the image but not the target
            EXPECT_EQ(call.Render(*target, src, geo.g, fullSize), 2);
            call.clip = nullptr;  // the image's own rectangle misses the target too
            EXPECT_EQ(call.Render(*target, src, geo.g, fullSize), 2);
        }
        EXPECT_EQ(src.dib.m_lpbi, nullptr);
        const samples::RgbImage out = Pixels(*target);
        for (uint8_t byte : out.bgr)
            ASSERT_EQ(byte, 77);
    }
}

// One report per scan line: Merge reports its start value, Merge2 moves through its
// span, capped at 94.
TEST(CylinderDib, ProgressAfterEveryScanLine)
{
    struct Case {
        Axis axis;
        bool fullSize;
        unsigned short start, span;
        int lines;
        std::vector<int> expect;
    } cases[] = {
        {Axis::Vertical, false, 20, 30, 3, {20, 20, 20}},
        {Axis::Vertical, true, 20, 30, 7, {20, 24, 28, 32, 37, 41, 45}},
        {Axis::Vertical, true, 90, 10, 2, {90, 94}},
        {Axis::Horizontal, true, 10, 40, 4, {10, 20, 30, 40}},
        {Axis::Horizontal, false, 30, 40, 2, {30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.axis) << " " << c.lines);
        const int w = 80, h = 60;
        Source src(Uniform(w, h, 10, 20, 30));
        Geometry geo(w, h);
        const CRect place = geo.Place(w, h, MappingOf(c.axis));
        const int mid = c.axis == Axis::Vertical ? (place.top + place.bottom) / 2
                                                 : (place.left + place.right) / 2;
        const CRect clip = c.axis == Axis::Vertical
                               ? CRect(place.left, mid, place.right, mid + c.lines)
                               : CRect(mid, place.top, mid + c.lines, place.bottom);
        std::unique_ptr<CDib> target = MakeRenderer(c.axis);
        MakeTarget(*target, place);
        target->SetProgress(RecordProgress, c.start, c.span);
        Call call;
        call.mapping = MappingOf(c.axis);
        call.tables = {nullptr};
        call.boundary = Corners(0, 0, w, h);
        call.clip = &clip;
        g_progress = Progress();
        ASSERT_EQ(call.Render(*target, src, geo.g, c.fullSize), 0);
        EXPECT_EQ(g_progress.reports, c.expect);
    }
}

// A stop after line k leaves exactly lines 0..k drawn, on one thread or several; a
// finished render is the same byte for byte whatever the thread count.
TEST(CylinderDib, CancelAndThreadsMatchOneThread)
{
    struct Restore {
        ~Restore() { CRenderDib::SetThreadCount(0); }
    } restore;
    for (Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        for (bool fullSize : {false, true}) {
            SCOPED_TRACE(testing::Message() << NameOf(axis) << (fullSize ? " Merge2" : " Merge"));
            const int w = 200, h = 150;
            Source src(samples::RenderPanPhoto(w, h, kFocal, {0.1, 0.2, 0.05}));
            Geometry geo(w, h, 0.1, 0.2, 0.05);
            const int mapping = MappingOf(axis);
            const CRect place = geo.Place(w, h, mapping);
            std::vector<unsigned char> table = ConstantTable(120, 90, 60);
            Call call;
            call.mapping = mapping;
            call.tables = {table.data()};
            auto render = [&](int threads, int stopAt, samples::RgbImage* out) {
                std::unique_ptr<CDib> target = MakeRenderer(axis);
                return ThreadRender(*target, src, geo.g, place, call, fullSize, threads, stopAt,
                                    out);
            };
            const int stopAt = 40;
            ThreadRuns runs;
            ASSERT_NO_FATAL_FAILURE(RenderOnThreads(render, stopAt, &runs));
            // Lines up to the stop are drawn as in the finished render, the rest not.
            const LineView done{runs.finished, place, axis}, stopped{runs.stopped, place, axis};
            const bool v = axis == Axis::Vertical;
            const int firstLine = v ? place.top : place.left;
            const int alongFrom = v ? place.left : place.top, alongTo = v ? place.right : place.bottom;
            int same = 0, differ = 0;
            for (int along = alongFrom; along < alongTo; ++along) {
                same += std::memcmp(done.at(along, firstLine + stopAt),
                                    stopped.at(along, firstLine + stopAt), 3) == 0;
                differ += std::memcmp(done.at(along, firstLine + stopAt + 1),
                                      stopped.at(along, firstLine + stopAt + 1), 3) != 0;
            }
            EXPECT_EQ(same, alongTo - alongFrom);
            EXPECT_GT(differ, 0);
        }
    }
}

}  // namespace
