/*
 * Finds rough point pairs between two images under one trial geometry. GetMatchList picks the
 * direction, and both directions end in MatchStrip, which fixes the cut rectangle, derives the
 * grid step, resamples the template image through the geometry, notes a search for each usable
 * grid point, runs them together and turns the accepted peaks into pairs. Side() decides which
 * image gives the templates, where the strip lies and how a pair is written. m_rectCut,
 * m_sizeTmpltShift and m_rectSrch are rewritten on the way, so one matcher must not run two
 * matches at once.
 */
#include "registration/CTmpltMatchCoarse.h"

#include <algorithm>
#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "registration/CProcImage.h"
#include "registration/TemplateGrid.h"
#include "registration/Tunables.h"

namespace {

// A strip of a fifth of `extent` at its far end, or at its near end one pixel in.
void AcrossStrip(bool farSide, int extent, int* lo, int* hi)
{
    // For an extent of 160 the far strip is 126..158 and the near strip 1..33, so the outermost
    // pixel stays out either way.
    if (farSide) {
        *hi = extent - 2;
        *lo = *hi - extent / 5;
    } else {
        *lo = 1;
        *hi = extent / 5 + 1;
    }
}

// Between 5 % and 95 % of `extent`, at least a pixel from either edge.
void AlongStrip(int extent, int* lo, int* hi)
{
    *lo = std::max(1, int(0.05 * extent));
    *hi = std::min(int(0.95 * extent), extent - 2);
}

}  // namespace

CTmpltMatchCoarse::CTmpltMatchCoarse(CProcImage* first, CProcImage* second,
                                     const CSize& templateSize, const int& pairDir,
                                     const CSize& shift)
    : CTmpltMatch(first, second, templateSize, pairDir, shift)
{
}

CProcImage* CTmpltMatchCoarse::TemplateImage() const
{
    return Side().templatesFromFirst ? m_pImgFst : m_pImgSnd;
}

CProcImage* CTmpltMatchCoarse::SearchImage() const
{
    return Side().templatesFromFirst ? m_pImgSnd : m_pImgFst;
}

int CTmpltMatchCoarse::GetMatchList(CGeometry* geometry, CTwoPointList* list)
{
    // The 0 of a failed resampling is dropped here, and any other direction appends nothing; a
    // caller sees either only as a list that has not grown.
    if (m_nPairDir == 0)
        GetMatchListHor(geometry, list);
    else if (m_nPairDir == 1)
        GetMatchListVer(geometry, list);
    return FinishMatchList(list);
}

int CTmpltMatchCoarse::GetMatchListHor(CGeometry* geometry, CTwoPointList* list)
{
    return MatchStrip(geometry, list);
}

int CTmpltMatchCoarse::GetMatchListVer(CGeometry* geometry, CTwoPointList* list)
{
    return MatchStrip(geometry, list);
}

void CTmpltMatchCoarse::SetRectCutTmplt()
{
    const CProcImage& tmplt = *TemplateImage();
    const CProcImage& other = *SearchImage();
    const int W = tmplt.m_nWidth, H = tmplt.m_nHeight;
    const int hw = HalfWidth(), hh = HalfHeight();
    int L, T, R, B;
    if (m_sizeShift != CSize(0, 0)) {
        // Where the other image lands in the template image's coordinates.
        const int sx = Side().templatesFromFirst ? m_sizeShift.cx : -m_sizeShift.cx;
        const int sy = Side().templatesFromFirst ? m_sizeShift.cy : -m_sizeShift.cy;
        // With both images 160 wide, templates from the first and a shift of 120, the overlap is
        // columns 120..159. One pixel is taken off each side, giving L = 121 and R = 158.
        const CRect I(std::max(0, sx), std::max(0, sy), std::min(W, sx + other.m_nWidth),
                      std::min(H, sy + other.m_nHeight));
        L = I.left + 1;
        T = I.top + 1;
        R = I.right - 2;
        B = I.bottom - 2;
    } else if (m_nPairDir == 0) {
        // A strip too narrow for the template is widened toward lower coordinates. With W = 60 and
        // tw = 17 the far strip is 46..58, where no centre fits; L moves to 58 - 8 - 17 = 33 and
        // the centres run 41..50.
        AcrossStrip(Side().stripAtFarSide, W, &L, &R);
        AlongStrip(H, &T, &B);
        if (R - hw < L + hw)
            L = R - hw - m_sizeTmplt.cx;
    } else {
        AcrossStrip(Side().stripAtFarSide, H, &T, &B);
        AlongStrip(W, &L, &R);
        if (B - hh < T + hh)
            T = B - hh - m_sizeTmplt.cy;
    }
    // The inset by half a template keeps the window of every centre within L..R and T..B.
    m_rectCut = CRect(L + hw, T + hh, R - hw, B - hh);
}

void CTmpltMatchCoarse::SetRectSrchTmplt(const CPoint& p, CGeometry*)
{
    const CProcImage& srch = *SearchImage();
    const int Ws = srch.m_nWidth, Hs = srch.m_nHeight;
    const int hw = HalfWidth(), hh = HalfHeight();
    // The last centre whose window still ends inside the image: with Ws = 160 and hw = 8 it is
    // 151, as 151 + 8 = 159.
    const int maxX = Ws - hw - 1, maxY = Hs - hh - 1;
    if (m_sizeShift != CSize(0, 0)) {
        // The shift leads from the first image to the second, so its sign turns with the side the
        // templates come from. For p.x = 130 and a shift of 120, c.x is 10 and the candidates
        // 5..15 are clipped to 8..15 when hw = 8.
        const CPoint c = Side().templatesFromFirst ? p - m_sizeShift : p + m_sizeShift;
        m_rectSrch = CRect(std::max(hw, c.x - 5), std::max(hh, c.y - 5), std::min(maxX, c.x + 5),
                           std::min(maxY, c.y + 5));
        return;
    }
    // At least a fifth of the image across the seam, at most 35 % along it. A strip at
    // the template image's far side meets the search image's near side, and vice versa.
    const bool towardLow = Side().stripAtFarSide;
    // With a far strip, a 160 x 120 search image and a grid point at (140, 60), the candidate
    // columns end at 140 - 32 = 108 and the rows run 18..102, since 35 % of 120 is 42.
    if (m_nPairDir == 0) {
        const int along = Hs * 35 / 100, across = Ws / 5;
        m_rectSrch = CRect(towardLow ? hw : std::max(hw, p.x + across), std::max(hh, p.y - along),
                           towardLow ? std::min(maxX, p.x - across) : maxX,
                           std::min(maxY, p.y + along));
    } else {
        const int along = Ws * 35 / 100, across = Hs / 5;
        m_rectSrch = CRect(std::max(hw, p.x - along), towardLow ? hh : std::max(hh, p.y + across),
                           std::min(maxX, p.x + along),
                           towardLow ? std::min(maxY, p.y - across) : maxY);
    }
}

CTmpltMatch::PeakRule CTmpltMatchCoarse::TunedPeak()
{
    return PeakRule{DIFF_PEAK, MAX_PEAK};
}

bool CTmpltMatchCoarse::GetPointPeakTmplt2(CProcImage* tmpltImage, CProcImage* srchImage,
                                           const CPoint& centre, CPoint* peak, int* score) const
{
    // Searches the current m_rectSrch, so SetRectSrchTmplt must have run for this template first.
    return SearchPeak(tmpltImage, srchImage, centre, peak, score, TunedPeak());
}

int CTmpltMatchCoarse::MatchStrip(CGeometry* geometry, CTwoPointList* list)
{
    const CoarseSide& side = Side();
    CProcImage* tmplt = TemplateImage();
    CProcImage* srch = SearchImage();
    const int hw = HalfWidth(), hh = HalfHeight();

    // The order matters: the grid step is computed from the m_rectCut set here.
    SetRectCutTmplt();
    SetTmpltShift();

    // The template image from just before the strip to its far end, or from its start to
    // just beyond the strip.
    const int W = tmplt->m_nWidth, H = tmplt->m_nHeight, margin = side.resampleMargin;
    CRect kept(0, 0, W, H);
    if (m_nPairDir == 0) {
        // Taking hw off again gives back the strip's own edge L, so a far strip starting at 126
        // with a margin of 20 keeps columns from 106 on.
        if (side.stripAtFarSide)
            kept.left = m_rectCut.left - hw - margin;
        else
            kept.right = m_rectCut.right + hw + margin;
    } else {
        if (side.stripAtFarSide)
            kept.top = m_rectCut.top - hh - margin;
        else
            kept.bottom = m_rectCut.bottom + hh + margin;
    }
    auto* warped = new CProcImage;
    if (!warped->Create(geometry, tmplt, kept)) {
        delete warped;
        return 0;
    }
    // Turns positions in the geometry's frame into pixels of the resampled image and back.
    const CPoint origin(warped->m_nLeft, warped->m_nTop);

    std::vector<PendingSearch> searches;
    ScanGrid(m_rectCut, m_sizeTmpltShift, m_sizeTmplt, m_nPairDir, side.stripAtFarSide,
             [&](int x, int y) {
                 CPoint p;
                 // The grid lies in the untouched template image, while the pixels are read from
                 // the resampled one, so each grid point is first carried into that frame; one
                 // that cannot be mapped is skipped.
                 if (geometry->GetPointInv(CPoint(x, y), &p, MAPPING_PLANE, SIDE_PLAIN) == 0)
                     return false;
                 CPoint c;
                 // The template is moved from the grid point to the gradient-weighted centre c, so
                 // its new position has to be tested against the image again below.
                 if (!CheckFeatureInTmplt2(warped, p - origin, &c))
                     return false;
                 const CPoint centre = c + origin;
                 // T spans the full tw x th block. For an even tw of 16, hw is 7 and the right
                 // bound is x + 9, which reaches past the window's last column x + 7.
                 const CRect T(centre.x - hw, centre.y - hh, centre.x - hw + m_sizeTmplt.cx,
                               centre.y - hh + m_sizeTmplt.cy);
                 if (!warped->RectInRegion(T))
                     return false;
                 // The range follows the grid point in template image coordinates, not the moved
                 // centre. m_rectSrch is overwritten for each template, hence the copy kept in the
                 // search.
                 SetRectSrchTmplt(CPoint(x, y), nullptr);
                 PendingSearch search;
                 search.centre = c;
                 search.search = m_rectSrch;
                 search.gridPoint = centre;  // the template's centre in its own image
                 searches.push_back(search);
                 return true;
             });
    // Pairs are appended in grid order whichever thread finishes first, because the results stay
    // in their searches.
    RunSearches(warped, srch, searches, TunedPeak(), false);
    for (const PendingSearch& s : searches) {
        if (!s.accepted)
            continue;
        auto* pair = new CTwoPoint<int>;
        if (side.pairThroughGeometry) {
            geometry->GetPoint(s.peak, &pair->m_ptFst, MAPPING_PLANE);
            geometry->GetPoint(s.gridPoint, &pair->m_ptSnd, MAPPING_PLANE);
        } else {
            pair->m_ptFst = s.gridPoint;
            pair->m_ptSnd = s.peak;
        }
        pair->m_nValue = s.score;
        list->AddTail(pair);
    }

    delete warped;
    return 1;
}
