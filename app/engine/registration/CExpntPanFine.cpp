// The roll search's fine stage, on copies of about 160 pixels.
#include <algorithm>
#include <memory>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "registration/CExpntPan.h"
#include "registration/CProcImage.h"

int CExpntPan::GetExpntFine(CGeometry* geometry, CTwoPointList* list)
{
    // A copy, because the caller's size is overwritten below while the factor must come from the
    // old one. For 1600 by 1200 the factor is 10 and the fine size 160 by 120.
    const CSize size = *m_pSize;
    const double s = std::max(1.0, std::max(size.cx, size.cy) / 160.0);
    const CSize fine(static_cast<int>(size.cx / s), static_cast<int>(size.cy / s));
    *m_pSize = fine;
    geometry->SetDimensions(fine, m_pdbFocal);

    // These modes already have their geometry from the user's pairs, so no matching is done.
    if (m_wMode == 2 || m_wMode == 3) {
        AppendOverlapCorners(geometry, list, fine, fine);
        return 0;
    }

    const double* focal = m_pdbFocal;
    // The image size is read when the function is called, so the reduced copies must exist by
    // then.
    auto fit = [this, focal](const CTwoPointList& cluster) -> std::unique_ptr<CGeometry> {
        auto g = std::make_unique<CGeometry>(CSize(m_pProcFst->m_nWidth, m_pProcFst->m_nHeight),
                                             focal);
        g->EstParam(cluster, nullptr);
        return g;
    };
    return MatchFine(geometry, list, fine, s, fit);
}
