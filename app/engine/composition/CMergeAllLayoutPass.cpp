// The layout pass that every preview render runs first: each image into panorama
// coordinates, its quad and placement rectangle, the sanity checks that keep a folded
// or runaway geometry out of the render, and the panorama's rectangles and crop limits.
#include "composition/CMergeAll.h"
#include "composition/OutlineMemo.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"
#include "geometry/PixelRounding.h"
#include "numerics/CMatrix.h"
#include "port/RectFunctions.h"

namespace {

constexpr int kRejected = -1;
constexpr int kAccepted = 1;
// An image whose placement is more than this many times its own width or height has
// been thrown across the projection.
constexpr int64_t kMaxStretch = 5;

// Quad points 0..3 come from the record's clockwise corners 0, 3, 2, 1.
constexpr int kCornerOfQuadPoint[4] = {0, 3, 2, 1};

void CopyCamera(CGeometry& to, const CGeometry& from)
{
    const CMatrix* source = from.GetCamMatrix();
    CMatrix* target = to.GetCamMatrix();
    if (source && target && source->m_pData && source->m_nRow == 3 && source->m_nCol == 3)
        target->SetData(source->m_pData);
}

// g for one image of the layout: the image's own geometry within the panorama-wide
// parameters.
void PlaceImage(CGeometry& g, const CGeometry& w, unsigned short shootingMode,
                const double* wholeParam, bool withCamera)
{
    const CSize size = w.GetDimensions();
    if (shootingMode == QLDEF_SHOOT_SCAN)
        g.SetDimensions(size, w.GetBaseSize(), w.GetRefSize(), 4);
    else
        g.SetDimensions(size, w.GetFocal());
    g.SetParam(wholeParam);
    g.SetTransform(nullptr);
    g.Multiply2(&w, &g);
    if (withCamera)
        CopyCamera(g, w);
}

// g for the copy of a ring's closing image that stands left of its first: the closing
// image's own geometry within the panorama-wide parameters, with its camera.
void PlaceClosingCopy(CGeometry& g, const CGeometry& lc, const double* wholeParam)
{
    g.SetDimensions(lc.GetDimensions(), lc.GetFocal());
    g.SetParam(wholeParam);
    g.SetTransform(nullptr);
    g.Multiply2(&lc, &g);
    CopyCamera(g, lc);
}

// The corner codes that betray an image mapped across the seam of the projection or
// beyond its reach (codes of the inverse mapping, in quad order).
bool CornerCodesReject(const int* code, unsigned short mergeDir, int side, int c, int r,
                       const MergePassShape& shape, const CRect& whole, const CSize& size)
{
    const auto is = [&](int k, int v) { return code[k] == v; };
    const auto turned = [&](int a, int b) {
        return is(a, INV_MOVED_FULL_TURN) || is(b, INV_MOVED_FULL_TURN);
    };
    if (mergeDir == QLDEF_VDIR) {
        if (side == SIDE_LEFT && r == 0 && whole.top < -size.cy
            && (is(0, INV_OPPOSITE_FRONT) || is(3, INV_OPPOSITE_FRONT)))
            return true;
        if (side == SIDE_LEFT && turned(1, 2) && !turned(0, 3))
            return true;
        if (side == SIDE_RIGHT && r == shape.lastRow && size.cy < whole.bottom
            && (is(1, INV_OPPOSITE_FRONT) || is(2, INV_OPPOSITE_FRONT)))
            return true;
        return side == SIDE_RIGHT && turned(0, 3) && !turned(1, 2);
    }
    if (mergeDir != QLDEF_HDIR && mergeDir != QLDEF_2DIM && mergeDir != QLDEF_360)
        return false;
    if (side == SIDE_LEFT && c == 0 && mergeDir != QLDEF_360 && whole.left < -size.cx
        && (is(0, INV_OPPOSITE_FRONT) || is(1, INV_OPPOSITE_FRONT)))
        return true;
    if (side == SIDE_RIGHT && c == shape.columns - 1 && size.cx < whole.right
        && (is(2, INV_OPPOSITE_FRONT) || is(3, INV_OPPOSITE_FRONT)))
        return true;
    for (int k = 0; k < 4; ++k)
        if (is(k, INV_BEYOND_LATITUDE))
            return true;
    if (side == SIDE_RIGHT && turned(0, 1) && !turned(2, 3))
        return true;
    return side == SIDE_LEFT && turned(2, 3) && !turned(0, 1);
}

// The image's seam boundary, clamped to the image and mapped into the panorama, must
// not fold over.
bool BoundaryFolds(const CGeometry& g, const tagPOINT* b, int mapping, int side,
                   unsigned short mergeDir, int c, int r, const MergePassShape& shape,
                   const CRect& whole, const CSize& size)
{
    const CPoint source[4] = {
        CPoint(std::max(b[1].x, 0), std::max(b[0].y, 0)),
        CPoint(std::max(b[6].x, 0), std::min(b[7].y, size.cy)),
        CPoint(std::min(b[5].x, size.cx), std::min(b[4].y, size.cy)),
        CPoint(std::min(b[2].x, size.cx), std::max(b[3].y, 0)),
    };
    CPoint q[4];
    int code[4];
    for (int k = 0; k < 4; ++k)
        code[k] = g.GetPointInv2(source[k], &q[k], mapping, side);
    // Codes that would reject the corners mark a boundary the fold test cannot judge.
    if (CornerCodesReject(code, mergeDir, side, c, r, shape, whole, size))
        return false;
    return q[0].x > q[3].x || q[0].x > q[2].x || q[1].x > q[3].x || q[1].x > q[2].x
           || q[0].y > q[1].y || q[0].y > q[2].y || q[3].y > q[1].y || q[3].y > q[2].y;
}

}  // namespace

int CMergeAll::SetMergeAllParam(const int& last, const CSize& orgSize, int* leftCut,
                                int* rightCut)
{
    const MergePassShape shape = GetPassShape(last);
    const int angleMode = GetAngleMode();
    const int mapping = m_wMapping;
    const bool ring = m_wMergeDir == QLDEF_360;
    const bool ringCylinder = ring && mapping == MAPPING_VCYLINDER;
    const int nh = m_nHorNoOfImg, nv = m_nVerNoOfImg;

    m_rectCrop = CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    m_rectAngleCrop = m_rectCrop;
    if (nh <= 0 || !m_ppParamBox || !m_ppPtSecImgPlace)
        return kRejected;

    CGeometry g, o;
    CRect whole, angles;
    CPoint leftCutPoint, rightCutPoint, leftOrgCut, rightOrgCut;

    // The layout owns the table; a slot not yet filled by an earlier pass gets its quad
    // here.
    const auto quadAt = [&](int slot) -> CPoint* {
        if (slot < 0 || slot >= QuadCount())
            return nullptr;
        if (!m_ppPtSecImgPlace[slot])
            m_ppPtSecImgPlace[slot] = new tagPOINT[4]();
        return Quad(slot);
    };

    // Under a curved mapping an image's placement rectangle is the box of its whole
    // outline, one point mapping per border pixel; the layout takes a box only where its
    // own geometry at that point maps alike, and maps the outline itself otherwise.
    // A ring on the vertical cylinder outlines the copy of its closing image at every
    // step as well, from the slot after the images'.
    OutlineMemo ownOutlines;
    OutlineMemo& outlines = m_pOutlineMemo ? *m_pOutlineMemo : ownOutlines;
    const int closingSlot = nh * nv;
    // Only the panning mode places the copy anew at each first column.
    const auto setUpClosingCopy = [&](CGeometry& image, CRect* frame, int* side) {
        const CParamBox* closing = m_ppParamBox[nh - 1];
        const CGeometry* lc =
            closing && closing->m_ppLcGeometry ? closing->m_ppLcGeometry[1] : nullptr;
        if (!lc || m_wShootingMode != QLDEF_SHOOT_PAN)
            return false;
        PlaceClosingCopy(image, *lc, m_pdbWholeParam);
        const CSize size = lc->GetDimensions();
        *frame = CRect(0, 0, size.cx, size.cy);
        *side = int(SIDE_LEFT);
        return true;
    };
    if (IsCurvedMapping(mapping)) {
        const int count = std::min(last + 1, nh * nv);
        const int slots = ringCylinder ? closingSlot + 1 : count;
        outlines.Map(slots, mapping, [&](int i, CGeometry& image, CRect* frame, int* side) {
            if (i == closingSlot)
                return setUpClosingCopy(image, frame, side);
            if (i >= count)
                return false;
            const CParamBox* box = m_ppParamBox[i];
            if (!box || !box->m_pWlGeometry)
                return false;
            const CGeometry& w = *box->m_pWlGeometry;
            PlaceImage(image, w, m_wShootingMode, m_pdbWholeParam, ringCylinder);
            const CSize size = w.GetDimensions();
            *frame = CRect(0, 0, size.cx, size.cy);
            *side = GetSide(i % nh, i / nh, shape);
            return true;
        });
    }

    for (int i = 0; i <= last; ++i) {
        const int c = i % nh, r = i / nh;
        if (r >= nv)
            break;

        if (c == 0 && ringCylinder) {
            CParamBox* closing = m_ppParamBox[nh - 1];
            const CGeometry* lc = closing && closing->m_ppLcGeometry
                                      ? closing->m_ppLcGeometry[1]
                                      : nullptr;
            if (!lc)
                continue;
            if (m_wShootingMode == QLDEF_SHOOT_PAN)
                PlaceClosingCopy(g, *lc, m_pdbWholeParam);
            const int side = SIDE_LEFT;
            CPoint* quad = quadAt(QuadSlot(-1, r));
            if (!quad)
                return kRejected;
            int code[4];
            for (int k = 0; k < 4; ++k)
                code[k] = g.GetPointInv2(closing->GetCorner(kCornerOfQuadPoint[k]), &quad[k],
                                         mapping, side);
            const auto turned = [&](int a, int b) {
                return code[a] == INV_MOVED_FULL_TURN || code[b] == INV_MOVED_FULL_TURN;
            };
            if (code[0] == INV_OPPOSITE_FRONT || code[1] == INV_OPPOSITE_FRONT
                || (turned(2, 3) && !turned(0, 1)))
                return kRejected;
            SetCropRect(quad, -1, r);
            const CSize size = lc->GetDimensions();
            const CRect frame(0, 0, size.cx, size.cy);
            CRect rect;
            int outlineCode;
            if (!outlines.Take(closingSlot, g, frame, side, mapping, &rect, &outlineCode))
                g.GetRectInv2(frame, &rect, mapping, side);
            UnionRect(&whole, &whole, &rect);
            o.SetDimensions(orgSize, m_pdbFocalLength);
            o.SetTransform(g.GetTransform());
            o.SetParam(g.GetParam());
            CopyCamera(o, *lc);
            g.GetPointInv2(CPoint(size.cx / 2, 0), &leftCutPoint, mapping, side);
            o.GetPointInv360(CPoint(orgSize.cx / 2, 0), &leftOrgCut, side);
        }

        CParamBox* box = m_ppParamBox[r * nh + c];
        if (!box || !box->m_pWlGeometry)
            continue;
        const CGeometry* w = box->m_pWlGeometry;
        const CSize size = w->GetDimensions();
        const CRect frame(0, 0, size.cx, size.cy);
        PlaceImage(g, *w, m_wShootingMode, m_pdbWholeParam, ringCylinder);

        const int side = GetSide(c, r, shape);
        CPoint* quad = quadAt(QuadSlot(c, r));
        if (!quad)
            return kRejected;
        int code[4];
        for (int k = 0; k < 4; ++k)
            code[k] = g.GetPointInv2(box->GetCorner(kCornerOfQuadPoint[k]), &quad[k], mapping,
                                     side);
        if (CornerCodesReject(code, m_wMergeDir, side, c, r, shape, whole, size))
            return kRejected;
        if (angleMode != 3 && box->m_pBoundary
            && BoundaryFolds(g, box->m_pBoundary, mapping, side, m_wMergeDir, c, r, shape,
                             whole, size))
            return kRejected;

        SetCropRect(quad, c, r);

        CRect rect;
        int outlineCode;
        if (!outlines.Take(i, g, frame, side, mapping, &rect, &outlineCode))
            outlineCode = g.GetRectInv2(frame, &rect, mapping, side);
        if (outlineCode == INV_BEYOND_LATITUDE)
            return kRejected;
        if (angleMode != 3) {
            if (r > 0 && r <= nv - 1) {
                if (c == 0 && (rect.top < whole.top || rect.bottom < whole.bottom))
                    return kRejected;
                if (c > 0 && c <= nh - 1 && rect.top < whole.top)
                    return kRejected;
            }
            if (int64_t(rect.right) - rect.left > kMaxStretch * size.cx
                || int64_t(rect.bottom) - rect.top > kMaxStretch * size.cy)
                return kRejected;
        }
        box->m_rectPlace = rect;

        CRect share = rect;
        if (ring && mapping == MAPPING_PLANE) {
            share.left = std::min(quad[QLDEF_LEFTTOP].x, quad[QLDEF_LEFTBOTTOM].x);
            share.right = std::max(quad[QLDEF_RIGHTBOTTOM].x, quad[QLDEF_RIGHTTOP].x);
        }
        UnionRect(&whole, &whole, &share);

        const int angleSide = GetAngleSide(c, r, shape);
        double horDeg, verDeg;
        g.GetGakaku(&horDeg, &verDeg);
        CRect view;
        g.GetViewAngle(frame, &view, angleMode, angleSide);
        const bool tooWide = view.Width() > TruncToInt(2 * horDeg);
        const bool tooHigh = view.Height() > TruncToInt(2 * verDeg);
        if ((angleMode == 1 && tooWide) || (angleMode == 2 && tooHigh)
            || (angleMode == 0 && tooWide && tooHigh))
            return kRejected;
        UnionRect(&angles, &angles, &view);

        CPoint a[4];
        for (int k = 0; k < 4; ++k)
            g.GetAnglePoint2(box->GetCorner(k), &a[k], angleMode, angleSide);
        if (c == 0)
            m_rectAngleCrop.left = std::max({m_rectAngleCrop.left, a[0].x, a[3].x});
        if (c == nh - 1)
            m_rectAngleCrop.right = std::min({m_rectAngleCrop.right, a[2].x, a[1].x});
        if (r == 0)
            m_rectAngleCrop.top = std::max({m_rectAngleCrop.top, a[0].y, a[1].y});
        if (r == nv - 1)
            m_rectAngleCrop.bottom = std::min({m_rectAngleCrop.bottom, a[3].y, a[2].y});

        if (m_wShootingMode == QLDEF_SHOOT_SCAN)
            o.SetDimensions(box->m_sizeOrg, orgSize, orgSize, 4);
        else
            o.SetDimensions(orgSize, m_pdbFocalLength);
        o.SetTransform(g.GetTransform());
        o.SetParam(g.GetParam());
        CopyCamera(o, *w);

        if (ringCylinder && c == nh - 1) {
            g.GetPointInv2(CPoint(size.cx / 2, 0), &rightCutPoint, mapping, side);
            o.GetPointInv360(CPoint(orgSize.cx / 2, 0), &rightOrgCut, side);
            // The ring spans from the middle of the closing copy to the middle of the
            // last image: exactly one turn.
            whole.left = leftCutPoint.x;
            whole.right = rightCutPoint.x;
        }
    }

    const CSize base = g.GetBaseSize();
    const CPoint lt = o.GetResizePoint2(base, CPoint(whole.left, whole.top));
    const CPoint rb = o.GetResizePoint2(base, CPoint(whole.right, whole.bottom));
    m_rectWhole = whole;
    m_rectViewAngle = angles;
    m_rectOrg = CRect(lt.x, lt.y, rb.x, rb.y);
    if (ringCylinder) {
        m_rectOrg.left = leftOrgCut.x;
        m_rectOrg.right = rightOrgCut.x;
    }
    if (leftCut)
        *leftCut = leftCutPoint.x;
    if (rightCut)
        *rightCut = rightCutPoint.x;
    return kAccepted;
}
