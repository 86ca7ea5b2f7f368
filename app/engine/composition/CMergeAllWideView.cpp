// The wide-view limit of a panning panorama re-rendered onto a plane: beyond 60 degrees
// from the centre the plane stretches the outer images without bound, so the view is
// cut to 120 degrees and the outlines of the images crossing the limit are clipped.
#include "composition/CMergeAll.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"
#include "geometry/PixelRounding.h"
#include "geometry/Units.h"

namespace {

// Degrees on either side of the centre that a plane panorama keeps.
constexpr int kWideViewLimit = 60;
constexpr int kWideViewSpan = 2 * kWideViewLimit;

int Saturate(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// The vertical forms are the horizontal ones with x and y exchanged. An Axis
// is written in the horizontal form's terms: "along" is the limited axis (x there),
// "across" the other; Corner() and Boundary() turn the horizontal form's quad corners
// and boundary points into the actual ones (the exchange swaps left-bottom with
// right-top, and each boundary point with its partner across the diagonal).
struct Axis {
    bool vertical;

    int Along(const tagPOINT& p) const { return vertical ? p.y : p.x; }
    int Across(const tagPOINT& p) const { return vertical ? p.x : p.y; }
    CPoint Make(int along, int across) const
    {
        return vertical ? CPoint(across, along) : CPoint(along, across);
    }
    int32_t& Low(tagRECT& r) const { return vertical ? r.top : r.left; }
    int32_t& High(tagRECT& r) const { return vertical ? r.bottom : r.right; }
    int32_t& CrossLow(tagRECT& r) const { return vertical ? r.left : r.top; }
    int32_t& CrossHigh(tagRECT& r) const { return vertical ? r.right : r.bottom; }
    int Corner(int role) const
    {
        static constexpr int kSwap[4] = {QLDEF_LEFTTOP, QLDEF_RIGHTTOP, QLDEF_RIGHTBOTTOM,
                                         QLDEF_LEFTBOTTOM};
        return vertical ? kSwap[role] : role;
    }
    int Boundary(int role) const
    {
        static constexpr int kSwap[8] = {1, 0, 7, 6, 5, 4, 3, 2};
        return vertical ? kSwap[role] : role;
    }
};

constexpr Axis kHorizontal{false};
constexpr Axis kVertical{true};

// Image corner i of a w x h image in quad order.
CPoint ImageCorner(int corner, const CSize& size)
{
    switch (corner) {
    case QLDEF_LEFTTOP: return CPoint(0, 0);
    case QLDEF_LEFTBOTTOM: return CPoint(0, size.cy);
    case QLDEF_RIGHTBOTTOM: return CPoint(size.cx, size.cy);
    default: return CPoint(size.cx, 0);
    }
}

CPoint RectCorner(int corner, const CRect& r)
{
    switch (corner) {
    case QLDEF_LEFTTOP: return CPoint(r.left, r.top);
    case QLDEF_LEFTBOTTOM: return CPoint(r.left, r.bottom);
    case QLDEF_RIGHTBOTTOM: return CPoint(r.right, r.bottom);
    default: return CPoint(r.right, r.top);
    }
}

// The limit side of a wide view is taken from the whole grid, not from the images laid
// out so far: the limit runs only on re-renders of every image.
int WideViewSide(int angleMode, int c, int r, int columns, int rows)
{
    const auto compare = [](int v, int middle) { return v < middle ? -1 : v > middle ? 1 : 0; };
    if (angleMode == 2)
        return compare(r, rows / 2);
    return compare(c, columns / 2);
}

// The wide-view limit knows only the three panning directions; the shooting mode is
// always 0 when it runs.
int WideViewAngleMode(unsigned short mergeDir)
{
    switch (mergeDir) {
    case QLDEF_HDIR:
    case QLDEF_360:
        return 1;
    case QLDEF_VDIR:
        return 2;
    default:
        return 0;
    }
}

}  // namespace

bool CMergeAll::SetWideViewRect(const CSize& orgSize, const int& last)
{
    switch (m_wMergeDir) {
    case QLDEF_HDIR:
    case QLDEF_2DIM:
    case QLDEF_360:
        return SetWideViewRectHor(orgSize, last) != 0;
    case QLDEF_VDIR:
        return SetWideViewRectVer(orgSize, last) != 0;
    default:
        return false;
    }
}

void CMergeAll::SetWideViewRange(const CSize& orgSize, const unsigned short& direction,
                                 const int& limit)
{
    CParamBox* first = m_ppParamBox ? m_ppParamBox[0] : nullptr;
    if (!first || !first->m_pWlGeometry)
        return;
    const CGeometry* w0g = first->m_pWlGeometry;
    const CSize dim = w0g->GetDimensions();
    double sw, sh;
    w0g->GetSnrSize(&sw, &sh);
    const double f = w0g->GetSnrFocal();
    // A sensor without extent gives no pixel scale; the range is left as laid out.
    if (!(sw > 0) || !(sh > 0))
        return;

    CRect whole = m_rectWhole, angle = m_rectViewAngle, org = m_rectOrg;
    if (m_wMergeDir == QLDEF_HDIR || m_wMergeDir == QLDEF_2DIM || m_wMergeDir == QLDEF_360) {
        whole.left = m_rectCrop.left;
        whole.right = m_rectCrop.right;
        angle.left = m_rectAngleCrop.left;
        angle.right = m_rectAngleCrop.right;
    } else if (m_wMergeDir == QLDEF_VDIR) {
        whole.top = m_rectCrop.top;
        whole.bottom = m_rectCrop.bottom;
        angle.top = m_rectAngleCrop.top;
        angle.bottom = m_rectAngleCrop.bottom;
    }

    const double fullTan = std::tan(DEGtoRAD(limit));
    // Angles may still hold the crop's open limits; compare in 64 bits.
    const int64_t span = 2 * int64_t(limit);
    if (direction == 0) {
        if (angle.left < -limit)
            angle.left = -limit;
        const double k = std::tan(DEGtoRAD(angle.left)) * f / sw;
        whole.left = TruncToInt(0.5 * dim.cx - std::fabs(dim.cx * k));
        org.left = TruncToInt(0.5 * orgSize.cx - std::fabs(orgSize.cx * k));
        if (int64_t(angle.right) < angle.left + span) {
            const int half = int((int64_t(angle.right) - angle.left) / 2);
            const double s = 2 * f * std::tan(DEGtoRAD(half));
            whole.right = TruncToInt(whole.left + (dim.cx / sw) * s);
            org.right = TruncToInt(org.left + s * (orgSize.cx / sw));
            angle.right = Saturate(int64_t(angle.left) + 2 * int64_t(half));
        } else {
            const double s = 2 * f * fullTan;
            whole.right = TruncToInt(whole.left + (dim.cx / sw) * s);
            org.right = TruncToInt(org.left + s * orgSize.cx / sw);
            angle.right = Saturate(angle.left + span);
        }
    } else {
        if (angle.top < -limit) {
            const double k = fullTan * f / sh;
            whole.top = TruncToInt(0.5 * dim.cy - std::fabs(dim.cy * k));
            org.top = TruncToInt(0.5 * orgSize.cy - std::fabs(k * orgSize.cy));
            angle.top = -limit;
        }
        if (int64_t(angle.bottom) < angle.top + span) {
            const int half = int((int64_t(angle.bottom) + limit) / 2);
            const double s = 2 * f * std::tan(DEGtoRAD(half));
            whole.bottom = TruncToInt(whole.top + (dim.cy / sh) * s);
            org.bottom = TruncToInt(org.top + s * (orgSize.cy / sh));
            angle.bottom = Saturate(int64_t(angle.top) + 2 * int64_t(half));
        } else {
            const double s = 2 * f * fullTan;
            whole.bottom = TruncToInt(whole.top + (dim.cy / sh) * s);
            org.bottom = TruncToInt(org.top + s * orgSize.cy / sh);
            angle.bottom = Saturate(angle.top + span);
        }
    }
    m_rectWhole = whole;
    m_rectViewAngle = angle;
    m_rectOrg = org;
}

namespace {

// Everything the wide-view limit works with for one image, in the horizontal form's
// terms (see Axis).
struct WideViewImage {
    CGeometry* g;
    CPoint* quad;
    tagPOINT* boundary;
    CSize size;
    int mode;
    int side;
};

}  // namespace

namespace {

// One image against the limits: its ends' angles along the limited axis (the low edge's
// two ends, then the high edge's) and the corners of its visible part.
struct ImageAtLimit {
    WideViewImage im;
    const CPoint* b;
    int lowA, lowB, highA, highB;
    CPoint vis[4];
};

bool NotBefore(int a, int l, int) { return a >= l; }
bool NotPast(int a, int, int h) { return a <= h; }

// One of the two limits, in the horizontal form's terms: the corners of the image edge that
// meets it (top, bottom), the boundary points at that edge's ends, the corners of the
// opposite edge and the test that keeps those inside.
struct LimitEdge {
    bool high;
    int top, bottom;
    int topPoint, bottomPoint;
    int farTop, farBottom;
    bool (*inside)(int, int, int);
};

constexpr LimitEdge kLowEdge{false, QLDEF_LEFTTOP, QLDEF_LEFTBOTTOM, 1, 6,
                             QLDEF_RIGHTTOP, QLDEF_RIGHTBOTTOM, NotPast};
constexpr LimitEdge kHighEdge{true, QLDEF_RIGHTTOP, QLDEF_RIGHTBOTTOM, 2, 5,
                              QLDEF_LEFTTOP, QLDEF_LEFTBOTTOM, NotBefore};

// The horizontal form, with the vertical one reached through the Axis exchange. The
// two differ beyond the exchange only where the grid form is concerned: a horizontal
// limit of a grid starts with both limits taken and clips every corner it meets.
class WideViewLimit {
public:
    WideViewLimit(CMergeAll& m, const Axis& ax, const CSize& orgSize)
        : m(m), ax(ax), m_orgSize(orgSize)
    {
    }

    int Run(const int& last);

private:
    // The limits' outlines and places for the image at column c, row r.
    void ClipImage(CParamBox* box, CPoint* quad, int c, int r);
    void Outline(const WideViewImage& im, int corner) const;
    // Where boundary point boundaryRole lies along the axis on the plane.
    int Placed(const ImageAtLimit& a, int boundaryRole) const;
    // A corner of the visible part from the image corner itself: its plane position
    // when its angle lies inside, else the fallback the caller chose.
    CPoint FromImage(const ImageAtLimit& a, int role, bool inside(int, int, int),
                     const CPoint* fallback) const;
    // The image crosses the limit `edge`: the limit's outline, and the visible part from it.
    void Clip(ImageAtLimit& a, CPoint* quad, const LimitEdge& edge);
    // The visible part of an image that lies within both limits.
    void WithinLimits(ImageAtLimit& a) const;
    // The image's place from its visible part, and the crop across the axis.
    void Place(CParamBox* box, const ImageAtLimit& a, const CPoint* quad);

    CMergeAll& m;
    const Axis& ax;
    const CSize& m_orgSize;
    int m_lo = 0, m_hi = 0;
    bool m_grid = false;
    bool m_lowDone = false, m_highDone = false;
    int m_mode = 0;
};

int WideViewLimit::Run(const int& last)
{
    const int64_t spanNow = int64_t(ax.High(m.m_rectViewAngle)) - ax.Low(m.m_rectViewAngle);
    if (spanNow <= kWideViewSpan)
        return 0;
    const unsigned short direction = ax.vertical ? 1 : 0;
    m.SetWideViewRange(m_orgSize, direction, kWideViewLimit);
    ax.CrossLow(m.m_rectWhole) = 0;
    ax.CrossHigh(m.m_rectWhole) = 0;
    ax.CrossLow(m.m_rectCrop) = INT_MIN;
    ax.CrossHigh(m.m_rectCrop) = INT_MAX;
    m_lo = ax.Low(m.m_rectViewAngle);
    m_hi = ax.High(m.m_rectViewAngle);
    m_grid = !ax.vertical && m.m_wMergeDir == QLDEF_2DIM;
    m_lowDone = m_grid;
    m_highDone = m_grid;
    m_mode = WideViewAngleMode(m.m_wMergeDir);
    const int nh = m.m_nHorNoOfImg, nv = m.m_nVerNoOfImg;
    if (nh <= 0 || !m.m_ppParamBox)
        return 1;

    for (int i = 0; i <= last; ++i) {
        const int c = i % nh, r = i / nh;
        if (r >= nv)
            break;
        CParamBox* box = m.m_ppParamBox[r * nh + c];
        if (!box || !box->m_pWlGeometry)
            continue;
        CPoint* quad = m.Quad(m.QuadSlot(c, r));
        // Without a quad or boundary there is no outline to clip.
        if (!quad || !box->m_pBoundary)
            continue;
        ClipImage(box, quad, c, r);
    }
    return 1;
}

void WideViewLimit::ClipImage(CParamBox* box, CPoint* quad, int c, int r)
{
    const int nh = m.m_nHorNoOfImg, nv = m.m_nVerNoOfImg;
    const CGeometry* v = box->m_pWlGeometry;
    const CSize size = v->GetDimensions();
    CGeometry g;
    if (m.m_wShootingMode == QLDEF_SHOOT_PAN) {
        g.SetDimensions(size, v->GetFocal());
        g.SetParam(m.m_pdbWholeParam);
        g.SetTransform(nullptr);
        g.Multiply2(v, &g);
    }
    ImageAtLimit a{{&g, quad, box->m_pBoundary, size, m_mode, WideViewSide(m_mode, c, r, nh, nv)},
                   box->m_pBoundary, 0, 0, 0, 0, {}};
    const CPoint* b = a.b;
    CPoint ends[4] = {b[ax.Boundary(1)], b[ax.Boundary(6)], b[ax.Boundary(2)],
                      b[ax.Boundary(5)]};
    m.Get4AnglePoint(ends, &g, m_mode, a.im.side);
    // Angles of the two ends of the low edge (left edge horizontally) and of the
    // high edge.
    a.lowA = ax.Along(ends[0]);
    a.lowB = ax.Along(ends[1]);
    a.highA = ax.Along(ends[2]);
    a.highB = ax.Along(ends[3]);

    if (std::min(a.lowA, a.lowB) <= m_lo && m_lo < std::min(a.highA, a.highB))
        Clip(a, quad, kLowEdge);
    if (std::max(a.lowA, a.lowB) < m_hi && m_hi <= std::max(a.highA, a.highB))
        Clip(a, quad, kHighEdge);
    if (m_lo <= std::min(a.lowA, a.lowB) && std::max(a.highA, a.highB) <= m_hi)
        WithinLimits(a);
    Place(box, a, quad);
}

void WideViewLimit::Outline(const WideViewImage& im, int corner) const
{
    const unsigned short c = static_cast<unsigned short>(corner);
    if (ax.vertical)
        m.SetOutLineVer(im.g, im.quad, im.boundary, m_orgSize, c, im.mode, im.side);
    else
        m.SetOutLineHor(im.g, im.quad, im.boundary, m_orgSize, c, im.mode, im.side);
}

int WideViewLimit::Placed(const ImageAtLimit& a, int boundaryRole) const
{
    CPoint p;
    a.im.g->GetPointInv2(a.b[ax.Boundary(boundaryRole)], &p, MAPPING_PLANE, a.im.side);
    return ax.Along(p);
}

CPoint WideViewLimit::FromImage(const ImageAtLimit& a, int role, bool inside(int, int, int),
                                const CPoint* fallback) const
{
    const CPoint corner = ImageCorner(ax.Corner(role), a.im.size);
    CPoint p;
    a.im.g->GetAnglePoint2(corner, &p, m_mode, a.im.side);
    if (inside(ax.Along(p), m_lo, m_hi))
        a.im.g->GetPointInv2(corner, &p, MAPPING_PLANE, a.im.side);
    else if (fallback)
        p = *fallback;
    return p;
}

void WideViewLimit::Clip(ImageAtLimit& a, CPoint* quad, const LimitEdge& edge)
{
    const int limit = edge.high ? m_hi : m_lo;
    const int A = edge.high ? a.highA : a.lowA, B = edge.high ? a.highB : a.lowB;
    bool& done = edge.high ? m_highDone : m_lowDone;
    int32_t& side = edge.high ? ax.High(m.m_rectWhole) : ax.Low(m.m_rectWhole);
    int32_t& crop = edge.high ? ax.High(m.m_rectCrop) : ax.Low(m.m_rectCrop);
    // At or beyond the limit, and nearer the inside, as the limit's side counts them.
    const auto beyond = [&](int v) { return edge.high ? v >= limit : v <= limit; };
    const auto inner = [&](int x, int y) { return edge.high ? x < y : y < x; };
    if (!done && (edge.high ? limit >= std::min(A, B) : std::max(A, B) >= limit)) {
        int corner;
        if (inner(A, B) ||
            (A == B && inner(Placed(a, edge.topPoint), Placed(a, edge.bottomPoint)))) {
            side = Placed(a, edge.topPoint);
            corner = ax.Corner(edge.top);
        } else {
            side = Placed(a, edge.bottomPoint);
            corner = ax.Corner(edge.bottom);
        }
        Outline(a.im, corner);
        crop = side;
    }
    if (m_grid || beyond(A)) {
        Outline(a.im, ax.Corner(edge.top));
        crop = side;
    }
    if (m_grid || beyond(B)) {
        Outline(a.im, ax.Corner(edge.bottom));
        crop = side;
    }
    for (int role : {edge.top, edge.bottom})
        a.vis[ax.Corner(role)] = ax.Make(side, ax.Across(quad[ax.Corner(role)]));
    // Past the other limit the angle point itself stays, as that limit then replaces it.
    for (int role : {edge.farTop, edge.farBottom})
        a.vis[ax.Corner(role)] = FromImage(a, role, edge.inside, nullptr);
    done = true;
}

void WideViewLimit::WithinLimits(ImageAtLimit& a) const
{
    for (int corner = 0; corner < 4; ++corner) {
        const CPoint fallback = RectCorner(corner, m.m_rectWhole);
        const int role = ax.Corner(corner);
        const bool lowSide = role == QLDEF_LEFTTOP || role == QLDEF_LEFTBOTTOM;
        a.vis[corner] = FromImage(a, role, lowSide ? NotBefore : NotPast, &fallback);
    }
}

void WideViewLimit::Place(CParamBox* box, const ImageAtLimit& a, const CPoint* quad)
{
    const CPoint* vis = a.vis;
    if (m_lo < std::min(a.highA, a.highB) && std::max(a.lowA, a.lowB) < m_hi) {
        box->m_rectPlace = CRect(
            std::min(vis[QLDEF_LEFTTOP].x, vis[QLDEF_LEFTBOTTOM].x),
            std::min(vis[QLDEF_LEFTTOP].y, vis[QLDEF_RIGHTTOP].y),
            std::max(vis[QLDEF_RIGHTTOP].x, vis[QLDEF_RIGHTBOTTOM].x),
            std::max(vis[QLDEF_LEFTBOTTOM].y, vis[QLDEF_RIGHTBOTTOM].y));
        ax.CrossLow(m.m_rectCrop) =
            std::max({ax.CrossLow(m.m_rectCrop), ax.Across(quad[ax.Corner(QLDEF_LEFTTOP)]),
                      ax.Across(quad[ax.Corner(QLDEF_RIGHTTOP)])});
        ax.CrossHigh(m.m_rectCrop) = std::min(
            {ax.CrossHigh(m.m_rectCrop), ax.Across(quad[ax.Corner(QLDEF_LEFTBOTTOM)]),
             ax.Across(quad[ax.Corner(QLDEF_RIGHTBOTTOM)])});
    } else {
        box->m_rectPlace = CRect(0, 0, 0, 0);
    }
}

}  // namespace

static int WideViewRect(CMergeAll& m, const Axis& ax, const CSize& orgSize, const int& last)
{
    return WideViewLimit(m, ax, orgSize).Run(last);
}

int CMergeAll::SetWideViewRectHor(const CSize& orgSize, const int& last)
{
    return WideViewRect(*this, kHorizontal, orgSize, last);
}

int CMergeAll::SetWideViewRectVer(const CSize& orgSize, const int& last)
{
    return WideViewRect(*this, kVertical, orgSize, last);
}

// Clips one corner of an image's outline at the limit line, in the horizontal form's
// terms: the limit line is vertical there, at the left side of m_rectWhole for left
// corners and at its right side for right corners, and it cuts the top edge for top
// corners and the bottom edge for bottom ones.
static void OutLine(CMergeAll& m, const Axis& ax, CGeometry* g, CPoint* quad,
                    tagPOINT* boundary, const CSize& orgSize, unsigned short corner,
                    int mode, int side)
{
    if (!g || !quad || !boundary || corner > QLDEF_RIGHTTOP)
        return;
    const double* t = g->GetTransform();
    if (!t)
        return;
    const double f = g->GetSnrFocal();
    double sw, sh;
    g->GetSnrSize(&sw, &sh);
    CGeometry o(orgSize, m.m_pdbFocalLength);
    o.SetTransform(t);

    const int role = ax.Corner(corner);
    const bool lowLimit = role == QLDEF_LEFTTOP || role == QLDEF_LEFTBOTTOM;
    const bool startEdge = role == QLDEF_LEFTTOP || role == QLDEF_RIGHTTOP;
    const CPoint limitPoint = lowLimit ? CPoint(m.m_rectWhole.left, m.m_rectWhole.top)
                                       : CPoint(m.m_rectWhole.right, m.m_rectWhole.bottom);
    double xs, ys;
    g->GetConvSnrPoint(limitPoint, &xs, &ys);
    const double along = ax.vertical ? ys : xs;

    // The transform entries of the horizontal solution, and their exchanged partners.
    struct Entries {
        int a, b, shift, c, d, e;
    };
    static constexpr Entries kHor{3, 5, 4, 6, 7, 4};
    static constexpr Entries kVer{1, 2, 3, 7, 6, 0};
    const Entries& k = ax.vertical ? kVer : kHor;
    const double shift = g->GetParamAt(k.shift), shiftZ = g->GetParamAt(5);
    const double halfAcross = (ax.vertical ? sw : sh) / 2;

    // Where the limit line meets the image's first and last row (column vertically).
    tagPOINT solved[2];
    for (int n = 0; n < 2; ++n) {
        const double y = n == 0 ? -halfAcross : halfAcross;
        const double denominator = y * t[k.d] - f * t[k.e];
        // The limit line runs parallel to the image edge: it never crosses it.
        if (denominator == 0)
            return;
        const double across = (f * (along * t[k.a] + f * t[k.b] + shift)
                               - y * (along * t[k.c] + f * t[8] + shiftZ))
                              / denominator;
        CPoint image, pixel;
        if (ax.vertical)
            g->GetConvImgPoint(across, along, &image);
        else
            g->GetConvImgPoint(along, across, &image);
        if (g->GetPoint(image, &pixel, MAPPING_PLANE) != 1)
            return;
        solved[n] = pixel;
    }
    const tagPOINT edgeStart = boundary[ax.Boundary(startEdge ? 0 : 7)];
    const tagPOINT edgeEnd = boundary[ax.Boundary(startEdge ? 3 : 4)];
    tagPOINT lines[4];
    if (ax.vertical) {
        lines[0] = solved[0];
        lines[1] = solved[1];
        lines[2] = edgeStart;
        lines[3] = edgeEnd;
    } else {
        lines[0] = edgeStart;
        lines[1] = edgeEnd;
        lines[2] = solved[0];
        lines[3] = solved[1];
    }
    const CPoint cross = g->GetCrossPoint(lines);
    CPoint angle, placed;
    const int angleCode = g->GetAnglePoint2(cross, &angle, mode, side);
    // Without a plane position there is nothing to clip to.
    if (g->GetPointInv2(cross, &placed, MAPPING_PLANE, side) != 1)
        return;
    const bool haveAngle = angleCode != 0 && angleCode != INV_BEYOND_LATITUDE;

    const int at = ax.Across(placed);
    const bool growsLow = role == QLDEF_LEFTTOP || role == QLDEF_RIGHTTOP;
    if (growsLow && at < ax.CrossLow(m.m_rectWhole)) {
        ax.CrossLow(m.m_rectWhole) = at;
        if (haveAngle)
            ax.CrossLow(m.m_rectViewAngle) = ax.Across(angle);
    } else if (!growsLow && at > ax.CrossHigh(m.m_rectWhole)) {
        ax.CrossHigh(m.m_rectWhole) = at;
        if (haveAngle)
            ax.CrossHigh(m.m_rectViewAngle) = ax.Across(angle);
    }
    quad[corner] = ax.Make(lowLimit ? ax.Low(m.m_rectWhole) : ax.High(m.m_rectWhole), at);

    const CSize base = g->GetBaseSize();
    const CPoint lt = o.GetResizePoint(base, CPoint(m.m_rectWhole.left, m.m_rectWhole.top));
    const CPoint rb = o.GetResizePoint(base, CPoint(m.m_rectWhole.right, m.m_rectWhole.bottom));
    m.m_rectOrg = CRect(lt.x, lt.y, rb.x, rb.y);
}

void CMergeAll::SetOutLineHor(CGeometry* geometry, CPoint* quad, tagPOINT* boundary,
                              const CSize& orgSize, const unsigned short& corner,
                              const int& mode, const int& side)
{
    OutLine(*this, kHorizontal, geometry, quad, boundary, orgSize, corner, mode, side);
}

void CMergeAll::SetOutLineVer(CGeometry* geometry, CPoint* quad, tagPOINT* boundary,
                              const CSize& orgSize, const unsigned short& corner,
                              const int& mode, const int& side)
{
    OutLine(*this, kVertical, geometry, quad, boundary, orgSize, corner, mode, side);
}
