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

int CMergeTwo::GetMergeAuto(const int& slot, double* result,
                            QLPROC_PREVIEW_CALLBACK progress, const unsigned short& start,
                            const unsigned short& span, const double* startTransform,
                            const tagRECT& crop)
{
    CParamBox* first = m_ppParamBox[0];
    CParamBox* second = m_ppParamBox[1];
    const unsigned short half = static_cast<unsigned short>(span >> 1);

    CTwoPointList matches;
    CGeometry initial;
    m_evidence = PairEvidence{};
    m_bRefused = false;
    int matched = 0;  // fine matches before the consistent cluster was chosen
    int found = 0;
    CSize searchSize;
    {
        BorrowedDib firstDib(first->m_hDib);
        BorrowedDib secondDib(second->m_hDib);
        if (firstDib.IsEmpty() || secondDib.IsEmpty())
            return QLPROC_ERR_ARGUMENT;
        matches.m_sizeFst = firstDib.Size();
        matches.m_sizeSnd = secondDib.Size();
        if (startTransform)
            AddStartHint(matches, secondDib.Size(), startTransform, IsScan(), m_pdbFocal);

        // The search writes its working size back, the frame its pairs are measured
        // in; the record keeps its own.
        searchSize = first->m_sizeMid;
        std::unique_ptr<CExpntManager> search(
            NewSearch(firstDib.get(), secondDib.get(), &searchSize, QLDEF_AUTO));
        if (!search)
            return QLPROC_ERR_ARGUMENT;
        search->SetProgressCrop(crop);
        found = search->GetExpntList(&initial, &matches, progress, start, half, nullptr);
        if (static_cast<unsigned>(found) > 1)
            return found;
        if (search->m_pHistList)
            matched = int(search->m_pHistList->GetCount());
    }

    const unsigned short position = static_cast<unsigned short>(start + half);
    if (progress && !progress(position, 0, 0, nullptr, crop, 0, 0, 0, 0))
        return QLPROC_ERR_CANCELLED;

    CGeometry local;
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

    // Joining a pair at a made-up placement would report a panorama that is none: the
    // registration's own evidence decides whether the two overlap at all.
    m_evidence.defaultPlacement = found != 0 || !plausible || matches.GetCount() < 3;
    MeasureMatches(matches, matched, &m_evidence);
    MeasurePlacement(local, local.GetDimensions(), local.GetDimensions(), m_wPairDir,
                     &m_evidence);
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
        matches.CreateMoveSndList(0, &initial, &warp, 3);
    }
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
