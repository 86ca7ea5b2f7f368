#include "renderers/CHcyldrDib.h"

#include <algorithm>
#include <cstdlib>

#include "renderers/RenderLimits.h"
#include "geometry/CGeometry.h"
#include "include/qlproc.h"

namespace {

// Source position of panorama pixel (x, y): X belongs to the column, the angle's sine
// and cosine to the row (AngleTerms).
inline void Project(const RenderGeometry& g, const ProjectionScale& s, double X, double sn,
                    double cs, double* cx, double* cy)
{
    ProjectCylinderPoint(g, s, X, g.f * sn, g.f * cs, cx, cy);
}

inline double ColumnX(const ProjectionScale& s, int x)
{
    return s.kx * x - 0.5 * s.sW;
}

// The run routines' view of column x: the target pixel and source sample of row y.
inline auto ColumnAt(const CHcyldrDib::Run& run, int x)
{
    return [&run, x, X = ColumnX(run.scale, x)](int y, unsigned char** t, SourceSample* s) {
        const RenderCall& call = *run.call;
        // Addressed afresh per row: stepping a pointer down the last row would leave the
        // block.
        *t = call.TargetPixel(x, y);
        double lin, sn, cs, cx, cy;
        run.angles->At(y, &lin, &sn, &cs);
        Project(call.geo, run.scale, X, sn, cs, &cx, &cy);
        return SampleSource(call.source, cx, cy, s);
    };
}

}  // namespace

int CHcyldrDib::Render(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary,
                       [[maybe_unused]] const int& columns,
                       [[maybe_unused]] const int& rows, const CPoint& cell,
                       const CRect* clip, const signed char& colorCorrect,
                       const unsigned short& direction, const CSize* frameSize,
               const DibPick* pick)
{
    RenderCall call;
    const int begun =
        BeginCall(source, pick, geometry, mapping, side, clip, cell, direction, true, &call);
    if (begun != QLPROC_OK)
        return begun;
    const CGeometry& g = *geometry;
    const CRect& R = call.R;
    const bool fullSize = frameSize != nullptr;
    const int band = call.band2;

    CPoint b[8];
    BoundaryPoints(g, boundary, frameSize, b);

    const BoundaryLine top = BoundaryLineOf(g, b[0], b[3], mapping, side, false, true, R.top);
    const int offset = NearOffset(top.minY, R.top, band, 1);
    const int shift = SeamStartShift(top, offset, band);
    const BoundaryLine bottom =
        BoundaryLineOf(g, b[4], b[7], mapping, side, false, false, R.bottom);

    const ProjectionScale scan = call.ScanScale();
    const ProjectionScale runScale = call.RunScale();
    AngleTerms scanAngles, runAngles;
    const AngleTerms* angles = InitAngles(&scanAngles, &runAngles, scan, runScale, false, 1, 0,
                                          call.geo.py, R.top, call.H);

    Run run{};
    run.Init(call, colorTables, angles, runScale, colorCorrect, m_nColorRatio, band,
             SeamHalfWidth(call.source.height));

    const CSize end(R.right, R.bottom);
    auto drawColumn = [&](int j) {
        const int x = R.left + j;
        const int yT = top.AtColumn(x, offset) + shift;
        const int yB = bottom.AtColumn(x, 0);
        const double X = ColumnX(scan, x);
        for (int y = std::max(R.top, yT - band + 1); y < R.bottom; ++y) {
            double lin, sn, cs, cx, cy;
            SourceSample s;
            scanAngles.At(y, &lin, &sn, &cs);
            Project(call.geo, scan, X, sn, cs, &cx, &cy);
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
    EndCall(source);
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
