// CSphereDib: the panorama drawn onto a sphere, longitude across and latitude down.
// Each image is colour-corrected by its four corner tables and blended into earlier
// images over a short two-sided ramp at its left, top, right and bottom limits.
#pragma once

#include "renderers/CRenderDib.h"

struct AngleTerms;

class CSphereDib : public CRenderDib {
public:
    CSphereDib() = default;
    ~CSphereDib() override = default;


    // What the run routines share within one call: the frame, the corner tables
    // (left-top, right-top, left-bottom, right-bottom), the limits per row and column of
    // R, and the seam half-widths.
    struct Run {
        const RenderCall* call;
        const unsigned char* corner[4];
        ProjectionScale scale;  // the run values
        int colorCorrect;
        const int* left;
        const int* right;
        const int* top;
        const int* bottom;
        int bx, by;
        const AngleTerms* longitude;  // per column of R, in the run values
    };

private:
    int Render(const RenderArgs& a) override;

    // Both draw row start.y from start.x to the end of R and return (R.right, start.y).
    CPoint MergeInternal(const Run& run, const CPoint& start) const;
    CPoint MergeSeamless(const Run& run, const CPoint& start) const;
};
