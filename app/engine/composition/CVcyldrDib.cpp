/*
 * Draws one source image into a panorama whose columns are angles and whose rows are heights on a
 * cylinder, finding the source position for each target pixel. Merge and Merge2 lead into Render,
 * which fits the left and right limits, prepares the angle terms of the columns and then draws row
 * by row. In a row, the first pixel that hits the source starts the drawing: MergeSeamless blends
 * the left seam if the pixel lies in it, and MergeInternal continues from the point it returns.
 */
#include "composition/CVcyldrDib.h"

#include <algorithm>
#include <cstdlib>

#include "composition/RenderLimits.h"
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
    const double X = g.f * sn;
    // The camera terms shift the height by an amount that grows along the row: c10 = 0.01, u = 200
    // and c12 = 3 add 5. With both at 0 the height is just vy.
    const double Y = vy + c10 * u + c12;
    const double Z = g.f * cs;
    const double* T = g.T;
    const double K = T[6] * X + T[7] * Y + T[8] * Z + g.t5;
    *cx = (T[0] * X + T[1] * Y + T[2] * Z + g.t3) * g.f / K * g.diag + s.ox;
    *cy = (T[3] * X + T[4] * Y + T[5] * Z + g.t4) * g.f / K * g.diag + s.oy;
}

inline double RowHeight(const ProjectionScale& s, int y)
{
    // Heights are measured from the middle row: with ky = 1 and sH = 600, row 300 gives 0 and row
    // 0 gives -300.
    return s.ky * y - 0.5 * s.sH;
}

}  // namespace

int CVcyldrDib::Merge(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                      const int& mapping, const int& side, tagPOINT* boundary,
                      const int& columns, const int&, const CPoint& cell, const CRect* clip,
                      const signed char& colorCorrect, const unsigned short& direction)
{
    return Render(source, geometry, colorTables, mapping, side, boundary, columns, cell, clip,
                  colorCorrect, direction, nullptr);
}

int CVcyldrDib::Merge2(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary,
                       const int& columns, const int&, const CPoint& cell,
                       const CSize& frameSize, const CRect* clip,
                       const signed char& colorCorrect, const unsigned short& direction)
{
    return Render(source, geometry, colorTables, mapping, side, boundary, columns, cell, clip,
                  colorCorrect, direction, &frameSize);
}

int CVcyldrDib::Render(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary,
                       const int& columns, const CPoint& cell, const CRect* clip,
                       const signed char& colorCorrect, const unsigned short& direction,
                       const CSize* frameSize)
{
    RenderCall call;
    // A successful BeginCall has to be matched by the EndCall after DrawLines; a failed one
    // returns without it.
    const int begun =
        BeginCall(source, geometry, mapping, side, clip, cell, direction, true, &call);
    if (begun != QLPROC_OK)
        return begun;
    const CGeometry& g = *geometry;
    const CRect& R = call.R;
    const bool fullSize = frameSize != nullptr;
    const int band = call.band1;

    CPoint b[8];
    for (int k = 0; k < 8; ++k) {
        b[k] = boundary ? CPoint(boundary[k]) : CPoint();
        if (fullSize)
            b[k] = g.GetResizePoint(*frameSize, b[k]);
    }

    // These are the identity's entries, used when the geometry has no camera matrix, so that the
    // height is left unchanged.
    double c00 = 1, c02 = 0, c10 = 0, c12 = 0;
    if (const CMatrix* cam = g.GetCamMatrix()) {
        cam->GetDataAt(0, 0, &c00);
        cam->GetDataAt(0, 2, &c02);
        cam->GetDataAt(1, 0, &c10);
        cam->GetDataAt(1, 2, &c12);
    }

    // Left limit. The ring-closing copy of a 360-degree row (preview only) starts at R's
    // own left edge. An offset of 1 to band - 1 pixels (the image starts just inside R)
    // moves a vertical limit so that its seam begins at R's edge.
    BoundaryLine left;
    int offset = 0;
    if (!fullSize && columns == -1) {
        left.t = R.left;
    } else {
        left = BoundaryLineOf(g, b[1], b[6], mapping, side, true, true, R.left);
        offset = left.minX - R.left;
        if (!(offset >= 1 && offset < band))
            offset = 0;
    }
    // With band = 20 and a vertical limit at R.left + 5, the offset is 5 and the shift 15. The
    // limit moves to R.left + 20, and its band then reaches back exactly to R.left.
    const int shift = (offset != 0 && left.axis) ? band - offset : 0;
    const BoundaryLine right = BoundaryLineOf(g, b[2], b[5], mapping, side, true, false, R.right);

    const ProjectionScale scan = call.ScanScale();
    const ProjectionScale runScale = call.RunScale();
    AngleTerms scanAngles, runAngles;
    scanAngles.Init(scan.kx, scan.sW, c00, c02, call.geo.px, R.left, call.W);
    // The terms depend on the horizontal scale, so one set can serve both the scan and the runs
    // only when the scales agree. Run points at these locals, which must live until DrawLines
    // returns.
    const bool shared = SameScale(scan, runScale);
    if (!shared)
        runAngles.Init(runScale.kx, runScale.sW, c00, c02, call.geo.px, R.left, call.W);

    Run run{};
    run.call = &call;
    run.table = colorTables && colorTables[0] ? colorTables[0] : IdentityColorTable();
    run.angles = shared ? &scanAngles : &runAngles;
    run.scale = runScale;
    run.c10 = c10;
    run.c12 = c12;
    run.colorCorrect = colorCorrect;
    run.ratio = m_nColorRatio;
    run.band = band;
    run.half = SeamHalfWidth(call.source.width);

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
            // The seam reaches the band's width to both sides of the limit. With xL = 100 and band
            // = 20, a first hit at 90 is blended up to x = 119 and the interior starts at 120; a
            // first hit at 130 goes straight to the interior. Without a band there is no seam to
            // draw.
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

// Blends from start up to, but not including, end.cx and returns the first x it did not draw, so
// that MergeInternal can carry on without a gap or a pixel drawn twice.
CPoint CVcyldrDib::MergeSeamless(const Run& run, const CSize& end, const CPoint& start,
                                 int nearLimit) const
{
    const RenderCall& call = *run.call;
    const int y = start.y;
    const double vy = RowHeight(run.scale, y);
    const bool correct = run.colorCorrect == 1;
    const int stop = std::min(end.cx, int(call.R.right));
    unsigned char* t = call.TargetPixel(start.x, y);
    int x = start.x;
    for (; x < stop; ++x, t += 3) {
        double u, sn, cs, cx, cy;
        SourceSample s;
        run.angles->At(x, &u, &sn, &cs);
        Project(call.geo, run.scale, vy, run.c10, run.c12, u, sn, cs, &cx, &cy);
        // A miss ends the seam instead of being skipped. MergeInternal resumes at this same x and
        // passes over misses, so the rest of the row is still drawn, though unblended.
        if (!SampleSource(call.source, cx, cy, &s))
            break;
        int out[3];
        SwitchCorrect(run.table, correct, s, out);
        // The ramp is for occupied pixels only; its argument is negative left of the limit, as in
        // 95 - 100 = -5.
        if (IsEmptyPixel(t))
            WritePlain(t, out);
        else
            WriteBlend(t, out, SeamRampRise(x - nearLimit, run.half));
    }
    return CPoint(x, y);
}

CPoint CVcyldrDib::MergeInternal(const Run& run, const CSize& end, const CPoint& start,
                                 int nearLimit, int farLimit) const
{
    const RenderCall& call = *run.call;
    const int y = start.y;
    const double vy = RowHeight(run.scale, y);
    const bool correct = run.colorCorrect == 1;
    // The table applies in full at the near limit plus the band and fades out towards
    // the far limit minus the band.
    const double from = double(nearLimit) + run.band;
    // With limits 100 and 500 and a band of 20, the fade starts at 120 and spans 480 - 120 = 360,
    // so x = 300 is 180 into it.
    const double span = (double(farLimit) - run.band) - from;
    const int stop = std::min(end.cx, int(call.R.right));
    unsigned char* t = call.TargetPixel(start.x, y);
    int x = start.x;
    for (; x < stop; ++x, t += 3) {
        double u, sn, cs, cx, cy;
        SourceSample s;
        run.angles->At(x, &u, &sn, &cs);
        Project(call.geo, run.scale, vy, run.c10, run.c12, u, sn, cs, &cx, &cy);
        if (!SampleSource(call.source, cx, cy, &s))
            continue;
        const double g = correct ? RatioFade(x - from, span, run.ratio) : 1.0;
        int out[3];
        FadeCorrect(run.table, g, s, out);
        // Replaces whatever the target holds. The far limit shapes only the colour fade; drawing
        // goes on to R's right edge wherever the source has a sample.
        WritePlain(t, out);
    }
    return CPoint(x, y);
}
