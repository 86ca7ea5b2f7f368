// CMergeTwo: registers one image (the pair's record [1]) against a neighbour that is
// already placed (record [0]). It finds where the second image lies relative to the
// first (the pair geometry), automatically by template matching or from the user's
// corresponding points, checks it, and writes it into both records together with the
// second image's whole-panorama geometry, the seam, the boundary points, the match,
// warp and colour point lists and the colour tables.
//
// One object serves one merge pass; Initialize re-targets it from pair to pair. The
// records, their DIBs and the focal length are borrowed from the stitch manager.
#pragma once

#include "dib/PreviewCallback.h"
#include "port/CObject.h"
#include "port/PointTypes.h"
#include "qlproc.h"
#include "registration/PairEvidence.h"
#include "registration/PairSecondLook.h"

class CDib;
class CExpntManager;
class CGeometry;
class CProcImage;
class CParamBox;
class CTwoPointList;
struct LocalModelRules;
struct PairSearchInputs;
struct PairSearchOutcome;

class CMergeTwo : public CObject {
public:
    CMergeTwo();
    // Merge direction and the largest roll (degrees) a local fit may keep.
    CMergeTwo(const unsigned short& mergeDir, const double& maxRole);
    // Merge direction and pair direction, for the seam-only update.
    CMergeTwo(const unsigned short& mergeDir, const unsigned short& pairDir);
    ~CMergeTwo() override;

    CMergeTwo(const CMergeTwo&) = delete;
    CMergeTwo& operator=(const CMergeTwo&) = delete;

    void Initialize(CParamBox** pair, const unsigned short& pairDir, const double* focal,
                    const unsigned short& shootingMode, const unsigned short& mapping,
                    const CSize& sizeOrg, const CSize& sizeMid);

    // Stores a pair geometry into both records and derives the second image's whole
    // geometry. Changes the given geometry for the closing pair of a 360-degree row and
    // in scan mode.
    void SetMergeTwoParam(CParamBox** pair, CGeometry* geometry, const int& slot);

    // Automatic registration. result receives the three rotation angles (radians) and
    // three zeros. 0, 6 (cannot be fitted), 7 (cancelled) or the search's code. crop is
    // the current panorama's, which the progress calls report. A search made ahead
    // for the same inputs, without a start transform, stands in for the search: its
    // progress reports are made here, and its outcome is taken over.
    int GetMergeAuto(const int& slot, double* result, QLPROC_PREVIEW_CALLBACK progress,
                     const unsigned short& start, const unsigned short& span,
                     const double* startTransform, const tagRECT& crop = {0, 0, 0, 0},
                     PairSearchOutcome* ahead = nullptr);
    // What the automatic search of the pair set up by Initialize reads.
    PairSearchInputs SearchInputs() const;
    // That search without a start transform, its progress reports logged in the
    // outcome, and the second look at the geometry it gives when the pair is joined.
    // Reads only what SearchInputs names (and the registrar's own settings) and writes
    // nothing of the records, so that searches of different pairs may run at once.
    void SearchAhead(PairSearchOutcome* outcome) const;

    // Registration from the user's corresponding points: joint kind 1 (the first pair,
    // then matched pairs), 2 (all pairs), 3 (the first pair, shift only). 0, 6, 7, 10
    // (a rotation above 40 degrees) or the search's code.
    int GetMergeModify(const int& slot, const unsigned short& kind,
                       const tagTWO_POINTS_PACK* pack, QLPROC_PROGRESS_CALLBACK progress,
                       const unsigned short& start, const unsigned short& span,
                       double* result);

    // Whether a pair geometry is plausible: overlap, angles, spread and size.
    bool CheckMergeTwoParam(CGeometry* geometry) const;

    // Seam, boundary points and (with the flag) match points and colour tables of the
    // pair. False, touching nothing, when the images do not overlap.
    bool AdjustMergeTwoImg(CParamBox** pair, const int& slot, const signed char& update);
    // The second record's boundary along a given seam (first-image pixels). Reads only
    // the pair and merge directions.
    bool AdjustMergeTwoImg(CParamBox* record, CGeometry* geometry, const int& seam);

    // Empties the list and fills it with pairs on three lines around the seam.
    void SetUseOptimizePoint(const int& seam, CGeometry* geometry, CTwoPointList* list);

    CParamBox** m_ppParamBox;
    unsigned short m_wPairDir;       // 0 second image to the right, 1 below
    unsigned short m_wShootingMode;  // 0 panning, 1 parallel shift, 2 scan
    unsigned short m_wMapping;
    CSize m_sizeOrg;
    CSize m_sizeMid;  // in scan mode the base size whose diagonal is the unit length
    unsigned short m_wMergeDir;
    double m_dbMaxRole;
    const double* m_pdbFocal;
    // What the last automatic registration found; a pair it does not show as
    // neighbours is refused with 6 and the records are left as they were, unless
    // m_bKeepRefused asks for it to be placed where the arrangement puts it.
    PairEvidence m_evidence;
    bool m_bKeepRefused = false;
    bool m_bRefused = false;  // the last automatic registration's evidence refused the pair

private:
    bool IsScan() const;
    bool IsByColumn() const;
    // A search object for the shooting mode; null for an unknown mode.
    CExpntManager* NewSearch(CDib* first, CDib* second, CSize* size,
                             const unsigned short& mode) const;
    // The automatic search into `out`: its progress through the callback, or into the
    // outcome's reports when `log` is set.
    void Search(PairSearchOutcome& out, QLPROC_PREVIEW_CALLBACK progress, unsigned short start,
                unsigned short span, const double* startTransform, const tagRECT& crop,
                bool log) const;
    // The pair geometry a search's matches give, replaced by the arrangement's when it
    // is not plausible; returns whether it was.
    bool PlaceSearched(const PairSearchOutcome& searched, CGeometry& local) const;
    // What a search and the geometry placed from it show of the pair.
    PairEvidence EvidenceOf(const PairSearchOutcome& searched, const CGeometry& local,
                            bool plausible) const;
    // The local geometry set up like the initial one (size, focal or scan sizes).
    void SetUpLocal(CGeometry& local, const CGeometry& initial) const;
    // The fit of a row or column of panning shots: a choice between a pan-only, a
    // pan-and-shift and a pan-shift-and-roll model.
    void ChooseLocalModel(CGeometry& local, const CGeometry& initial,
                          const CTwoPointList& list, const LocalModelRules& rules) const;
    // local becomes initial followed by local.
    void ComposeWithInitial(CGeometry& local, const CGeometry& initial) const;
    // The pair geometry found at the search size, looked at again at the records' own
    // image size, and its correction there.
    void SecondLook(const CGeometry& local, PairSecondLook* look) const;
    // The second look's correction taken where the geometry does not already agree and
    // the correction brings the photos closer; returns how far apart the geometry then
    // leaves them (root mean square, pixels of the first photo's full size), -1 where
    // the second look could not tell. `taken` is a second look already taken at this
    // geometry; null takes one.
    double LookAgainAndCorrect(CGeometry& local, const PairSecondLook* taken, FocalFit* focal) const;
    // Matches made between the records' grey copies at `size` around `model` within
    // `range`, those that agree with the correction fitted to them, and that
    // correction; false when too few agree. `found`, unless null, receives every match
    // whose peak lies inside its window, before any fit chose among them.
    bool LookAgain(CProcImage& first, CProcImage& second, const CGeometry& model,
                   const CSize& size, int range, CTwoPointList* consistent,
                   CGeometry* correction, CTwoPointList* found = nullptr) const;
    // The correction of a row's or column's model from matches around it: the pan
    // (tilt), roll and shifts.
    void FitCorrection(CGeometry& correction, const CTwoPointList& list) const;
    void ReplaceByNoCoPoints(CGeometry& geometry, CTwoPointList* list) const;
    void ResizeToRecords(CGeometry& geometry) const;
    // Stores the geometry and adjusts; on failure once more with the
    // no-corresponding-points geometry. False when both fail.
    bool StoreAndAdjust(CGeometry& geometry, const int& slot);
    // The second record's boundary points where the seam meets its edges.
    void SetSecondBoundary(CParamBox* record, CGeometry* first, CGeometry* pair,
                           const int& seam, const CSize& firstSize,
                           const CSize& secondSize) const;
};
