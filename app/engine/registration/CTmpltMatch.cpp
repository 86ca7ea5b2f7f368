#include "registration/CTmpltMatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geometry/CTwoPointList.h"
#include "registration/CandidateSums.h"
#include "threads/LinePool.h"
#include "registration/CProcImage.h"
#include "registration/TemplateGrid.h"
#include "registration/Tunables.h"

namespace {

// Coarse grid step by pair direction: a fixed step below a threshold, a fraction of the
// cut rectangle's extent above it.
constexpr GridStepRule kCoarseStep[2][2] = {
    {{9, 3, 3}, {35, 5, 7}},  // side by side: x, y
    {{35, 5, 7}, {9, 3, 3}},  // one above the other: x, y
};

constexpr uint32_t kNoPeak = 4294967295u;
constexpr uint32_t kUndefined = 2147483648u;  // a window of zeros: no defined correlation

// Window pixels compared per thread below which handing rows out costs more than it
// saves: most searches are a few hundred candidates, and waking the engine's threads for
// them (and waiting for the last to wake on a busy machine) costs more than the search.
constexpr int64_t kLeastWorkPerThread = int64_t(1) << 21;

// The lowest and the next lowest dissimilarity of the candidates offered, in the order
// offered: a tie with the lowest becomes the next lowest, a tie with the next lowest
// leaves the earlier one.
struct TwoLowest {
    uint32_t best = kNoPeak, second = kNoPeak;
    CPoint ptBest, ptSecond;

    void Offer(uint32_t d, const CPoint& at)
    {
        if (d >= second)
            return;
        if (d < best) {
            second = best;
            ptSecond = ptBest;
            best = d;
            ptBest = at;
        } else {
            second = d;
            ptSecond = at;
        }
    }
    // The lowest of the offered are the earliest lowest of this span and the earliest
    // lowest of the rest, whatever else it held; both go on in scan order.
    void OfferBothTo(TwoLowest& to) const
    {
        const bool secondFirst = second != kNoPeak && (ptSecond.y < ptBest.y ||
                                                       (ptSecond.y == ptBest.y && ptSecond.x < ptBest.x));
        if (secondFirst) {
            to.Offer(second, ptSecond);
            to.Offer(best, ptBest);
        } else {
            to.Offer(best, ptBest);
            to.Offer(second, ptSecond);
        }
    }
};

int RowsPerThread(int64_t workPerRow)
{
    const int64_t rows = kLeastWorkPerThread / std::max<int64_t>(1, workPerRow) + 1;
    return int(std::min<int64_t>(rows, 1 << 30));
}

// The window of columns x - hw .. x + hw, rows y - hh .. y + hh lies inside the image.
bool WindowInside(const CProcImage& image, int x, int y, int hw, int hh)
{
    return x - hw >= 0 && y - hh >= 0 && x + hw < image.m_nWidth && y + hh < image.m_nHeight;
}

// The sums of one candidate: the template buffer T (its window row after row) against
// the window of `srch` around (k, j).
struct WindowSums {
    uint32_t c = 0;
    uint32_t eS = 0;
};

WindowSums Correlate(const unsigned char* T, CProcImage& srch, int k, int j, int hw, int hh)
{
    WindowSums sums;
    const int ww = 2 * hw + 1, wh = 2 * hh + 1;
    for (int r = 0; r < wh; ++r) {
        const unsigned char* s = srch.GetPixel(k - hw, j - hh + r);
        for (int i = 0; i < ww; ++i, ++T) {
            sums.c += uint32_t(*T) * s[i];
            sums.eS += uint32_t(s[i]) * s[i];
        }
    }
    return sums;
}

// The vertex of the parabola through three equally spaced values, as an offset from the
// middle one; 0 when the middle is no minimum of them. Kept within half a pixel, where
// the whole-pixel search has already put the peak.
double ParabolaVertex(double before, double at, double after)
{
    const double curvature = before - 2 * at + after;
    if (!(curvature > 0))
        return 0;
    return std::clamp((before - after) / (2 * curvature), -0.5, 0.5);
}

// 10000 (1 - c / sqrt(eT eS)) in whole units; rootT is sqrt(eT).
uint32_t Dissimilarity(uint32_t c, uint32_t eT, double rootT, uint32_t eS)
{
    if (eT == 0 || eS == 0)
        return kUndefined;
    const double d = 10000.0 - 10000.0 * c / (rootT * std::sqrt(double(eS)));
    if (d <= 0)
        return 0;
    return d >= double(kNoPeak) ? kNoPeak : uint32_t(d);
}

// Whether a candidate's Dissimilarity is certainly no lower than `bound`, found without
// its square root and division: 10000 c / sqrt(eT eS) <= 10000 - bound, squared, with a
// margin far beyond any rounding of either computation, so that no candidate that could
// come in below the bound is passed over.
// The factor of eS is worked out once for every bound, since the bound seldom changes
// along a row: the same products in the same order, so the same answers.
class NotBelowTest {
public:
    explicit NotBelowTest(uint32_t eT) : m_eT(eT) {}

    bool operator()(uint32_t c, uint32_t eS, uint32_t bound)
    {
        if (bound != m_bound) {
            m_bound = bound;
            const double limit = 10000.0 - bound;
            m_factor = limit * limit * double(m_eT);
        }
        if (m_eT == 0 || eS == 0 || bound > 10000)
            return false;
        const double x = 10000.0 * c;
        return x * x < m_factor * double(eS) * (1.0 - 1e-9);
    }

private:
    uint32_t m_eT;
    uint32_t m_bound = kNoPeak;
    double m_factor = 0;
};

}  // namespace

CTmpltMatch::CTmpltMatch()
    : m_nPairDir(0), m_pImgFst(nullptr), m_pImgSnd(nullptr)
{
}

CTmpltMatch::CTmpltMatch(CProcImage* first, CProcImage* second, const CSize& templateSize,
                         const int& pairDir, const CSize& shift)
    : m_nPairDir(pairDir),
      m_pImgFst(first),
      m_pImgSnd(second),
      m_sizeTmplt(templateSize),
      m_sizeShift(shift)
{
}

CTmpltMatch::~CTmpltMatch() = default;

void CTmpltMatch::SetTmpltShift()
{
    if (m_nPairDir != 0 && m_nPairDir != 1)
        return;
    const GridStepRule* rule = kCoarseStep[m_nPairDir];
    m_sizeTmpltShift = CSize(rule[0].Step(m_rectCut.Width()), rule[1].Step(m_rectCut.Height()));
}

bool CTmpltMatch::CheckFeatureInTmplt(CProcImage* image, const CPoint& centre) const
{
    const int hw = HalfWidth(), hh = HalfHeight();
    const int area = m_sizeTmplt.cx * m_sizeTmplt.cy;
    // A one-pixel template has no variance (and its divisor would be zero).
    if (area <= 1 || !image->LockProcImgHandle() || !WindowInside(*image, centre.x, centre.y, hw, hh))
        return false;
    int sum = 0;
    for (int y = centre.y - hh; y <= centre.y + hh; ++y)
        for (int x = centre.x - hw; x <= centre.x + hw; ++x)
            sum += *image->GetPixel(x, y);
    const int mean = sum / area;
    uint32_t squares = 0;
    for (int y = centre.y - hh; y <= centre.y + hh; ++y)
        for (int x = centre.x - hw; x <= centre.x + hw; ++x) {
            const int d = *image->GetPixel(x, y) - mean;
            squares += uint32_t(d * d);
        }
    return squares / uint32_t(area - 1) > 10;
}

bool CTmpltMatch::CheckFeatureInTmplt2(CProcImage* image, const CPoint& centre,
                                       CPoint* centroid) const
{
    if (!image->LockProcImgHandle())
        return false;
    const int hw = HalfWidth(), hh = HalfHeight();
    // Only pixels whose right and lower neighbours exist carry a gradient.
    const int x0 = std::max(centre.x - hw, 0), x1 = std::min(centre.x + hw, image->m_nWidth - 2);
    const int y0 = std::max(centre.y - hh, 0), y1 = std::min(centre.y + hh, image->m_nHeight - 2);
    uint32_t sum = 0, largest = 0;
    double sumX = 0, sumY = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int p = *image->GetPixel(x, y);
            const uint32_t g = uint32_t(std::abs(*image->GetPixel(x + 1, y) - p) +
                                        std::abs(*image->GetPixel(x, y + 1) - p));
            sum += g;
            sumX += double(x) * g;
            sumY += double(y) * g;
            largest = std::max(largest, g);
        }
    if (!(largest > FEATURE))
        return false;
    if (centroid)
        *centroid = CPoint(int(sumX / sum), int(sumY / sum));
    return true;
}

bool CTmpltMatch::SearchPeak(CProcImage* tmpltImage, CProcImage* srchImage,
                             const CPoint& centre, CPoint* peak, int* score,
                             const PeakRule& rule, double* fraction) const
{
    return SearchPeakIn(tmpltImage, srchImage, m_rectSrch, centre, peak, score, rule, fraction);
}

void CTmpltMatch::RunSearches(CProcImage* tmpltImage, CProcImage* srchImage,
                              std::vector<PendingSearch>& searches, const PeakRule& rule,
                              bool fractions) const
{
    // Locked here, once: the searches then only read the images' pixel pointers.
    if (searches.empty() || !tmpltImage->LockProcImgHandle() || !srchImage->LockProcImgHandle())
        return;
    platform::LinePool::Shared().DrawAll([&](int i) {
        PendingSearch& s = searches[size_t(i)];
        s.accepted = SearchPeakIn(tmpltImage, srchImage, s.search, s.centre, &s.peak, &s.score,
                                  rule, fractions ? s.fraction : nullptr);
    }, int(searches.size()), 1);
}

bool CTmpltMatch::SearchPeakIn(CProcImage* tmpltImage, CProcImage* srchImage,
                               const CRect& search, const CPoint& centre, CPoint* peak,
                               int* score, const PeakRule& rule, double* fraction) const
{
    const int hw = HalfWidth(), hh = HalfHeight();
    if (!tmpltImage->LockProcImgHandle() || !srchImage->LockProcImgHandle() ||
        !WindowInside(*tmpltImage, centre.x, centre.y, hw, hh))
        return false;
    // Candidates whose window would leave the search image are not considered.
    const int left = std::max(search.left, hw);
    const int top = std::max(search.top, hh);
    const int right = std::min(search.right, srchImage->m_nWidth - 1 - hw);
    const int bottom = std::min(search.bottom, srchImage->m_nHeight - 1 - hh);
    if (left > right || top > bottom)
        return false;

    const int ww = 2 * hw + 1, wh = 2 * hh + 1;
    std::vector<unsigned char> T(size_t(ww) * wh);
    uint32_t eT = 0;
    for (int r = 0; r < wh; ++r)
        for (int c = 0; c < ww; ++c) {
            const unsigned char v = *tmpltImage->GetPixel(centre.x - hw + c, centre.y - hh + r);
            T[size_t(r) * ww + c] = v;
            eT += uint32_t(v) * v;
        }

    // Each candidate row finds its own two lowest dissimilarities on one of the engine's
    // threads; the rows' pairs, taken in scan order through the same rule, give the
    // lowest and the next lowest of all, ties going to the earlier as in one scan.
    std::vector<TwoLowest> rowLowest(size_t(bottom - top + 1));
    const int candidates = right - left + 1;
    const double rootT = std::sqrt(double(eT));
    platform::LinePool::Shared().DrawAll([&](int i) {
        const int j = top + i;
        TwoLowest& row = rowLowest[size_t(i)];
        // Kept per thread, so that the rows of every search reuse the same room.
        thread_local RowSums sums;
        SumCandidateRow(T.data(), srchImage->GetPixel(left - hw, j - hh), srchImage->m_nWidth,
                        candidates, ww, wh, sums);
        NotBelowTest certainlyNotBelow(eT);
        for (int k = 0; k < candidates; ++k) {
            const uint32_t c = sums.c[size_t(k)], eS = sums.eS[size_t(k)];
            // Most candidates lie above the row's two lowest, which Offer ignores.
            if (!certainlyNotBelow(c, eS, row.second))
                row.Offer(Dissimilarity(c, eT, rootT, eS), CPoint(left + k, j));
        }
    }, bottom - top + 1, RowsPerThread(int64_t(candidates) * ww * wh));
    TwoLowest all;
    for (const TwoLowest& row : rowLowest)
        row.OfferBothTo(all);
    const uint32_t best = all.best, second = all.second;
    const CPoint ptBest = all.ptBest, ptSecond = all.ptSecond;

    *peak = ptBest;
    if (fraction)
        PeakFraction(T.data(), eT, *srchImage, ptBest, fraction);
    // A best beyond 10000 (windows of zeros) has no meaningful score.
    *score = best <= 10000 ? int((10000 - best) / 100) : 0;
    if (double(best) > rule.maxPeak)
        return false;
    const bool farApart = std::abs(ptSecond.x - ptBest.x) > 1 && std::abs(ptSecond.y - ptBest.y) > 1;
    return !(double(second) - double(best) < rule.diffPeak && farApart);
}

// Whole-pixel peaks quantise the displacement, and where it is about the same over an
// overlap, as between two photographs of one scene, every match is rounded the same way:
// the fitted geometry then carries up to half a pixel of the working copy (more than a
// pixel at the preview's size). A parabola through the peak's neighbours along each
// axis, on the unrounded dissimilarity, recovers the part below a pixel. A neighbour
// whose window leaves the search image, or whose correlation is undefined, leaves that
// axis at 0.
void CTmpltMatch::PeakFraction(const unsigned char* T, uint32_t eT, CProcImage& srch,
                               const CPoint& peak, double* fraction) const
{
    const int hw = HalfWidth(), hh = HalfHeight();
    auto value = [&](int k, int j, double* e) {
        if (k - hw < 0 || j - hh < 0 || k + hw >= srch.m_nWidth || j + hh >= srch.m_nHeight)
            return false;
        const WindowSums sums = Correlate(T, srch, k, j, hw, hh);
        if (eT == 0 || sums.eS == 0)
            return false;
        *e = 1.0 - sums.c / (std::sqrt(double(eT)) * std::sqrt(double(sums.eS)));
        return true;
    };
    const int steps[2][2] = {{1, 0}, {0, 1}};
    double middle = 0;
    const bool defined = value(peak.x, peak.y, &middle);
    for (int axis = 0; axis < 2; ++axis) {
        fraction[axis] = 0;
        const int dx = steps[axis][0], dy = steps[axis][1];
        double before, after;
        if (defined && value(peak.x - dx, peak.y - dy, &before) &&
            value(peak.x + dx, peak.y + dy, &after))
            fraction[axis] = ParabolaVertex(before, middle, after);
    }
}

int CTmpltMatch::FinishMatchList(CTwoPointList* list) const
{
    list->m_sizeStep = m_sizeTmpltShift;
    return 1;
}
