// What the two cylinder renderers share. They are one projection turned by a quarter:
// the vertical cylinder runs along rows, the horizontal one down columns, so each keeps
// only its axis (the coordinates, the projection) and hands the rest to these pieces.
//
// The angle of a cylinder projection depends on one panorama coordinate only (x for the
// vertical axis, y for the horizontal one), so its sine and cosine come from a table
// (AngleTerms) made once per call for every line of the drawn rectangle.
#pragma once

#include "renderers/AngleTerms.h"
#include "renderers/CRenderDib.h"
#include "renderers/RenderLimits.h"
#include "renderers/PixelBlend.h"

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
