/*
 * Works out which part of a panorama to render and at what size, starting from a crop given in the
 * reduced middle size. PlanRender enlarges the crop to full size, replaces it if the output would
 * be too small, sizes the output by percentage and reduces the crop again for the request. The
 * coefficient is middle size over full size.
 */
#include "CropPlan.h"

#include <algorithm>
#include <cstdint>

namespace qlstitch {

namespace {

const int kSmallestOutput = 100;

int Width(const tagRECT& r) { return r.right - r.left; }
int Height(const tagRECT& r) { return r.bottom - r.top; }

// Converts to full size, then shifts (never shrinks) the rectangle into the panorama.
tagRECT MiddleToOriginal(const tagRECT& mid, Coefficient k, int W, int H)
{
    tagRECT r;
    r.left = MidToOrg(mid.left, k);
    r.top = MidToOrg(mid.top, k);
    // The length is converted, not the right edge, so the rounding in MidToOrg affects width and
    // position separately.
    r.right = r.left + MidToOrg(Width(mid), k);
    r.bottom = r.top + MidToOrg(Height(mid), k);
    if (r.left < 0) {
        r.right -= r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        r.bottom -= r.top;
        r.top = 0;
    }
    if (r.right > W) {
        r.left -= r.right - W;
        r.right = W;
    }
    if (r.bottom > H) {
        r.top -= r.bottom - H;
        r.bottom = H;
    }
    // A rectangle wider than the panorama is cut here: with W = 100, 0..120 was shifted to
    // -20..100 and becomes 0..100.
    r.left = std::max<int32_t>(r.left, 0);
    r.top = std::max<int32_t>(r.top, 0);
    return r;
}

tagRECT OriginalToMiddle(const tagRECT& org, Coefficient k)
{
    tagRECT r;
    r.left = OrgToMid(org.left, k);
    r.top = OrgToMid(org.top, k);
    r.right = r.left + OrgToMid(Width(org), k);
    r.bottom = r.top + OrgToMid(Height(org), k);
    return r;
}

int Scaled(int length, double percent)
{
    return std::max(kSmallestOutput, int(length * percent / 100.0));
}

}  // namespace

int OrgToMid(int x, Coefficient k)
{
    // Adds one unless the ratio is whole, even where the division is exact: at 1/4, 100 gives 26,
    // and MidToOrg turns 26 into 104. The 64-bit product keeps large panoramas from overflowing.
    return int(int64_t(x) * k.numerator / k.denominator) + (k.numerator % k.denominator ? 1 : 0);
}

int MidToOrg(int x, Coefficient k)
{
    return int(int64_t(x) * k.denominator / k.numerator) + (k.denominator % k.numerator ? 1 : 0);
}

tagSIZE PreviewSize(int width, int height, int box)
{
    // The longer side fills the box: 3000 x 1500 in a box of 300 gives 300 x 150. A square takes
    // the second return.
    if (width > height)
        return tagSIZE{box, int(float(box) * float(height) / float(width))};
    return tagSIZE{int(float(box) * float(width) / float(height)), box};
}

RenderRequest PlanRender(const PreviewResult& preview, Coefficient k, double scalePercent)
{
    const int W = int(preview.width), H = int(preview.height);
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
    // Scaled truncates and raises each side separately, so the height is derived again from the
    // output: a middle width of 300 for 1000 x 500 gives 150. Top and left stay put.
    m.bottom = m.top + int(int64_t(Width(m)) * request.size.cy / request.size.cx);
    return request;
}

}  // namespace qlstitch
