// The fine stage that both alignment searches share.
#include <memory>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "port/RectFunctions.h"
#include "registration/CAnalysis.h"
#include "registration/CExpntManager.h"
#include "registration/CProcImage.h"
#include "registration/CTmpltMatchFine.h"
#include "registration/Tunables.h"

int CExpntManager::MatchFine(CGeometry* geometry, CTwoPointList* list, const CSize& fstSize,
                             double s, const ClusterFit& fit)
{
    // Code 5 is returned before list is touched; both copies have been released by then.
    if (!MakeProcImages(fstSize, s))
        return 5;

    const CSize templateSize(9, 9);
    const CSize range(10, 10);
    const int pairDir = m_wPairDir;
    m_pMatchFine = new CTmpltMatchFine(m_pProcFst, m_pProcSnd, templateSize, pairDir, range);
    m_pMatchFine->GetMatchList(geometry, list);

    CTwoPointList consistent;
    {
        // Flow type 0 compares displacements as (dx, dy), not as length and angle. The analysis
        // borrows list and its destructor resets the marks of the pairs, so this block must end
        // before the assignment below replaces the contents of list.
        CAnalysis analysis(list, HIST_F_R, HIST_F_THETA, 0, pairDir);
        analysis.MakeCluster(0);
        SetHistList(list);
        CTwoPointList dominant;
        dominant = *list;
        // Works on a copy because GetClusterAt deletes outliers from the list it is given; the
        // selection below still needs the full list. Without a cluster the copy stays whole.
        analysis.GetClusterAt(HIST_F_SPIN, HIST_F_R, HIST_F_THETA, &dominant);

        // Across the seam the geometry is surer than along it.
        ClusterTolerances tolerances{double(HIST_F_R), double(HIST_F_THETA),
                                     m_wPairDir == 0 ? RANGE3 : RANGE4,
                                     m_wPairDir == 0 ? RANGE4 : RANGE3};
        SelectConsistentCluster(*list, analysis, analysis.m_nCluster, tolerances, fit,
                                dominant, &consistent);
        // Clusters and history copy are renewed from the full match list, before it is narrowed to
        // the consistent pairs.
        analysis.MakeCluster(0);
        SetHistList(list);
    }
    *list = consistent;

    delete m_pMatchFine;
    m_pMatchFine = nullptr;
    return 0;
}

void CExpntManager::AppendOverlapCorners(CGeometry* geometry, CTwoPointList* list,
                                         const CSize& fstSize, const CSize& sndSize)
{
    CRect first(0, 0, fstSize.cx, fstSize.cy);
    CRect back;
    // Carries the second image's rectangle back into first-image coordinates so the two can be
    // intersected. For a 400 x 300 first image and a result spanning (300, 10) to (700, 310), the
    // overlap runs from (300, 10) to (400, 300).
    geometry->GetRectInv(CRect(0, 0, sndSize.cx, sndSize.cy), &back, MAPPING_PLANE,
                         SIDE_PLAIN);
    CRect overlap;
    IntersectRect(&overlap, &first, &back);
    const CPoint corners[4] = {CPoint(overlap.left, overlap.top),
                               CPoint(overlap.left, overlap.bottom),
                               CPoint(overlap.right, overlap.top),
                               CPoint(overlap.right, overlap.bottom)};
    // Four pairs are appended whatever the overlap's size, after those already in the list.
    for (const CPoint& corner : corners) {
        auto* pair = new CTwoPoint<int>;
        pair->m_ptFst = corner;
        pair->m_ptSnd = corner;
        list->AddTail(pair);
    }
}
