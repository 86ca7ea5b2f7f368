/*
 * Plans the full-size render from a crop chosen on the preview. PlanRender takes the crop to
 * full-size pixels, replaces it with the whole cut panorama if its output would be too small,
 * computes the output size, then converts the area back to preview pixels. The coefficient is
 * preview over full size, so swapping its two parts reverses the direction.
 */
#include "CropPlan.h"

#include <algorithm>
#include <cstdint>

#include "FractionScale.h"

namespace stitchkit {

namespace {

// Serves both as the threshold for dropping a crop and as the floor for each output side.
const int kSmallestOutput = 100;

int Width(const tagRECT& r) { return r.right - r.left; }
int Height(const tagRECT& r) { return r.bottom - r.top; }

int Scaled(int length, double percent)
{
    // Fractions are cut off: 333 at 50 percent gives 166, while 150 gives 75 and is raised to 100.
    return std::max(kSmallestOutput, int(length * percent / 100.0));
}

}  // namespace

int OrgToMid(int x, Coefficient k)
{
    return ScaleByFraction(x, k.numerator, k.denominator);
}

int MidToOrg(int x, Coefficient k)
{
    return ScaleByFraction(x, k.denominator, k.numerator);
}

tagRECT MiddleToOriginal(const tagRECT& mid, Coefficient k, int width, int height)
{
    return ShiftRectInto(ScaleRectByFraction(mid, k.denominator, k.numerator), width, height);
}

tagRECT OriginalToMiddle(const tagRECT& org, Coefficient k)
{
    return ScaleRectByFraction(org, k.numerator, k.denominator);
}

tagSIZE PreviewSize(int width, int height, int box)
{
    // The longer side becomes the box: 3000 x 2000 in a box of 400 gives 400 x 266. A square takes
    // the second branch, and both sides must be above zero.
    if (width > height)
        return tagSIZE{box, int(float(box) * float(height) / float(width))};
    return tagSIZE{int(float(box) * float(width) / float(height)), box};
}

RenderRequest PlanRender(const PreviewResult& preview, Coefficient k, double scalePercent)
{
    const int W = int(preview.width), H = int(preview.height);
    // The cuts are in preview pixels, unlike the width and height above.
    const int L = int(preview.leftCut), R = int(preview.rightCut);

    // The panorama between the cut positions; all of it when there are no cuts.
    int cutWidth = preview.leftCut < preview.rightCut ? MidToOrg(R - L, k) : W;
    int cutHeight = H;

    tagRECT crop = MiddleToOriginal(preview.crop, k, W, H);
    // A crop too small to save falls back to the whole cut panorama.
    if (int(Width(crop) * scalePercent / 100) < kSmallestOutput ||
        int(Height(crop) * scalePercent / 100) < kSmallestOutput)
        crop = tagRECT{0, 0, cutWidth, cutHeight};

    RenderRequest request;
    request.size = tagSIZE{Scaled(Width(crop), scalePercent), Scaled(Height(crop), scalePercent)};
    request.middleRect = OriginalToMiddle(crop, k);
    // The rendered area takes the output's aspect ratio.
    tagRECT& m = request.middleRect;
    // Rounding and the floor of 100 can change the proportions, so the height is derived again: a
    // width of 300 with output 1000 x 500 gives 150. The product is taken in 64 bits to avoid
    // overflow, and the divisor is at least 100.
    m.bottom = m.top + int(int64_t(Width(m)) * request.size.cy / request.size.cx);
    return request;
}

}  // namespace stitchkit
