// The row scan and runs of the renderers with limits on all four sides (sphere, plane
// grid): corner-table colour correction and a seam blended across both pairs of limits.
// Templates over the renderer's run and sampler, so inline.
#pragma once

#include <algorithm>

#include "renderers/CRenderDib.h"
#include "renderers/PixelBlend.h"

// The scan of row y of a renderer with limits on all four sides: from R.left, a pixel
// past both near seams (x > maxL, y > maxT) starts the interior run inner(x), the first
// that maps into the source starts the seam run seam(x); maps(x) says whether it does.
template <class Maps, class Inner, class Seam>
void ScanGridRow(const RenderCall& call, int y, int maxL, int maxT, const Maps& maps,
                 const Inner& inner, const Seam& seam)
{
    for (int x = call.R.left; x < call.R.right; ++x) {
        if (y > maxT && x > maxL) {
            inner(x);
            return;
        }
        if (maps(x)) {
            seam(x);
            return;
        }
    }
}

// Corner weights of pixel (x, y) from its limits (left L, right Rr, top Tc, bottom Bc)
// less the bands; both 1 (the right-bottom table) without colour correction.
inline void CornerFractions(bool correct, int x, int y, int L, int Rr, int Tc, int Bc, int b1,
                            int b2, double* fx, double* fy)
{
    if (!correct) {
        *fx = *fy = 1.0;
        return;
    }
    *fx = std::max(0.0, FractionCapped(double(x) - (L + b1), double(Rr - b1) - (L + b1)));
    *fy = std::max(0.0, FractionCapped(double(y) - (Tc + b2), double(Bc - b2) - (Tc + b2)));
}

// A seam pixel of a renderer with limits on all four sides: an empty pixel takes the
// image, an earlier one up to half a seam past the far limits is blended by the lower
// of the two ramps, and one beyond is left alone.
inline void WriteGridSeam(unsigned char* t, const int out[3], int x, int y, int L, int Rr,
                          int Tc, int Bc, int bx, int by, int b1, int b2)
{
    if (IsEmptyPixel(t))
        WritePlain(t, out);
    else if (x <= Rr + bx && y <= Bc + by)
        WriteBlend(t, out, std::min(SeamRampTwoSided(x, L, Rr, bx, b1),
                                    SeamRampTwoSided(y, Tc, Bc, by, b2)));
}

// Row start.y from start.x to the end of R for a renderer with four corner tables and
// limits on all four sides; returns (R.right, start.y). run has the frame, the corner
// tables, the limits per row and column and the seam half-widths; sample(x, &s) samples
// the source at column x of the row. With fromNearLimits a pixel is drawn only from its
// left and top limits less the bands on. The seam run blends (WriteGridSeam); the
// interior run fills empty pixels and overwrites earlier ones up to the far limits plus
// (overX, overY).
template <bool Seam, class GridRun, class Sample>
CPoint GridRowRun(const GridRun& run, const CPoint& start, bool fromNearLimits, int overX,
                  int overY, const Sample& sample)
{
    const RenderCall& call = *run.call;
    const int y = start.y, i = y - call.R.top;
    const int L = run.left[i], Rr = run.right[i];
    const int b1 = call.band1, b2 = call.band2;
    unsigned char* t = call.TargetPixel(start.x, y);
    for (int x = start.x; x < call.R.right; ++x, t += 3) {
        const int j = x - call.R.left;
        const int Tc = run.top[j], Bc = run.bottom[j];
        if (fromNearLimits && (x < L - b1 || y < Tc - b2))
            continue;
        SourceSample s;
        if (!sample(x, &s))
            continue;
        double fx, fy;
        CornerFractions(run.colorCorrect == 1, x, y, L, Rr, Tc, Bc, b1, b2, &fx, &fy);
        int out[3];
        CornerCorrect(run.corner, fx, fy, s, out);
        if (Seam)
            WriteGridSeam(t, out, x, y, L, Rr, Tc, Bc, run.bx, run.by, b1, b2);
        else if (IsEmptyPixel(t) || (x <= Rr + overX && y <= Bc + overY))
            WritePlain(t, out);
    }
    return CPoint(call.R.right, y);
}
