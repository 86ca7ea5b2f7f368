/*
 * Measures what an estimated geometry still gets wrong over the overlap of two images.
 * GetMatchList picks the direction; GetMatchListHor or GetMatchListVer works out how far the first
 * image reaches into the second, and MatchOverlap does the rest. It carries that overlap into the
 * first image's frame, lays the grid, resamples the second image there and searches each template
 * in the first image around its own grid point. Both the cut rectangle and the search rectangle
 * are in first-image pixels, and both are members rewritten during a run.
 */
#include "registration/CTmpltMatchFine.h"

#include <algorithm>
#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "registration/CProcImage.h"
#include "registration/TemplateGrid.h"

namespace {

// Fine grid step by pair direction: denser across the seam than along it.
constexpr GridStepRule kFineStep[2][2] = {
    {{54, 6, 9}, {180, 10, 18}},  // side by side: x, y
    {{180, 10, 18}, {54, 6, 9}},  // one above the other: x, y
};

const CSize kDefaultRange(10, 10);

}  // namespace

// The base gets no shift because the geometry already accounts for it. Only a range of zero in
// both directions selects the default; (0, 5) is kept and searches the grid point's own column
// alone.
CTmpltMatchFine::CTmpltMatchFine(CProcImage* first, CProcImage* second,
                                 const CSize& templateSize, const int& pairDir,
                                 const CSize& range)
    : CTmpltMatch(first, second, templateSize, pairDir, CSize(0, 0)),
      m_sizeSrchRange(range == CSize(0, 0) ? kDefaultRange : range)
{
}

int CTmpltMatchFine::GetMatchList(CGeometry* geometry, CTwoPointList* list)
{
    if (m_nPairDir == 0)
        GetMatchListHor(geometry, list);
    else if (m_nPairDir == 1)
        GetMatchListVer(geometry, list);
    return FinishMatchList(list);
}

void CTmpltMatchFine::SetTmpltShift()
{
    // An unknown direction would index past the rule table, so the step is left as it was.
    if (m_nPairDir != 0 && m_nPairDir != 1)
        return;
    const GridStepRule* rule = kFineStep[m_nPairDir];
    m_sizeTmpltShift = CSize(rule[0].Step(m_rectCut.Width()), rule[1].Step(m_rectCut.Height()));
}

void CTmpltMatchFine::SetRectSrchTmplt(const CPoint& p, CGeometry*)
{
    const int hw = HalfWidth(), hh = HalfHeight();
    const CRect R = m_pImgFst->GetRect();
    const int rx = m_sizeSrchRange.cx, ry = m_sizeSrchRange.cy;
    // Each side is clipped so that the candidate window stays in the first image. For columns
    // 0..159, hw = 8 and a range of 10, a grid point at x = 147 gets the candidates 137..151
    // instead of 137..157.
    m_rectSrch = CRect(std::max(R.left + hw, p.x - rx), std::max(R.top + hh, p.y - ry),
                       std::min(R.right - hw - 1, p.x + rx), std::min(R.bottom - hh - 1, p.y + ry));
}

void CTmpltMatchFine::SetRectCutTmplt(const CRect& firstRect, const CRect& overlapRect)
{
    const int hw = HalfWidth(), hh = HalfHeight();
    CRect I(std::max(firstRect.left, overlapRect.left), std::max(firstRect.top, overlapRect.top),
            std::min(firstRect.right, overlapRect.right),
            std::min(firstRect.bottom, overlapRect.bottom));
    // Only the direction across the seam is widened. An overlap of 150..160 with tw = 17 has no
    // room for a centre, so left becomes 160 - 8 - 17 = 135 and the centres run 143..152.
    if (m_nPairDir == 0 && I.right - hw < I.left + hw)
        I.left = I.right - hw - m_sizeTmplt.cx;
    else if (m_nPairDir == 1 && I.bottom - hh < I.top + hh)
        I.top = I.bottom - hh - m_sizeTmplt.cy;
    m_rectCut = CRect(I.left + hw, I.top + hh, I.right - hw, I.bottom - hh);
}

int CTmpltMatchFine::GetMatchListHor(CGeometry* geometry, CTwoPointList* list)
{
    const int W1 = m_pImgFst->m_nWidth, H1 = m_pImgFst->m_nHeight;
    CPoint a, b;
    // The right edge may land tilted in the second image, so both its corners are mapped and the
    // farther one bounds the overlap. Corners at x = 38 and x = 42 give columns up to 42.
    geometry->GetPoint(CPoint(W1, 0), &a, MAPPING_PLANE);
    geometry->GetPoint(CPoint(W1, H1), &b, MAPPING_PLANE);
    return MatchOverlap(geometry, list, CRect(0, 0, std::max(a.x, b.x), m_pImgSnd->m_nHeight));
}

int CTmpltMatchFine::GetMatchListVer(CGeometry* geometry, CTwoPointList* list)
{
    const int W1 = m_pImgFst->m_nWidth, H1 = m_pImgFst->m_nHeight;
    CPoint a, b;
    // The same for the bottom edge: the lower of its two mapped corners bounds the overlap.
    geometry->GetPoint(CPoint(0, H1), &a, MAPPING_PLANE);
    geometry->GetPoint(CPoint(W1, H1), &b, MAPPING_PLANE);
    return MatchOverlap(geometry, list, CRect(0, 0, m_pImgSnd->m_nWidth, std::max(a.y, b.y)));
}

bool CTmpltMatchFine::GetPointPeakTmplt2(CProcImage* tmpltImage, CProcImage* srchImage,
                                         const CPoint& centre, CPoint* peak, int* score,
                                         double* fraction) const
{
    // Searches the current m_rectSrch, so SetRectSrchTmplt has to be called for the template
    // beforehand.
    return SearchPeak(tmpltImage, srchImage, centre, peak, score, kFinePeak, fraction);
}

// Both directions: the overlap carried back into the first frame, the second image
// resampled over the grown cut rectangle, then the grid. Side by side the templates
// need the gradient test, one above the other the variance test.
int CTmpltMatchFine::MatchOverlap(CGeometry* geometry, CTwoPointList* list,
                                  const CRect& overlapInSecond)
{
    const int hw = HalfWidth(), hh = HalfHeight();
    const int tw = m_sizeTmplt.cx, th = m_sizeTmplt.cy;
    CRect O;
    geometry->GetRectInv(overlapInSecond, &O, MAPPING_PLANE, SIDE_PLAIN);
    // The overlap must be cut before the grid step is taken, as SetTmpltShift reads the size of
    // m_rectCut.
    SetRectCutTmplt(CRect(0, 0, m_pImgFst->m_nWidth, m_pImgFst->m_nHeight), O);
    SetTmpltShift();

    // Growing the cut rectangle by half a template brings back the trimmed overlap, so that
    // templates centred on its border have their pixels resampled too.
    const CRect G(m_rectCut.left - hw, m_rectCut.top - hh, m_rectCut.right + hw,
                  m_rectCut.bottom + hh);
    auto* warped = new CProcImage;
    if (!warped->Create2(geometry, m_pImgSnd, G)) {
        delete warped;
        return 0;
    }
    const CPoint origin(warped->m_nLeft, warped->m_nTop);
    const bool sideBySide = m_nPairDir == 0;

    std::vector<PendingSearch> searches;
    ScanGrid(m_rectCut, m_sizeTmpltShift, m_sizeTmplt, m_nPairDir, false, [&](int x, int y) {
        const CRect T(x - hw, y - hh, x - hw + tw, y - hh + th);
        // The feature tests and the template side of the search use pixels of the resampled image,
        // whereas the search rectangle stays in first-image coordinates.
        const CPoint local = CPoint(x, y) - origin;
        if (!warped->RectInRegion(T, G))
            return false;
        // No centroid is asked for, so unlike in the coarse stage the template stays on its grid
        // point, and the pair's second point is a whole pixel.
        const bool feature = sideBySide ? CheckFeatureInTmplt2(warped, local, nullptr)
                                        : CheckFeatureInTmplt(warped, local);
        if (!feature)
            return false;
        SetRectSrchTmplt(CPoint(x, y), nullptr);
        // The search carries its own copy of m_rectSrch, which the next grid point overwrites.
        PendingSearch search;
        search.centre = local;
        search.search = m_rectSrch;
        search.gridPoint = CPoint(x, y);
        searches.push_back(search);
        return true;
    });
    // The fit refines the whole geometry from these pairs: they need the peak's
    // position below a pixel, which whole pixels of a 160-pixel copy cannot give.
    RunSearches(warped, m_pImgFst, searches, kFinePeak, true);
    for (const PendingSearch& s : searches) {
        if (!s.accepted)
            continue;
        // A right geometry would put the peak on the grid point itself. A peak at (103, 50) for
        // the grid point (100, 50) shows an error of 3 pixels in x, to which the fractions add the
        // part below a pixel.
        auto* pair = new CTwoPoint<int>;
        pair->m_ptFst = s.peak;
        pair->m_dbFstFracX = s.fraction[0];
        pair->m_dbFstFracY = s.fraction[1];
        pair->m_ptSnd = s.gridPoint;
        pair->m_nValue = s.score;
        list->AddTail(pair);
    }

    delete warped;
    return 1;
}
