// CHcyldrDib: the panorama drawn onto a cylinder with a horizontal axis, straight width
// and angle down. The vertical cylinder turned by a quarter: it works column by column,
// blends into the image above across its top limit and fades its one colour table out
// towards its bottom limit.
#pragma once

#include "renderers/CRenderDib.h"
#include "renderers/CylinderTerms.h"

class CHcyldrDib : public CRenderDib {
public:
    CHcyldrDib() = default;
    ~CHcyldrDib() override = default;


    // The runs go down columns; half comes from the source height.
    struct Run : CylinderRun {
        // Per row of R, the projection's products that do not depend on the column;
        // null: computed per pixel.
        const double* rowTerms;
    };

private:
    int Render(const RenderArgs& a) override;

    // Seam run down column start.x while y < end.cy; returns the pixel where it stopped
    // (the first that maps outside the source, or end).
    CPoint MergeSeamless(const Run& run, const CSize& end, const CPoint& start,
                         int nearLimit) const;
    // Interior run from start to end.cy; returns the pixel one past it.
    CPoint MergeInternal(const Run& run, const CSize& end, const CPoint& start,
                         int nearLimit, int farLimit) const;
};
