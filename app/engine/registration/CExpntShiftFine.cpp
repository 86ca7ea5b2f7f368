// The magnification search's fine stage, on copies of about 160 pixels.
#include <algorithm>
#include <memory>

#include "geometry/CGmtyAffine.h"
#include "geometry/CTwoPointList.h"
#include "registration/CExpntShift.h"

int CExpntShift::GetExpntFine(CGeometry* geometry, CTwoPointList* list)
{
    const CSize fstDib = DibSize(m_pDibFst);
    const CSize sndDib = DibSize(m_pDibSnd);
    const int longest = std::max({fstDib.cx, fstDib.cy, sndDib.cx, sndDib.cy});
    // The longest side of either image sets one shared scale: 640 pixels give s = 4, so a search
    // size of 640 by 480 becomes 160 by 120. The floor of 1 keeps smaller images from being
    // enlarged.
    const double s = std::max(1.0, longest / 160.0);
    const CSize size = *m_pSize;
    *m_pSize = CSize(static_cast<int>(size.cx / s), static_cast<int>(size.cy / s));
    const CSize fst = ReduceSize(fstDib, s, fstDib);
    const CSize snd = ReduceSize(sndDib, s, sndDib);

    if (IsScan())
        geometry->SetDimensions(snd, snd, fst, 4);
    else
        geometry->SetDimensions(*m_pSize, m_pdbFocal);

    // These modes take their point pairs from the overlap corners and return before MatchFine.
    if (m_wMode == 2 || m_wMode == 3) {
        AppendOverlapCorners(geometry, list, fst, snd);
        return 0;
    }

    // Holds the reduced sizes by reference, so it must not be kept beyond this call.
    auto fit = [&](const CTwoPointList& cluster) -> std::unique_ptr<CGeometry> {
        auto affine = std::make_unique<CGmtyAffine>();
        SetUpFor(*affine, snd, snd, fst);
        affine->EstParam(cluster, nullptr);
        return affine;
    };
    return MatchFine(geometry, list, fst, s, fit);
}
