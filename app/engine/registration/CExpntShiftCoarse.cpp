// The magnification search's coarse stage: matching on copies of about 80 pixels,
// scoring trial magnifications, the automatic vote and the explicit search of a joint.
#include <algorithm>
#include <map>
#include <memory>

#include "geometry/CGmtyAffine.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "qlproc.h"
#include "registration/CAnalysis.h"
#include "registration/CExpntShift.h"
#include "registration/CProcImage.h"
#include "registration/CTmpltMatchFstBase.h"
#include "registration/CTmpltMatchSndBase.h"
#include "registration/ReplacePairs.h"
#include "registration/SearchChoices.h"
#include "registration/Tunables.h"

namespace {

// Shares the int of a magnification step in percent, so it must lie far outside the steps the vote
// can return.
constexpr int kCancelledStep = 10000;

}  // namespace

// Returns 5 when the reduced copies cannot be made, 7 on cancellation and 0 otherwise. A return of
// 0 does not promise a usable magnification, so GetExpntList checks for that itself.
int CExpntShift::GetExpntCoarse(CGeometry* geometry, CTwoPointList* list)
{
    // One factor for both images, from the larger of the two.
    const CSize fstDib = DibSize(m_pDibFst);
    const CSize sndDib = DibSize(m_pDibSnd);
    // Separate factors would change the relative scale that this stage is meant to measure. With
    // longest sides of 1600 and 2400 the shared factor is 30, which brings the larger image to 80
    // pixels and the smaller to about 53.
    const int longest = std::max({fstDib.cx, fstDib.cy, sndDib.cx, sndDib.cy});
    const double s = std::max(1.0, longest / 80.0);
    if (!MakeProcImages(ReduceSize(fstDib, s, fstDib), s))
        return 5;

    if (!list->IsEmpty()) {
        geometry->SetDimensions(CoarseSizeFst(), nullptr);
        // The hint's second point is a displacement in the caller's pixels; the matchers need it
        // in coarse pixels and before they are constructed.
        const CPoint shift = geometry->GetResizePoint(list->m_sizeFst, (*list)[0]->m_ptSnd);
        m_sizeShift = CSize(shift.x, shift.y);
    }

    const CSize templateSize(7, 7);
    const int pairDir = m_wPairDir;
    m_pMatchFst = new CTmpltMatchFstBase(m_pProcFst, m_pProcSnd, templateSize, pairDir,
                                         m_sizeShift);
    m_pMatchSnd = new CTmpltMatchSndBase(m_pProcFst, m_pProcSnd, templateSize, pairDir,
                                         m_sizeShift);

    // A scan takes this branch in joint mode too. ResultMagniTemp then returns the step it was
    // given, 0, so the scale becomes 1.
    if (m_wMode == QLDEF_AUTO || IsScan()) {
        CTwoPointList found;
        int score, clusters;
        const int step = ResultMagniTemp(0, &score, &clusters, &found);
        ReplacePairs(list, found);
        const CSize snd = CoarseSizeSnd();
        SetUpFor(*geometry, snd, snd, CoarseSizeFst());
        // The step is a difference from full size: 5 gives 1.05 and -10 gives 0.9. After a
        // cancellation the value is meaningless, and the return value 7 stops the caller from
        // using it.
        geometry->SetParamAt(0, (step + 100) / 100.0);
        geometry->SetTransform(nullptr);
        DeleteCoarseMatchers();
        return step == kCancelledStep ? 7 : 0;
    }

    // This code is a whole percentage, not a step: 110 means 1.1. A code of 0 means nothing was
    // chosen and puts a magnification of 0 in the geometry, which GetExpntList answers with the
    // plain shift.
    const int code = SearchJointMagnification(list);
    MAG = code;
    DeleteCoarseMatchers();
    geometry->SetDimensions(CoarseSizeFst(), nullptr);
    geometry->SetParamAt(0, code / 100.0);
    geometry->SetTransform(nullptr);
    return 0;
}

int CExpntShift::ResultMagniTemp(const int& magnification, int* score, int* clusters,
                                 CTwoPointList* list)
{
    const bool automatic = m_wMode == QLDEF_AUTO;
    const CSize fst = CoarseSizeFst();
    const CSize snd = CoarseSizeSnd();
    const double scale = magnification / 100.0 + 1.0;

    CGmtyAffine first;
    SetUpFor(first, fst, fst, fst);
    first.SetParamAt(0, scale);
    first.SetTransform(nullptr);
    m_pMatchFst->GetMatchList(&first, list);

    // Leaves before score and clusters are written, so a caller must not read them after a
    // cancellation.
    if (automatic && !ReportAt(1, false))
        return kCancelledStep;

    // The second image's templates are scaled the other way.
    CGmtyAffine second;
    SetUpFor(second, snd, snd, snd);
    // Mirrors the scale about 1, so 1.1 becomes 0.9. That is close to the true inverse, 0.909,
    // only while the steps are small.
    second.SetParamAt(0, 2.0 - scale);
    second.SetTransform(nullptr);
    if (automatic)
        m_pMatchSnd->GetMatchList(&second, list);

    // Taken before ReduceToDominant receives the list. Pairs in direction count in both terms,
    // unlike in the roll score: with 40 pairs, 20 dominant and 30 in direction, the result is 125
    // + 75 = 200.
    const int n = list->GetCount();
    CAnalysis analysis(list, HIST_C_R, HIST_C_THETA, 1, m_wPairDir);
    CTwoPointList dominant;
    const int inDirection = ReduceToDominant(list, analysis, &dominant);

    *score = n == 0 ? 0
                    : static_cast<int>(double(inDirection + dominant.GetCount()) / n * 100.0) +
                          static_cast<int>(double(inDirection) / n * 100.0);
    *clusters = analysis.m_nCluster;

    // A joint's pairs are returned unscaled; GetExpntList applies the magnification to them
    // afterwards.
    if (!automatic) {
        ReplacePairs(list, dominant);
        return magnification;
    }
    return VoteMagnification(list, analysis, dominant);
}

int CExpntShift::VoteMagnification(CTwoPointList* list, CAnalysis& analysis,
                                   const CTwoPointList& dominant)
{
    const CSize fst = CoarseSizeFst();
    const CSize snd = CoarseSizeSnd();

    CTwoPointList consistent;
    const ClusterTolerances tolerances{double(HIST_C_R), double(HIST_C_THETA), RANGE1, RANGE2};
    auto fit = [&](const CTwoPointList& cluster) -> std::unique_ptr<CGeometry> {
        auto affine = std::make_unique<CGmtyAffine>();
        SetUpFor(*affine, snd, snd, fst);
        affine->EstParam(cluster, nullptr);
        return affine;
    };
    // The geometry returned is not needed here. The call serves to fill the consistent pairs, on
    // which all the trials below are measured.
    SelectConsistentCluster(*list, analysis, analysis.m_nCluster, tolerances, fit, dominant,
                            &consistent);
    analysis.MakeCluster(0);
    SetHistList(list);

    // A trial scale is right when undoing it leaves the displacements one direction.
    double variances[kVoteSteps];
    for (int i = 0; i < kVoteSteps; ++i) {
        CGmtyAffine trial;
        SetUpFor(trial, snd, snd, fst);
        // Only the scale is set, with no shift fitted, because the spread of directions is what is
        // compared.
        trial.SetParamAt(0, VoteStep(i) / 100.0 + 1.0);
        trial.SetTransform(nullptr);
        CTwoPointList moved;
        // Each step scales a fresh copy of the second points, so the trials do not build on one
        // another.
        consistent.CreateMoveSndList(0, &trial, &moved, MAPPING_PLANE);
        double spread = 0.0;
        variances[i] = 0.0;
        analysis.GetBunsan(moved, &spread, &variances[i], m_wPairDir);
    }
    // The list becomes the consistent pairs whichever step wins.
    ReplacePairs(list, consistent);
    return MagnificationVoteWinner(variances);
}

int CExpntShift::SearchJointMagnification(CTwoPointList* list)
{
    std::map<int, std::unique_ptr<CTwoPointList>> trials;
    std::map<int, int> scores;
    // The trials are at scales 1, 1.1 and 0.9. Scans never get here, because GetExpntCoarse sends
    // them through the single trial.
    for (int step : {0, 10, -10}) {
        auto pairs = std::make_unique<CTwoPointList>();
        pairs->m_sizeFst = list->m_sizeFst;
        pairs->m_sizeSnd = list->m_sizeSnd;
        int clusters = 0;
        ResultMagniTemp(step, &scores[step], &clusters, pairs.get());
        trials[step] = std::move(pairs);
    }
    // Taking 100 from the code gives back the key of its trial: 110 leads to 10 and 90 to -10. A
    // code other than 0, 90, 100 or 110 would find no stored list. With 0 the caller's list is
    // left as it was.
    const int code = ExplicitMagnificationCode(scores[0], scores[10], scores[-10]);
    if (code != 0)
        ReplacePairs(list, *trials[code - 100]);
    return code;
}
