// The roll search: construction, the entry point by mode, the starting geometry and the
// plain shift used when nothing matched.
#include "registration/CExpntPan.h"

#include "geometry/CGmtyAffine.h"
#include "geometry/CGmtyRole.h"
#include "geometry/CTwoPointList.h"
#include "qlproc.h"
#include "registration/CProcImage.h"

namespace {

// target's transform becomes first * second and its angles their sums; both are read
// before anything is written, so first may be the target itself.
void ComposeRotations(CGeometry* target, const CGeometry& first, const CGeometry& second)
{
    // A matrix product composes the two rotations exactly, while angles about different axes do
    // not simply add. That is why the sums are written after Multiply and no SetTransform(nullptr)
    // follows, which would ask for a matrix built from the sums instead.
    double a[9], b[9], angles[3];
    for (int i = 0; i < 9; ++i) {
        a[i] = first.GetTransform()[i];
        b[i] = second.GetTransform()[i];
    }
    for (int i = 0; i < 3; ++i)
        angles[i] = first.GetParamAt(i) + second.GetParamAt(i);
    target->Multiply(a, b);
    for (int i = 0; i < 3; ++i)
        target->SetParamAt(i, angles[i]);
}

// A roll geometry's fit of tilt and pan alone.
int g_tiltAndPan[3] = {2, 0, 1};

}  // namespace

// GetExpntCoarse and GetExpntFine both dereference m_pSize, so an object built this way cannot run
// them until that pointer is set.
CExpntPan::CExpntPan() : m_pdbFocal(nullptr), m_pSize(nullptr), m_wMergeDir(0) {}

// Both the size and focal pointers are kept, so the caller's variables must outlive the search.
// The base receives the size itself, while m_pSize is the route by which the fine stage writes its
// size back.
CExpntPan::CExpntPan(CDib* first, CDib* second, const int& pairDir, CSize* size,
                     const double* focal, const unsigned short& mode,
                     const unsigned short& mergeDir)
    : CExpntManager(first, second, pairDir, *size, mode), m_pdbFocal(focal), m_pSize(size),
      m_wMergeDir(mergeDir)
{
}

// m_pSize stays null here, which GetNoCoPointsParam tolerates because it uses only the pair
// direction, the merge direction and the focal length.
CExpntPan::CExpntPan(const double* focal, const unsigned short& pairDir,
                     const unsigned short& mergeDir)
    : m_pdbFocal(focal), m_pSize(nullptr), m_wMergeDir(mergeDir)
{
    m_wPairDir = pairDir;
}

CExpntPan::~CExpntPan() = default;

// Modes QLDEF_AUTO and 1 match the images, 2 fits the user's pairs and 3 takes one pair as a
// shift. An early return gives 1 for a plain fallback shift, 6 for an empty list in modes 2 and 3
// or an unknown mode, or the coarse stage's own code, 5 or 7.
int CExpntPan::GetExpntList(CGeometry* geometry, CTwoPointList* list,
                            QLPROC_PREVIEW_CALLBACK progress, const unsigned short& start,
                            const unsigned short& span, const double*)
{
    BeginSearch(progress, start, span);
    CTwoPointList work;
    PrepareWorkList(*list, &work);

    switch (m_wMode) {
    case QLDEF_AUTO:
    case 1: {
        // The coarse stage reads its hint from this list and then puts the matched pairs in its
        // place, so it works on a copy and the caller's pairs survive for the fallback below.
        work = *list;
        CGmtyRole roll;
        int result = GetExpntCoarse(&roll, &work);
        if (result != 0)
            return result;
        // One pair can fix a shift but nothing more, so at least two are needed for a fit.
        // Otherwise the fallback fills the geometry and the fine stage is skipped.
        if (work.GetCount() < 2) {
            CGmtyAffine affine(roll.GetDimensions());
            // Automatic matching passes null and so gets the assumed overlap, while a joint passes
            // its list and gets the shift of its first pair.
            GetNoCoPointsParam(affine, geometry, m_wMode == QLDEF_AUTO ? nullptr : list);
            return 1;
        }
        // Parameter 2 carries the roll in radians, as GetExpntCoarse stored it.
        FitStartingGeometry(geometry, &work, roll.GetParamAt(2));
        break;
    }
    case 2:
        if (list->IsEmpty())
            return 6;
        SetJointGeometry(geometry, list);
        break;
    case 3:
        if (list->IsEmpty())
            return 6;
        SetJointShift(geometry, list);
        break;
    default:
        return 6;
    }
    return FinishWithFine(geometry, list, &work, true);
}

void CExpntPan::FitStartingGeometry(CGeometry* geometry, CTwoPointList* coarse, double roll)
{
    const CSize size(m_pProcFst->m_nWidth, m_pProcFst->m_nHeight);
    CGmtyAffine affine(size);
    CTwoPointList pairs;
    // The fits use this copy, because the roll branch moves the second points of the coarse list
    // itself.
    pairs = *coarse;

    if (m_wMergeDir == QLDEF_360) {
        // With the scale held at 1 and the roll at 0, only the shift is left to fit.
        affine.EstParamFixMagRole(pairs, 1.0, 0.0);
        geometry->SetDimensions(size, m_pdbFocal);
        affine.AffineToTrans3(geometry);
    } else if (m_wMergeDir == QLDEF_2DIM || roll != 0.0) {
        // The similarity only knows the roll; tilt and pan come from a rotation fit to
        // the pairs that remain once the similarity is undone.
        affine.EstParamFixRole(pairs, roll);
        geometry->SetDimensions(size, m_pdbFocal);
        CGmtyRole similarity(size, m_pdbFocal);
        affine.AffineToRole(&similarity);
        // This changes the list the caller passed in, and GetExpntList hands that same list on to
        // FinishWithFine.
        coarse->MoveSndList(1, &similarity);
        CGmtyRole rest(geometry->GetDimensions(), m_pdbFocal);
        // The residual fit leaves out the roll, parameter 2, because the similarity already
        // accounts for it; fitting it again would let both parts claim the same turn.
        rest.EstParam(*coarse, g_tiltAndPan);
        ComposeRotations(geometry, similarity, rest);
    } else {
        affine.EstParamFixMagRole(pairs, 1.0, 0.0);
        geometry->SetDimensions(size, m_pdbFocal);
        affine.AffineToTrans4(geometry, m_wPairDir);
    }
}

// Works from the user's pairs alone, in the pixel size recorded with the list, and needs no
// reduced copies of the images.
void CExpntPan::SetJointGeometry(CGeometry* geometry, CTwoPointList* list)
{
    CGmtyAffine affine(list->m_sizeFst);
    if (m_wMergeDir == QLDEF_360) {
        affine.EstParamFixMagRole(*list, 1.0, 0.0);
        geometry->SetDimensions(affine.GetDimensions(), m_pdbFocal);
        affine.AffineToTrans3(geometry);
        return;
    }
    affine.EstParam(*list, nullptr);
    geometry->SetDimensions(affine.GetDimensions(), m_pdbFocal);
    affine.AffineToRole(geometry);
    // The pairs are copied before being moved, since the caller's list is still needed by the fine
    // stage.
    CTwoPointList rest;
    rest = *list;
    rest.MoveSndList(1, geometry);
    CGmtyRole residual(geometry->GetDimensions(), m_pdbFocal);
    residual.EstParam(rest, g_tiltAndPan);
    ComposeRotations(geometry, *geometry, residual);
}

// Only the first pair counts. The list must not be empty, which GetExpntList checks before
// calling.
void CExpntPan::SetJointShift(CGeometry* geometry, CTwoPointList* list)
{
    CGmtyAffine affine(list->m_sizeFst);
    const CTwoPoint<int>* pair = (*list)[0];
    double x1, y1, x2, y2;
    affine.GetConvSnrPoint(pair->m_ptFst, &x1, &y1);
    affine.GetConvSnrPoint(pair->m_ptSnd, &x2, &y2);
    // The four values are scale 1, roll 0 and the shift that carries the second point onto the
    // first. Sensor coordinates of (30, 5) and (-40, 3) give a shift of (70, 2).
    const double shift[4] = {1.0, 0.0, x1 - x2, y1 - y2};
    affine.SetParam(shift);
    affine.SetTransform(nullptr);
    geometry->SetDimensions(affine.GetDimensions(), m_pdbFocal);
    if (m_wMergeDir == QLDEF_360)
        affine.AffineToTrans3(geometry);
    else
        affine.AffineToRole(geometry);
}

// Either branch ends with two points that should coincide, and the shift is their difference.
// Without a pair the size comes from affine, so the caller must have set its dimensions; with one,
// the list's size replaces them.
void CExpntPan::GetNoCoPointsParam(CGmtyAffine& affine, CGeometry* geometry,
                                   CTwoPointList* list)
{
    double x1, y1, x2, y2;
    if (list && !list->IsEmpty()) {
        affine.SetDimensions(list->m_sizeFst, nullptr);
        const CTwoPoint<int>* pair = (*list)[0];
        affine.GetConvSnrPoint(pair->m_ptFst, &x1, &y1);
        affine.GetConvSnrPoint(pair->m_ptSnd, &x2, &y2);
    } else {
        // 70 % of the image away: an overlap of 30 %.
        const CSize size = affine.GetDimensions();
        // The displacement lies along the pair direction only. For a width of 60 it is 42 pixels,
        // which leaves 18 shared.
        const CPoint away = m_wPairDir == 0 ? CPoint(static_cast<int>(0.7 * size.cx), 0)
                                            : CPoint(0, static_cast<int>(0.7 * size.cy));
        affine.GetConvSnrPoint(CPoint(0, 0), &x1, &y1);
        affine.GetConvSnrPoint(away, &x2, &y2);
    }
    const double shift[4] = {1.0, 0.0, x1 - x2, y1 - y2};
    affine.SetParam(shift);
    affine.SetTransform(nullptr);
    geometry->SetDimensions(affine.GetDimensions(), m_pdbFocal);
    if (m_wMergeDir == QLDEF_360)
        affine.AffineToTrans3(geometry);
    else
        affine.AffineToRole(geometry);
}
