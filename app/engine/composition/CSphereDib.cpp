/*
 * Draws one source image into a panorama in spherical mapping by working backwards: a target pixel
 * becomes two angles, then a point on a sphere, which the matrix T carries to the source position
 * to sample. Merge and Merge2 lead into Render, which sets a left and right limit for each row and
 * a top and bottom limit for each column before any row is drawn. A row is scanned for its
 * starting pixel, and one of two run methods draws from there to the right edge. Both read the
 * limits through a Run that borrows Render's arrays.
 */
#include "composition/CSphereDib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"
#include "include/qlproc.h"

namespace {

// Source position of panorama pixel (x, y) on the sphere. The latitude terms depend on
// y alone, so a run passes them in precomputed; the result is the same.
struct Latitude {
    double cosY, sinY;
};

Latitude LatitudeOf(const RenderGeometry& g, const ProjectionScale& s, int y)
{
    // The angle is measured from the panorama's middle row: with sH = 1000 and ky = 1, row 500
    // gives 0 and row 0 gives -500 * py.
    const double ay = (s.ky * y - 0.5 * s.sH) * g.py;
    return {std::cos(ay), std::sin(ay)};
}

inline void Project(const RenderGeometry& g, const ProjectionScale& s, const Latitude& lat,
                    int x, double* cx, double* cy)
{
    const double ax = (-0.5 * s.sW + x * s.kx) * g.px;
    const double X = g.f * lat.cosY * std::sin(ax);
    const double Y = g.f * lat.sinY;
    const double Z = g.f * lat.cosY * std::cos(ax);
    const double* T = g.T;
    // K divides both coordinates, which makes this a perspective projection. With T the identity,
    // the middle row and column give X = Y = 0 and K = f, so the result is (ox, oy); on that row a
    // column at angle a lands f * tan(a) * diag to the side.
    const double K = T[6] * X + T[7] * Y + T[8] * Z;
    *cx = (T[0] * X + T[1] * Y + T[2] * Z) * g.f / K * g.diag + s.ox;
    *cy = (T[3] * X + T[4] * Y + T[5] * Z) * g.f / K * g.diag + s.oy;
}

// Corner weights of a pixel: where it lies between its limits, less the bands.
inline void CornerFractions(const CSphereDib::Run& run, int x, int y, int L, int Rr, int Tc,
                            int Bc, double* fx, double* fy)
{
    if (run.colorCorrect != 1) {
        *fx = *fy = 1.0;
        return;
    }
    // The fractions run between the inner edges of the two bands. With L = 100, Rr = 300 and b1 =
    // 10 the span is 290 - 110 = 180, and x = 200 stands 90 into it. The outer max keeps the
    // result from falling below 0.
    const int b1 = run.call->band1, b2 = run.call->band2;
    *fx = std::max(0.0, FractionCapped(double(x) - (L + b1), double(Rr - b1) - (L + b1)));
    *fy = std::max(0.0, FractionCapped(double(y) - (Tc + b2), double(Bc - b2) - (Tc + b2)));
}

// A boundary line in the panorama, from two boundary points of the image.
struct LimitLine {
    bool vertical;
    double s, t;  // y = s x + t, or x = t when vertical
    int minX;     // the smaller x of the two panorama points
};

// A line through points that share their y says nothing about x along the rows; it is
// taken as the vertical through its outer point (the smaller x for a left limit, the
// larger for a right one), so the image keeps its extent. A point the geometry cannot
// map puts the limit at R's own edge.
LimitLine LineOf(const CGeometry& g, const CPoint& p, const CPoint& q, int mapping, int side,
                 bool leftLimit, int edge)
{
    CPoint a, b;
    const int ra = g.GetPointInv2(p, &a, mapping, side);
    const int rb = g.GetPointInv2(q, &b, mapping, side);
    if (ra == 0 || rb == 0 || ra == INV_BEYOND_LATITUDE || rb == INV_BEYOND_LATITUDE)
        return {true, 0, double(edge), edge};
    LimitLine line{false, 0, 0, std::min(a.x, b.x)};
    // A result of -1 keeps the t that GetLineParam stored, which LimitAt then reads as an x.
    const int kind = g.GetLineParam(a, b, &line.s, &line.t, 0);
    if (kind == -1) {
        line.vertical = true;
    } else if (kind == -2) {
        line.vertical = true;
        line.t = leftLimit ? std::min(a.x, b.x) : std::max(a.x, b.x);
    }
    return line;
}

int LimitAt(const LimitLine& line, int y, int offset)
{
    if (line.vertical)
        return ClampLimit(line.t);
    // Solves y = s x + t for x. With s = 2, t = -100 and y = 100 this gives 100, and an offset of
    // 5 makes it 105. A vertical limit ignores the offset.
    return ClampLimit(offset + std::trunc((y - line.t) / line.s));
}

// Top or bottom limit of column x: where the panorama column, taken into the image,
// crosses the image edge e0-e1, taken back into the panorama.
int EdgeLimit(const CGeometry& g, const CPoint& p0, const CPoint& p1, const tagPOINT& e0,
              const tagPOINT& e1, int mapping, int side, int fallback)
{
    tagPOINT pts[4] = {e0, e1, p0, p1};
    const CPoint cross = g.GetCrossPoint(pts);
    CPoint out;
    const int r = g.GetPointInv2(cross, &out, mapping, side);
    // Render passes R's own top or bottom as the fallback, so a column whose crossing cannot be
    // mapped back still has a limit.
    if (r == 0 || r == INV_BEYOND_LATITUDE)
        return fallback;
    return ClampLimit(out.y);
}

// A failed allocation leaves p null instead of throwing, so Render can end the call and return an
// error code. The elements start uninitialised; Render fills them before drawing.
struct IntArray {
    std::unique_ptr<int[]> p;
    explicit IntArray(int n) : p(new (std::nothrow) int[size_t(std::max(1, n))]) {}
};

}  // namespace

int CSphereDib::Merge(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                      const int& mapping, const int& side, tagPOINT* boundary,
                      const int& columns, const int& rows, const CPoint& cell,
                      const CRect* clip, const signed char& colorCorrect,
                      const unsigned short& direction)
{
    return Render(source, geometry, colorTables, mapping, side, boundary, columns, rows, cell,
                  clip, colorCorrect, direction, nullptr);
}

int CSphereDib::Merge2(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary,
                       const int& columns, const int& rows, const CPoint& cell,
                       const CSize& frameSize, const CRect* clip,
                       const signed char& colorCorrect, const unsigned short& direction)
{
    return Render(source, geometry, colorTables, mapping, side, boundary, columns, rows, cell,
                  clip, colorCorrect, direction, &frameSize);
}

int CSphereDib::Render(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary,
                       const int& columns, const int& rows, const CPoint& cell,
                       const CRect* clip, const signed char& colorCorrect,
                       const unsigned short& direction, const CSize* frameSize)
{
    RenderCall call;
    // Once BeginCall has succeeded, each way out must pass through EndCall, including the memory
    // failure below.
    const int begun =
        BeginCall(source, geometry, mapping, side, clip, cell, direction, true, &call);
    if (begun != QLPROC_OK)
        return begun;
    const CGeometry& g = *geometry;
    const CRect& R = call.R;
    const int W = call.W, H = call.H;

    // Boundary points; the full-size render gets them in the reduced image's frame.
    CPoint b[8];
    for (int k = 0; k < 8; ++k) {
        b[k] = boundary ? CPoint(boundary[k]) : CPoint();
        if (frameSize)
            b[k] = g.GetResizePoint(*frameSize, b[k]);
    }

    IntArray left(H), right(H), top(W), bottom(W);
    if (!left.p || !right.p || !top.p || !bottom.p) {
        EndCall(source);
        return QLPROC_ERR_MEMORY;
    }

    const LimitLine leftLine = LineOf(g, b[1], b[6], mapping, side, true, R.left);
    int offset = leftLine.minX - R.left;
    // The offset is kept only when the image starts inside R by less than the band: with band1 =
    // 20, a start 7 pixels in gives 7, while 25 pixels in, or a start left of R, gives 0.
    if (!(offset >= 0 && offset < call.band1))
        offset = 0;
    const LimitLine rightLine = LineOf(g, b[2], b[5], mapping, side, false, R.right);
    // Beyond both maxima a pixel is clear of the left and top bands of all rows and columns, so no
    // blending is needed there.
    int maxL = INT_MIN, maxT = INT_MIN;
    for (int i = 0; i < H; ++i) {
        const int y = R.top + i;
        left.p[i] = LimitAt(leftLine, y, offset);
        right.p[i] = LimitAt(rightLine, y, 0);
        maxL = std::max(maxL, left.p[i] + call.band1);
    }
    for (int j = 0; j < W; ++j) {
        const int x = R.left + j;
        CPoint p0, p1;
        g.GetPoint(CPoint(x, R.top), &p0, mapping);
        g.GetPoint(CPoint(x, R.top + H), &p1, mapping);
        top.p[j] = EdgeLimit(g, p0, p1, b[0], b[3], mapping, side, R.top);
        bottom.p[j] = EdgeLimit(g, p0, p1, b[7], b[4], mapping, side, R.bottom);
        maxT = std::max(maxT, top.p[j] + call.band2);
    }

    // Corner tables, left-top, right-top, left-bottom, right-bottom. A single table (one
    // row or column) fills all four, so it applies evenly; a missing one is identity.
    Run run{};
    run.call = &call;
    if (direction == QLDEF_2DIM && colorTables) {
        unsigned char* picked[4] = {nullptr, nullptr, nullptr, nullptr};
        CDib::SetColorTable(cell, columns, rows, colorTables, picked);
        for (int k = 0; k < 4; ++k)
            run.corner[k] = picked[k] ? picked[k] : IdentityColorTable();
    } else {
        const unsigned char* one = colorTables && colorTables[0] ? colorTables[0]
                                                                  : IdentityColorTable();
        for (int k = 0; k < 4; ++k)
            run.corner[k] = one;
    }
    run.scale = call.RunScale();
    run.colorCorrect = colorCorrect;
    run.left = left.p.get();
    run.right = right.p.get();
    run.top = top.p.get();
    run.bottom = bottom.p.get();
    run.bx = SeamHalfWidth(call.source.width);
    run.by = SeamHalfWidth(call.source.height);

    const ProjectionScale scan = call.ScanScale();
    // Picks one run method for the whole rest of the row. With maxT = 40 and maxL = 60, row 50
    // goes to MergeSeamless if the source is hit at x = 30, but to MergeInternal if nothing is hit
    // up to x = 60. The maxima are tested before sampling, so MergeInternal may start on a pixel
    // outside the source and has to skip such pixels itself.
    auto drawRow = [&](int i) {
        const int y = R.top + i;
        const Latitude lat = LatitudeOf(call.geo, scan, y);
        for (int x = R.left; x < R.right; ++x) {
            if (y > maxT && x > maxL) {
                MergeInternal(run, CPoint(x, y));
                return;
            }
            double cx, cy;
            SourceSample s;
            Project(call.geo, scan, lat, x, &cx, &cy);
            if (SampleSource(call.source, cx, cy, &s)) {
                MergeSeamless(run, CPoint(x, y));
                return;
            }
        }
    };
    const int result = DrawLines(call, false, frameSize != nullptr, drawRow);
    EndCall(source);
    return result;
}

// Draws without blending. A pixel outside the limits or the source is skipped, not taken as the
// end of the row, and t advances in the loop header so that it stays in step with x.
CPoint CSphereDib::MergeInternal(const Run& run, const CPoint& start) const
{
    const RenderCall& call = *run.call;
    const RenderGeometry& g = call.geo;
    const int y = start.y, i = y - call.R.top;
    const int L = run.left[i], Rr = run.right[i];
    const Latitude lat = LatitudeOf(g, run.scale, y);
    unsigned char* t = call.TargetPixel(start.x, y);
    for (int x = start.x; x < call.R.right; ++x, t += 3) {
        const int j = x - call.R.left;
        const int Tc = run.top[j], Bc = run.bottom[j];
        if (x < L - call.band1 || y < Tc - call.band2)
            continue;
        double cx, cy;
        SourceSample s;
        Project(g, run.scale, lat, x, &cx, &cy);
        if (!SampleSource(call.source, cx, cy, &s))
            continue;
        double fx, fy;
        CornerFractions(run, x, y, L, Rr, Tc, Bc, &fx, &fy);
        int out[3];
        CornerCorrect(run.corner, fx, fy, s, out);
        // Past the right or bottom limit only empty pixels are filled, so earlier content survives
        // there: with Rr = 300, x = 300 overwrites and x = 301 does not.
        if ((x <= Rr && y <= Bc) || IsEmptyPixel(t))
            WritePlain(t, out);
    }
    return CPoint(call.R.right, y);
}

CPoint CSphereDib::MergeSeamless(const Run& run, const CPoint& start) const
{
    const RenderCall& call = *run.call;
    const RenderGeometry& g = call.geo;
    const int y = start.y, i = y - call.R.top;
    const int L = run.left[i], Rr = run.right[i];
    const Latitude lat = LatitudeOf(g, run.scale, y);
    unsigned char* t = call.TargetPixel(start.x, y);
    for (int x = start.x; x < call.R.right; ++x, t += 3) {
        const int j = x - call.R.left;
        const int Tc = run.top[j], Bc = run.bottom[j];
        if (x < L - call.band1 || y < Tc - call.band2)
            continue;
        double cx, cy;
        SourceSample s;
        Project(g, run.scale, lat, x, &cx, &cy);
        if (!SampleSource(call.source, cx, cy, &s))
            continue;
        double fx, fy;
        CornerFractions(run, x, y, L, Rr, Tc, Bc, &fx, &fy);
        int out[3];
        CornerCorrect(run.corner, fx, fy, s, out);
        // An empty target has nothing to blend with and takes the colour as it is, even far past
        // the limits. Occupied pixels are blended up to half a seam beyond them: with Rr = 300 and
        // bx = 8, x = 308 can still blend and x = 309 keeps its content.
        if (IsEmptyPixel(t)) {
            WritePlain(t, out);
        } else if (x <= Rr + run.bx && y <= Bc + run.by) {
            // The smaller ramp wins where two seams meet: 0.3 across and 0.8 down give 0.3.
            const double w = std::min(SeamRampTwoSided(x, L, Rr, run.bx, call.band1),
                                      SeamRampTwoSided(y, Tc, Bc, run.by, call.band2));
            WriteBlend(t, out, w);
        }
    }
    return CPoint(call.R.right, y);
}
