// What the two cylinder renderers share. They are one projection turned by a quarter:
// the vertical cylinder runs along rows, the horizontal one down columns, so each keeps
// only its axis (the coordinates, the projection) and hands the rest to these pieces.
//
// The angle of a cylinder projection depends on one panorama coordinate only (x for the
// vertical axis, y for the horizontal one), so its sine and cosine are worked out once
// per call for every line of the drawn rectangle instead of once per pixel. The values
// are the ones the per-pixel formula gives, so the tables change no output.
#pragma once

#include <cmath>
#include <memory>
#include <new>

#include "renderers/CRenderDib.h"
#include "renderers/RenderLimits.h"

struct AngleTerms {
    // lin = k c - s / 2, angle = (m lin + n) p for coordinate c.
    double k = 0, s = 0, m = 1, n = 0, p = 0;
    int first = 0;
    std::unique_ptr<double[]> table;  // lin, sin, cos per coordinate; null: computed

    void Init(double k_, double s_, double m_, double n_, double p_, int first_, int count)
    {
        k = k_, s = s_, m = m_, n = n_, p = p_, first = first_;
        table.reset(count > 0 ? new (std::nothrow) double[size_t(count) * 3] : nullptr);
        if (!table)
            return;
        for (int i = 0; i < count; ++i)
            Compute(first + i, &table[3 * size_t(i)], &table[3 * size_t(i) + 1],
                    &table[3 * size_t(i) + 2]);
    }

    void Compute(int c, double* lin, double* sn, double* cs) const
    {
        *lin = k * c - 0.5 * s;
        const double a = (m * *lin + n) * p;
        *sn = std::sin(a);
        *cs = std::cos(a);
    }

    // Without a table (it could not be allocated) the terms are computed on the spot.
    void At(int c, double* lin, double* sn, double* cs) const
    {
        if (!table)
            return Compute(c, lin, sn, cs);
        const double* e = &table[3 * size_t(c - first)];
        *lin = e[0];
        *sn = e[1];
        *cs = e[2];
    }
};

// The scan test and the run routines work in the same frame when the geometry was set up
// from one size; then one table serves both.
inline bool SameScale(const ProjectionScale& a, const ProjectionScale& b)
{
    return a.sW == b.sW && a.sH == b.sH && a.kx == b.kx && a.ky == b.ky && a.ox == b.ox &&
           a.oy == b.oy;
}

// What the two run routines of a cylinder renderer share within one call.
struct CylinderRun {
    const RenderCall* call;
    const unsigned char* table;  // the image's one table
    const AngleTerms* angles;    // per line of R, in the run values
    ProjectionScale scale;       // the run values
    int colorCorrect;
    double ratio;  // m_nColorRatio
    int band;
    int half;  // seam half-width, from the source's extent along the runs

    void Init(const RenderCall& call_, unsigned char* const* colorTables,
              const AngleTerms* angles_, const ProjectionScale& scale_, int colorCorrect_,
              double ratio_, int band_, int half_)
    {
        call = &call_;
        table = OwnColorTable(colorTables);
        angles = angles_;
        scale = scale_;
        colorCorrect = colorCorrect_;
        ratio = ratio_;
        band = band_;
        half = half_;
    }
};

// One table for the scan; the runs share it when SameScale, else get their own in run.
// Returns the table the runs read. Along x the terms use the kx and sW of each frame,
// along y the ky and sH.
inline const AngleTerms* InitAngles(AngleTerms* scanAngles, AngleTerms* runAngles,
                                    const ProjectionScale& scan, const ProjectionScale& run,
                                    bool alongX, double m, double n, double p, int first,
                                    int count)
{
    scanAngles->Init(alongX ? scan.kx : scan.ky, alongX ? scan.sW : scan.sH, m, n, p, first,
                     count);
    if (SameScale(scan, run))
        return scanAngles;
    runAngles->Init(alongX ? run.kx : run.ky, alongX ? run.sW : run.sH, m, n, p, first, count);
    return runAngles;
}

// Source position of the cylinder point (X, Y, Z), translations included.
inline void ProjectCylinderPoint(const RenderGeometry& g, const ProjectionScale& s, double X,
                                 double Y, double Z, double* cx, double* cy)
{
    const double* T = g.T;
    const double K = T[6] * X + T[7] * Y + T[8] * Z + g.t5;
    *cx = (T[0] * X + T[1] * Y + T[2] * Z + g.t3) * g.f / K * g.diag + s.ox;
    *cy = (T[3] * X + T[4] * Y + T[5] * Z + g.t4) * g.f / K * g.diag + s.oy;
}

// The two runs along one line of a cylinder renderer, positions pos .. stop - 1 along
// it. at(pos, &target, &sample) finds the target pixel and samples the source; false
// when the position maps outside it.
//
// The seam run blends the image into earlier pixels across nearLimit and stops at the
// first position outside the source; it returns where it stopped.
template <class At>
int CylinderSeamRun(const unsigned char* table, bool correct, int half, int nearLimit, int pos,
                    int stop, const At& at)
{
    for (; pos < stop; ++pos) {
        unsigned char* t;
        SourceSample s;
        if (!at(pos, &t, &s))
            break;
        int out[3];
        SwitchCorrect(table, correct, s, out);
        if (IsEmptyPixel(t))
            WritePlain(t, out);
        else
            WriteBlend(t, out, SeamRampRise(pos - nearLimit, half));
    }
    return pos;
}

// The interior run overwrites; the table applies in full at the near limit plus the band
// and fades out towards the far limit minus the band. Returns stop.
template <class At>
int CylinderInteriorRun(const unsigned char* table, bool correct, double ratio, int band,
                        int nearLimit, int farLimit, int pos, int stop, const At& at)
{
    const double from = double(nearLimit) + band;
    const double span = (double(farLimit) - band) - from;
    for (; pos < stop; ++pos) {
        unsigned char* t;
        SourceSample s;
        if (!at(pos, &t, &s))
            continue;
        const double g = correct ? RatioFade(pos - from, span, ratio) : 1.0;
        int out[3];
        FadeCorrect(table, g, s, out);
        WritePlain(t, out);
    }
    return pos;
}
