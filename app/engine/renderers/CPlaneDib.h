// CPlaneDib: the panorama drawn onto a plane, a perspective-free mosaic for shots made
// by moving the camera and for flat originals scanned in sections. A row or a column
// fades one colour table out along its direction and blends across its near limit; a
// grid interpolates four corner tables and blends across all four limits.
#pragma once

#include "renderers/CRenderDib.h"

class CPlaneDib : public CRenderDib {
public:
    CPlaneDib() = default;
    ~CPlaneDib() override = default;


    // What the run routines share within one call.
    struct Run {
        const RenderCall* call;
        const unsigned char* first;      // the row's table (one-direction routines)
        const unsigned char* second;     // the column's table
        const unsigned char* corner[4];  // left-top, right-top, left-bottom, right-bottom
        ProjectionScale scale;
        int colorCorrect;
        double ratio;  // m_nColorRatio
        const int* left;
        const int* right;
        const int* top;
        const int* bottom;
        int bx, by;  // seam half-widths
        // Per column of R, the projection's products that do not depend on the row;
        // null: computed per pixel.
        const double* columnTerms;
    };

private:
    int Render(const RenderArgs& a) override;

    // Each draws row start.y from start.x to the end of R and returns (R.right, start.y).
    CPoint MergeSeamlessHDir(const Run& run, const CPoint& start) const;
    CPoint MergeInternalHDir(const Run& run, const CPoint& start) const;
    CPoint MergeSeamlessVDir(const Run& run, const CPoint& start) const;
    CPoint MergeInternalVDir(const Run& run, const CPoint& start) const;
    CPoint MergeSeamless2Dim(const Run& run, const CPoint& start) const;
    CPoint MergeInternal2Dim(const Run& run, const CPoint& start) const;
};
