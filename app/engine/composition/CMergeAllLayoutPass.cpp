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

// One run of the layout over images 0..last, with what it gathers as it goes: the union of
// the placements and of the view angles, and a ring's cut points.
class LayoutPass {
public:
    LayoutPass(CMergeAll& owner, const int& last, const CSize& orgSize)
        : m(owner),
          m_last(last),
          m_orgSize(orgSize),
          m_shape(owner.GetPassShape(last)),
          m_angleMode(owner.GetAngleMode()),
          m_mapping(owner.m_wMapping),
          m_ring(owner.m_wMergeDir == QLDEF_360),
          m_ringCylinder(m_ring && m_mapping == MAPPING_VCYLINDER),
          m_nh(owner.m_nHorNoOfImg),
          m_nv(owner.m_nVerNoOfImg),
          m_closingSlot(m_nh * m_nv)
    {
    }

    int Run(int* leftCut, int* rightCut);

private:
    // What a step tells the loop over the images.
    enum class Step { Next, Skip, Reject };

    // The layout owns the table; a slot not yet filled by an earlier pass gets its quad
    // here.
    CPoint* QuadAt(int slot);
    // The copy of a ring's closing image for its outline; only the panning mode places
    // the copy anew at each first column.
    bool SetUpClosingCopy(CGeometry& image, CRect* frame, int* side) const;
    // Under a curved mapping an image's placement rectangle is the box of its whole
    // outline, one point mapping per border pixel; the layout takes a box only where its
    // own geometry at that point maps alike, and maps the outline itself otherwise.
    // A ring on the vertical cylinder outlines the copy of its closing image at every
    // step as well, from the slot after the images'.
    void MapOutlines();
    // The ring's closing copy left of the first column of row r.
    Step PlaceClosingCopyAt(int r);
    // Image i at column c, row r: its quad, placement and view angles.
    Step PlaceImageAt(int i, int c, int r);
    // Whether the image's placement, of an image of the given size, stays within the
    // rows above and within reach of its size.
    bool PlacementFits(const CRect& rect, int c, int r, const CSize& size) const;
    // Whether the image's view angles stay within its angles of view; adds them to the
    // panorama's.
    bool ViewFits(const CRect& frame, int angleSide);
    // The crop of the angle rectangle by the image's corners on the panorama's edges.
    void CropAngles(CParamBox& box, int c, int r, int angleSide);
    // o follows g at the original size, for the original rectangle.
    void FollowAtOriginalSize(const CParamBox& box, const CGeometry& w);
    // The panorama's rectangles and the cut positions from what the images gave.
    void Finish(int* leftCut, int* rightCut);

    CMergeAll& m;
    const int m_last;
    const CSize& m_orgSize;
    const MergePassShape m_shape;
    const int m_angleMode;
    const int m_mapping;
    const bool m_ring, m_ringCylinder;
    const int m_nh, m_nv;
    const int m_closingSlot;
    OutlineMemo m_ownOutlines;
    OutlineMemo* m_outlines = nullptr;
    CGeometry g, o;
    CRect m_whole, m_angles;
    CPoint m_leftCutPoint, m_rightCutPoint, m_leftOrgCut, m_rightOrgCut;
};

CPoint* LayoutPass::QuadAt(int slot)
{
    if (slot < 0 || slot >= m.QuadCount())
        return nullptr;
    if (!m.m_ppPtSecImgPlace[slot])
        m.m_ppPtSecImgPlace[slot] = new tagPOINT[4]();
    return m.Quad(slot);
}

bool LayoutPass::SetUpClosingCopy(CGeometry& image, CRect* frame, int* side) const
{
    const CParamBox* closing = m.m_ppParamBox[m_nh - 1];
    const CGeometry* lc =
        closing && closing->m_ppLcGeometry ? closing->m_ppLcGeometry[1] : nullptr;
    if (!lc || m.m_wShootingMode != QLDEF_SHOOT_PAN)
        return false;
    PlaceClosingCopy(image, *lc, m.m_pdbWholeParam);
    const CSize size = lc->GetDimensions();
    *frame = CRect(0, 0, size.cx, size.cy);
    *side = int(SIDE_LEFT);
    return true;
}

void LayoutPass::MapOutlines()
{
    const int count = std::min(m_last + 1, m_nh * m_nv);
    const int slots = m_ringCylinder ? m_closingSlot + 1 : count;
    m_outlines->Map(slots, m_mapping, [&](int i, CGeometry& image, CRect* frame, int* side) {
        if (i == m_closingSlot)
            return SetUpClosingCopy(image, frame, side);
        if (i >= count)
            return false;
        const CParamBox* box = m.m_ppParamBox[i];
        if (!box || !box->m_pWlGeometry)
            return false;
        const CGeometry& w = *box->m_pWlGeometry;
        PlaceImage(image, w, m.m_wShootingMode, m.m_pdbWholeParam, m_ringCylinder);
        const CSize size = w.GetDimensions();
        *frame = CRect(0, 0, size.cx, size.cy);
        *side = m.GetSide(i % m_nh, i / m_nh, m_shape);
        return true;
    });
}

LayoutPass::Step LayoutPass::PlaceClosingCopyAt(int r)
{
    CParamBox* closing = m.m_ppParamBox[m_nh - 1];
    const CGeometry* lc = closing && closing->m_ppLcGeometry
                              ? closing->m_ppLcGeometry[1]
                              : nullptr;
    if (!lc)
        return Step::Skip;
    if (m.m_wShootingMode == QLDEF_SHOOT_PAN)
        PlaceClosingCopy(g, *lc, m.m_pdbWholeParam);
    const int side = SIDE_LEFT;
    CPoint* quad = QuadAt(m.QuadSlot(-1, r));
    if (!quad)
        return Step::Reject;
    int code[4];
    for (int k = 0; k < 4; ++k)
        code[k] = g.GetPointInv2(closing->GetCorner(kCornerOfQuadPoint[k]), &quad[k],
                                 m_mapping, side);
    const auto turned = [&](int a, int b) {
        return code[a] == INV_MOVED_FULL_TURN || code[b] == INV_MOVED_FULL_TURN;
    };
    if (code[0] == INV_OPPOSITE_FRONT || code[1] == INV_OPPOSITE_FRONT
        || (turned(2, 3) && !turned(0, 1)))
        return Step::Reject;
    m.SetCropRect(quad, -1, r);
    const CSize size = lc->GetDimensions();
    const CRect frame(0, 0, size.cx, size.cy);
    CRect rect;
    int outlineCode;
    if (!m_outlines->Take(m_closingSlot, g, frame, side, m_mapping, &rect, &outlineCode))
        g.GetRectInv2(frame, &rect, m_mapping, side);
    UnionRect(&m_whole, &m_whole, &rect);
    o.SetDimensions(m_orgSize, m.m_pdbFocalLength);
    o.SetTransform(g.GetTransform());
    o.SetParam(g.GetParam());
    CopyCamera(o, *lc);
    g.GetPointInv2(CPoint(size.cx / 2, 0), &m_leftCutPoint, m_mapping, side);
    o.GetPointInv360(CPoint(m_orgSize.cx / 2, 0), &m_leftOrgCut, side);
    return Step::Next;
}

bool LayoutPass::PlacementFits(const CRect& rect, int c, int r, const CSize& size) const
{
    if (m_angleMode == 3)
        return true;
    if (r > 0 && r <= m_nv - 1) {
        if (c == 0 && (rect.top < m_whole.top || rect.bottom < m_whole.bottom))
            return false;
        if (c > 0 && c <= m_nh - 1 && rect.top < m_whole.top)
            return false;
    }
    return !(int64_t(rect.right) - rect.left > kMaxStretch * size.cx
             || int64_t(rect.bottom) - rect.top > kMaxStretch * size.cy);
}

bool LayoutPass::ViewFits(const CRect& frame, int angleSide)
{
    double horDeg, verDeg;
    g.GetGakaku(&horDeg, &verDeg);
    CRect view;
    g.GetViewAngle(frame, &view, m_angleMode, angleSide);
    const bool tooWide = view.Width() > TruncToInt(2 * horDeg);
    const bool tooHigh = view.Height() > TruncToInt(2 * verDeg);
    if ((m_angleMode == 1 && tooWide) || (m_angleMode == 2 && tooHigh)
        || (m_angleMode == 0 && tooWide && tooHigh))
        return false;
    UnionRect(&m_angles, &m_angles, &view);
    return true;
}

void LayoutPass::CropAngles(CParamBox& box, int c, int r, int angleSide)
{
    CPoint a[4];
    for (int k = 0; k < 4; ++k)
        g.GetAnglePoint2(box.GetCorner(k), &a[k], m_angleMode, angleSide);
    CRect& crop = m.m_rectAngleCrop;
    if (c == 0)
        crop.left = std::max({crop.left, a[0].x, a[3].x});
    if (c == m_nh - 1)
        crop.right = std::min({crop.right, a[2].x, a[1].x});
    if (r == 0)
        crop.top = std::max({crop.top, a[0].y, a[1].y});
    if (r == m_nv - 1)
        crop.bottom = std::min({crop.bottom, a[3].y, a[2].y});
}

void LayoutPass::FollowAtOriginalSize(const CParamBox& box, const CGeometry& w)
{
    if (m.m_wShootingMode == QLDEF_SHOOT_SCAN)
        o.SetDimensions(box.m_sizeOrg, m_orgSize, m_orgSize, 4);
    else
        o.SetDimensions(m_orgSize, m.m_pdbFocalLength);
    o.SetTransform(g.GetTransform());
    o.SetParam(g.GetParam());
    CopyCamera(o, w);
}

LayoutPass::Step LayoutPass::PlaceImageAt(int i, int c, int r)
{
    CParamBox* box = m.m_ppParamBox[r * m_nh + c];
    if (!box || !box->m_pWlGeometry)
        return Step::Skip;
    const CGeometry* w = box->m_pWlGeometry;
    const CSize size = w->GetDimensions();
    const CRect frame(0, 0, size.cx, size.cy);
    PlaceImage(g, *w, m.m_wShootingMode, m.m_pdbWholeParam, m_ringCylinder);

    const int side = m.GetSide(c, r, m_shape);
    CPoint* quad = QuadAt(m.QuadSlot(c, r));
    if (!quad)
        return Step::Reject;
    int code[4];
    for (int k = 0; k < 4; ++k)
        code[k] = g.GetPointInv2(box->GetCorner(kCornerOfQuadPoint[k]), &quad[k], m_mapping,
                                 side);
    if (CornerCodesReject(code, m.m_wMergeDir, side, c, r, m_shape, m_whole, size))
        return Step::Reject;
    if (m_angleMode != 3 && box->m_pBoundary
        && BoundaryFolds(g, box->m_pBoundary, m_mapping, side, m.m_wMergeDir, c, r, m_shape,
                         m_whole, size))
        return Step::Reject;

    m.SetCropRect(quad, c, r);

    CRect rect;
    int outlineCode;
    if (!m_outlines->Take(i, g, frame, side, m_mapping, &rect, &outlineCode))
        outlineCode = g.GetRectInv2(frame, &rect, m_mapping, side);
    if (outlineCode == INV_BEYOND_LATITUDE || !PlacementFits(rect, c, r, size))
        return Step::Reject;
    box->m_rectPlace = rect;

    CRect share = rect;
    if (m_ring && m_mapping == MAPPING_PLANE) {
        share.left = std::min(quad[QLDEF_LEFTTOP].x, quad[QLDEF_LEFTBOTTOM].x);
        share.right = std::max(quad[QLDEF_RIGHTBOTTOM].x, quad[QLDEF_RIGHTTOP].x);
    }
    UnionRect(&m_whole, &m_whole, &share);

    const int angleSide = m.GetAngleSide(c, r, m_shape);
    if (!ViewFits(frame, angleSide))
        return Step::Reject;
    CropAngles(*box, c, r, angleSide);
    FollowAtOriginalSize(*box, *w);

    if (m_ringCylinder && c == m_nh - 1) {
        g.GetPointInv2(CPoint(size.cx / 2, 0), &m_rightCutPoint, m_mapping, side);
        o.GetPointInv360(CPoint(m_orgSize.cx / 2, 0), &m_rightOrgCut, side);
        // The ring spans from the middle of the closing copy to the middle of the
        // last image: exactly one turn.
        m_whole.left = m_leftCutPoint.x;
        m_whole.right = m_rightCutPoint.x;
    }
    return Step::Next;
}

void LayoutPass::Finish(int* leftCut, int* rightCut)
{
    const CSize base = g.GetBaseSize();
    const CPoint lt = o.GetResizePoint2(base, CPoint(m_whole.left, m_whole.top));
    const CPoint rb = o.GetResizePoint2(base, CPoint(m_whole.right, m_whole.bottom));
    m.m_rectWhole = m_whole;
    m.m_rectViewAngle = m_angles;
    m.m_rectOrg = CRect(lt.x, lt.y, rb.x, rb.y);
    if (m_ringCylinder) {
        m.m_rectOrg.left = m_leftOrgCut.x;
        m.m_rectOrg.right = m_rightOrgCut.x;
    }
    if (leftCut)
        *leftCut = m_leftCutPoint.x;
    if (rightCut)
        *rightCut = m_rightCutPoint.x;
}

int LayoutPass::Run(int* leftCut, int* rightCut)
{
    m.m_rectCrop = CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    m.m_rectAngleCrop = m.m_rectCrop;
    if (m_nh <= 0 || !m.m_ppParamBox || !m.m_ppPtSecImgPlace)
        return kRejected;

    m_outlines = m.m_pOutlineMemo ? m.m_pOutlineMemo : &m_ownOutlines;
    if (IsCurvedMapping(m_mapping))
        MapOutlines();

    for (int i = 0; i <= m_last; ++i) {
        const int c = i % m_nh, r = i / m_nh;
        if (r >= m_nv)
            break;
        if (c == 0 && m_ringCylinder) {
            const Step copy = PlaceClosingCopyAt(r);
            if (copy == Step::Reject)
                return kRejected;
            if (copy == Step::Skip)
                continue;
        }
        if (PlaceImageAt(i, c, r) == Step::Reject)
            return kRejected;
    }
    Finish(leftCut, rightCut);
    return kAccepted;
}

}  // namespace

int CMergeAll::SetMergeAllParam(const int& last, const CSize& orgSize, int* leftCut,
                                int* rightCut)
{
    return LayoutPass(*this, last, orgSize).Run(leftCut, rightCut);
}
