// The roll search's coarse stage: matching on copies of about 80 pixels, scoring trial
// rolls, the automatic roll vote and the explicit search of a user's joint.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "geometry/CGmtyAffine.h"
#include "geometry/CGmtyRole.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "geometry/Units.h"
#include "port/RectFunctions.h"
#include "qlproc.h"
#include "registration/CAnalysis.h"
#include "registration/CExpntPan.h"
#include "registration/CProcImage.h"
#include "registration/CTmpltMatchFstBase.h"
#include "registration/CTmpltMatchSndBase.h"
#include "registration/ReplacePairs.h"
#include "registration/SearchChoices.h"
#include "registration/Tunables.h"

namespace {

// The marker travels in the same int as a roll in degrees, so it must stay outside the rolls the
// vote can return.
constexpr int kCancelledRoll = 360;

}  // namespace

// Returns 5 when the reduced copies cannot be made, 7 when the callback cancelled and 0 otherwise.
// The roll goes into parameter 2 of the geometry and the pairs into the list.
int CExpntPan::GetExpntCoarse(CGeometry* geometry, CTwoPointList* list)
{
    const CSize size = *m_pSize;
    // The longer side sets the factor: 1600 by 1200 gives 20 and copies of 80 by 60. The floor of
    // 1 keeps a smaller image, say 64 by 48, from being enlarged.
    const double s = std::max(1.0, std::max(size.cx, size.cy) / 80.0);
    const CSize coarse(static_cast<int>(size.cx / s), static_cast<int>(size.cy / s));
    if (!MakeProcImages(coarse, s))
        return 5;

    int t = 7;
    if (!list->IsEmpty()) {
        // The hint pair holds (0, 0) and the displacement in the caller's pixels.
        geometry->SetDimensions(coarse, m_pdbFocal);
        // The second point is a displacement rather than a position, and it is rescaled here from
        // the caller's pixels to those of the coarse copy.
        const CPoint shift = geometry->GetResizePoint(list->m_sizeFst, (*list)[0]->m_ptSnd);
        m_sizeShift = CSize(shift.x, shift.y);
        const CRect whole(0, 0, coarse.cx, coarse.cy);
        const CRect moved(shift.x, shift.y, shift.x + coarse.cx, shift.y + coarse.cy);
        CRect overlap;
        IntersectRect(&overlap, &whole, &moved);
        // A template wider than the expected overlap could not fit inside it. With a coarse width
        // of 80 and a shift of 74, the overlap and so the template are 6 pixels; from 10 pixels of
        // overlap upwards the template stays at 9.
        const int extent = m_wPairDir == 0 ? overlap.Width() : overlap.Height();
        t = extent < 10 ? extent : 9;
    }

    const int pairDir = m_wPairDir;
    // The matchers take m_sizeShift at construction, so the hint must have been converted before
    // this point.
    m_pMatchFst = new CTmpltMatchFstBase(m_pProcFst, m_pProcSnd, CSize(t, t), pairDir,
                                         m_sizeShift);
    m_pMatchSnd = new CTmpltMatchSndBase(m_pProcFst, m_pProcSnd, CSize(t, t), pairDir,
                                         m_sizeShift);

    double angle;
    if (m_wMode == QLDEF_AUTO) {
        CTwoPointList found;
        int score, clusters;
        // Automatic matching runs a single trial at 0 degrees, and the roll comes from the vote
        // inside it. The pairs go to a fresh list so that the hint is not counted as a match.
        angle = ResultRoleTemp(0, &score, &clusters, &found);
        ReplacePairs(list, found);
    } else {
        angle = SearchJointRoll(list);
        ROLE = static_cast<int>(angle);
    }

    geometry->SetDimensions(CSize(m_pProcFst->m_nWidth, m_pProcFst->m_nHeight), m_pdbFocal);
    // After a cancellation this stores 360 degrees, but the return value 7 makes GetExpntList
    // leave before reading it.
    geometry->SetParamAt(2, DEGtoRAD(angle));
    geometry->SetTransform(nullptr);
    DeleteCoarseMatchers();
    return angle == kCancelledRoll ? 7 : 0;
}

int CExpntPan::ResultRoleTemp(const int& angle, int* score, int* clusters, CTwoPointList* list)
{
    const CSize size(m_pProcFst->m_nWidth, m_pProcFst->m_nHeight);
    const bool automatic = m_wMode == QLDEF_AUTO;

    CGmtyRole first(size, m_pdbFocal);
    first.SetParamAt(2, DEGtoRAD(angle));
    first.SetTransform(nullptr);
    m_pMatchFst->GetMatchList(&first, list);

    // Joint trials never report here, so only automatic matching can be cancelled at this point.
    // The score and cluster outputs are then still unwritten and must not be read.
    if (automatic && !ReportAt(1, true))
        return kCancelledRoll;

    // The second image's templates turn the other way, so that the pairs of both
    // matchers relate the same two frames.
    CGmtyRole second(size, m_pdbFocal);
    second.SetParamAt(2, DEGtoRAD(-angle));
    second.SetTransform(nullptr);
    if (automatic)
        m_pMatchSnd->GetMatchList(&second, list);

    // Counted before ReduceToDominant gets the list, so both shares refer to all matched pairs.
    // With 30 pairs, 20 dominant and 25 in direction, the score is 66 + 83 = 149; an empty list
    // scores 0 instead of dividing by zero.
    const int n = list->GetCount();
    CAnalysis analysis(list, HIST_C_R, HIST_C_THETA, 1, m_wPairDir);
    CTwoPointList dominant;
    const int inDirection = ReduceToDominant(list, analysis, &dominant);

    // Each share is truncated on its own, after the quotient is formed in double.
    *score = n == 0 ? 0
                    : static_cast<int>(double(dominant.GetCount()) / n * 100.0) +
                          static_cast<int>(double(inDirection) / n * 100.0);
    *clusters = analysis.m_nCluster;

    if (!automatic) {
        // The trial's roll is applied to the first points before a joint's pairs are kept. The
        // automatic path has no such step, its one trial being at 0 degrees.
        dominant.MoveFstList(0, &first);
        ReplacePairs(list, dominant);
        return angle;
    }
    return VoteRoll(list, analysis, dominant);
}

int CExpntPan::VoteRoll(CTwoPointList* list, CAnalysis& analysis, const CTwoPointList& dominant)
{
    const CSize size(m_pProcFst->m_nWidth, m_pProcFst->m_nHeight);

    CTwoPointList consistent;
    const ClusterTolerances tolerances{double(HIST_C_R), double(HIST_C_THETA), RANGE1, RANGE2};
    // With the scale fixed at 1, a cluster can be explained only by a roll and a shift. The cast
    // to CGmtyAffine below depends on this function creating that type.
    auto fit = [&size](const CTwoPointList& cluster) -> std::unique_ptr<CGeometry> {
        auto affine = std::make_unique<CGmtyAffine>(size);
        affine->EstParamFixMag(cluster, 1.0);
        return affine;
    };
    std::unique_ptr<CGeometry> best = SelectConsistentCluster(
        *list, analysis, analysis.m_nCluster, tolerances, fit, dominant, &consistent);
    double clusterRoll = 0.0;
    // When no cluster qualifies the roll stays 0, and a small winner of the vote then gets no
    // support from it.
    if (best) {
        const double* p = static_cast<CGmtyAffine*>(best.get())->GetAffine();
        // Dividing by the length of (p[0], p[1]) leaves the sine of the roll whatever the scale.
        // Values of 0.985 and 0.174 give about 10 degrees.
        clusterRoll = RADtoDEG(std::asin(p[1] / std::sqrt(p[0] * p[0] + p[1] * p[1])));
    }
    // The regrouping comes after the selection above, which works with the clusters as they stood
    // when it was called.
    analysis.MakeCluster(0);
    SetHistList(list);

    // A trial roll is right when undoing it leaves the pairs one common shift.
    int votes[kVoteSteps];
    for (int i = 0; i < kVoteSteps; ++i) {
        CGmtyAffine trial(size);
        // Each trial fixes the scale and the opposite of the step's roll, so only the shift adapts
        // to the pairs. The consistent pairs stay unchanged, and every step starts from the same
        // points.
        trial.EstParamFixMagRole(consistent, 1.0, DEGtoRAD(-VoteStep(i)));
        CTwoPointList moved;
        consistent.CreateMoveSndList(0, &trial, &moved, MAPPING_PLANE);
        CAnalysis shifts(&moved, HIST_C_R, HIST_C_THETA, 0, m_wPairDir);
        shifts.MakeCluster(0);
        shifts.GetClusterAt(HIST_C_SPIN, HIST_C_R, HIST_C_THETA, &moved);
        votes[i] = shifts.PntCntInCluster(0, 0, 2.0);
    }
    // A winner of 5 degrees outside a grid becomes 0 if the cluster shows 3 degrees, and is kept
    // if it shows 9. A winner of 10 or more either way needs no support.
    const int winner = RollVoteWinner(votes);

    // Small rolls are believed only in a grid, or when the best cluster shows one too.
    const bool keep = m_wMergeDir == QLDEF_2DIM || std::abs(winner) >= 10 ||
                      std::fabs(clusterRoll) >= 8.0;
    // The consistent pairs replace the list even when the roll itself is rejected.
    ReplacePairs(list, consistent);
    return keep ? winner : 0;
}

double CExpntPan::SearchJointRoll(CTwoPointList* list)
{
    // Keeps the pairs of every angle tried, so the chosen trial need not be matched again.
    std::map<int, std::unique_ptr<CTwoPointList>> trials;
    auto score = [&](int angle) {
        auto pairs = std::make_unique<CTwoPointList>();
        pairs->m_sizeFst = list->m_sizeFst;
        pairs->m_sizeSnd = list->m_sizeSnd;
        int s = 0, clusters = 0;
        ResultRoleTemp(angle, &s, &clusters, pairs.get());
        trials[angle] = std::move(pairs);
        return s;
    };
    int listAngle = 0;
    // The angle returned and the angle whose list is taken are separate results. listAngle must be
    // one that was scored: looking up another key would insert a null pointer, which the next line
    // dereferences.
    const double angle = ExplicitRollSearch(score, m_wMergeDir == QLDEF_2DIM, &listAngle);
    ReplacePairs(list, *trials[listAngle]);
    return angle;
}
