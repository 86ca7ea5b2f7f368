// The magnification search: construction, the entry point by mode and the plain shift
// used when nothing matched.
#include "registration/CExpntShift.h"

#include <algorithm>

#include "geometry/CGmtyAffine.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "qlproc.h"
#include "registration/CProcImage.h"

namespace {

// The first number is the count of parameters to fit and the rest are their indices: three here,
// 2, 3 and 4.
int g_rollAndShifts[4] = {3, 2, 3, 4};
int g_tiltAndPan[3] = {2, 0, 1};

}  // namespace

CExpntShift::CExpntShift() : m_pSize(nullptr), m_pdbFocal(nullptr), m_wShootingMode(0) {}

// Keeps the caller's size and focal pointers, so both variables must outlive the object.
CExpntShift::CExpntShift(CDib* first, CDib* second, const int& pairDir, CSize* size,
                         const double* focal, const unsigned short& mode,
                         const unsigned short& shootingMode)
    : CExpntManager(first, second, pairDir, *size, mode), m_pSize(size), m_pdbFocal(focal),
      m_wShootingMode(shootingMode)
{
}

// m_pSize stays null, which is enough for GetNoCoPointsParam because it takes its sizes from the
// affine or the list.
CExpntShift::CExpntShift(const double* focal, const unsigned short& pairDir,
                         const unsigned short& shootingMode)
    : m_pSize(nullptr), m_pdbFocal(focal), m_wShootingMode(shootingMode)
{
    m_wPairDir = pairDir;
}

CExpntShift::~CExpntShift() = default;

// Scans relate images of different sizes, so base and reference size matter there; for parallel
// shots both arguments are ignored.
void CExpntShift::SetUpFor(CGeometry& g, const CSize& size, const CSize& base,
                           const CSize& ref) const
{
    if (IsScan())
        g.SetDimensions(size, base, ref, 4);
    else
        g.SetDimensions(size, nullptr);
}

CSize CExpntShift::CoarseSizeFst() const
{
    return CSize(m_pProcFst->m_nWidth, m_pProcFst->m_nHeight);
}

CSize CExpntShift::CoarseSizeSnd() const
{
    return CSize(m_pProcSnd->m_nWidth, m_pProcSnd->m_nHeight);
}

// The path follows the mode as in the roll search, but one similarity, affine, runs through all of
// it: the coarse stage leaves its magnification there, or a joint helper fills it, and it is then
// converted into the pair's geometry.
int CExpntShift::GetExpntList(CGeometry* geometry, CTwoPointList* list,
                              QLPROC_PREVIEW_CALLBACK progress, const unsigned short& start,
                              const unsigned short& span, const double*)
{
    BeginSearch(progress, start, span);
    CTwoPointList work;
    PrepareWorkList(*list, &work);
    CGmtyAffine affine;

    switch (m_wMode) {
    case QLDEF_AUTO:
    case 1: {
        // The coarse stage replaces the list it is given, so the caller's pairs are kept apart for
        // the fallback and the fine stage.
        work = *list;
        int result = GetExpntCoarse(&affine, &work);
        if (result != 0)
            return result;
        // A joint's explicit search that chose nothing leaves a magnification of 0,
        // which no fit can start from.
        const bool noMagnification = !affine.GetAffine() || affine.GetAffine()[0] == 0.0;
        // Either condition leads to the plain shift and the return value 1, without a fine stage.
        if (work.GetCount() < 2 || noMagnification) {
            GetNoCoPointsParam(affine, geometry, m_wMode == QLDEF_AUTO ? nullptr : list);
            return 1;
        }
        CTwoPointList pairs;
        // A joint's pairs come back from the coarse stage without its magnification applied, so
        // the first points are scaled here. The automatic and scan paths use their pairs as
        // matched.
        if (m_wMode == 1 && !IsScan())
            work.CreateMoveFstList(0, &affine, &pairs, MAPPING_PLANE);
        else
            pairs = work;

        // Read before the fit below, which writes its result into the same affine.
        double magnification = affine.GetAffine()[0];
        const CSize size = affine.GetDimensions();
        if (IsScan()) {
            // For scans the magnification of the coarse stage is set aside and the fit runs at
            // true scale.
            magnification = 1.0;
            geometry->SetDimensions(size, size, affine.GetRefSize(), 4);
        } else {
            geometry->SetDimensions(size, m_pdbFocal);
        }
        // Scale and roll are both held, so the pairs determine only the shift.
        affine.EstParamFixMagRole(pairs, magnification, 0.0);
        affine.AffineToTrans(geometry);
        break;
    }
    case 2:
        if (list->IsEmpty())
            return 6;
        SetJointGeometry(geometry, affine, list);
        break;
    case 3:
        if (list->IsEmpty())
            return 6;
        SetJointShift(geometry, affine, list);
        break;
    default:
        return 6;
    }
    return FinishWithFine(geometry, list, &work, false);
}

void CExpntShift::SetJointGeometry(CGeometry* geometry, CGmtyAffine& affine,
                                   CTwoPointList* list)
{
    if (IsScan()) {
        // The second image's size serves as size and base and the first image's as reference.
        // SetJointShift describes a scan in the same order.
        affine.SetDimensions(list->m_sizeSnd, list->m_sizeSnd, list->m_sizeFst, 4);
        affine.EstParam(*list, nullptr);
        geometry->SetDimensions(affine.GetDimensions(), affine.GetDimensions(),
                                affine.GetRefSize(), 4);
    } else {
        affine.SetDimensions(list->m_sizeFst, nullptr);
        affine.EstParam(*list, nullptr);
        geometry->SetDimensions(affine.GetDimensions(), m_pdbFocal);
    }
    affine.AffineToTrans(geometry);

    // What the similarity leaves unexplained is fitted as a small camera motion.
    CTwoPointList rest;
    // Moved as a copy, because the fine stage still needs the user's pairs as they were given.
    rest = *list;
    rest.MoveSndList(1, geometry);
    CGeometry residual;
    const CSize size = geometry->GetDimensions();
    if (IsScan()) {
        residual.SetDimensions(size, size, geometry->GetRefSize(), 4);
        // A scanned original can lie turned or displaced but is not tilted, so its remainder is
        // fitted as roll and shifts. Parallel shots get tilt and pan instead.
        residual.EstParam(rest, g_rollAndShifts);
    } else {
        residual.SetDimensions(size, m_pdbFocal);
        residual.EstParam(rest, g_tiltAndPan);
    }
    // Multiply writes to the geometry whose matrix is one of the factors, so both are copied
    // first. Unlike the roll search, no parameters are summed alongside the product.
    double own[9], other[9];
    for (int i = 0; i < 9; ++i) {
        own[i] = geometry->GetTransform()[i];
        other[i] = residual.GetTransform()[i];
    }
    geometry->Multiply(own, other);
}

void CExpntShift::SetJointShift(CGeometry* geometry, CGmtyAffine& affine, CTwoPointList* list)
{
    // Sensor coordinates of either point as the first image sees them, whatever the
    // shooting mode.
    CGmtyAffine first, second;
    first.SetDimensions(list->m_sizeFst, list->m_sizeSnd, list->m_sizeFst, 4);
    second.SetDimensions(list->m_sizeSnd, list->m_sizeSnd, list->m_sizeFst, 4);
    // Only the first pair is used; GetExpntList has already turned away an empty list.
    const CTwoPoint<int>* pair = (*list)[0];
    double x1, y1, x2, y2;
    second.GetConvSnrPoint(pair->m_ptFst, &x1, &y1);
    first.GetConvSnrPoint(pair->m_ptSnd, &x2, &y2);

    // Scale 1, roll 0 and the difference of the two sensor points: (12, 4) and (-50, 6) give a
    // shift of (62, -2).
    const double shift[4] = {1.0, 0.0, x1 - x2, y1 - y2};
    affine.SetParam(shift);
    affine.SetTransform(nullptr);
    if (IsScan())
        affine.SetDimensions(list->m_sizeSnd, list->m_sizeSnd, list->m_sizeFst, 4);
    else
        geometry->SetDimensions(first.GetDimensions(), m_pdbFocal);
    affine.AffineToTrans(geometry);
}

// With a pair, the shift makes its two points coincide. Without one, an overlap is assumed from
// the sizes held in affine, so the caller must have set them up for the shooting mode.
void CExpntShift::GetNoCoPointsParam(CGmtyAffine& affine, CGeometry* geometry,
                                     CTwoPointList* list)
{
    CGeometry first, second;
    double x1, y1, x2, y2;
    if (list && !list->IsEmpty()) {
        first.SetDimensions(list->m_sizeFst, list->m_sizeSnd, list->m_sizeFst, 4);
        second.SetDimensions(list->m_sizeSnd, list->m_sizeSnd, list->m_sizeFst, 4);
        const CTwoPoint<int>* pair = (*list)[0];
        second.GetConvSnrPoint(pair->m_ptFst, &x1, &y1);
        first.GetConvSnrPoint(pair->m_ptSnd, &x2, &y2);
    } else {
        if (IsScan()) {
            // Here affine describes the second image, with the first as its reference, so the
            // first image's size is the reference size and the second's the base size.
            first.SetDimensions(affine.GetRefSize(), affine.GetBaseSize(), affine.GetBaseSize(), 4);
            second.SetDimensions(affine.GetBaseSize(), affine.GetBaseSize(), affine.GetRefSize(), 4);
        } else {
            first.SetDimensions(affine.GetDimensions(), nullptr);
            second.SetDimensions(affine.GetDimensions(), nullptr);
        }
        // 30 % of the smaller image overlaps.
        const CSize ref = affine.GetRefSize();
        const CSize a = first.GetDimensions(), b = second.GetDimensions();
        // Measuring from the far edge of the reference keeps the overlap right for unequal sizes.
        // With a reference width of 80 and a smaller width of 50, the point lies at 65 and 15
        // pixels are shared.
        const CPoint away =
            m_wPairDir == 0
                ? CPoint(static_cast<int>(ref.cx - 0.3 * std::min(a.cx, b.cx)), 0)
                : CPoint(0, static_cast<int>(ref.cy - 0.3 * std::min(a.cy, b.cy)));
        first.GetConvSnrPoint(away, &x2, &y2);
        second.GetConvSnrPoint(CPoint(0, 0), &x1, &y1);
    }
    // The origin of one image is brought onto the chosen point of the other, which gives the same
    // form of shift as a real pair.
    const double shift[4] = {1.0, 0.0, x1 - x2, y1 - y2};
    affine.SetParam(shift);
    affine.SetTransform(nullptr);
    if (IsScan())
        geometry->SetDimensions(affine.GetDimensions(), affine.GetBaseSize(), affine.GetRefSize(), 4);
    else
        geometry->SetDimensions(affine.GetDimensions(), m_pdbFocal);
    affine.AffineToTrans(geometry);
}
