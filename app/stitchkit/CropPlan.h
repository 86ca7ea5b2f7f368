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

// The smallest side a saved panorama has, whatever the scale.
constexpr int kSmallestSaveSide = 100;

// One side of a save: the full-size length at the scale, never below the smallest side.
int SaveSide(int length, double scalePercent);
tagSIZE SaveSize(int width, int height, double scalePercent);
// Whether a full-size crop, scaled, still reaches the smallest side both ways.
bool CropFitsSave(const tagRECT& crop, double scalePercent);
// The full-size panorama between the cut positions; all of it when there are no cuts.
tagSIZE CutSize(const PreviewResult& preview, Coefficient k);
// The default crop: the engine's full-size crop, unless it is too small to save at the
// scale; then the whole cut panorama.
tagRECT DefaultCrop(const tagRECT& crop, tagSIZE cut, double scalePercent);

struct RenderRequest {
    tagRECT middleRect;  // the area to render, preview pixels
    tagSIZE size;        // the output in pixels
};

// The default crop at the given scale, its output size and the area the engine renders.
RenderRequest PlanRender(const PreviewResult& preview, Coefficient k, double scalePercent);

// The preview size of a photo of the given size, for a preview box of side `box`.
tagSIZE PreviewSize(int width, int height, int box);

}  // namespace stitchkit
