// The sine and cosine of a projection angle that depends on one panorama coordinate
// only, worked out once per call for every line of the drawn rectangle instead of once
// per pixel: the cylinders' angle along their axis, the sphere's longitude per column.
// The values are the ones the per-pixel formula gives, so the tables change no output.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>

#include "renderers/CRenderDib.h"

struct AngleTerms {
    // lin = k c - s / 2, angle = (m lin + n) p for coordinate c.
    double k = 0, s = 0, m = 1, n = 0, p = 0;
    int first = 0;
    std::unique_ptr<double[]> table;  // lin, sin, cos per coordinate; null: computed

    void Init(double k_, double s_, double m_, double n_, double p_, int first_, int count)
    {
        k = k_, s = s_, m = m_, n = n_, p = p_, first = first_;
        table = NewTermsTable(count, 3);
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
