#include "renderers/CPlaneDib.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "renderers/RenderLimits.h"
#include "renderers/GridRun.h"
#include "geometry/CGeometry.h"
#include "include/qlproc.h"

namespace {

// Translations of the plane projection. The grid routines map without them.
struct Shift {
    double t3, t4, t5;
};
constexpr Shift kNoShift = {0, 0, 0};

// Source position of panorama pixel (x, y); the terms of v depend on the row alone.
struct PlaneRow {
    double T1v, T2f, T4v, T5f, T7v, T8f;
};

inline PlaneRow PlaneRowOf(const RenderGeometry& g, const ProjectionScale& s, int y)
{
    const double v = s.ky * y - 0.5 * s.sH;
    const double* T = g.T;
    return {T[1] * v, T[2] * g.f, T[4] * v, T[5] * g.f, T[7] * v, T[8] * g.f};
}

// The terms of u = kx x - sW / 2 per column of R: T0 u, T3 u, T6 u. Summed in Project's
// order with the row's terms they give its values exactly.
constexpr int kColumnTerms = 3;

std::unique_ptr<double[]> ColumnTermsOf(const RenderGeometry& g, const ProjectionScale& s,
                                        int first, int count)
{
    std::unique_ptr<double[]> terms = NewTermsTable(count, kColumnTerms);
    if (!terms)
        return terms;
    for (int i = 0; i < count; ++i) {
        const double u = s.kx * (first + i) - 0.5 * s.sW;
        double* e = &terms[size_t(i) * kColumnTerms];
        e[0] = g.T[0] * u, e[1] = g.T[3] * u, e[2] = g.T[6] * u;
    }
    return terms;
}

// columns is the call's column table or null (it could not be allocated).
inline void Project(const RenderGeometry& g, const ProjectionScale& s, const PlaneRow& row,
                    const Shift& t, const double* columns, int left, int x, double* cx,
                    double* cy)
{
    double T0u, T3u, T6u;
    if (columns) {
        const double* e = columns + size_t(x - left) * kColumnTerms;
        T0u = e[0], T3u = e[1], T6u = e[2];
    } else {
        const double u = s.kx * x - 0.5 * s.sW;
        T0u = g.T[0] * u, T3u = g.T[3] * u, T6u = g.T[6] * u;
    }
    const double K = T6u + row.T7v + row.T8f + t.t5;
    *cx = (T0u + row.T1v + row.T2f + t.t3) * g.f / K * g.diag + s.ox;
    *cy = (T3u + row.T4v + row.T5f + t.t4) * g.f / K * g.diag + s.oy;
}

// Project for columns first .. last - 1 of a row, into cx and cy, from the column table;
// one loop the compiler can run on several columns at once.
void ProjectColumns(const RenderGeometry& g, const ProjectionScale& s, const PlaneRow& row,
                    const Shift& t, const double* columns, int left, int first, int last,
                    double* cx, double* cy)
{
    const double* e = columns + size_t(first - left) * kColumnTerms;
    const double f = g.f, diag = g.diag, ox = s.ox, oy = s.oy;
    for (int i = 0; i < last - first; ++i) {
        const double T0u = e[3 * i], T3u = e[3 * i + 1], T6u = e[3 * i + 2];
        const double K = T6u + row.T7v + row.T8f + t.t5;
        cx[i] = (T0u + row.T1v + row.T2f + t.t3) * f / K * diag + ox;
        cy[i] = (T3u + row.T4v + row.T5f + t.t4) * f / K * diag + oy;
    }
}

// The source positions of the pixels start.x .. R.right - 1 of a row: worked out in one
// pass before the row draws when the column table is there, else per pixel.
class RowPositions {
public:
    RowPositions(const CPlaneDib::Run& run, const PlaneRow& row, const Shift& t, int first)
        : m_run(run), m_row(row), m_shift(t), m_first(first)
    {
        const RenderCall& call = *run.call;
        const int last = call.R.right;
        if (!run.columnTerms || last <= first)
            return;
        double *cx, *cy;
        RunPositions(size_t(last - first), &cx, &cy);
        ProjectColumns(call.geo, run.scale, row, t, run.columnTerms, call.R.left, first, last,
                       cx, cy);
        m_cx = cx;
        m_cy = cy;
    }

    void At(int x, double* cx, double* cy) const
    {
        if (m_cx) {
            *cx = m_cx[x - m_first];
            *cy = m_cy[x - m_first];
            return;
        }
        Project(m_run.call->geo, m_run.scale, m_row, m_shift, nullptr, 0, x, cx, cy);
    }

private:
    const CPlaneDib::Run& m_run;
    PlaneRow m_row;
    Shift m_shift;
    int m_first;
    const double* m_cx = nullptr;
    const double* m_cy = nullptr;
};

// One-direction runs: along rows (HDir) or along columns (VDir), seen from each pixel of
// the row. A pixel is drawn from its near limit less the band on; the table fades out
// from the near limit plus the band to the far limit less the band.
template <bool Vertical, bool Seam>
CPoint OneDirectionRun(const CPlaneDib::Run& run, const CPoint& start)
{
    const RenderCall& call = *run.call;
    const RenderGeometry& g = call.geo;
    const Shift shift = {g.t3, g.t4, g.t5};
    const int y = start.y, i = y - call.R.top;
    const PlaneRow row = PlaneRowOf(g, run.scale, y);
    const unsigned char* table = Vertical ? run.second : run.first;
    const int band = Vertical ? call.band2 : call.band1;
    const int half = Vertical ? run.by : run.bx;
    const bool correct = run.colorCorrect == 1;
    const RowPositions positions(run, row, shift, start.x);
    unsigned char* t = call.TargetPixel(start.x, y);
    for (int x = start.x; x < call.R.right; ++x, t += 3) {
        const int j = x - call.R.left;
        const int nearLimit = Vertical ? run.top[j] : run.left[i];
        const int farLimit = Vertical ? run.bottom[j] : run.right[i];
        const int pos = Vertical ? y : x;
        if (pos < nearLimit - band)
            continue;
        double cx, cy;
        SourceSample s;
        positions.At(x, &cx, &cy);
        if (!SampleSource(call.source, cx, cy, &s))
            continue;
        const double from = double(nearLimit) + band;
        const double fade =
            correct ? RatioFade(pos - from, (double(farLimit) - band) - from, run.ratio) : 1.0;
        int out[3];
        FadeCorrect(table, fade, s, out);
        if (Seam && !IsEmptyPixel(t))
            WriteBlend(t, out, band == 0 ? 1.0 : SeamRampRise(pos - nearLimit, half));
        else
            WritePlain(t, out);
    }
    return CPoint(call.R.right, y);
}

// Grid runs: four corner tables, limits on all four sides, no translations. The interior
// run overwrites earlier pixels up to a band past the far limits.
template <bool Seam>
CPoint GridRun(const CPlaneDib::Run& run, const CPoint& start)
{
    const RenderCall& call = *run.call;
    const PlaneRow row = PlaneRowOf(call.geo, run.scale, start.y);
    const RowPositions positions(run, row, kNoShift, start.x);
    return GridRowRun<Seam>(run, start, false, call.band1, call.band2,
                            [&](int x, SourceSample* s) {
                                double cx, cy;
                                positions.At(x, &cx, &cy);
                                return SampleSource(call.source, cx, cy, s);
                            });
}

}  // namespace

int CPlaneDib::Render(const RenderArgs& a)
{
    RenderCall call;
    const int begun = BeginCall(a, false, &call);
    if (begun != QLPROC_OK)
        return begun;
    const CGeometry& g = *a.geometry;
    const CRect& R = call.R;
    const CRect P = m_rectPlace;
    const int W = call.W, H = call.H;

    // The rescaled a.boundary serves both the edge tests and the inverse a.mapping.
    CPoint b[8];
    BoundaryPoints(g, a.boundary, a.frameSize, b);

    LimitArrays limits;
    if (!limits.Allocate(W, H)) {
        EndCall(a.source, call);
        return QLPROC_ERR_MEMORY;
    }

    // Where the image reaches the panorama's own edge across its a.direction, the limit is
    // that edge. A corner the a.geometry cannot map never counts as reaching it.
    CPoint eTopLeft(INT_MIN, INT_MIN), eBottomRight(INT_MAX, INT_MAX);
    g.GetPoint(CPoint(R.left, R.top), &eTopLeft, a.mapping);
    g.GetPoint(CPoint(R.right, R.bottom), &eBottomRight, a.mapping);
    const bool alongRows =
        a.direction == QLDEF_HDIR || a.direction == QLDEF_2DIM || a.direction == QLDEF_360;
    const bool alongColumns = a.direction == QLDEF_VDIR;

    const CPoint lt(R.left, R.top), lb(R.left, R.bottom), rt(R.right, R.top),
        rb(R.right, R.bottom);
    const BoundaryLine leftLine =
        alongRows && R.left == P.left && b[1].x <= eTopLeft.x && b[6].x <= eTopLeft.x
            ? LineThrough(g, lt, lb, true, true)
            : BoundaryLineOf(g, b[1], b[6], a.mapping, a.side, true, true, R.left);
    const BoundaryLine rightLine =
        alongRows && R.right == P.right && eBottomRight.x <= b[2].x && eBottomRight.x <= b[5].x
            ? LineThrough(g, rt, rb, true, false)
            : BoundaryLineOf(g, b[2], b[5], a.mapping, a.side, true, false, R.right);
    const BoundaryLine topLine =
        alongColumns && R.top == P.top && b[0].y <= eTopLeft.y && b[3].y <= eTopLeft.y
            ? LineThrough(g, lt, rt, false, true)
            : BoundaryLineOf(g, b[0], b[3], a.mapping, a.side, false, true, R.top);
    const BoundaryLine bottomLine =
        alongColumns && R.bottom == P.bottom && eBottomRight.y <= b[4].y &&
                eBottomRight.y <= b[7].y
            ? LineThrough(g, lb, rb, false, false)
            : BoundaryLineOf(g, b[4], b[7], a.mapping, a.side, false, false, R.bottom);

    const int offsetL = NearOffset(leftLine.minX, R.left, call.band1, 0);
    const int offsetT = NearOffset(topLine.minY, R.top, call.band2, 0);
    const int maxL = limits.FillRows(call, leftLine, offsetL, rightLine);
    int maxT = INT_MIN;
    for (int j = 0; j < W; ++j) {
        const int x = R.left + j;
        limits.top[j] = topLine.AtColumn(x, offsetT);
        limits.bottom[j] = bottomLine.AtColumn(x, 0);
        maxT = std::max(maxT, limits.top[j] + call.band2);
    }

    // A missing table changes nothing.
    Run run{};
    run.call = &call;
    run.first = run.second = IdentityColorTable();
    for (int k = 0; k < 4; ++k)
        run.corner[k] = IdentityColorTable();
    const unsigned char* own = OwnColorTable(a.colorTables);
    if (a.direction == QLDEF_2DIM)
        GridCornerTables(a.cell, a.columns, a.rows, a.colorTables, run.corner);
    else if (a.direction == QLDEF_VDIR)
        run.second = own;
    else
        run.first = own;
    run.scale = call.ScanScale();
    run.colorCorrect = a.colorCorrect;
    run.ratio = m_nColorRatio;
    run.left = limits.left.get();
    run.right = limits.right.get();
    run.top = limits.top.get();
    run.bottom = limits.bottom.get();
    run.bx = SeamHalf(call.source.width);
    run.by = SeamHalf(call.source.height);
    const std::unique_ptr<double[]> columnTerms = ColumnTermsOf(call.geo, run.scale, R.left, W);
    run.columnTerms = columnTerms.get();

    CPoint (CPlaneDib::*seam)(const Run&, const CPoint&) const = &CPlaneDib::MergeSeamlessHDir;
    CPoint (CPlaneDib::*inner)(const Run&, const CPoint&) const = &CPlaneDib::MergeInternalHDir;
    if (a.direction == QLDEF_VDIR) {
        seam = &CPlaneDib::MergeSeamlessVDir;
        inner = &CPlaneDib::MergeInternalVDir;
    } else if (a.direction == QLDEF_2DIM) {
        seam = &CPlaneDib::MergeSeamless2Dim;
        inner = &CPlaneDib::MergeInternal2Dim;
    }

    const Shift scanShift = {call.geo.t3, call.geo.t4, call.geo.t5};
    auto drawRow = [&](int i) {
        const int y = R.top + i;
        const PlaneRow row = PlaneRowOf(call.geo, run.scale, y);
        auto maps = [&](int x) {
            double cx, cy;
            SourceSample s;
            Project(call.geo, run.scale, row, scanShift, run.columnTerms, R.left, x, &cx, &cy);
            return SampleSource(call.source, cx, cy, &s);
        };
        ScanGridRow(
            call, y, maxL, maxT, maps, [&](int x) { (this->*inner)(run, CPoint(x, y)); },
            [&](int x) { (this->*seam)(run, CPoint(x, y)); });
    };
    const int result = DrawLines(call, false, a.frameSize != nullptr, drawRow);
    EndCall(a.source, call);
    return result;
}

CPoint CPlaneDib::MergeSeamlessHDir(const Run& run, const CPoint& start) const
{
    return OneDirectionRun<false, true>(run, start);
}

CPoint CPlaneDib::MergeInternalHDir(const Run& run, const CPoint& start) const
{
    return OneDirectionRun<false, false>(run, start);
}

CPoint CPlaneDib::MergeSeamlessVDir(const Run& run, const CPoint& start) const
{
    return OneDirectionRun<true, true>(run, start);
}

CPoint CPlaneDib::MergeInternalVDir(const Run& run, const CPoint& start) const
{
    return OneDirectionRun<true, false>(run, start);
}

CPoint CPlaneDib::MergeSeamless2Dim(const Run& run, const CPoint& start) const
{
    return GridRun<true>(run, start);
}

CPoint CPlaneDib::MergeInternal2Dim(const Run& run, const CPoint& start) const
{
    return GridRun<false>(run, start);
}
