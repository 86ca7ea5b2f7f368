/*
 * Draws one source image into the panorama column by column. Each column is scanned down from its
 * top seam until a pixel projects into the source; the seam band is then blended over what the
 * target holds, and the remaining rows are written with an optional colour fade. The two stages
 * hand over through the point the first returns. Angles depend on the row alone, so they are
 * tabulated before drawing starts. EndCall is reached only after BeginCall has succeeded.
 */
#include "composition/CHcyldrDib.h"

#include <algorithm>
#include <cstdlib>

#include "composition/RenderLimits.h"
#include "geometry/CGeometry.h"
#include "include/qlproc.h"

namespace {

// Source position of panorama pixel (x, y): X belongs to the column, the angle's sine
// and cosine to the row (AngleTerms).
inline void Project(const RenderGeometry& g, const ProjectionScale& s, double X, double sn,
                    double cs, double* cx, double* cy)
{
    const double Y = g.f * sn;
    const double Z = g.f * cs;
    const double* T = g.T;
    // K is the depth after the transform; dividing by it is the perspective step, so both
    // coordinates must use the same K.
    const double K = T[6] * X + T[7] * Y + T[8] * Z + g.t5;
    *cx = (T[0] * X + T[1] * Y + T[2] * Z + g.t3) * g.f / K * g.diag + s.ox;
    *cy = (T[3] * X + T[4] * Y + T[5] * Z + g.t4) * g.f / K * g.diag + s.oy;
}

// Centres the column: with kx = 1 and sW = 400, column 0 gives -200 and column 200 gives 0.
inline double ColumnX(const ProjectionScale& s, int x)
{
    return s.kx * x - 0.5 * s.sW;
}

}  // namespace

int CHcyldrDib::Merge(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                      const int& mapping, const int& side, tagPOINT* boundary, const int&,
                      const int&, const CPoint& cell, const CRect* clip,
                      const signed char& colorCorrect, const unsigned short& direction)
{
    return Render(source, geometry, colorTables, mapping, side, boundary, cell, clip,
                  colorCorrect, direction, nullptr);
}

int CHcyldrDib::Merge2(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary, const int&,
                       const int&, const CPoint& cell, const CSize& frameSize,
                       const CRect* clip, const signed char& colorCorrect,
                       const unsigned short& direction)
{
    return Render(source, geometry, colorTables, mapping, side, boundary, cell, clip,
                  colorCorrect, direction, &frameSize);
}

int CHcyldrDib::Render(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary,
                       const CPoint& cell, const CRect* clip, const signed char& colorCorrect,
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
    const int band = call.band2;

    // Points 0 and 3 give the top limit, 4 and 7 the bottom one. With a frame size they go through
    // GetResizePoint first.
    CPoint b[8];
    for (int k = 0; k < 8; ++k) {
        b[k] = boundary ? CPoint(boundary[k]) : CPoint();
        if (fullSize)
            b[k] = g.GetResizePoint(*frameSize, b[k]);
    }

    // Top limit; an offset of 1 to band - 1 pixels (the image starts just inside R)
    // moves a horizontal limit so that its seam begins at R's edge.
    const BoundaryLine top = BoundaryLineOf(g, b[0], b[3], mapping, side, false, true, R.top);
    // With band 30, R.top 100 and minY 110 the offset is 10, and a top limit with axis set shifts
    // by 20. An offset of 0, or of 30 and more, counts as none.
    int offset = top.minY - R.top;
    if (!(offset >= 1 && offset < band))
        offset = 0;
    const int shift = (offset != 0 && top.axis) ? band - offset : 0;
    const BoundaryLine bottom =
        BoundaryLineOf(g, b[4], b[7], mapping, side, false, false, R.bottom);

    const ProjectionScale scan = call.ScanScale();
    const ProjectionScale runScale = call.RunScale();
    AngleTerms scanAngles, runAngles;
    scanAngles.Init(scan.ky, scan.sH, 1, 0, call.geo.py, R.top, call.H);
    // The scan for a column's first row and the runs that draw it may differ in scale; a second
    // angle table is built just for that case.
    const bool shared = SameScale(scan, runScale);
    if (!shared)
        runAngles.Init(runScale.ky, runScale.sH, 1, 0, call.geo.py, R.top, call.H);

    Run run{};
    run.call = &call;
    run.table = colorTables && colorTables[0] ? colorTables[0] : IdentityColorTable();
    run.angles = shared ? &scanAngles : &runAngles;
    run.scale = runScale;
    run.colorCorrect = colorCorrect;
    run.ratio = m_nColorRatio;
    run.band = band;
    run.half = SeamHalfWidth(call.source.height);

    const CSize end(R.right, R.bottom);
    auto drawColumn = [&](int j) {
        const int x = R.left + j;
        const int yT = top.AtColumn(x, offset) + shift;
        const int yB = bottom.AtColumn(x, 0);
        const double X = ColumnX(scan, x);
        // Rows that miss the source are passed over; the first hit draws the rest of the column
        // and ends the loop.
        for (int y = std::max(R.top, yT - band + 1); y < R.bottom; ++y) {
            double lin, sn, cs, cx, cy;
            SourceSample s;
            scanAngles.At(y, &lin, &sn, &cs);
            Project(call.geo, scan, X, sn, cs, &cx, &cy);
            if (!SampleSource(call.source, cx, cy, &s))
                continue;
            CPoint at(x, y);
            // With yT 100 and band 3 the seam takes rows 98 to 102, since the end row 103 is
            // exclusive. A first hit below the band goes straight to MergeInternal.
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

// Stops at the first row that misses the source and returns it, so MergeInternal resumes there;
// otherwise it returns the row after the band.
CPoint CHcyldrDib::MergeSeamless(const Run& run, const CSize& end, const CPoint& start,
                                 int nearLimit) const
{
    const RenderCall& call = *run.call;
    const int x = start.x;
    const double X = ColumnX(run.scale, x);
    const bool correct = run.colorCorrect == 1;
    const int stop = std::min(end.cy, int(call.R.bottom));
    int y = start.y;
    for (; y < stop; ++y) {
        // Addressed afresh per row: stepping a pointer down the last row would leave the
        // block.
        unsigned char* t = call.TargetPixel(x, y);
        double lin, sn, cs, cx, cy;
        SourceSample s;
        run.angles->At(y, &lin, &sn, &cs);
        Project(call.geo, run.scale, X, sn, cs, &cx, &cy);
        if (!SampleSource(call.source, cx, cy, &s))
            break;
        int out[3];
        SwitchCorrect(run.table, correct, s, out);
        // An empty target has no earlier image to blend with; mixing there would pull its blank
        // value into the seam.
        if (IsEmptyPixel(t))
            WritePlain(t, out);
        else
            WriteBlend(t, out, SeamRampRise(y - nearLimit, run.half));
    }
    return CPoint(x, y);
}

CPoint CHcyldrDib::MergeInternal(const Run& run, const CSize& end, const CPoint& start,
                                 int nearLimit, int farLimit) const
{
    const RenderCall& call = *run.call;
    const int x = start.x;
    const double X = ColumnX(run.scale, x);
    const bool correct = run.colorCorrect == 1;
    // The fade runs between the two seam bands: limits 100 and 500 with band 20 give from = 120
    // and span = 360. A complete seam run also ends at row 120, so the fade starts at distance 0.
    // Rows beyond farLimit are still drawn, down to the stop row.
    const double from = double(nearLimit) + run.band;
    const double span = (double(farLimit) - run.band) - from;
    const int stop = std::min(end.cy, int(call.R.bottom));
    int y = start.y;
    for (; y < stop; ++y) {
        unsigned char* t = call.TargetPixel(x, y);
        double lin, sn, cs, cx, cy;
        SourceSample s;
        run.angles->At(y, &lin, &sn, &cs);
        Project(call.geo, run.scale, X, sn, cs, &cx, &cy);
        // Unlike in the seam, a miss does not end the run: later rows may hit the source again.
        if (!SampleSource(call.source, cx, cy, &s))
            continue;
        const double g = correct ? RatioFade(y - from, span, run.ratio) : 1.0;
        int out[3];
        FadeCorrect(run.table, g, s, out);
        WritePlain(t, out);
    }
    return CPoint(x, y);
}
