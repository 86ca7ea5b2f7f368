// The geometry passes that reconcile an inner grid image's two registration paths, the
// global alternative through the optimiser, and the straightening of a 360 ring.
#include <algorithm>
#include <cmath>
#include <vector>

#include "records/CParamBox.h"
#include "manager/CStitchManager.h"
#include "manager/TransformFit.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "numerics/CMatrix.h"
#include "optimize/COptimize.h"
#include "registration/CMergeTwo.h"

namespace {

// Multiplies row-major 3x3 matrices as a * b. The array out must not overlap a or b, because
// entries are written while the inputs are still being read.
void Product(const double* a, const double* b, double* out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
}

// Sums the absolute differences of all nine entries. A NaN entry makes the sum NaN, which the
// comparison in Optimize3 refuses.
double AbsDeviation(const double* x, const double* y)
{
    double sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += std::fabs(x[i] - y[i]);
    return sum;
}

// Accepts null. Both directions are required because the passes multiply by forward transforms and
// also hand inverses to the fits.
bool HasTransforms(const CGeometry* g)
{
    return g && g->GetTransform() && g->GetTransformInv();
}

// The record's neighbours of an inner grid image.
struct GridCorner {
    CParamBox* upperLeft;
    CParamBox* upper;
    CParamBox* left;
};

// Parameter lists for EstParam: count, then the indexes.
constexpr int kScanFit[] = {3, 2, 3, 4};
constexpr int kShiftFit[] = {6, 0, 1, 2, 3, 4, 5};
// Leaves parameter 0 out of the fit, unlike kShiftFit.
constexpr int kPanFit[] = {5, 1, 2, 3, 4, 5};

}  // namespace

// Looks for one whole transform that suits both the left path (slot 0) and the upper path (slot
// 1). The result 1 covers success and also the cases where nothing could be fitted; -1 means the
// fit strayed too far from the paths. The record's transform changes only when a fit is accepted.
int CStitchManager::Optimize3(CParamBox* record)
{
    if (!record)
        return 1;
    CParamBox* left = RecordAt(record->m_ptArrange.x - 1, record->m_ptArrange.y);
    CParamBox* upper = RecordAt(record->m_ptArrange.x, record->m_ptArrange.y - 1);
    // Missing links cannot be reconciled; that counts as a failed fit (no change).
    if (!left || !upper || !HasTransforms(record->m_ppLcGeometry[0]) ||
        !HasTransforms(record->m_ppLcGeometry[1]) || !HasTransforms(left->m_pWlGeometry) ||
        !HasTransforms(upper->m_pWlGeometry) || !record->m_pWlGeometry)
        return 1;

    const double* wholeLeft = left->m_pWlGeometry->GetTransform();
    const double* wholeUpper = upper->m_pWlGeometry->GetTransform();
    const double* inverses[2] = {record->m_ppLcGeometry[0]->GetTransformInv(),
                                 record->m_ppLcGeometry[1]->GetTransformInv()};
    const double* targets[2] = {wholeLeft, wholeUpper};
    double x[9];
    if (!FitCommonTransform(inverses, targets, 2, x))
        return 1;

    double viaLeft[9], viaUpper[9];
    // What each path alone would give: the local transform times the neighbour's whole transform.
    Product(record->m_ppLcGeometry[0]->GetTransform(), wholeLeft, viaLeft);
    Product(record->m_ppLcGeometry[1]->GetTransform(), wholeUpper, viaUpper);
    const double d = AbsDeviation(x, viaLeft) + AbsDeviation(x, viaUpper);
    // The limit applies to both deviations together: 0.4 and 0.5 pass, 0.6 and 0.5 do not. The
    // negated test also refuses NaN.
    if (!(d < 1.0))
        return -1;
    record->m_pWlGeometry->SetTransform(x);
    return 1;
}

// Refines the whole transform left by Optimize3, using the matched points of both joints, and so
// runs after it. The fitted geometry is stored only once both seams accept it. On false,
// MergeSequential and MergeModify end with QLPROC_ERR_GEOMETRY.
signed char CStitchManager::Optimize2(CParamBox* record)
{
    if (!record)
        return false;
    const CPoint at = record->m_ptArrange;
    GridCorner corner = {RecordAt(at.x - 1, at.y - 1), RecordAt(at.x, at.y - 1),
                         RecordAt(at.x - 1, at.y)};
    if (!corner.upperLeft || !corner.upper || !corner.left ||
        !HasTransforms(corner.upperLeft->m_pWlGeometry) ||
        !HasTransforms(corner.upper->m_pWlGeometry) ||
        !HasTransforms(corner.left->m_pWlGeometry) || !HasTransforms(record->m_pWlGeometry) ||
        !corner.left->m_pBoundary || !corner.upper->m_pBoundary)
        return false;

    const CGeometry& wholeUL = *corner.upperLeft->m_pWlGeometry;
    // Each copy re-expressed relative to the upper-left image: T becomes T W_UL^-1.
    auto relative = [&](const CGeometry* whole) {
        CGeometry copy(*whole);
        copy.Multiply(copy.GetTransform(), wholeUL.GetTransformInv());
        return copy;
    };
    CGeometry leftCopy = relative(corner.left->m_pWlGeometry);
    CGeometry upperCopy = relative(corner.upper->m_pWlGeometry);
    CGeometry selfCopy = relative(record->m_pWlGeometry);

    // Moves the pairs of both joints into the upper-left image's frame, so that one fit can use
    // them together. First points move with the neighbour they belong to, second points with the
    // record. A missing list adds no pairs.
    CTwoPointList joined;
    CTwoPointList viaUpper;
    if (record->m_ppMatchPntList[0])
        joined = *record->m_ppMatchPntList[0];
    joined.MoveFstList(1, &leftCopy);
    joined.MoveSndList(1, &selfCopy);
    if (record->m_ppMatchPntList[1])
        viaUpper = *record->m_ppMatchPntList[1];
    viaUpper.MoveFstList(1, &upperCopy);
    viaUpper.MoveSndList(1, &selfCopy);
    joined += viaUpper;

    const CGeometry& whole = *record->m_pWlGeometry;
    CGeometry fit, seam;
    const int* fitted = kPanFit;
    for (CGeometry* g : {&fit, &seam}) {
        if (m_wShootingMode == QLDEF_SHOOT_SCAN)
            g->SetDimensions(whole.GetDimensions(), whole.GetBaseSize(), whole.GetRefSize(), 4);
        else
            g->SetDimensions(whole.GetDimensions(), &m_dbFocalLength);
    }
    if (m_wShootingMode == QLDEF_SHOOT_SCAN)
        fitted = kScanFit;
    else if (m_wShootingMode == QLDEF_SHOOT_SHIFT)
        fitted = kShiftFit;
    // Seven entries hold the longest list, kShiftFit: its count of 6 plus six indexes. A longer
    // list would need a larger array.
    int indexes[7];
    std::copy(fitted, fitted + fitted[0] + 1, indexes);
    // A failed fit does not end the pass: the geometry is reset, and the seam checks below still
    // decide.
    if (fit.EstParam(joined, indexes) == -1) {
        fit.InitParam();
        fit.InitTransform();
    }
    // The proposal for R's whole transform: T_R' A W_UL.
    fit.Multiply(selfCopy.GetTransform(), fit.GetTransform());
    // Undoes the step into the upper-left frame. Had the fit been the identity, W_R W_UL^-1 W_UL
    // would give back the record's own transform.
    fit.Multiply(fit.GetTransform(), wholeUL.GetTransform());

    CMergeTwo leftSeam(m_wMergeDir, static_cast<unsigned short>(0));
    // The proposal relative to the left image. The same seam object is overwritten below for the
    // upper image, so each check must follow its own Multiply.
    seam.Multiply(fit.GetTransform(), corner.left->m_pWlGeometry->GetTransformInv());
    if (!leftSeam.AdjustMergeTwoImg(record, &seam, corner.left->m_pBoundary[2].x))
        return false;
    CMergeTwo upperSeam(m_wMergeDir, static_cast<unsigned short>(1));
    seam.Multiply(fit.GetTransform(), corner.upper->m_pWlGeometry->GetTransformInv());
    if (!upperSeam.AdjustMergeTwoImg(record, &seam, corner.upper->m_pBoundary[4].y))
        return false;

    record->SetWlGeometry(&fit);
    return true;
}

// Measures the height difference between the two ends of the ring and spreads it as one shear over
// the row. The angles are a correction not yet in m_pdbModifyParam: MergeSequential passes d
// before adding it. Null adds nothing. If an end cannot be measured, no matrix is touched.
void CStitchManager::Optimize360(const double* angles)
{
    if (!m_ppParamBox || m_dwHorNoOfImg < 2)
        return;
    const long n = long(m_dwHorNoOfImg);
    CParamBox* last = RecordAt(n - 1, 0);
    const CGeometry* closing = last ? last->m_ppLcGeometry[1] : nullptr;
    const CGeometry* wholeLast = last ? last->m_pWlGeometry : nullptr;
    if (!HasTransforms(closing) || !HasTransforms(wholeLast))
        return;

    double correction[6];
    // Half the total, with its sign reversed: 0.04 accumulated and 0.02 from angles give -0.03.
    for (int i = 0; i < 6; ++i)
        correction[i] = -0.5 * (m_pdbModifyParam[i] + (angles ? angles[i] : 0.0));

    const CPoint centre(m_sizeMid.cx / 2, m_sizeMid.cy / 2);
    // Where image 0's centre lands through one geometry, in sensor coordinates.
    auto reference = [&](const CGeometry* g, int side, double* xs, double* ys) {
        CGeometry moved(g->GetDimensions(), g->GetFocal());
        moved.SetParam(correction);
        moved.SetTransform(nullptr);
        moved.Multiply2(g, &moved);
        CPoint out;
        const int code = moved.GetPointInv2(centre, &out, MAPPING_VCYLINDER, side);
        // Any other code means the centre has no usable position, and the straightening is given
        // up.
        if (code != INV_ORDINARY && code != INV_OPPOSITE_FRONT && code != INV_MOVED_FULL_TURN)
            return false;
        moved.GetConvSnrPoint(out, xs, ys);
        return true;
    };
    double x1, y1, x2, y2;
    if (!reference(closing, SIDE_LEFT, &x1, &y1) || !reference(wholeLast, SIDE_RIGHT, &x2, &y2))
        return;
    // Equal sensor x leaves no slope to spread: the matrices stay as they are.
    const double s = (y2 - y1) / (x2 - x1);
    // Catches both forms of division by zero: an infinite slope when only the x values agree, and
    // NaN when the y values agree too.
    if (!std::isfinite(s))
        return;
    // Applied to a column (x, y, 1), this keeps x and adds s * (x - x1) to y. With x1 = -3, x2 = 3
    // and y2 - y1 = 0.6, s is 0.1: the shift is 0 at x1 and 0.6 at x2.
    const double shear[9] = {1, 0, 0, s, 1, -s * x1, 0, 0, 1};
    auto apply = [&](CGeometry* g) {
        if (g && g->GetCamMatrix())
            g->GetCamMatrix()->SetData(shear);
    };
    for (long c = 0; c < n; ++c)
        if (CParamBox* record = RecordAt(c, 0))
            apply(record->m_pWlGeometry);
    // The loop reaches whole geometries only, so the closing joint's local geometry gets the same
    // shear here.
    apply(last->m_ppLcGeometry[1]);
}

// Runs the optimiser over the four images of a corner, then rebuilds three whole transforms from
// the records' optimiser lists. The upper-left image is not rebuilt.
void CStitchManager::Optimize4(CParamBox* record)
{
    if (!record)
        return;
    const CPoint at = record->m_ptArrange;
    CParamBox* corner[4] = {RecordAt(at.x - 1, at.y - 1), RecordAt(at.x, at.y - 1),
                            RecordAt(at.x - 1, at.y), record};
    if (!corner[0] || !corner[1] || !corner[2])
        return;
    const int larger = std::max(m_sizeOrg.cx, m_sizeOrg.cy);
    if (larger <= 0)
        return;
    // Scales the longer side to 160: 4000 x 3000 gives a reduction of 25 and a working size of 160
    // x 120.
    const double reduction = larger / 160.0;
    const CSize working(int(m_sizeOrg.cx / reduction), int(m_sizeOrg.cy / reduction));
    {
        COptimize optimiser(corner, &m_dbFocalLength, m_wMergeDir, 0, nullptr);
        optimiser.GetOptimizeParam(working);
    }
    // The record comes last, so that if it refers to the upper or left image it reads their
    // updated transforms.
    for (int i = 1; i < 4; ++i)
        Optimize5(corner[i]);
}

// Entry k of the reference list gives a grid position, and entry k of the geometry list the
// transform relative to that image. Surplus entries in the longer list are ignored. One unusable
// entry ends the pass with the record unchanged, as the transform is set only after the loop.
void CStitchManager::Optimize5(CParamBox* record)
{
    if (!record || !record->m_pWlGeometry || !record->m_pOptiRefList ||
        !record->m_pOptiGmtyList)
        return;
    CObList& refs = *record->m_pOptiRefList;
    CObList& geometries = *record->m_pOptiGmtyList;
    const int count = std::min(refs.GetCount(), geometries.GetCount());
    if (count < 1)
        return;

    std::vector<const double*> inverses, targets;
    const double* single = nullptr;
    POSITION refPos = refs.GetHeadPosition();
    POSITION gPos = geometries.GetHeadPosition();
    for (int k = 0; k < count; ++k) {
        // The list hands out object pointers, but its entries are read as CPoint, so whoever fills
        // it must store CPoint addresses.
        const auto* ref = reinterpret_cast<const CPoint*>(refs.GetNext(refPos));
        const auto* listed = static_cast<const CGeometry*>(geometries.GetNext(gPos));
        const CParamBox* refRecord = ref ? RecordAt(ref->x, ref->y) : nullptr;
        if (!refRecord || !HasTransforms(refRecord->m_pWlGeometry) || !HasTransforms(listed))
            return;
        inverses.push_back(listed->GetTransformInv());
        targets.push_back(refRecord->m_pWlGeometry->GetTransform());
        single = listed->GetTransform();
    }
    double x[9];
    // One reference determines the transform exactly as a product, so no fit is needed.
    if (count == 1) {
        Product(single, targets[0], x);
        record->m_pWlGeometry->SetTransform(x);
        return;
    }
    // When the references cannot be reconciled, the previous transform stays.
    if (FitCommonTransform(inverses.data(), targets.data(), count, x))
        record->m_pWlGeometry->SetTransform(x);
}
