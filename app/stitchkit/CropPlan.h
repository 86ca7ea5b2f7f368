// How both front ends turn the preview panorama's crop into the full-size render: the
// conversion between preview ("middle") and full-size pixels, the default crop and the
// output size.
#pragma once

#include "WinTypes.h"

namespace stitchkit {

// Preview size over the longest side of the largest photo.
struct Coefficient {
    int numerator;
    int denominator;
};

int OrgToMid(int x, Coefficient k);
int MidToOrg(int x, Coefficient k);
tagRECT OriginalToMiddle(const tagRECT& org, Coefficient k);
// Converts to full size, then shifts (never shrinks) the rectangle into a panorama of
// width x height.
tagRECT MiddleToOriginal(const tagRECT& mid, Coefficient k, int width, int height);

// What the engine reported of the preview panorama.
struct PreviewResult {
    tagRECT crop{};          // preview pixels
    unsigned leftCut = 0;
    unsigned rightCut = 0;
    unsigned long width = 0;  // full-size panorama
    unsigned long height = 0;
};

struct RenderRequest {
    tagRECT middleRect;  // the area to render, preview pixels
    tagSIZE size;        // the output in pixels
};

// The default crop at the given scale, its output size and the area the engine renders.
RenderRequest PlanRender(const PreviewResult& preview, Coefficient k, double scalePercent);

// The preview size of a photo of the given size, for a preview box of side `box`.
tagSIZE PreviewSize(int width, int height, int box);

}  // namespace stitchkit
