#include "renderers/CSphereDib.h"
#include "renderers/PixelBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "RenderFixture.h"

using namespace renderfix;

namespace {

constexpr int kSphere = 0;

// The image's own corners, each twice, clockwise from the top-left; the right and
// bottom edges may be moved in to make limits inside the image.
std::array<tagPOINT, 8> ImageCorners(int w, int h, int right = -1, int bottom = -1)
{
    return Corners(0, 0, right < 0 ? w : right, bottom < 0 ? h : bottom);
}

void FillRect(CDib& dib, const CRect& r, uint8_t v)
{
    DibRows rows = LockDibRows(dib);
    for (int y = r.top; y < r.bottom; ++y)
        std::memset(rows.Row(y) + 3 * r.left, v, 3 * size_t(r.right - r.left));
    dib.UnlockDibHandle();
}

// The arguments of one Merge call on the sphere, with the first image of a row as
// default. Colour correction stays off: with it on, an identity table still loses up to
// 3 levels to the truncated corner weights, which the colour tests look at on their own.
struct SphereCall : Call {
    SphereCall() { mapping = kSphere; }
};

// An inner image of a 3 x 3 grid with colour correction, its boundary the image's own
// corners; tables in the argument's grid order.
SphereCall GridCall(int w, int h, const CRect& clip, std::vector<unsigned char*> tables)
{
    SphereCall call;
    call.tables = std::move(tables);
    call.boundary = ImageCorners(w, h);
    call.clip = &clip;
    call.direction = QLDEF_2DIM;
    call.columns = call.rows = 3;
    call.cell = CPoint(1, 1);
    call.colorCorrect = 1;
    return call;
}

std::vector<unsigned char> FunctionTable(int (*f)(int channel, int v))
{
    std::vector<unsigned char> t(768);
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v)
            t[256 * k + v] = (unsigned char)f(k, v);
    return t;
}

bool Written(const uint8_t* p)
{
    return p[0] != 255;
}

// ---- shared helpers ------------------------------------------------------------------

TEST(RenderFrame, SamplingInsideTestAndFractions)
{
    // 3 x 3 source whose channel 0 is 10 * column + 100 * row.
    unsigned char bits[3 * 9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                bits[(2 - r) * 9 + c * 3 + k] = (unsigned char)(10 * c + 100 * r + k);
    DibView src;
    ASSERT_TRUE(src.Open(bits + 18, 9, 3, 3, nullptr));
    struct Case {
        double cx, cy;
        bool inside;
        int v0;
    } cases[] = {
        {0, 0, true, 0},       {1.5, 0, true, 15},      {0.25, 1.5, true, 153},
        {-0.5, 0, true, 0},    // truncates to column 0, fraction clamps to 0
        {2, 0, false, 0},      // the last column is never a base pixel
        {0, 2, false, 0},      {-1, 0, false, 0},
        {1.999, 1.999, true, 220},
        {std::nan(""), 0, false, 0}, {1e300, 0, false, 0}, {0, -1e12, false, 0},
    };
    for (const Case& c : cases) {
        SourceSample s;
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy);
        ASSERT_EQ(SampleSource(src, c.cx, c.cy, &s), c.inside);
        if (c.inside) {
            EXPECT_EQ(s.v[0], c.v0);
        }
    }
}

TEST(RenderFrame, BandsAndSeamHalfWidths)
{
    struct Case {
        int w;
        int band, half;
    } cases[] = {{300, 21, 15}, {1000, 30, 25}, {519, 30, 25}, {20, 1, 1}, {19, 1, 0}};
    for (const Case& c : cases) {
        int b1, b2;
        CRenderDib::Bands(c.w, c.w, CPoint(1, 1), QLDEF_2DIM, &b1, &b2);
        EXPECT_EQ(b1, c.band) << c.w;
        EXPECT_EQ(b2, c.band) << c.w;
        EXPECT_EQ(CRenderDib::SeamHalfWidth(c.w), c.half) << c.w;
    }
    int b1, b2;
    CRenderDib::Bands(300, 300, CPoint(0, 0), QLDEF_HDIR, &b1, &b2);
    EXPECT_EQ(b1, 0);
    EXPECT_EQ(b2, 0);
    CRenderDib::Bands(300, 300, CPoint(0, 0), QLDEF_360, &b1, &b2);
    EXPECT_EQ(b1, 21);  // a full circle has a neighbour left of its first image
    EXPECT_EQ(b2, 0);
}

TEST(RenderFrame, SeamRampsRiseAndFall)
{
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(50, 10, 90, 5, 0), 1.0);  // no neighbour, no ramp
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(4, 10, 90, 5, 7), 0.0);
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(5, 10, 90, 5, 7), 0.0);
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(10, 10, 90, 5, 7), 0.5);
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(13, 10, 90, 5, 7), 0.8);
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(50, 10, 90, 5, 7), 1.0);
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(88, 10, 90, 5, 7), 0.7);
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(95, 10, 90, 5, 7), 0.0);
    // A zero half-width is a step through one half on the limit itself.
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(9, 10, 90, 0, 7), 0.0);
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(10, 10, 90, 0, 7), 0.5);
    EXPECT_DOUBLE_EQ(SeamRampTwoSided(90, 10, 90, 0, 7), 0.5);
    EXPECT_DOUBLE_EQ(SeamRampRise(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(SeamRampRise(-3, 4), 0.125);
}

// ---- projection ----------------------------------------------------------------------

// The renderer against the reference: every pixel the reference puts well inside the
// image is drawn, within 1 per channel; every pixel well outside stays unwritten.
TEST(SphereDib, FirstImageAgreesWithReferenceProjection)
{
    struct Case {
        const char* name;
        double tilt, pan, roll;
        double minCover;  // share of inside pixels drawn
        bool nullClip;
    } cases[] = {
        {"identity", 0, 0, 0, 1.0, false},
        {"panned", 0, 0.35, 0, 1.0, true},
        // A tilted image's left edge is curved in the panorama; the left limit is its
        // chord, so a sliver inside the curve is left to the neighbour.
        {"tilted and rolled", 0.25, -0.3, 0.1, 0.97, false},
    };
    const int w = 160, h = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Source src(samples::RenderPanPhoto(w, h, kFocal, {c.tilt, c.pan, c.roll}));
        Geometry geo(w, h, c.tilt, c.pan, c.roll);
        const CRect place = geo.Place(w, h, kSphere);
        CRect frame(place.left - 12, place.top - 12, place.right + 12, place.bottom + 12);
        CSphereDib target;
        MakeTarget(target, frame);
        std::vector<unsigned char> id = IdentityTable();
        SphereCall call;
        call.tables = {id.data()};
        call.boundary = ImageCorners(w, h);
        call.clip = c.nullClip ? nullptr : &place;
        ASSERT_EQ(call.Merge(target, src, geo.g), 0);
        EXPECT_EQ(src.dib.m_lpbi, nullptr);  // unlocked again

        ExpectMatchesReference(target, frame, src.image, renderref::CameraOf(geo.g, false),
                               renderref::Surface::Sphere, w * h / 2, c.minCover);
    }
}

// ---- colour ----------------------------------------------------------------------

TEST(SphereDib, ColourTablesByDirectionAndFlag)
{
    const int w = 80, h = 60;
    std::vector<unsigned char> id = IdentityTable();
    std::vector<unsigned char> half = FunctionTable([](int k, int v) { return v / 2 + 10 * k; });
    std::vector<unsigned char> lt = ConstantTable(10, 11, 12), rt = ConstantTable(60, 61, 62),
                               lb = ConstantTable(110, 111, 112), rb = ConstantTable(160, 161, 162);
    // With correction on, the four corner weights are truncated one by one, so a single
    // table spread over all four corners can come out up to 3 below its value.
    struct Case {
        const char* name;
        uint8_t src[3];
        unsigned short direction;
        signed char flag;
        std::vector<unsigned char*> tables;  // the argument
        uint8_t expect[3];                   // every written pixel, at most
        int below;                           // and at least this much less
    } cases[] = {
        {"one table, row", {100, 150, 200}, QLDEF_HDIR, 1, {half.data()}, {50, 85, 120}, 3},
        {"one table, column", {100, 150, 200}, QLDEF_VDIR, 1, {half.data()}, {50, 85, 120}, 3},
        {"one table, flag 0", {100, 150, 200}, QLDEF_360, 0, {half.data()}, {50, 85, 120}, 0},
        {"white stays non-empty", {255, 255, 255}, QLDEF_HDIR, 0, {id.data()}, {254, 255, 255}, 0},
        {"no table is identity", {40, 50, 60}, QLDEF_HDIR, 0, {nullptr}, {40, 50, 60}, 0},
        // Grid order of the argument: left-top, left-bottom, right-bottom, right-top.
        {"grid, flag 0: right-bottom only", {100, 150, 200}, QLDEF_2DIM, 0,
         {lt.data(), lb.data(), rb.data(), rt.data()}, {160, 161, 162}, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Source src(Uniform(w, h, c.src[0], c.src[1], c.src[2]));
        Geometry geo(w, h);
        const CRect place = geo.Place(w, h, kSphere);
        std::vector<samples::RgbImage> outs;
        // The colour ratio is the cylinders' and the plane's; the sphere ignores it.
        for (int ratio : {100, 0}) {
            CSphereDib target;
            MakeTarget(target, place);
            target.m_nColorRatio = ratio;
            SphereCall call;
            call.tables = c.tables;
            call.boundary = ImageCorners(w, h);
            call.clip = &place;
            call.direction = c.direction;
            call.colorCorrect = c.flag;
            if (c.direction == QLDEF_2DIM) {
                call.columns = call.rows = 3;
                call.cell = CPoint(1, 1);
            }
            ASSERT_EQ(call.Merge(target, src, geo.g), 0);
            outs.push_back(Pixels(target));
        }
        EXPECT_TRUE(outs[0].bgr == outs[1].bgr);
        const samples::RgbImage& out = outs[0];
        int written = 0, wrong = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const uint8_t* p = out.pixel(x, y);
                if (!Written(p))
                    continue;
                ++written;
                for (int k = 0; k < 3; ++k)
                    wrong += p[k] > c.expect[k] || p[k] < c.expect[k] - c.below;
            }
        EXPECT_GT(written, w * h * 3 / 4);
        EXPECT_EQ(wrong, 0);
    }
}

// An inner image of a grid: each corner of it takes its own table, and the weights
// follow the limits less the bands.
TEST(SphereDib, GridCornerTablesMeetAtTheirCorners)
{
    const int w = 200, h = 160;  // band1 = 14, band2 = 11
    std::vector<unsigned char> lt = ConstantTable(10, 10, 10), rt = ConstantTable(60, 60, 60),
                               lb = ConstantTable(110, 110, 110),
                               rb = ConstantTable(160, 160, 160);
    Source src(Uniform(w, h, 90, 90, 90));
    Geometry geo(w, h);
    const CRect place = geo.Place(w, h, kSphere);
    CSphereDib target;
    MakeTarget(target, place);
    SphereCall call = GridCall(w, h, place, {lt.data(), lb.data(), rb.data(), rt.data()});
    ASSERT_EQ(call.Merge(target, src, geo.g), 0);
    const samples::RgbImage out = Pixels(target);
    auto at = [&](int x, int y) { return int(out.pixel(x - place.left, y - place.top)[0]); };
    const int cx = (place.left + place.right) / 2, cy = (place.top + place.bottom) / 2;
    // Within a band of the limits a corner's weight is whole.
    const int top = place.top + 12, bottom = place.bottom - 12;
    EXPECT_EQ(at(place.left + 8, top), 10);
    EXPECT_EQ(at(place.right - 8, top), 60);
    EXPECT_EQ(at(place.left + 8, bottom), 110);
    EXPECT_EQ(at(place.right - 8, bottom), 160);
    // At the centre every corner weighs about a quarter: the truncated sum of the four.
    EXPECT_NEAR(at(cx, cy), (10 + 60 + 110 + 160) / 4, 3);
}

// ---- seams -----------------------------------------------------------------------

// The second image of a row over a drawn neighbour: along a row the new colour rises
// from the old over 2 bx pixels at the left limit and falls back at the right one.
TEST(SphereDib, SeamRampBlendsIntoEarlierImage)
{
    const int w = 300, h = 100;  // band1 = 21, bx = 15
    const uint8_t oldV = 40, newV = 200;
    Source src(Uniform(w, h, newV, newV, newV));
    Geometry geo(w, h);
    const CRect place = geo.Place(w, h, kSphere);
    CSphereDib target;
    MakeTarget(target, place, oldV);
    SphereCall call;
    std::vector<unsigned char> id = IdentityTable();
    call.tables = {id.data()};
    call.boundary = Corners(60, 0, 200, h);
    // The limits are the boundary's columns taken into the panorama.
    CPoint leftTop, rightTop;
    geo.g.GetPointInv2(CPoint(60, 0), &leftTop, 0, 0);
    geo.g.GetPointInv2(CPoint(200, 0), &rightTop, 0, 0);
    call.clip = &place;
    call.cell = CPoint(1, 0);
    ASSERT_EQ(call.Merge(target, src, geo.g), 0);
    const samples::RgbImage out = Pixels(target);
    const int bx = 15;
    auto blend = [&](double wgt) { return int(oldV * (1 - wgt)) + int(newV * wgt); };
    for (int y : {30, 50, 70}) {
        SCOPED_TRACE(y);
        const uint8_t* row = out.pixel(0, y - place.top);
        int first = -1;
        for (int c = 0; c < out.width && first < 0; ++c)
            if (row[3 * c] != oldV)
                first = c;
        ASSERT_GE(first, 0);
        const int L = first + bx - 1;  // the first changed pixel is d = -bx + 1
        for (int d = -bx - 3; d <= bx + 3; ++d) {
            const double wgt = d < -bx ? 0 : d > bx ? 1 : double(d + bx) / (2 * bx);
            EXPECT_EQ(row[3 * (L + d)], blend(wgt)) << d;
        }
        EXPECT_EQ(L, leftTop.x - place.left);
        // Falling side, around the right limit.
        const int Rr = rightTop.x - place.left;
        for (int e = -bx + 1; e <= bx; ++e)
            EXPECT_EQ(row[3 * (Rr + e)], blend(double(bx - e) / (2 * bx))) << e;
        EXPECT_EQ(row[3 * (Rr + bx + 2)], oldV);  // beyond the ramp: the neighbour's
    }
}

// Where a row starts right of the left limits it is one interior run: it overwrites an
// earlier image only within the right and bottom limits, and fills empty pixels anywhere.
TEST(SphereDib, InteriorRunOverwritesOnlyWithinLimits)
{
    const int w = 160, h = 120;
    for (uint8_t fill : {uint8_t(40), uint8_t(255)}) {
        SCOPED_TRACE(int(fill));
        Source src(Uniform(w, h, 200, 200, 200));
        Geometry geo(w, h);
        CRect place = geo.Place(w, h, kSphere);
        CSphereDib target;
        MakeTarget(target, place, fill);
        CRect clip = place;
        clip.left += 10;
        SphereCall call;
        std::vector<unsigned char> id = IdentityTable();
        call.tables = {id.data()};
        call.boundary = ImageCorners(w, h, w / 2, h / 2);
        call.clip = &clip;
        ASSERT_EQ(call.Merge(target, src, geo.g), 0);
        const samples::RgbImage out = Pixels(target);
        auto at = [&](int x, int y) { return int(out.pixel(x - place.left, y - place.top)[0]); };
        const bool empty = fill == 255;
        for (int y : {20, 40, h / 2 - 3}) {
            EXPECT_EQ(at(12, y), 200);
            EXPECT_EQ(at(w / 2 - 2, y), 200);
            EXPECT_EQ(at(w / 2 + 2, y), empty ? 200 : fill);
            EXPECT_EQ(at(w - 20, y), empty ? 200 : fill);
        }
        EXPECT_EQ(at(w / 4, h / 2 + 3), empty ? 200 : fill);
        EXPECT_EQ(at(5, 40), fill);  // left of the drawn rectangle
    }
}

// Merge2 gets the boundary in the reduced image's frame and rescales it to the image's.
TEST(SphereDib, FullSizeRenderRescalesBoundaryPoints)
{
    const int w = 160, h = 120;
    Source src(Uniform(w, h, 200, 200, 200));
    Geometry geo(w, h);
    const CRect place = geo.Place(w, h, kSphere);
    CSphereDib target;
    MakeTarget(target, place, 40);  // an earlier image everywhere
    SphereCall call;
    std::vector<unsigned char> id = IdentityTable();
    call.tables = {id.data()};
    call.boundary = ImageCorners(w / 2, h / 2);
    call.clip = &place;
    ASSERT_EQ(call.Merge2(target, src, geo.g, CSize(w / 2, h / 2)), 0);
    const samples::RgbImage out = Pixels(target);
    EXPECT_EQ(out.pixel(w - 10 - place.left, h - 10 - place.top)[0], 200);
    EXPECT_EQ(out.pixel(w / 2 - place.left, h / 2 - place.top)[0], 200);
}

// ---- results, progress, cancel ---------------------------------------------------------

TEST(SphereDib, ProgressAfterEveryRow)
{
    const int w = 160, h = 120;
    struct Case {
        bool fullSize;
        unsigned short start, span;
        int rows;
        std::vector<int> expect;
    } cases[] = {
        {true, 20, 30, 7, {20, 24, 28, 32, 37, 41, 45}},
        {true, 90, 10, 2, {90, 94}},
        {false, 33, 50, 5, {33, 33, 33, 33, 33}},
    };
    for (const Case& c : cases) {
        Source src(Uniform(w, h, 100, 100, 100));
        Geometry geo(w, h);
        const CRect place = geo.Place(w, h, kSphere);
        CSphereDib target;
        MakeTarget(target, CRect(place.left, 40, place.right, 40 + c.rows));
        target.SetProgress(RecordProgress, c.start, c.span);
        SphereCall call;
        std::vector<unsigned char> id = IdentityTable();
        call.tables = {id.data()};
        call.boundary = ImageCorners(w, h);
        call.clip = &place;
        g_progress = Progress();
        const int result = c.fullSize ? call.Merge2(target, src, geo.g, CSize(w, h))
                                      : call.Merge(target, src, geo.g);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(g_progress.reports, c.expect);
        EXPECT_FALSE(g_progress.extraArgs);
    }
}

// The work of several threads is exactly that of one, also when the callback stops the
// render part way: the rows up to the stopping one are drawn, no row after it.
TEST(SphereDib, ThreadsGiveTheSameImageAndStopAtTheSameRow)
{
    const int w = 240, h = 180;
    std::vector<unsigned char> lt = ConstantTable(10, 20, 30), rt = IdentityTable(),
                               lb = FunctionTable([](int, int v) { return 255 - v; }),
                               rb = FunctionTable([](int k, int v) { return v / (k + 1); });
    Source src(samples::RenderPanPhoto(w, h, kFocal, {0.1, 0.2, 0.05}));
    Geometry geo(w, h, 0.1, 0.2, 0.05);
    const CRect place = geo.Place(w, h, kSphere);
    for (int stopAt : {-1, 50}) {
        std::vector<samples::RgbImage> results;
        for (int threads : {1, 4, 3}) {
            SCOPED_TRACE(testing::Message() << "threads " << threads << " stop " << stopAt);
            CRenderDib::SetThreadCount(threads);
            CSphereDib target;
            MakeTarget(target, place);
            // An earlier image over the left half, so both run routines and the blend
            // take part.
            FillRect(target, CRect(0, 0, w / 2, place.bottom - place.top), 77);
            target.SetProgress(RecordProgress, 5, 90);
            SphereCall call =
                GridCall(w, h, place, {lt.data(), lb.data(), rb.data(), rt.data()});
            g_progress = Progress();
            g_progress.stopAt = stopAt;
            const int result = call.Merge2(target, src, geo.g, CSize(w, h));
            EXPECT_EQ(result, stopAt < 0 ? 0 : 7);
            EXPECT_EQ(int(g_progress.reports.size()),
                      stopAt < 0 ? place.bottom - place.top : stopAt + 1);
            results.push_back(Pixels(target));
        }
        CRenderDib::SetThreadCount(0);
        for (size_t k = 1; k < results.size(); ++k)
            EXPECT_TRUE(results[k].bgr == results[0].bgr) << k;
        if (stopAt >= 0) {
            const samples::RgbImage& out = results[0];
            int drawnAfter = 0, drawnBefore = 0;
            for (int y = 0; y < out.height; ++y)
                for (int x = w / 2; x < out.width; ++x)
                    (y <= stopAt ? drawnBefore : drawnAfter) += Written(out.pixel(x, y));
            EXPECT_GT(drawnBefore, 0);
            EXPECT_EQ(drawnAfter, 0);
        }
    }
}

TEST(SphereDib, ImageOutsideThePanoramaDrawsNothing)
{
    const int w = 80, h = 60;
    Source src(Uniform(w, h, 100, 100, 100));
    struct Case {
        const char* name;
        double pan;
        bool withClip;
    } cases[] = {{"clip beside the panorama", 0, true}, {"region beside the panorama", 1.2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Geometry geo(w, h, 0, c.pan);
        const CRect beside(w + 50, 0, 2 * w + 50, h);
        CSphereDib target;
        MakeTarget(target, CRect(0, 0, w, h));
        target.SetProgress(RecordProgress, 0, 100);
        g_progress = Progress();
        SphereCall call;
        std::vector<unsigned char> id = IdentityTable();
        call.tables = {id.data()};
        call.boundary = ImageCorners(w, h);
        call.clip = c.withClip ? &beside : nullptr;
        EXPECT_EQ(call.Merge(target, src, geo.g), 2);
        EXPECT_EQ(src.dib.m_lpbi, nullptr);
        EXPECT_TRUE(g_progress.reports.empty());
        const samples::RgbImage out = Pixels(target);
        EXPECT_EQ(std::count(out.bgr.begin(), out.bgr.end(), 255), long(out.bgr.size()));
    }
}

}  // namespace
