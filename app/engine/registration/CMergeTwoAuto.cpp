// Automatic registration of a pair by template matching.
#include <memory>

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "registration/BorrowedDib.h"
#include "registration/CExpntManager.h"
#include "registration/CMergeTwo.h"
#include "registration/LocalModelRules.h"
#include "registration/PairEvidence.h"
#include "registration/PairSearch.h"

namespace {

int kParallelSet[] = {4, 2, 3, 4, 5};  // roll and the three shifts
int kScanSet[] = {3, 2, 3, 4};         // roll and the two shifts in the sheet
int kRingSet[] = {2, 1, 4};            // pan and vertical shift
int kGridSet[] = {3, 0, 1, 2};         // the three rotations

// The correction of a grid pair's starting rotation. Panning shots differ by a turn of
// the camera, three angles; the projective eight-parameter fit has five more, and over
// an overlap a third of the frame wide its perspective terms take up the matching
// noise and throw the far side of the photograph several pixels off. The fitted small
// angles become the exact rotation: their linearised matrix would also magnify by the
// square root of 1 + angle squared, 0.4 % for the 5 degrees a roll vote may leave over.
void FitGridRotation(CGeometry& local, const CTwoPointList& matches)
{
    local.EstParam(matches, kGridSet);
    local.SetTransform(nullptr);
}

// The hint pair of a start transform: (0, 0) and the displacement of the second
// image's centre.
void AddStartHint(CTwoPointList& list, const CSize& secondSize, const double* transform,
                  bool scan, const double* focal)
{
    CGeometry hint;
    if (scan)
        hint.SetDimensions(secondSize, secondSize, list.m_sizeFst, 4);
    else
        hint.SetDimensions(secondSize, focal);
    hint.SetTransform(transform);
    const CPoint centre(secondSize.cx / 2, secondSize.cy / 2);
    CPoint mapped;
    hint.GetPointInv(centre, &mapped, 3, 0);
    auto* pair = new CTwoPoint<int>;
    pair->m_ptFst = CPoint(0, 0);
    pair->m_ptSnd = mapped - centre;
    list.AddTail(pair);
}

}  // namespace

PairSearchInputs CMergeTwo::SearchInputs() const
{
    PairSearchInputs in;
    const CParamBox* first = m_ppParamBox[0];
    const CParamBox* second = m_ppParamBox[1];
    in.firstDib = first->m_hDib;
    in.secondDib = second->m_hDib;
    // The handles' images as they are now: a handle freed and reused for another image
    // of another size is not taken for the one searched.
    in.firstSize = BorrowedDib(first->m_hDib).Size();
    in.secondSize = BorrowedDib(second->m_hDib).Size();
    in.searchSize = first->m_sizeMid;
    in.pairDir = m_wPairDir;
    in.shootingMode = m_wShootingMode;
    in.mergeDir = m_wMergeDir;
    in.focal = m_pdbFocal ? *m_pdbFocal : 0.0;
    return in;
}

void CMergeTwo::Search(PairSearchOutcome& out, QLPROC_PREVIEW_CALLBACK progress,
                       unsigned short start, unsigned short span, const double* startTransform,
                       const tagRECT& crop, bool log) const
{
    BorrowedDib firstDib(m_ppParamBox[0]->m_hDib);
    BorrowedDib secondDib(m_ppParamBox[1]->m_hDib);
    if (firstDib.IsEmpty() || secondDib.IsEmpty()) {
        out.found = QLPROC_ERR_ARGUMENT;
        return;
    }
    out.matches.m_sizeFst = firstDib.Size();
    out.matches.m_sizeSnd = secondDib.Size();
    if (startTransform)
        AddStartHint(out.matches, secondDib.Size(), startTransform, IsScan(), m_pdbFocal);

    // The search writes its working size back, the frame its pairs are measured in; the
    // record keeps its own.
    out.searchSize = m_ppParamBox[0]->m_sizeMid;
    std::unique_ptr<CExpntManager> search(
        NewSearch(firstDib.get(), secondDib.get(), &out.searchSize, QLDEF_AUTO));
    if (!search) {
        out.found = QLPROC_ERR_ARGUMENT;
        return;
    }
    search->SetProgressCrop(crop);
    if (log)
        search->LogReportsTo(&out.reports);
    out.found = search->GetExpntList(&out.initial, &out.matches, progress, start, span, nullptr);
    if (search->m_pHistList)
        out.matched = int(search->m_pHistList->GetCount());
}

void CMergeTwo::SearchAhead(PairSearchOutcome* outcome) const
{
    outcome->inputs = SearchInputs();
    Search(*outcome, nullptr, 0, 0, nullptr, tagRECT{0, 0, 0, 0}, true);
    if (static_cast<unsigned>(outcome->found) > 1)
        return;
    // The placement is made from the matches alone and the second look reads the same
    // two images and that geometry, so both are taken here too; a refused pair gets no
    // look.
    CGeometry local;
    const bool plausible = PlaceSearched(*outcome, local);
    outcome->placement = local;
    outcome->plausible = plausible;
    outcome->placedMapping = m_wMapping;
    outcome->placed = true;
    if (!IsJoined(EvidenceOf(*outcome, local, plausible)))
        return;
    SecondLook(local, &outcome->look);
    outcome->lookedFrom = local;
    outcome->looked = true;
}

bool CMergeTwo::PlaceSearched(const PairSearchOutcome& searched, CGeometry& local) const
{
    const CTwoPointList& matches = searched.matches;
    const CGeometry& initial = searched.initial;
    SetUpLocal(local, initial);
    if (matches.GetCount() >= 3) {
        if (m_wShootingMode == QLDEF_SHOOT_PAN) {
            if (m_wMergeDir == QLDEF_360)
                local.EstParam2(matches, kRingSet);
            else if (m_wMergeDir == QLDEF_2DIM)
                FitGridRotation(local, matches);
            else
                ChooseLocalModel(local, initial, matches, kAutoModelRules);
        } else {
            local.EstParam(matches, IsScan() ? kScanSet : kParallelSet);
        }
    }
    ComposeWithInitial(local, initial);
    const bool plausible = CheckMergeTwoParam(&local);
    if (!plausible)
        ReplaceByNoCoPoints(local, nullptr);
    return plausible;
}

PairEvidence CMergeTwo::EvidenceOf(const PairSearchOutcome& searched, const CGeometry& local,
                                   bool plausible) const
{
    // Joining a pair at a made-up placement would report a panorama that is none: the
    // registration's own evidence decides whether the two overlap at all.
    PairEvidence evidence;
    evidence.defaultPlacement = searched.found != 0 || !plausible ||
                                searched.matches.GetCount() < 3;
    MeasureMatches(searched.matches, searched.matched, &evidence);
    MeasurePlacement(local, local.GetDimensions(), local.GetDimensions(), m_wPairDir, &evidence);
    return evidence;
}

int CMergeTwo::GetMergeAuto(const int& slot, double* result,
                            QLPROC_PREVIEW_CALLBACK progress, const unsigned short& start,
                            const unsigned short& span, const double* startTransform,
                            const tagRECT& crop, PairSearchOutcome* ahead)
{
    CParamBox* second = m_ppParamBox[1];
    const unsigned short half = static_cast<unsigned short>(span >> 1);

    m_evidence = PairEvidence{};
    m_bRefused = false;
    PairSearchOutcome own;
    PairSearchOutcome* searched = &own;
    if (ahead && !startTransform && ahead->inputs == SearchInputs()) {
        // A report the caller stops ends the search there, as it would have ended it.
        for (const SearchReport& report : ahead->reports)
            if (!ReportSearchProgress(progress, start, half, report, crop))
                return QLPROC_ERR_CANCELLED;
        searched = ahead;
    } else {
        Search(own, progress, start, half, startTransform, crop, false);
    }
    const int found = searched->found;
    if (static_cast<unsigned>(found) > 1)
        return found;
    CTwoPointList& matches = searched->matches;
    CGeometry& initial = searched->initial;
    const CSize searchSize = searched->searchSize;

    const unsigned short position = static_cast<unsigned short>(start + half);
    if (progress && !progress(position, 0, 0, nullptr, crop, 0, 0, 0, 0))
        return QLPROC_ERR_CANCELLED;

    CGeometry local;
    const bool placedAhead =
        searched == ahead && ahead->placed && ahead->placedMapping == m_wMapping;
    if (placedAhead)
        local = ahead->placement;
    const bool plausible = placedAhead ? ahead->plausible : PlaceSearched(*searched, local);
    m_evidence = EvidenceOf(*searched, local, plausible);
    m_bRefused = !IsJoined(m_evidence);
    if (m_bRefused && !m_bKeepRefused)
        return QLPROC_ERR_ARGUMENT;

    CTwoPointList warp;
    // The seam warp rescales the pairs from this frame to its own working size: it must
    // be the frame the pairs were matched in, or no pair lands near the seam and the
    // warp silently never happens.
    warp.m_sizeFst = searchSize;
    warp.m_sizeStep = matches.m_sizeStep;
    if (m_bRefused) {
        // Nothing matched that can be trusted: the arrangement's placement, unwarped, for
        // the user to correct.
        ReplaceByNoCoPoints(local, nullptr);
    } else {
        // The warp's pairs are the search's: they pair points of the two photos, whatever
        // geometry then places them.
        matches.CreateMoveSndList(0, &initial, &warp, 3);
        // The look taken ahead serves where it was taken from this very geometry.
        const bool lookedAhead = searched == ahead && ahead->looked &&
                                 ahead->lookedFrom.SameMapping(local);
        m_evidence.misfit = LookAgainAndCorrect(local, lookedAhead ? &ahead->look : nullptr, &m_evidence.focal);
    }
    second->m_pbNarrowSeam[slot] = !m_bRefused && IsUnfitted(m_evidence);
    second->SetWarpPntList(&warp, slot);

    ResizeToRecords(local);
    if (!StoreAndAdjust(local, slot))
        return QLPROC_ERR_ARGUMENT;

    for (int i = 0; i < 3; ++i) {
        result[i] = local.GetParamAt(i);
        result[i + 3] = 0;
    }
    return QLPROC_OK;
}
