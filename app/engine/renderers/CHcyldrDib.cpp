#include "renderers/CHcyldrDib.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "renderers/RenderLimits.h"
#include "renderers/PixelBlend.h"
#include "geometry/CGeometry.h"
#include "include/qlproc.h"

namespace {

// Source position of panorama pixel (x, y): X belongs to the column, the angle's sine
// and cosine to the row (AngleTerms). Of the products ProjectCylinderPoint forms, those
// of the row alone come from a table per row of R (T1 Y, T2 Z, T4 Y, T5 Z, T7 Y, T8 Z with
// Y = f sin, Z = f cos) and those of the column (T0 X, T3 X, T6 X) once per column;
// summed in its order they give its values exactly.
constexpr int kRowTerms = 6;

void ComputeRowTerms(const RenderGeometry& g, const AngleTerms& angles, int y, double* e)
{
    double lin, sn, cs;
    angles.At(y, &lin, &sn, &cs);
    const double Y = g.f * sn, Z = g.f * cs;
    const double* T = g.T;
    e[0] = T[1] * Y, e[1] = T[2] * Z;
    e[2] = T[4] * Y, e[3] = T[5] * Z;
    e[4] = T[7] * Y, e[5] = T[8] * Z;
}

std::unique_ptr<double[]> RowTermsOf(const RenderGeometry& g, const AngleTerms& angles,
                                     int first, int count)
{
    std::unique_ptr<double[]> terms = NewTermsTable(count, kRowTerms);
    if (terms)
        for (int i = 0; i < count; ++i)
            ComputeRowTerms(g, angles, first + i, &terms[size_t(i) * kRowTerms]);
    return terms;
}

// The terms of row y: from the table, or computed into `computed` without one.
struct RowTerms {
    const double* table;  // per row of R from R.top; null: computed
    const AngleTerms* angles;

    const double* At(const RenderGeometry& g, int top, int y, double* computed) const
    {
        if (table)
            return table + size_t(y - top) * kRowTerms;
        ComputeRowTerms(g, *angles, y, computed);
        return computed;
    }
};

struct ColumnTerms {
    double T0X, T3X, T6X;
};

inline ColumnTerms ColumnTermsOf(const RenderGeometry& g, const ProjectionScale& s, int x)
{
    const double X = s.kx * x - 0.5 * s.sW;
    return {g.T[0] * X, g.T[3] * X, g.T[6] * X};
}

inline void Project(const RenderGeometry& g, const ProjectionScale& s, const ColumnTerms& c,
                    const RowTerms& rows, int top, int y, double* cx, double* cy)
{
    double computed[kRowTerms];
    const double* e = rows.At(g, top, y, computed);
    const double K = c.T6X + e[4] + e[5] + g.t5;
    *cx = (c.T0X + e[0] + e[1] + g.t3) * g.f / K * g.diag + s.ox;
    *cy = (c.T3X + e[2] + e[3] + g.t4) * g.f / K * g.diag + s.oy;
}

// The run routines' view of column x: the target pixel and source sample of row y.
inline auto ColumnAt(const CHcyldrDib::Run& run, int x)
{
    return [&run, rows = RowTerms{run.rowTerms, run.angles}, x, c = ColumnTermsOf(run.call->geo, run.scale, x)](
               int y, unsigned char** t, SourceSample* s) {
        const RenderCall& call = *run.call;
        // Addressed afresh per row: stepping a pointer down the last row would leave the
        // block.
        *t = call.TargetPixel(x, y);
        double cx, cy;
        Project(call.geo, run.scale, c, rows, call.R.top, y, &cx, &cy);
        return SampleSource(call.source, cx, cy, s);
    };
}

}  // namespace

int CHcyldrDib::Render(const RenderArgs& a)
{
    RenderCall call;
    const int begun = BeginCall(a, true, &call);
    if (begun != QLPROC_OK)
        return begun;
    const CGeometry& g = *a.geometry;
    const CRect& R = call.R;
    const bool fullSize = a.frameSize != nullptr;
    const int band = call.band2;

    CPoint b[8];
    BoundaryPoints(g, a.boundary, a.frameSize, b);

    const BoundaryLine top = BoundaryLineOf(g, b[0], b[3], a.mapping, a.side, false, true, R.top);
    const int offset = NearOffset(top.minY, R.top, band, 1);
    const int shift = SeamStartShift(top, offset, band);
    const BoundaryLine bottom =
        BoundaryLineOf(g, b[4], b[7], a.mapping, a.side, false, false, R.bottom);

    const ProjectionScale scan = call.ScanScale();
    const ProjectionScale runScale = call.RunScale();
    AngleTerms scanAngles, runAngles;
    const AngleTerms* angles = InitAngles(&scanAngles, &runAngles, scan, runScale, false, 1, 0,
                                          call.geo.py, R.top, call.H);

    Run run{};
    run.Init(call, a.colorTables, angles, runScale, a.colorCorrect, m_nColorRatio, band,
             SeamHalf(call.source.height));
    const std::unique_ptr<double[]> scanTerms = RowTermsOf(call.geo, scanAngles, R.top, call.H);
    std::unique_ptr<double[]> runTerms;
    if (angles != &scanAngles)
        runTerms = RowTermsOf(call.geo, *angles, R.top, call.H);
    run.rowTerms = angles != &scanAngles ? runTerms.get() : scanTerms.get();
    const RowTerms scanRows{scanTerms.get(), &scanAngles};

    const CSize end(R.right, R.bottom);
    auto drawColumn = [&](int j) {
        const int x = R.left + j;
        const int yT = top.AtColumn(x, offset) + shift;
        const int yB = bottom.AtColumn(x, 0);
        const ColumnTerms c = ColumnTermsOf(call.geo, scan, x);
        for (int y = std::max(R.top, yT - band + 1); y < R.bottom; ++y) {
            double cx, cy;
            SourceSample s;
            Project(call.geo, scan, c, scanRows, R.top, y, &cx, &cy);
            if (!SampleSource(call.source, cx, cy, &s))
                continue;
            CPoint at(x, y);
            if (band != 0 && std::abs(y - yT) < band)
                at = MergeSeamless(run, CSize(0, yT + band), at, yT);
            MergeInternal(run, end, at, yT, yB);
            return;
        }
    };
    const int result = DrawLines(call, true, fullSize, drawColumn);
    EndCall(a.source, call);
    return result;
}

CPoint CHcyldrDib::MergeSeamless(const Run& run, const CSize& end, const CPoint& start,
                                 int nearLimit) const
{
    const int stop = std::min(end.cy, int(run.call->R.bottom));
    return CPoint(start.x, CylinderSeamRun(run.table, run.colorCorrect == 1, run.half, nearLimit,
                                           start.y, stop, ColumnAt(run, start.x)));
}

CPoint CHcyldrDib::MergeInternal(const Run& run, const CSize& end, const CPoint& start,
                                 int nearLimit, int farLimit) const
{
    const int stop = std::min(end.cy, int(run.call->R.bottom));
    return CPoint(start.x,
                  CylinderInteriorRun(run.table, run.colorCorrect == 1, run.ratio, run.band,
                                      nearLimit, farLimit, start.y, stop, ColumnAt(run, start.x)));
}
