// The composer's crop and seams, kept up as the images are drawn one by one.
#include "composition/CMergeAll.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "geometry/CGeometry.h"

namespace {

// Pixels each image reaches past a seam, so neighbours blend over twice this width.
constexpr int kSeamOverlap = 15;
int Saturate(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Quads of degenerate geometries can sit at the ends of the int range; the seam
// arithmetic saturates there instead of wrapping.
int Midpoint(int a, int b)
{
    // The sum is formed in 64 bits so it cannot wrap. Halving drops the fraction towards zero: 100
    // and 131 give 115.
    return Saturate((int64_t(a) + b) / 2);
}

// Moves both images' facing edges around their midpoint. Left edge 100 and neighbour's right edge
// 160 meet at 130, then become 115 and 145, an overlap of 30. Top and bottom are worked
// separately, so a seam may slant.
void VerticalSeam(CPoint* quad, CPoint* left)
{
    const int top = Midpoint(quad[QLDEF_LEFTTOP].x, left[QLDEF_RIGHTTOP].x);
    quad[QLDEF_LEFTTOP].x = Saturate(int64_t(top) - kSeamOverlap);
    left[QLDEF_RIGHTTOP].x = Saturate(int64_t(top) + kSeamOverlap);
    const int bottom = Midpoint(quad[QLDEF_LEFTBOTTOM].x, left[QLDEF_RIGHTBOTTOM].x);
    quad[QLDEF_LEFTBOTTOM].x = Saturate(int64_t(bottom) - kSeamOverlap);
    left[QLDEF_RIGHTBOTTOM].x = Saturate(int64_t(bottom) + kSeamOverlap);
}

void HorizontalSeam(CPoint* quad, CPoint* upper)
{
    const int left = Midpoint(quad[QLDEF_LEFTTOP].y, upper[QLDEF_LEFTBOTTOM].y);
    quad[QLDEF_LEFTTOP].y = Saturate(int64_t(left) - kSeamOverlap);
    upper[QLDEF_LEFTBOTTOM].y = Saturate(int64_t(left) + kSeamOverlap);
    const int right = Midpoint(quad[QLDEF_RIGHTTOP].y, upper[QLDEF_RIGHTBOTTOM].y);
    quad[QLDEF_RIGHTTOP].y = Saturate(int64_t(right) - kSeamOverlap);
    upper[QLDEF_RIGHTBOTTOM].y = Saturate(int64_t(right) + kSeamOverlap);
}

}  // namespace

// Narrows the crop to the innermost corner on each outer edge: left corners at x 12 and 20 move
// the left limit to at least 20. The layout pass first opens m_rectCrop to the full int range. In
// a ring the left limit comes from the closing copy, not from column 0.
void CMergeAll::SetCropRect(CPoint* quad, const int& c, const int& r)
{
    if (!quad)
        return;
    const bool ring = m_wMergeDir == QLDEF_360;
    if ((c == 0 && !ring) || (c == -1 && ring))
        m_rectCrop.left = std::max({m_rectCrop.left, quad[QLDEF_LEFTTOP].x,
                                    quad[QLDEF_LEFTBOTTOM].x});
    if (c == m_nHorNoOfImg - 1)
        m_rectCrop.right = std::min({m_rectCrop.right, quad[QLDEF_RIGHTTOP].x,
                                     quad[QLDEF_RIGHTBOTTOM].x});
    if (r == 0)
        m_rectCrop.top = std::max({m_rectCrop.top, quad[QLDEF_RIGHTTOP].y,
                                   quad[QLDEF_LEFTTOP].y});
    if (r == m_nVerNoOfImg - 1)
        m_rectCrop.bottom = std::min({m_rectCrop.bottom, quad[QLDEF_RIGHTBOTTOM].y,
                                      quad[QLDEF_LEFTBOTTOM].y});
}

// Shifts the quad to the given origin, then settles its seams with the left and upper neighbours,
// changing their quads too. Those must already be shifted, so calls go in row-major order, once
// per quad; a second call would subtract the origin again.
void CMergeAll::SetBoundaryPoint(CPoint* quad, const int& c, const int& r, const CPoint& origin)
{
    if (!quad)
        return;
    for (int k = 0; k < 4; ++k)
        quad[k] = CPoint(Saturate(int64_t(quad[k].x) - origin.x),
                         Saturate(int64_t(quad[k].y) - origin.y));
    const bool ring = m_wMergeDir == QLDEF_360;
    // Handled before the range check, which would turn c = -1 away. The copy has no left
    // neighbour, so just its right edge is widened.
    if (ring && c == -1) {
        quad[QLDEF_RIGHTBOTTOM].x = Saturate(int64_t(quad[QLDEF_RIGHTBOTTOM].x) + kSeamOverlap);
        quad[QLDEF_RIGHTTOP].x = Saturate(int64_t(quad[QLDEF_RIGHTTOP].x) + kSeamOverlap);
        return;
    }
    if (c < 0 || c >= m_nHorNoOfImg || r < 0 || r >= m_nVerNoOfImg)
        return;
    // A neighbour that was never placed has no quad; its seam is left alone.
    CPoint* left = c > 0 ? Quad(QuadSlot(c - 1, r)) : nullptr;
    CPoint* upper = r > 0 ? Quad(QuadSlot(c, r - 1)) : nullptr;
    if (r == 0) {
        if (c == 0) {
            // The neighbour here is the closing copy, which is widened in its own call, so no
            // midpoint is taken.
            if (ring) {
                quad[QLDEF_LEFTTOP].x = Saturate(int64_t(quad[QLDEF_LEFTTOP].x) - kSeamOverlap);
                quad[QLDEF_LEFTBOTTOM].x =
                    Saturate(int64_t(quad[QLDEF_LEFTBOTTOM].x) - kSeamOverlap);
            }
        } else if (left) {
            VerticalSeam(quad, left);
        }
        return;
    }
    if (c > 0 && left)
        VerticalSeam(quad, left);
    if (upper)
        HorizontalSeam(quad, upper);
}

void CMergeAll::Get4AnglePoint(CPoint* points, CGeometry* geometry, const int& mode,
                               const int& side)
{
    if (!points || !geometry)
        return;
    for (int k = 0; k < 4; ++k) {
        // Input and output are the same array element, so the point is copied before it is
        // overwritten with its angles.
        const CPoint in = points[k];
        geometry->GetAnglePoint2(in, &points[k], mode, side);
    }
}

