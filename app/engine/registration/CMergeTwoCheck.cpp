// The plausibility check of a pair geometry.
#include <algorithm>
#include <cmath>

#include "geometry/CGeometry.h"
#include "geometry/Units.h"
#include "port/RectFunctions.h"
#include "registration/CMergeTwo.h"
#include "registration/FiniteGeometry.h"

// Judges the composed pair geometry by its overlap, its turn and its angle of view; on false the
// callers put ReplaceByNoCoPoints' placement in its stead. A null or non-finite geometry is
// refused before anything is projected with it.
bool CMergeTwo::CheckMergeTwoParam(CGeometry* g) const
{
    if (!g || !IsFiniteGeometry(*g))
        return false;

    const CSize ref = g->GetRefSize();
    const CSize dim = g->GetDimensions();
    const CRect reference(0, 0, ref.cx, ref.cy);
    const CRect image(0, 0, dim.cx, dim.cy);
    CRect mapped;  // stays empty for a mapping without points
    g->GetRectInv(image, &mapped, m_wMapping, 0);
    CRect overlap;
    IntersectRect(&overlap, &reference, &mapped);

    // The overlap must reach a tenth of the narrower (lower) image.
    if (m_wPairDir == 0) {
        // The bound is cut to whole pixels: images 165 and 128 wide need int(12.8) = 12 columns,
        // so 12 pass and 11 fail.
        if (overlap.Width() < int(std::min(ref.cx, dim.cx) * 0.1))
            return false;
    } else if (overlap.Height() < int(std::min(ref.cy, dim.cy) * 0.1)) {
        return false;
    }

    const double limit = DEGtoRAD(120);
    if (std::fabs(g->GetParamAt(0)) > limit || std::fabs(g->GetParamAt(1)) > limit)
        return false;

    CRect view;
    g->GetViewAngle(image, &view, m_wMapping, 0);
    double angleH = 0, angleV = 0;
    g->GetGakaku(&angleH, &angleV);
    const bool tooWide = view.Width() > int(2 * angleH);
    const bool tooHigh = view.Height() > int(2 * angleV);
    // A cylinder is bounded only in the direction named by its case, a sphere in both.
    switch (m_wMapping) {
    case QLDEF_MAP_SPHERE:
        if (tooWide || tooHigh)
            return false;
        break;
    case QLDEF_MAP_VCYLINDER:
        if (tooWide)
            return false;
        break;
    case QLDEF_MAP_HCYLINDER:
        if (tooHigh)
            return false;
        break;
    // A plane is accepted here, so the size limit below does not apply to it.
    case QLDEF_MAP_PLANE:
        return true;
    default:
        break;
    }
    // For a 160 x 120 image the mapped rectangle may reach 800 x 600.
    return mapped.Width() <= 5 * dim.cx && mapped.Height() <= 5 * dim.cy;
}
