// The seam warp: control points from matched pairs, the spline and resampler it is made
// of, the mesh passes and the composer's whole warp of an image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "composition/CMergeAll.h"
#include "records/CParamBox.h"
#include "composition/WarpResample.h"
#include "composition/WarpTunable.h"
#include "dib/CDib.h"
#include "dib/DibPick.h"
#include "dib/DibRows.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "port/CObList.h"
#include "GlobalMemory.h"

namespace {

const double kFocal = 1.0;

// Channel 0 holds the column and channel 1 the row (both mod 256), so a warped pixel
// tells where it came from; channel 2 is a fixed texture.
void FillRamp(CDib& dib, int width, int height)
{
    ASSERT_TRUE(dib.Create(CSize(width, height), 24));
    DibRows rows = LockDibRows(dib);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = rows.Row(y) + 3 * size_t(x);
            p[0] = static_cast<unsigned char>(x & 255);
            p[1] = static_cast<unsigned char>(y & 255);
            p[2] = static_cast<unsigned char>((x * 7 + y * 13) & 255);
        }
}

int Pixel(CDib& dib, int x, int y, int channel)
{
    DibRows rows = LockDibRows(dib);
    return rows.Row(y)[3 * size_t(x) + size_t(channel)];
}

bool SameBlock(CDib& a, CDib& b)
{
    if (!a.m_hDib || !b.m_hDib || GlobalSize(a.m_hDib) != GlobalSize(b.m_hDib))
        return false;
    return std::memcmp(GlobalLock(a.m_hDib), GlobalLock(b.m_hDib), GlobalSize(a.m_hDib)) == 0;
}

// Columns [from, to) of every row identical in both images.
bool SameColumns(CDib& a, CDib& b, int from, int to)
{
    DibRows ra = LockDibRows(a), rb = LockDibRows(b);
    for (int y = 0; y < ra.height; ++y)
        if (std::memcmp(ra.Row(y) + 3 * size_t(from), rb.Row(y) + 3 * size_t(from),
                        3 * size_t(to - from)) != 0)
            return false;
    return true;
}

bool SameRows(CDib& a, CDib& b, int from, int to)
{
    DibRows ra = LockDibRows(a), rb = LockDibRows(b);
    for (int y = from; y < to; ++y)
        if (std::memcmp(ra.Row(y), rb.Row(y), 3 * size_t(ra.width)) != 0)
            return false;
    return true;
}

struct ControlPoint {
    double fx, fy, sx, sy;
};

// A list of control points as the point builder hands them to the mesh warp.
struct PointList {
    CObList list;

    explicit PointList(const std::vector<ControlPoint>& points)
    {
        for (const ControlPoint& p : points) {
            auto* r = new CTwoDoublePoint;
            r->m_ptFst = CDoublePoint(p.fx, p.fy);
            r->m_ptSnd = CDoublePoint(p.sx, p.sy);
            r->m_nFlag = 1;
            list.AddTail(r);
        }
    }
    ~PointList() { CMergeAll::EmptyWarpPointList(&list); }

    std::vector<CTwoDoublePoint*> Records()
    {
        std::vector<CTwoDoublePoint*> out;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            out.push_back(static_cast<CTwoDoublePoint*>(list.GetNext(pos)));
        return out;
    }
};

// Matched pairs along a seam with one displacement: the detail at the seam position is
// found shift pixels earlier (left or up) in the image being warped.
std::unique_ptr<CTwoPointList> SeamPairs(const CSize& size, bool upper, int seam, int shift,
                                         int step = 8)
{
    auto list = std::make_unique<CTwoPointList>();
    list->m_sizeFst = size;
    list->m_sizeStep = CSize(step, step);
    const int length = upper ? size.cx : size.cy;
    for (int g = 0; g < length; g += step) {
        auto* pair = new CTwoPoint<int>;
        pair->m_ptFst = upper ? CPoint(g, seam) : CPoint(seam, g);
        pair->m_ptSnd = upper ? CPoint(g, seam - shift) : CPoint(seam - shift, g);
        list->AddTail(pair);
    }
    return list;
}

// A new pair whose points the geometry rescales from the frame onto fst and snd, to
// within rounding: the rescale keeps fractions, so the point is the one nearest.
CTwoPoint<int>* PairOnto(const CGeometry& g, const CSize& frame, CPoint fst, CPoint snd)
{
    auto unscaled = [&](CPoint target) {
        for (int dy : {0, 1, -1})
            for (int dx : {0, 1, -1}) {
                CPoint p(target.x + dx, target.y + dy);
                CDoublePoint r = g.GetResizePoint2(frame, CDoublePoint(p.x, p.y));
                if (std::fabs(r.x - target.x) < 1e-6 && std::fabs(r.y - target.y) < 1e-6)
                    return p;
            }
        ADD_FAILURE() << "no point rescales onto " << target.x << "," << target.y;
        return target;
    };
    auto* pair = new CTwoPoint<int>;
    pair->m_ptFst = unscaled(fst);
    pair->m_ptSnd = unscaled(snd);
    return pair;
}

constexpr int kW = 200, kH = 120;
constexpr int kSeamX = 100, kSeamY = 60;
constexpr int kShift = 3;

// ---------------------------------------------------------------------------------
// The spline.

TEST(CatmullRom, PassesThroughKnotsIncludingTheLastAndReproducesLines)
{
    double x[] = {0, 10, 25, 40};
    double line[] = {5, 25, 55, 85};  // 5 + 2x
    double samples[] = {0, 3, 10, 17.5, 25, 39, 40};
    double out[7];
    ASSERT_EQ(CMergeAll::catmullRom(x, line, 4, samples, out, 7), 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(out[i], 5 + 2 * samples[i], 1e-9) << samples[i];

    double bumpy[] = {0, 7, -3, 11};
    double knots[] = {0, 10, 25, 40};
    ASSERT_EQ(CMergeAll::catmullRom(x, bumpy, 4, knots, out, 4), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], bumpy[i], 1e-9);

    // A jump from an early interval straight onto the last knot.
    double jump[] = {5, 40};
    ASSERT_EQ(CMergeAll::catmullRom(x, bumpy, 4, jump, out, 2), 1);
    EXPECT_NEAR(out[1], 11, 1e-9);
}

// The Hermite form of the cubic on one interval: the knot values and the tangents, the
// inner ones the slope between the knot's neighbours, the outer ones the interval's own
// chord (the neighbour beyond the end is the end itself).
double HermiteReference(const double* x, const double* y, int n, double at)
{
    int j = 0;
    while (j < n - 2 && at > x[j + 1])
        ++j;
    const int j1 = std::max(j - 1, 0), j2 = std::min(j + 2, n - 1);
    const double h = x[j + 1] - x[j];
    const double t0 = (y[j + 1] - y[j1]) / (x[j + 1] - x[j1]);
    const double t1 = (y[j2] - y[j]) / (x[j2] - x[j]);
    const double s = (at - x[j]) / h;
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    return h00 * y[j] + h10 * h * t0 + h01 * y[j + 1] + h11 * h * t1;
}

// Between the knots of a curved, unevenly spaced spline every value follows from the
// tangent rule, in the first and last interval as in the inner ones.
TEST(CatmullRom, InteriorValuesFollowTheTangentsOfUnevenKnots)
{
    const double x[] = {0, 4, 13, 20, 32};
    const double y[] = {2, 9, -4, 6, 1};
    double samples[] = {1.5, 3, 6, 9.5, 11, 14, 16.25, 19, 23, 27.5, 31};
    double out[11];
    ASSERT_EQ(CMergeAll::catmullRom(const_cast<double*>(x), const_cast<double*>(y), 5, samples,
                                    out, 11),
              1);
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(out[i], HermiteReference(x, y, 5, samples[i]), 1e-9) << samples[i];
}

TEST(CatmullRom, RejectsSamplesOutsideTheKnots)
{
    double x[] = {0, 10, 20};
    double y[] = {0, 1, 2};
    double out[2];
    double below[] = {-0.5, 10};
    double above[] = {0, 20.5};
    EXPECT_EQ(CMergeAll::catmullRom(x, y, 3, below, out, 2), 0);
    EXPECT_EQ(CMergeAll::catmullRom(x, y, 3, above, out, 2), 0);
}

TEST(CatmullRom, FallingKnotsGiveTheMirrorOfRisingOnes)
{
    double rise[] = {0, 10, 25, 40}, riseY[] = {1, 8, -2, 6};
    double fall[] = {40, 25, 10, 0}, fallY[] = {6, -2, 8, 1};
    double up[] = {0, 4, 10, 18, 33, 40}, down[] = {40, 33, 18, 10, 4, 0};
    double a[6], b[6];
    ASSERT_EQ(CMergeAll::catmullRom(rise, riseY, 4, up, a, 6), 1);
    ASSERT_EQ(CMergeAll::catmullRom(fall, fallY, 4, down, b, 6), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a[i], b[5 - i], 1e-9) << up[i];
}

TEST(CatmullRom, RepeatedKnotsStayFinite)
{
    double x[] = {0, 10, 10, 20, 20};
    double y[] = {0, 3, 5, 9, 9};
    double samples[] = {0, 5, 10, 15, 20};
    double out[5];
    ASSERT_EQ(CMergeAll::catmullRom(x, y, 5, samples, out, 5), 1);
    for (double v : out)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(out[4], 9, 1e-9);
}

// ---------------------------------------------------------------------------------
// The scanline resampler.

// A segment of 3-byte pixels with exactly the pixels the resampler may read, so that
// a read or write past them is caught by the address checker.
struct Segment {
    int n;
    std::vector<unsigned char> in, out;
    std::vector<double> map;

    Segment(int count, int start)
        : n(count), in(3 * size_t(count + 2)), out(3 * size_t(count - 1))
    {
        map.resize(size_t(count) + 1);
        for (int k = 0; k <= count; ++k)
            map[size_t(k)] = start + k;
    }
    void Run(int start)
    {
        CMergeAll::resample_partial(in.data(), start, start + n, 3, map.data(), out.data(), 0);
    }
};

TEST(ResamplePartial, IdentityMapCopiesTheSegmentLessItsLastPixel)
{
    Segment s(12, 40);
    for (size_t i = 0; i < s.in.size(); ++i)
        s.in[i] = static_cast<unsigned char>(17 * i + 3);
    s.Run(40);
    EXPECT_EQ(0, std::memcmp(s.out.data(), s.in.data(), s.out.size()));
}

TEST(ResamplePartial, AnyMapStaysWithinTheLineAndTheByteRange)
{
    // Maps that cover the output segment keep a flat line flat, also at 255; maps that
    // fall short, fold or collapse give something, but read and write only the segment.
    struct Case {
        const char* name;
        double (*map)(int k, int n);
        bool covers;
    };
    const Case cases[] = {
        {"stretch", [](int k, int) { return 2.0 * k; }, true},
        {"bulge", [](int k, int n) { return k + 3 * std::sin(3.14159 * k / n); }, true},
        {"shrink", [](int k, int) { return 0.5 * k; }, false},
        {"flat", [](int, int) { return 0.0; }, false},
        {"folded", [](int k, int n) { return double(n - k); }, false},
        {"tiny steps", [](int k, int) { return k < 5 ? 0.0 : 1e-300 * k; }, false},
    };
    for (const Case& c : cases) {
        for (unsigned char level : {0, 255}) {
            Segment s(20, 0);
            std::fill(s.in.begin(), s.in.end(), level);
            for (int k = 0; k <= s.n; ++k)
                s.map[size_t(k)] = c.map(k, s.n);
            s.Run(0);
            if (!c.covers)
                continue;
            for (unsigned char v : s.out)
                EXPECT_NEAR(v, level, 1) << c.name;  // truncation may lose one
        }
    }
}

TEST(ResamplePartial, StretchInterpolatesARamp)
{
    // Output position i shows input position i / 2.
    Segment s(20, 0);
    for (int k = 0; k < s.n + 2; ++k)
        for (int ch = 0; ch < 3; ++ch)
            s.in[3 * size_t(k) + size_t(ch)] = static_cast<unsigned char>(10 * k);
    for (int k = 0; k <= s.n; ++k)
        s.map[size_t(k)] = 2.0 * k;
    s.Run(0);
    for (int i = 0; i + 1 < s.n; ++i)
        EXPECT_NEAR(s.out[3 * size_t(i)], 5.0 * i, 1.0) << i;
}

// ---------------------------------------------------------------------------------
// Control points.

struct PointCase {
    const char* name;
    int stepX, stepY;  // the matcher's sampling step
    unsigned short direction;
    int offAcross, offAlong;  // where the one pair lies relative to sample 60
    int expectFlag;
    int expectRecords;
};

class WarpPointWindow : public ::testing::TestWithParam<PointCase> {};

TEST_P(WarpPointWindow, SamplesSeeOnlyPairsInsideBothWindows)
{
    const PointCase& c = GetParam();
    CMergeAll composer;
    CGeometry geometry(CSize(kW, kH), &kFocal);
    const bool vertical = c.direction == 0;
    const int seam = vertical ? kSeamX : kSeamY;
    const int sample = 60;  // a sample position of both grid steps below
    CTwoPointList pairs;
    pairs.m_sizeFst = CSize(kW, kH);
    pairs.m_sizeStep = CSize(c.stepX, c.stepY);
    const CPoint fst = vertical ? CPoint(seam + c.offAcross, sample + c.offAlong)
                                : CPoint(sample + c.offAlong, seam + c.offAcross);
    pairs.AddTail(PairOnto(geometry, pairs.m_sizeFst, fst, CPoint(fst.x - 2, fst.y + 1)));

    CObList out;
    EXPECT_EQ(composer.MakeWarpPoint(&pairs, &out, &geometry, c.direction, seam), -1);
    std::vector<CTwoDoublePoint*> records;
    for (POSITION pos = out.GetHeadPosition(); pos;)
        records.push_back(static_cast<CTwoDoublePoint*>(out.GetNext(pos)));
    ASSERT_EQ(int(records.size()), c.expectRecords) << c.name;
    const CTwoDoublePoint* r = nullptr;
    for (const CTwoDoublePoint* record : records)
        if ((vertical ? record->m_ptFst.y : record->m_ptFst.x) == sample)
            r = record;
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->m_nFlag, c.expectFlag) << c.name;
    if (c.expectFlag == 1) {
        // The one pair decides alone: its displacement is carried to the sample.
        EXPECT_NEAR(r->m_ptSnd.x, r->m_ptFst.x - 2, 1e-9) << c.name;
        EXPECT_NEAR(r->m_ptSnd.y, r->m_ptFst.y + 1, 1e-9) << c.name;
    } else {
        EXPECT_NEAR(r->m_ptSnd.x, r->m_ptFst.x, 1e-6) << c.name;  // the geometry's guess
        EXPECT_NEAR(r->m_ptSnd.y, r->m_ptFst.y, 1e-6) << c.name;
    }
    CMergeAll::EmptyWarpPointList(&out);
}

// A step of 8 raises the grid step to 10 with windows 20 (x) and 12 (y); with steps
// 20 and 8 a vertical seam is sampled every 10 pixels with windows 50 and 12, a
// horizontal one every 20 pixels with windows 20 and 30.
INSTANTIATE_TEST_SUITE_P(
    Windows, WarpPointWindow,
    ::testing::Values(PointCase{"v8 across in", 8, 8, 0, 19, 0, 1, 12},
                      PointCase{"v8 across out", 8, 8, 0, 20, 0, -1, 12},
                      PointCase{"v8 along in", 8, 8, 0, 0, -11, 1, 12},
                      PointCase{"v8 along out", 8, 8, 0, 0, -12, -1, 12},
                      PointCase{"h8 along in", 8, 8, 1, 0, 19, 1, 20},
                      PointCase{"h8 across out", 8, 8, 1, -12, 0, -1, 20},
                      PointCase{"v20 across in", 20, 8, 0, 49, 0, 1, 12},
                      PointCase{"v20 across out", 20, 8, 0, 50, 0, -1, 12},
                      PointCase{"h20 along out", 20, 8, 1, 0, 20, -1, 10},
                      PointCase{"h20 across in", 20, 8, 1, 29, 0, 1, 10},
                      PointCase{"h20 across out", 20, 8, 1, 30, 0, -1, 10}),
    [](const ::testing::TestParamInfo<PointCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(WarpPoints, PairsAreRescaledFromTheirMeasuringFrame)
{
    // Measured at half size: positions and displacements double.
    CMergeAll composer;
    CGeometry geometry(CSize(kW, kH), &kFocal);
    auto pairs = SeamPairs(CSize(kW / 2, kH / 2), false, kSeamX / 2, 2, 4);
    CObList out;
    ASSERT_EQ(composer.MakeWarpPoint(pairs.get(), &out, &geometry, 0, kSeamX), 1);
    EXPECT_EQ(out.GetCount(), kH / 10);
    for (POSITION pos = out.GetHeadPosition(); pos;) {
        auto* r = static_cast<CTwoDoublePoint*>(out.GetNext(pos));
        EXPECT_EQ(r->m_nFlag, 1);
        EXPECT_NEAR(r->m_ptSnd.x, kSeamX - 4, 1e-6) << r->m_ptFst.y;
        EXPECT_NEAR(r->m_ptSnd.y, r->m_ptFst.y, 1e-6);
    }
    CMergeAll::EmptyWarpPointList(&out);
}

// One pixel of the search frame is two here: the fractions the matcher and the geometry
// measured are carried through the rescale, on either point and either seam.
TEST(WarpPoints, PairsKeepTheirFractionsWhenRescaled)
{
    struct Case {
        bool upper;
        double fstFrac, sndFrac;  // across the seam, on every pair
        double shift;             // expected displacement of every control point
    } cases[] = {{false, 0, 0, 4}, {false, 0.25, 0.75, 3}, {false, 0.75, 0, 5.5},
                 {true, 0.5, 0, 5}, {true, 0, 0.5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "upper " << c.upper << " fractions " << c.fstFrac
                                        << " " << c.sndFrac);
        CMergeAll composer;
        CGeometry geometry(CSize(kW, kH), &kFocal);
        const int seam = c.upper ? kSeamY : kSeamX;
        auto pairs = SeamPairs(CSize(kW / 2, kH / 2), c.upper, seam / 2, 2, 4);
        for (POSITION pos = pairs->GetHeadPosition(); pos;) {
            CTwoPoint<int>* pair = pairs->NextRecord(pos);
            (c.upper ? pair->m_dbFstFracY : pair->m_dbFstFracX) = c.fstFrac;
            (c.upper ? pair->m_dbSndFracY : pair->m_dbSndFracX) = c.sndFrac;
        }
        CObList out;
        ASSERT_EQ(composer.MakeWarpPoint(pairs.get(), &out, &geometry, c.upper ? 1 : 0, seam), 1);
        // A list that lost its points would leave nothing to check below.
        ASSERT_GT(out.GetCount(), 0);
        for (POSITION pos = out.GetHeadPosition(); pos;) {
            auto* r = static_cast<CTwoDoublePoint*>(out.GetNext(pos));
            EXPECT_NEAR(c.upper ? r->m_ptSnd.y : r->m_ptSnd.x, seam - c.shift, 1e-6);
        }
        CMergeAll::EmptyWarpPointList(&out);
    }
}

TEST(WarpPoints, FiveMeasuredSamplesAreNeeded)
{
    // A step of 4 makes both windows 10 wide, so a pair on a sample position is seen by
    // that sample only.
    CMergeAll composer;
    CGeometry geometry(CSize(kW, kH), &kFocal);
    for (int pairsCount : {4, 5}) {
        CTwoPointList pairs;
        pairs.m_sizeFst = CSize(kW, kH);
        pairs.m_sizeStep = CSize(4, 4);
        for (int i = 0; i < pairsCount; ++i)
            pairs.AddTail(PairOnto(geometry, pairs.m_sizeFst, CPoint(kSeamX, 10 * i),
                                   CPoint(kSeamX - 1, 10 * i)));
        CObList out;
        EXPECT_EQ(composer.MakeWarpPoint(&pairs, &out, &geometry, 0, kSeamX),
                  pairsCount == 5 ? 1 : -1);
        EXPECT_EQ(out.GetCount(), kH / 10);
        CMergeAll::EmptyWarpPointList(&out);
    }
}

// Records down a vertical seam every 10 pixels, measured at three plateaus of x.
std::vector<ControlPoint> Plateaus()
{
    std::vector<ControlPoint> points;
    const double xs[] = {100, 100, 100, 100, 108, 108, 108, 108, 100, 100, 100, 100};
    for (int i = 0; i < 12; ++i)
        points.push_back({double(kSeamX), 10.0 * i, xs[i], 10.0 * i + 0.5});
    return points;
}

TEST(CorrectWarpList, ThreeLongRunsRaiseTheDegreeElseTheFitIsALine)
{
    struct Case {
        int stepX;  // a quarter of it is the run tolerance
        bool line;
    } cases[] = {{20, false}, {3, true}};
    for (const Case& c : cases) {
        CMergeAll composer;
        CGeometry geometry(CSize(kW, kH), &kFocal);
        PointList points(Plateaus());
        ASSERT_EQ(composer.CorrectWarpList(&points.list, &geometry, 0, CSize(c.stepX, 8)), 1);
        std::vector<CTwoDoublePoint*> r = points.Records();
        double worst = 0;
        for (size_t i = 1; i + 1 < r.size(); ++i)
            worst = std::max(worst, std::fabs(r[i + 1]->m_ptSnd.x - 2 * r[i]->m_ptSnd.x +
                                              r[i - 1]->m_ptSnd.x));
        if (c.line)
            EXPECT_LT(worst, 1e-6) << c.stepX;
        else
            EXPECT_GT(worst, 0.1) << c.stepX;
        // Along the seam every point takes the geometry's position of its sample.
        for (CTwoDoublePoint* p : r)
            EXPECT_NEAR(p->m_ptSnd.y, p->m_ptFst.y, 1e-6);
    }
}

TEST(CorrectWarpList, UnmeasuredRecordsAreCorrectedButDoNotSteerTheFit)
{
    CMergeAll composer;
    CGeometry geometry(CSize(kW, kH), &kFocal);
    std::vector<ControlPoint> pts;
    for (int i = 0; i < 10; ++i)
        pts.push_back({double(kSeamX), 10.0 * i, 97.0 + (i % 2 ? 0.5 : -0.5), 10.0 * i});
    pts.push_back({double(kSeamX), 100, 180, 100});  // unmeasured outlier
    PointList points(pts);
    points.Records().back()->m_nFlag = -1;
    ASSERT_EQ(composer.CorrectWarpList(&points.list, &geometry, 0, CSize(8, 8)), 1);
    for (CTwoDoublePoint* p : points.Records())
        EXPECT_NEAR(p->m_ptSnd.x, 97.0, 0.6) << p->m_ptFst.y;
}

TEST(CorrectWarpList, FitsThatCannotBeMadeLeaveThePointsFinite)
{
    struct Case {
        const char* name;
        std::vector<ControlPoint> points;
    };
    std::vector<ControlPoint> sameRow;
    for (int i = 0; i < 8; ++i)
        sameRow.push_back({double(kSeamX), 10.0 * i, 98, 50});  // singular equations
    // Measured below a pixel, one place along the seam comes out as values that differ
    // by rounding: the equations are then not quite singular, and their coefficients wild.
    std::vector<ControlPoint> roundedRow;
    for (int i = 0; i < 8; ++i)
        roundedRow.push_back({double(kSeamX), 10.0 * i, 98 + 0.1 * (i % 2), 50 + 1e-12 * i});
    const Case cases[] = {{"one point", {{double(kSeamX), 30, 98, 30}}},
                          {"one abscissa", sameRow},
                          {"one abscissa but for rounding", roundedRow}};
    for (const Case& c : cases) {
        CMergeAll composer;
        CGeometry geometry(CSize(kW, kH), &kFocal);
        PointList points(c.points);
        EXPECT_EQ(composer.CorrectWarpList(&points.list, &geometry, 0, CSize(8, 8)), 0)
            << c.name;
        for (CTwoDoublePoint* p : points.Records()) {
            EXPECT_TRUE(std::isfinite(p->m_ptSnd.x) && std::isfinite(p->m_ptSnd.y)) << c.name;
        }
    }

    // The same through the builder: no smoothed points, so no warp.
    CMergeAll composer;
    CGeometry geometry(CSize(kW, kH), &kFocal);
    CTwoPointList pairs;
    pairs.m_sizeFst = CSize(kW, kH);
    pairs.m_sizeStep = CSize(4, 4);
    for (int g = 0; g < kH; g += 10)
        pairs.AddTail(PairOnto(geometry, pairs.m_sizeFst, CPoint(kSeamX, g),
                               CPoint(kSeamX - 2, 50)));
    CObList out;
    EXPECT_EQ(composer.MakeWarpPoint(&pairs, &out, &geometry, 0, kSeamX), 0);
    CMergeAll::EmptyWarpPointList(&out);
}

// ---------------------------------------------------------------------------------
// One-seam mesh warp from control points.

class MeshWarp : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillRamp(source, kW, kH);
        ASSERT_TRUE(output.Create(CSize(kW, kH), 24));
    }
    int Warp(bool upper, const std::vector<ControlPoint>& points, int band, int seam)
    {
        PointList list(points);
        return upper ? composer.MakeWarpImgBound_V(&source, &list.list, &geometry, seam, band,
                                                   &output)
                     : composer.MakeWarpImgBound_H(&source, &list.list, &geometry, seam, band,
                                                   &output);
    }

    CMergeAll composer;
    CGeometry geometry{CSize(kW, kH), &kFocal};
    CDib source, output;
};

TEST_F(MeshWarp, ASinglePointBendsTheWholeHeightOfTheBand)
{
    ASSERT_EQ(Warp(false, {{100, 60, 96, 60}}, 10, 100), 1);
    // Band 96 - 5 .. 100 + 5. The mesh is closed off at the top and bottom rows with
    // the point's own displacement, so every row shows source column 96 at column 100.
    for (int y : {0, 30, 60, 90, kH - 1})
        EXPECT_NEAR(Pixel(output, 100, y, 0), 96, 1) << y;
    EXPECT_TRUE(SameColumns(source, output, 0, 91));
    EXPECT_TRUE(SameColumns(source, output, 104, kW));
}

TEST_F(MeshWarp, OnlyPointsOnTheColumnNearestTheSeamCount)
{
    std::vector<ControlPoint> points;
    for (int y = 10; y < kH - 4; y += 10) {
        points.push_back({100, double(y), 97, double(y)});
        points.push_back({101, double(y) + 5, 90, double(y) + 5});  // one column off
    }
    ASSERT_EQ(Warp(false, points, 10, 99), 1);
    for (int y = 10; y < kH - 10; ++y)
        EXPECT_NEAR(Pixel(output, 100, y, 0), 97, 1) << y;
}

TEST_F(MeshWarp, TheBandStopsThreePixelsFromTheImageEdges)
{
    std::vector<ControlPoint> points;
    for (int y = 10; y < kH - 4; y += 10)
        points.push_back({100, double(y), 97, double(y)});
    ASSERT_EQ(Warp(false, points, 1000, 100), 1);
    EXPECT_TRUE(SameColumns(source, output, 0, 3));
    EXPECT_TRUE(SameColumns(source, output, kW - 5, kW));
    EXPECT_NEAR(Pixel(output, 100, 50, 0), 97, 1);

    ASSERT_EQ(Warp(true, {{100, 60, 100, 57}}, 1000, 60), 1);
    EXPECT_TRUE(SameRows(source, output, 0, 3));
    EXPECT_TRUE(SameRows(source, output, kH - 5, kH));
}

TEST_F(MeshWarp, PointsAlreadyInPlaceChangeNothingButRounding)
{
    std::vector<ControlPoint> points;
    for (int y = 10; y < kH - 4; y += 10)
        points.push_back({100, double(y), 100, double(y)});
    ASSERT_EQ(Warp(false, points, 10, 100), 1);
    DibRows in = LockDibRows(source), out = LockDibRows(output);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < 3 * kW; ++x)
            ASSERT_NEAR(in.Row(y)[x], out.Row(y)[x], 1) << x / 3 << "," << y;
}

TEST_F(MeshWarp, NoUsablePointMeansNoWarp)
{
    const std::vector<ControlPoint> cases[] = {
        {},
        {{100, 2, 97, 2}},           // seam point too near the top
        {{100, 60, 197, 60}},        // feature too near the right edge
    };
    for (const auto& points : cases)
        EXPECT_EQ(Warp(false, points, 10, 100), 0);
    EXPECT_EQ(composer.MakeWarpImgBound(&source, nullptr, &geometry, 100, 10, 2, &output, 7), 7);
}

TEST(MeshWarpWide, RowsWiderThanSixteenBitsAreAddressedWhole)
{
    // 22,000 pixels: a row is 66,000 bytes, beyond a 16-bit stride.
    const int w = 22000, h = 16, seam = 21900;
    CDib source, output;
    FillRamp(source, w, h);
    ASSERT_TRUE(output.Create(CSize(w, h), 24));
    CMergeAll composer;
    CGeometry geometry(CSize(w, h), &kFocal);
    PointList points({{double(seam), 6, double(seam - 3), 6},
                      {double(seam), 9, double(seam - 3), 9}});
    ASSERT_EQ(composer.MakeWarpImgBound_H(&source, &points.list, &geometry, seam, 20, &output), 1);
    EXPECT_NEAR(Pixel(output, seam, 8, 0), (seam - 3) & 255, 1);
    EXPECT_TRUE(SameColumns(source, output, 0, seam - 20));
    EXPECT_NEAR(Pixel(output, seam, 8, 1), 8, 1);  // the row came from its own row
}

// A three-line mesh of the sideways pass (lines down the image at source columns
// edge0, middle and edge1, the middle one moved to `to`) or, turned, of the up-and-down
// pass; knots every 20 pixels along the lines. `bulge` moves the first line's middle
// knot into the band, which the scanlines there cannot map.
struct HandMesh {
    bool down;
    int rows = 0, cols = 0;
    std::vector<double> sx, sy, dx, dy;

    HandMesh(bool down_, int edge0, int middle, int to, int edge1, int bulge = 0)
        : down(down_)
    {
        const int length = down ? kW : kH;
        std::vector<int> along;
        for (int a = 0; a < length - 1; a += 20)
            along.push_back(a);
        along.push_back(length - 1);
        const int n = int(along.size());
        rows = down ? 3 : n;
        cols = down ? n : 3;
        sx.resize(size_t(rows * cols));
        sy.resize(sx.size());
        dx.resize(sx.size());
        dy.resize(sx.size());
        for (int k = 0; k < n; ++k) {
            const double source[3] = {double(edge0 + (k == n / 2 ? bulge : 0)), double(middle),
                                      double(edge1)};
            const double target[3] = {source[0], double(to), double(edge1)};
            for (int l = 0; l < 3; ++l) {
                const size_t at = down ? size_t(l * cols + k) : size_t(k * cols + l);
                (down ? sy : sx)[at] = source[l];
                (down ? dy : dx)[at] = target[l];
                (down ? sx : sy)[at] = along[size_t(k)];
                (down ? dx : dy)[at] = along[size_t(k)];
            }
        }
    }

    int Copying(CDib& source, CDib& output)
    {
        int (*pass)(unsigned long, unsigned long, double*, double*, double*, double*, int, int,
                    int, int) = &CMergeAll::warpX_mesh_partial;
        if (down)
            pass = &CMergeAll::warpY_mesh_partial;
        return pass(source.m_hDib, output.m_hDib, sx.data(), sy.data(), dx.data(), dy.data(),
                    kH, kW, rows, cols);
    }

    int InPlace(CDib& image)
    {
        DibView view;
        if (!OpenWarpSource(image.m_hDib, nullptr, &view))
            return -2;
        auto pass = down ? &CMergeAll::warpY_mesh_inplace : &CMergeAll::warpX_mesh_inplace;
        return pass(view, sx.data(), sy.data(), dx.data(), dy.data(), kH, kW, rows, cols);
    }
};

// Either pass bends the image itself into what the copying pass makes of it; where a
// scanline cannot map (a bulge that folds it), the copying pass fails and the image is
// left as it was.
TEST(MeshWarpInPlace, EitherPassGivesTheCopyingPassesImageOrLeavesItAsItWas)
{
    for (int bulge : {0, 10})
        for (bool down : {false, true}) {
            SCOPED_TRACE(testing::Message() << (down ? "up and down" : "sideways") << ", bulge " << bulge);
            HandMesh mesh(down, 20, 50, 44, 80, bulge);
            CDib source, copied;
            FillRamp(source, kW, kH);
            ASSERT_TRUE(copied.Create(CSize(kW, kH), 24));
            const int expected = bulge ? 0 : 1;
            ASSERT_EQ(mesh.Copying(source, copied), expected);
            CDib bent;
            bent = source;
            ASSERT_EQ(mesh.InPlace(bent), expected);
            EXPECT_EQ(SameBlock(bent, source), !expected);
            if (expected) {
                EXPECT_TRUE(SameBlock(bent, copied));
            }
        }
}

// ---------------------------------------------------------------------------------
// The composer's warp of one image.

// A grid of records with identity geometries; record (c, r) can be given a reference
// on its left or above, with a boundary that puts the seam at kSeamX or kSeamY.
class ImageWarp : public ::testing::Test {
protected:
    ImageWarp()
    {
        for (int i = 0; i < 4; ++i) {
            records[i] = std::make_unique<CParamBox>();
            table[i] = records[i].get();
            records[i]->m_ptArrange = CPoint(i % 2, i / 2);
            records[i]->SetBoundary(CSize(kW, kH));
            records[i]->SetBoundary(CPoint(kSeamX, 0), 2);
            records[i]->SetBoundary(CPoint(kW - 1, kSeamY), 4);
        }
        FillRamp(source, kW, kH);
    }

    // Gives the record at (c, r) the neighbour at (nc, nr) in a slot, with pairs.
    void Link(int c, int r, int slot, int nc, int nr, bool withPairs = true)
    {
        CParamBox* b = table[r * 2 + c];
        CGeometry local(CSize(kW, kH), &kFocal);
        b->SetLcGeometry(&local, slot);
        b->SetRefArrangeInfo(CPoint(nc, nr), slot);
        if (withPairs) {
            const bool upper = nc == c;
            auto pairs = SeamPairs(CSize(kW, kH), upper, upper ? kSeamY : kSeamX, kShift);
            b->SetWarpPntList(pairs.get(), slot);
        }
    }

    signed char Warp(int c, int r, unsigned short selector = 0)
    {
        CMergeAll composer(table, nullptr, 2, 2, 0, 0, QLDEF_2DIM, &kFocal, 1, CSize(kW, kH));
        return composer.GetWarpImg(&source, table[r * 2 + c], 5, &output, CSize(kW, kH),
                                   selector);
    }

    std::unique_ptr<CParamBox> records[4];
    CParamBox* table[4] = {};
    CDib source, output;
};

TEST_F(ImageWarp, WithoutWarpOrPairsTheOutputIsAnExactCopy)
{
    struct Case {
        const char* name;
        unsigned char warp;
        bool pairs;
        bool reference;
    } cases[] = {{"warp off", 0, true, true},
                 {"no pairs", 1, false, true},
                 {"first image", 1, false, false}};
    for (const Case& c : cases) {
        records[1] = std::make_unique<CParamBox>();
        table[1] = records[1].get();
        records[1]->m_ptArrange = CPoint(1, 0);
        if (c.reference)
            Link(1, 0, 0, 0, 0, c.pairs);
        WARP = c.warp;
        EXPECT_EQ(Warp(1, 0), 1) << c.name;
        WARP = 1;
        EXPECT_TRUE(SameBlock(source, output)) << c.name;
    }
}

TEST_F(ImageWarp, AMatchedDisplacementIsClosedAtTheSeamAndStaysInTheBand)
{
    struct Case {
        bool upper;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        const int col = c.upper ? 0 : 1, row = c.upper ? 1 : 0;
        Link(col, row, 0, 0, 0);
        ASSERT_EQ(Warp(col, row), 1);
        if (!c.upper) {
            // Band: 5% of the width (10) around the seam and the displaced column.
            for (int y = 10; y < kH - 10; y += 7)
                EXPECT_NEAR(Pixel(output, kSeamX, y, 0), kSeamX - kShift, 1) << y;
            EXPECT_TRUE(SameColumns(source, output, 0, kSeamX - kShift - 5));
            EXPECT_TRUE(SameColumns(source, output, kSeamX + 5 - 1, kW));
        } else {
            for (int x = 10; x < kW - 10; x += 7)
                EXPECT_NEAR(Pixel(output, x, kSeamY, 1), kSeamY - kShift, 1) << x;
            EXPECT_TRUE(SameRows(source, output, 0, kSeamY - kShift - 3));
            EXPECT_TRUE(SameRows(source, output, kSeamY + 3 - 1, kH));
        }
    }
}

TEST_F(ImageWarp, InnerImagesBendAtBothSeamsTheRingCopyOnlyAtItsSecond)
{
    struct Case {
        const char* name;
        unsigned short selector;
        bool secondPairs;
        int leftShift, upperShift;
    } cases[] = {{"both seams", 0, true, kShift, kShift},
                 {"ring copy", QLDEF_360, true, 0, kShift},
                 {"no second pairs", 0, false, kShift, 0}};
    for (const Case& c : cases) {
        records[3] = std::make_unique<CParamBox>();
        table[3] = records[3].get();
        records[3]->m_ptArrange = CPoint(1, 1);
        Link(1, 1, 0, 0, 1);                 // left neighbour
        Link(1, 1, 1, 1, 0, c.secondPairs);  // upper neighbour
        ASSERT_EQ(Warp(1, 1, c.selector), 1) << c.name;
        EXPECT_NEAR(Pixel(output, kSeamX, 20, 0), kSeamX - c.leftShift, 1) << c.name;
        EXPECT_NEAR(Pixel(output, 30, kSeamY, 1), kSeamY - c.upperShift, 1) << c.name;
    }
}

// A bend made in place gives what the copying bend gives, byte for byte, at either seam
// and at both: made in the reduced copy itself, or in the original that a pick reduces
// to it, where the bent pixels are written where the pick reads them. An image with
// nothing to meet is left as it was.
TEST_F(ImageWarp, ABendInPlaceIsTheCopyingBend)
{
    CDib original, reduced;
    FillRamp(original, kW + 2, kH + 1);
    DibPick pick;
    ASSERT_TRUE(SinglePixelPick(CSize(kW + 2, kH + 1), CSize(kW, kH), &pick));
    ASSERT_TRUE(reduced.Create(original, CSize(kW, kH)));
    Link(1, 0, 0, 0, 0);  // left neighbour
    Link(0, 1, 0, 0, 0);  // upper neighbour
    Link(1, 1, 0, 0, 1);
    Link(1, 1, 1, 1, 0);
    struct Case {
        int c, r;
        int bent;
    } cases[] = {{1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.c << "," << k.r);
        CMergeAll composer(table, nullptr, 2, 2, 0, 0, QLDEF_2DIM, &kFocal, 1, CSize(kW, kH));
        CParamBox* record = table[k.r * 2 + k.c];
        CDib fromCopy;
        ASSERT_EQ(composer.GetWarpImg(&reduced, record, 5, &fromCopy, CSize(kW, kH), 0), 1);

        CDib inReduced, inOriginal;
        inReduced = reduced;
        inOriginal = original;
        ASSERT_EQ(composer.BendInPlace(&inReduced, nullptr, record, 5, CSize(kW, kH), 0),
                  k.bent);
        ASSERT_EQ(composer.BendInPlace(&inOriginal, &pick, record, 5, CSize(kW, kH), 0),
                  k.bent);
        CDib seen;
        ASSERT_TRUE(seen.Create(inOriginal, CSize(kW, kH)));
        EXPECT_TRUE(SameBlock(fromCopy, inReduced));
        EXPECT_TRUE(SameBlock(fromCopy, seen));
        EXPECT_EQ(SameBlock(fromCopy, reduced), k.bent != 1);
    }
}

TEST_F(ImageWarp, AnOutputThatCannotBeAllocatedFails)
{
    Link(1, 0, 0, 0, 0);
    GlobalAllocFailAfter(1);
    EXPECT_EQ(Warp(1, 0), 0);
    GlobalAllocFailAfter(0);
}

}  // namespace
