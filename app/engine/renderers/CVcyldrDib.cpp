#include "renderers/CVcyldrDib.h"

#include <algorithm>
#include <cstdlib>

#include "renderers/RenderLimits.h"
#include "geometry/CGeometry.h"
#include "include/qlproc.h"
#include "numerics/CMatrix.h"

namespace {

// Source position of panorama pixel (x, y): u and the angle's sine and cosine belong to
// x (AngleTerms), vy = ky y - sH / 2 to the row. The camera matrix bends the angle and
// the height, which is how the 360-degree optimisation closes the ring.
inline void Project(const RenderGeometry& g, const ProjectionScale& s, double vy,
                    double c10, double c12, double u, double sn, double cs, double* cx,
                    double* cy)
{
    ProjectCylinderPoint(g, s, g.f * sn, vy + c10 * u + c12, g.f * cs, cx, cy);
}

inline double RowHeight(const ProjectionScale& s, int y)
{
    return s.ky * y - 0.5 * s.sH;
}

// The run routines' view of row y: the target pixel and source sample of column x.
inline auto RowAt(const CVcyldrDib::Run& run, int y)
{
    return [&run, y, vy = RowHeight(run.scale, y)](int x, unsigned char** t, SourceSample* s) {
        const RenderCall& call = *run.call;
        *t = call.TargetPixel(x, y);
        double u, sn, cs, cx, cy;
        run.angles->At(x, &u, &sn, &cs);
        Project(call.geo, run.scale, vy, run.c10, run.c12, u, sn, cs, &cx, &cy);
        return SampleSource(call.source, cx, cy, s);
    };
}

}  // namespace

int CVcyldrDib::Render(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary,
                       const int& columns, [[maybe_unused]] const int& rows,
                       const CPoint& cell,
                       const CRect* clip, const signed char& colorCorrect,
                       const unsigned short& direction, const CSize* frameSize)
{
    RenderCall call;
    const int begun =
        BeginCall(source, geometry, mapping, side, clip, cell, direction, true, &call);
    if (begun != QLPROC_OK)
        return begun;
    const CGeometry& g = *geometry;
    const CRect& R = call.R;
    const bool fullSize = frameSize != nullptr;
    const int band = call.band1;

    CPoint b[8];
    BoundaryPoints(g, boundary, frameSize, b);

    double c00 = 1, c02 = 0, c10 = 0, c12 = 0;
    if (const CMatrix* cam = g.GetCamMatrix()) {
        cam->GetDataAt(0, 0, &c00);
        cam->GetDataAt(0, 2, &c02);
        cam->GetDataAt(1, 0, &c10);
        cam->GetDataAt(1, 2, &c12);
    }

    // The ring-closing copy of a 360-degree row (preview only) starts at R's own left edge.
    BoundaryLine left;
    int offset = 0;
    if (!fullSize && columns == -1) {
        left.t = R.left;
    } else {
        left = BoundaryLineOf(g, b[1], b[6], mapping, side, true, true, R.left);
        offset = NearOffset(left.minX, R.left, band, 1);
    }
    const int shift = SeamStartShift(left, offset, band);
    const BoundaryLine right = BoundaryLineOf(g, b[2], b[5], mapping, side, true, false, R.right);

    const ProjectionScale scan = call.ScanScale();
    const ProjectionScale runScale = call.RunScale();
    AngleTerms scanAngles, runAngles;
    const AngleTerms* angles = InitAngles(&scanAngles, &runAngles, scan, runScale, true, c00,
                                          c02, call.geo.px, R.left, call.W);

    Run run{};
    run.Init(call, colorTables, angles, runScale, colorCorrect, m_nColorRatio, band,
             SeamHalfWidth(call.source.width));
    run.c10 = c10;
    run.c12 = c12;

    const CSize end(R.right, R.bottom);
    auto drawRow = [&](int i) {
        const int y = R.top + i;
        const int xL = left.AtRow(y, offset) + shift;
        const int xR = right.AtRow(y, 0);
        const double vy = RowHeight(scan, y);
        // The full-size render gates one pixel later (strict comparisons).
        const int first = std::max(R.left, xL - band + (fullSize ? 1 : 0));
        for (int x = first; x < R.right; ++x) {
            double u, sn, cs, cx, cy;
            SourceSample s;
            scanAngles.At(x, &u, &sn, &cs);
            Project(call.geo, scan, vy, c10, c12, u, sn, cs, &cx, &cy);
            if (!SampleSource(call.source, cx, cy, &s))
                continue;
            CPoint at(x, y);
            const int d = std::abs(x - xL);
            if (band != 0 && (fullSize ? d < band : d <= band))
                at = MergeSeamless(run, CSize(xL + band, 0), at, xL);
            MergeInternal(run, end, at, xL, xR);
            return;
        }
    };
    const int result = DrawLines(call, false, fullSize, drawRow);
    EndCall(source);
    return result;
}

CPoint CVcyldrDib::MergeSeamless(const Run& run, const CSize& end, const CPoint& start,
                                 int nearLimit) const
{
    const int stop = std::min(end.cx, int(run.call->R.right));
    return CPoint(CylinderSeamRun(run.table, run.colorCorrect == 1, run.half, nearLimit, start.x,
                                  stop, RowAt(run, start.y)),
                  start.y);
}

CPoint CVcyldrDib::MergeInternal(const Run& run, const CSize& end, const CPoint& start,
                                 int nearLimit, int farLimit) const
{
    const int stop = std::min(end.cx, int(run.call->R.right));
    return CPoint(CylinderInteriorRun(run.table, run.colorCorrect == 1, run.ratio, run.band,
                                      nearLimit, farLimit, start.x, stop, RowAt(run, start.y)),
                  start.y);
}
