#include "renderers/CPlaneDib.h"
#include "renderers/PixelBlend.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"

using namespace renderfix;

namespace {

constexpr int kPlane = 3;

const char* NameOf(unsigned short direction)
{
    switch (direction) {
    case QLDEF_HDIR:
        return "row";
    case QLDEF_VDIR:
        return "column";
    case QLDEF_2DIM:
        return "grid";
    default:
        return "ring";
    }
}

// ---- projection ----------------------------------------------------------------------

// Every pixel drawn agrees with the reference within 1 per channel, and nothing is drawn
// well outside the image. The grid routines map without the translations (while the
// scan that starts them uses them), so a shifted grid image matches the unshifted
// reference.
TEST(PlaneDib, FirstImageAgreesWithReferenceProjection)
{
    struct Case {
        const char* name;
        unsigned short direction;
        double tilt, pan, roll, t3, t4, t5;
        bool fullSize, nullClip;
        bool refShift;     // the reference includes the translations
        double minCover;  // share of inside pixels drawn
    } cases[] = {
        {"row identity", QLDEF_HDIR, 0, 0, 0, 0, 0, 0, false, false, true, 1.0},
        {"row turned and shifted", QLDEF_HDIR, 0.1, 0.15, 0.05, 0.03, -0.02, 0.05, true, true,
         true, 0.98},
        {"column identity", QLDEF_VDIR, 0, 0, 0, 0, 0, 0, true, false, true, 1.0},
        {"grid shifted", QLDEF_2DIM, 0.05, 0.1, 0, 0.03, 0.01, 0, false, true, false, 0.9},
    };
    const int w = 160, h = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Source src(samples::RenderPanPhoto(w, h, kFocal, {c.tilt, c.pan, c.roll}));
        Geometry geo(w, h, c.tilt, c.pan, c.roll, kFocal, c.t3, c.t4, c.t5);
        const CRect place = geo.Place(w, h, kPlane);
        const CRect frame(place.left - 12, place.top - 12, place.right + 12, place.bottom + 12);
        CPlaneDib target;
        MakeTarget(target, frame);
        std::vector<unsigned char> id = IdentityTable();
        Call call;
        call.mapping = kPlane;
        call.tables = {id.data(), id.data(), id.data(), id.data()};
        call.boundary = Corners(0, 0, w, h);
        call.clip = c.nullClip ? nullptr : &place;
        call.direction = c.direction;
        ASSERT_EQ(call.Render(target, src, geo.g, c.fullSize), 0);
        EXPECT_EQ(src.dib.m_lpbi, nullptr);  // unlocked again

        ExpectMatchesReference(target, frame, src.image, renderref::CameraOf(geo.g, c.refShift),
                               renderref::Surface::Plane, w * h / 2, c.minCover);
    }
}

// ---- limits ----------------------------------------------------------------------

// A later image blends in across its near limit. Where its drawn rectangle starts at the
// panorama's own edge across its direction and the boundary points lie at or before the
// image point of that corner, the limit is the panorama's edge; otherwise it comes from
// the boundary points.
TEST(PlaneDib, NearLimitAtThePanoramaEdge)
{
    const int w = 200, h = 160;  // bx = 10, by = 8
    struct Case {
        const char* name;
        unsigned short direction;
        int boundaryAt;    // x of b1 and b6 (rows, grid) or y of b0 and b3 (column)
        bool targetAtClip;  // the panorama starts where the drawn rectangle does
        int limit;         // expected near limit
    } cases[] = {
        {"row at the panorama's edge", QLDEF_HDIR, 10, true, 20},
        {"row, boundary inside", QLDEF_HDIR, 30, true, 30},
        {"row inside the panorama", QLDEF_HDIR, 10, false, 10},
        {"grid at the panorama's edge", QLDEF_2DIM, 10, true, 20},
        {"column at the panorama's edge", QLDEF_VDIR, 10, true, 20},
        {"column, boundary inside", QLDEF_VDIR, 30, true, 30},
        {"column inside the panorama", QLDEF_VDIR, 10, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool rows = c.direction != QLDEF_VDIR;
        Source src(Uniform(w, h, 200, 200, 200));
        Geometry geo(w, h);
        const CRect place = geo.Place(w, h, kPlane);
        ASSERT_EQ(place, CRect(0, 0, w, h));
        const CRect clip = rows ? CRect(20, 0, w, h) : CRect(0, 20, w, h);
        CPlaneDib target;
        MakeTarget(target, c.targetAtClip ? clip : place, 40);
        std::vector<unsigned char> id = IdentityTable();
        Call call;
        call.mapping = kPlane;
        call.tables = {id.data(), id.data(), id.data(), id.data()};
        call.boundary = rows ? Corners(c.boundaryAt, 0, w, h) : Corners(0, c.boundaryAt, w, h);
        call.clip = &clip;
        call.direction = c.direction;
        call.cell = rows ? CPoint(1, 0) : CPoint(0, 1);
        call.columns = call.rows = 3;
        ASSERT_EQ(call.Merge(target, src, geo.g), 0);

        const samples::RgbImage out = Pixels(target);
        const CRect& P = target.m_rectPlace;
        const int half = rows ? 10 : 8;
        for (int at = 20; at < 50; ++at) {
            const uint8_t* p = rows ? out.pixel(at - P.left, h / 2 - P.top)
                                    : out.pixel(w / 2 - P.left, at - P.top);
            EXPECT_EQ(p[1], Blend(40, 200, SeamRampRise(at - c.limit, half))) << at;
        }
    }
}

// Interior runs of a row overwrite earlier images to the end of the row; those of a grid
// only up to the right and bottom limits (plus the bands, 0 here), filling only empty
// pixels beyond.
TEST(PlaneDib, InteriorOverwritesByDirection)
{
    const int w = 160, h = 120;
    struct Case {
        unsigned short direction;
        uint8_t fill;
        int beyondRight, belowBottom;
    } cases[] = {
        {QLDEF_HDIR, 40, 200, 200},
        {QLDEF_VDIR, 40, 200, 200},
        {QLDEF_2DIM, 40, 40, 40},
        {QLDEF_2DIM, 255, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.direction) << " fill " << int(c.fill));
        Source src(Uniform(w, h, 200, 200, 200));
        Geometry geo(w, h);
        const CRect place = geo.Place(w, h, kPlane);
        CPlaneDib target;
        MakeTarget(target, place, c.fill);
        const CRect clip(10, 10, w, h);  // rows start right of the limits: interior runs
        std::vector<unsigned char> id = IdentityTable();
        Call call;
        call.mapping = kPlane;
        call.tables = {id.data(), id.data(), id.data(), id.data()};
        call.boundary = Corners(0, 0, w / 2, h / 2);
        call.clip = &clip;
        call.direction = c.direction;
        ASSERT_EQ(call.Merge(target, src, geo.g), 0);
        const samples::RgbImage out = Pixels(target);
        EXPECT_EQ(out.pixel(w / 2 - 2, 30)[1], 200);
        EXPECT_EQ(out.pixel(w / 2 + 3, 30)[1], c.beyondRight);
        EXPECT_EQ(out.pixel(40, h / 2 + 3)[1], c.belowBottom);
        EXPECT_EQ(out.pixel(5, 30)[1], c.fill);  // left of the drawn rectangle
    }
}

// A row (column) fades its one table from the near limit plus the band, where it applies
// in full, to the far limit less the band, where the sampled value is written.
TEST(PlaneDib, OneDirectionFade)
{
    struct Case {
        unsigned short direction;
        int ratio;
        int nearV, midV, farV;
    } cases[] = {
        {QLDEF_HDIR, 100, 100, 150, 200},
        {QLDEF_VDIR, 100, 100, 150, 200},
        {QLDEF_360, 50, 100, 125, 150},
    };
    std::vector<unsigned char> table = ConstantTable(100, 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.direction));
        const bool rows = c.direction != QLDEF_VDIR;
        const int w = rows ? 400 : 100, h = rows ? 100 : 400;  // band 28
        Source src(Uniform(w, h, 200, 200, 200));
        Geometry geo(w, h);
        const CRect place = geo.Place(w, h, kPlane);
        CPlaneDib target;
        MakeTarget(target, place);
        target.m_nColorRatio = c.ratio;
        Call call;
        call.mapping = kPlane;
        call.tables = {table.data()};
        call.colorCorrect = 1;
        call.boundary = rows ? Corners(100, 0, 300, h) : Corners(0, 100, w, 300);
        call.clip = &place;
        call.direction = c.direction;
        call.cell = rows ? CPoint(1, 0) : CPoint(0, 1);
        ASSERT_EQ(call.Merge(target, src, geo.g), 0);
        const samples::RgbImage out = Pixels(target);
        auto at = [&](int along) {
            return int(rows ? out.pixel(along, h / 2)[1] : out.pixel(w / 2, along)[1]);
        };
        EXPECT_EQ(at(128), c.nearV);
        EXPECT_EQ(at(200), c.midV);
        EXPECT_EQ(at(272), c.farV);
    }
}

// Boundaries that define no proper limit still draw the image inside its own
// rectangle and nowhere else, in every direction.
TEST(PlaneDib, DegenerateBoundaryStaysInsideTheImage)
{
    const int w = 80, h = 60;
    const std::array<tagPOINT, 8> boundaries[] = {
        Corners(40, 30, 40, 30),
        {{{0, 10}, {0, 10}, {80, 0}, {80, 0}, {80, 60}, {80, 60}, {70, 10}, {70, 10}}},
    };
    for (unsigned short direction : {QLDEF_HDIR, QLDEF_VDIR, QLDEF_2DIM}) {
        for (const auto& boundary : boundaries) {
            for (const CSize& frameSize : {CSize(w, h), CSize(0, 0)}) {
                SCOPED_TRACE(testing::Message() << NameOf(direction) << " " << boundary[0].x
                                                << " frame " << frameSize.cx);
                Source src(Uniform(w, h, 10, 20, 30));
                Geometry geo(w, h);
                const CRect place = geo.Place(w, h, kPlane);
                const CRect frame(place.left - 20, place.top - 20, place.right + 20,
                                  place.bottom + 20);
                CPlaneDib target;
                MakeTarget(target, frame);
                std::vector<unsigned char> id = IdentityTable();
                Call call;
                call.mapping = kPlane;
                call.tables = {id.data(), id.data(), id.data(), id.data()};
                call.boundary = boundary;
                call.direction = direction;
                call.columns = call.rows = 3;
                call.cell = CPoint(1, 1);
                call.clip = &place;
                EXPECT_EQ(call.Merge2(target, src, geo.g, frameSize), 0);
                const samples::RgbImage out = Pixels(target);
                EXPECT_EQ(WrittenAmiss(out, frame, place, 10), 0);
            }
        }
    }
}

// ---- results, cancel, threads ------------------------------------------------------

TEST(PlaneDib, NothingDrawnCancelAndThreads)
{
    struct Restore {
        ~Restore() { CRenderDib::SetThreadCount(0); }
    } restore;
    const int w = 200, h = 150;
    Source src(samples::RenderPanPhoto(w, h, kFocal, {0.05, 0.1, 0.02}));
    Geometry geo(w, h, 0.05, 0.1, 0.02, kFocal, 0.01, 0.02, 0.03);
    const CRect place = geo.Place(w, h, kPlane);
    std::vector<unsigned char> lt = ConstantTable(120, 90, 60), rt = ConstantTable(20, 30, 40),
                               lb = ConstantTable(200, 100, 0), rb = IdentityTable();

    for (bool fullSize : {false, true}) {
        const CRect elsewhere(place.right + 5, place.top, place.right + 40, place.bottom);
        CPlaneDib target;
        MakeTarget(target, elsewhere, 77);
        Call call;
        call.mapping = kPlane;
        call.tables = {lt.data()};
        call.boundary = Corners(0, 0, w, h);
        EXPECT_EQ(call.Render(target, src, geo.g, fullSize), 2);
        const samples::RgbImage out = Pixels(target);
        for (uint8_t byte : out.bgr)
            ASSERT_EQ(byte, 77);
    }

    for (unsigned short direction : {QLDEF_HDIR, QLDEF_VDIR, QLDEF_2DIM}) {
        SCOPED_TRACE(NameOf(direction));
        Call call;
        call.mapping = kPlane;
        call.tables = {lt.data(), lb.data(), rb.data(), rt.data()};
        call.direction = direction;
        call.columns = call.rows = 3;
        auto render = [&](int threads, int stopAt, samples::RgbImage* out) {
            CPlaneDib target;
            return ThreadRender(target, src, geo.g, place, call, true, threads, stopAt, out);
        };
        const int stopAt = 40;
        ThreadRuns runs;
        ASSERT_NO_FATAL_FAILURE(RenderOnThreads(render, stopAt, &runs));
        const samples::RgbImage &one = runs.finished, &stopOne = runs.stopped;
        const size_t rowBytes = size_t(one.width) * 3;
        EXPECT_TRUE(std::equal(one.bgr.begin(), one.bgr.begin() + (stopAt + 1) * rowBytes,
                               stopOne.bgr.begin()));
        EXPECT_FALSE(std::equal(one.bgr.begin() + (stopAt + 1) * rowBytes,
                                one.bgr.begin() + (stopAt + 2) * rowBytes,
                                stopOne.bgr.begin() + (stopAt + 1) * rowBytes));
    }
}

}  // namespace
