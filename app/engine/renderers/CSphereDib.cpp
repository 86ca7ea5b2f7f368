#include "renderers/CSphereDib.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "renderers/AngleTerms.h"
#include "renderers/RenderLimits.h"
#include "renderers/GridRun.h"
#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"
#include "include/qlproc.h"

namespace {

// Source position of panorama pixel (x, y) on the sphere. The latitude terms depend on
// y alone, so a run passes them in precomputed, and the longitude's sine and cosine on x
// alone, so they come from the call's column table; the result is the same.
struct Latitude {
    double cosY, sinY;
};

Latitude LatitudeOf(const RenderGeometry& g, const ProjectionScale& s, int y)
{
    const double ay = (s.ky * y - 0.5 * s.sH) * g.py;
    return {std::cos(ay), std::sin(ay)};
}

inline void Project(const RenderGeometry& g, const ProjectionScale& s, const Latitude& lat,
                    const AngleTerms& longitude, int x, double* cx, double* cy)
{
    double lin, sinX, cosX;
    longitude.At(x, &lin, &sinX, &cosX);
    const double X = g.f * lat.cosY * sinX;
    const double Y = g.f * lat.sinY;
    const double Z = g.f * lat.cosY * cosX;
    const double* T = g.T;
    const double K = T[6] * X + T[7] * Y + T[8] * Z;
    *cx = (T[0] * X + T[1] * Y + T[2] * Z) * g.f / K * g.diag + s.ox;
    *cy = (T[3] * X + T[4] * Y + T[5] * Z) * g.f / K * g.diag + s.oy;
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
    if (r == 0 || r == INV_BEYOND_LATITUDE)
        return fallback;
    return ClampLimit(out.y);
}

// Project for columns first .. last - 1 of row lat, into cx and cy, from the longitude
// table; one loop the compiler can run on several columns at once. The same products
// in the same order: the values are Project's.
void ProjectColumns(const RenderGeometry& g, const ProjectionScale& s, const Latitude& lat,
                    const AngleTerms& longitude, int first, int last, double* cx, double* cy)
{
    const double* e = &longitude.table[3 * size_t(first - longitude.first)];
    const double fc = g.f * lat.cosY, Y = g.f * lat.sinY;
    const double* T = g.T;
    const double T0 = T[0], T3 = T[3], T6 = T[6], T1Y = T[1] * Y, T4Y = T[4] * Y,
                 T7Y = T[7] * Y, T2 = T[2], T5 = T[5], T8 = T[8];
    const double f = g.f, diag = g.diag, ox = s.ox, oy = s.oy;
    for (int i = 0; i < last - first; ++i) {
        const double X = fc * e[3 * i + 1];
        const double Z = fc * e[3 * i + 2];
        const double K = T6 * X + T7Y + T8 * Z;
        cx[i] = (T0 * X + T1Y + T2 * Z) * f / K * diag + ox;
        cy[i] = (T3 * X + T4Y + T5 * Z) * f / K * diag + oy;
    }
}

// Row start.y from start.x to the end of R. A pixel is drawn from its left and top
// limits less the bands on; the interior run overwrites earlier pixels up to the far
// limits and fills empty ones beyond. The source positions of the row are worked out
// first when the longitude table is there.
template <bool Seam>
CPoint RowRun(const CSphereDib::Run& run, const CPoint& start)
{
    const RenderCall& call = *run.call;
    const Latitude lat = LatitudeOf(call.geo, run.scale, start.y);
    const AngleTerms& longitude = *run.longitude;
    const int first = start.x, last = call.R.right;
    if (!longitude.table || last <= first) {
        return GridRowRun<Seam>(run, start, true, 0, 0, [&](int x, SourceSample* s) {
            double cx, cy;
            Project(call.geo, run.scale, lat, longitude, x, &cx, &cy);
            return SampleSource(call.source, cx, cy, s);
        });
    }
    double *cx, *cy;
    RunPositions(size_t(last - first), &cx, &cy);
    ProjectColumns(call.geo, run.scale, lat, longitude, first, last, cx, cy);
    return GridRowRun<Seam>(run, start, true, 0, 0, [&](int x, SourceSample* s) {
        return SampleSource(call.source, cx[x - first], cy[x - first], s);
    });
}

}  // namespace

int CSphereDib::Render(const RenderArgs& a)
{
    RenderCall call;
    const int begun = BeginCall(a, true, &call);
    if (begun != QLPROC_OK)
        return begun;
    const CGeometry& g = *a.geometry;
    const CRect& R = call.R;
    const int W = call.W, H = call.H;

    CPoint b[8];
    BoundaryPoints(g, a.boundary, a.frameSize, b);

    LimitArrays limits;
    if (!limits.Allocate(W, H)) {
        EndCall(a.source, call);
        return QLPROC_ERR_MEMORY;
    }

    const BoundaryLine leftLine = BoundaryLineOf(g, b[1], b[6], a.mapping, a.side, true, true, R.left);
    const int offset = NearOffset(leftLine.minX, R.left, call.band1, 0);
    const BoundaryLine rightLine =
        BoundaryLineOf(g, b[2], b[5], a.mapping, a.side, true, false, R.right);
    const int maxL = limits.FillRows(call, leftLine, offset, rightLine);
    int maxT = INT_MIN;
    for (int j = 0; j < W; ++j) {
        const int x = R.left + j;
        CPoint p0, p1;
        g.GetPoint(CPoint(x, R.top), &p0, a.mapping);
        g.GetPoint(CPoint(x, R.top + H), &p1, a.mapping);
        limits.top[j] = EdgeLimit(g, p0, p1, b[0], b[3], a.mapping, a.side, R.top);
        limits.bottom[j] = EdgeLimit(g, p0, p1, b[7], b[4], a.mapping, a.side, R.bottom);
        maxT = std::max(maxT, limits.top[j] + call.band2);
    }

    // A single table (one row or column) fills all four corners, so it applies evenly.
    Run run{};
    run.call = &call;
    if (a.direction == QLDEF_2DIM) {
        GridCornerTables(a.cell, a.columns, a.rows, a.colorTables, run.corner);
    } else {
        const unsigned char* one = OwnColorTable(a.colorTables);
        for (int k = 0; k < 4; ++k)
            run.corner[k] = one;
    }
    run.scale = call.RunScale();
    run.colorCorrect = a.colorCorrect;
    run.left = limits.left.get();
    run.right = limits.right.get();
    run.top = limits.top.get();
    run.bottom = limits.bottom.get();
    run.bx = SeamHalf(call.source.width);
    run.by = SeamHalf(call.source.height);

    const ProjectionScale scan = call.ScanScale();
    // Longitude = (kx x - sW / 2) px, for the scan's frame and the runs'.
    AngleTerms scanLongitude, runLongitude;
    run.longitude = InitAngles(&scanLongitude, &runLongitude, scan, run.scale, true, 1, 0,
                               call.geo.px, R.left, W);
    auto drawRow = [&](int i) {
        const int y = R.top + i;
        const Latitude lat = LatitudeOf(call.geo, scan, y);
        auto maps = [&](int x) {
            double cx, cy;
            SourceSample s;
            Project(call.geo, scan, lat, scanLongitude, x, &cx, &cy);
            return SampleSource(call.source, cx, cy, &s);
        };
        ScanGridRow(
            call, y, maxL, maxT, maps, [&](int x) { MergeInternal(run, CPoint(x, y)); },
            [&](int x) { MergeSeamless(run, CPoint(x, y)); });
    };
    const int result = DrawLines(call, false, a.frameSize != nullptr, drawRow);
    EndCall(a.source, call);
    return result;
}

CPoint CSphereDib::MergeInternal(const Run& run, const CPoint& start) const
{
    return RowRun<false>(run, start);
}

CPoint CSphereDib::MergeSeamless(const Run& run, const CPoint& start) const
{
    return RowRun<true>(run, start);
}
