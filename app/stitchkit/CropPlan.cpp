#include "CropPlan.h"

#include <algorithm>
#include <cstdint>

#include "FractionScale.h"

namespace stitchkit {

namespace {

int Width(const tagRECT& r) { return r.right - r.left; }
int Height(const tagRECT& r) { return r.bottom - r.top; }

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
    if (width > height)
        return tagSIZE{box, int(float(box) * float(height) / float(width))};
    return tagSIZE{int(float(box) * float(width) / float(height)), box};
}

int SaveSide(int length, double scalePercent)
{
    return std::max(kSmallestSaveSide, int(length * scalePercent / 100.0));
}

tagSIZE SaveSize(int width, int height, double scalePercent)
{
    return tagSIZE{SaveSide(width, scalePercent), SaveSide(height, scalePercent)};
}

bool CropFitsSave(const tagRECT& crop, double scalePercent)
{
    return int(Width(crop) * scalePercent / 100) >= kSmallestSaveSide &&
           int(Height(crop) * scalePercent / 100) >= kSmallestSaveSide;
}

tagSIZE CutSize(const PreviewResult& preview, Coefficient k)
{
    const int cutWidth = preview.leftCut < preview.rightCut
                             ? MidToOrg(int(preview.rightCut) - int(preview.leftCut), k)
                             : int(preview.width);
    return tagSIZE{cutWidth, int(preview.height)};
}

tagRECT DefaultCrop(const tagRECT& crop, tagSIZE cut, double scalePercent)
{
    return CropFitsSave(crop, scalePercent) ? crop : tagRECT{0, 0, cut.cx, cut.cy};
}

RenderRequest PlanRender(const PreviewResult& preview, Coefficient k, double scalePercent)
{
    const tagRECT engineCrop = MiddleToOriginal(preview.crop, k, int(preview.width), int(preview.height));
    const tagRECT crop = DefaultCrop(engineCrop, CutSize(preview, k), scalePercent);

    RenderRequest request;
    request.size = SaveSize(Width(crop), Height(crop), scalePercent);
    request.middleRect = OriginalToMiddle(crop, k);
    // The rendered area takes the output's aspect ratio.
    tagRECT& m = request.middleRect;
    m.bottom = m.top + int(int64_t(Width(m)) * request.size.cy / request.size.cx);
    return request;
}

}  // namespace stitchkit
