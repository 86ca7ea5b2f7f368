// The seam of a pair: overlap, colour samples, the seam profile and its choice, the
// boundary points of both records, the match points and the colour tables.
#include <algorithm>
#include <cmath>
#include <vector>

#include "records/CParamBox.h"
#include "dib/DibRows.h"
#include "dib/WindowStats.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/PixelRounding.h"
#include "port/RectFunctions.h"
#include "registration/BorrowedDib.h"
#include "registration/CColorAdjust.h"
#include "registration/CMergeTwo.h"
#include "registration/FiniteGeometry.h"
#include "registration/SeamRules.h"
#include "threads/LinePool.h"

namespace {

constexpr int kMinColourSamples = 10;
const CSize kSampleWindow(9, 9);

// Boundary indexes: b0..b7 clockwise from the top left.
enum { B0, B1, B2, B3, B4, B5, B6, B7 };

// Rows of colour samples a thread takes at a time: a row holds a few tens of windows.
constexpr int kSampleRowsPerThread = 2;

int PackColour(int c0, int c1, int c2)
{
    return (c0 << 16) | (c1 << 8) | c2;
}

// One colour sample of the overlap: point p of the first image against q of the second.
struct ColourSample {
    CPoint p, q;
    int value;  // the mean correlation of the three channels
    int colourFst, colourSnd;
};

ColourSample SampleAt(const DibRows& first, const CPoint& p, const DibRows& second,
                      const CPoint& q)
{
    // All three channels of each window in one pass over it.
    int correlation[3], mean0[3], mean1[3];
    dibwindow::Correlations(second, q, first, p, kSampleWindow, correlation);
    dibwindow::Means(first, p.x, p.y, kSampleWindow, mean0);
    dibwindow::Means(second, q.x, q.y, kSampleWindow, mean1);
    return {p, q, (correlation[0] + correlation[1] + correlation[2]) / 3,
            PackColour(mean0[0], mean0[1], mean0[2]), PackColour(mean1[0], mean1[1], mean1[2])};
}

// The overlap of the first image (firstSize) with the part of the second image
// (secondSize) that the first reaches, in first-image pixels; empty when there is none.
CRect Overlap(const CGeometry& g, const CSize& firstSize, const CSize& secondSize,
              bool sideBySide)
{
    CRect reached;
    CPoint p, q;
    if (sideBySide) {
        g.GetPoint(CPoint(firstSize.cx, 0), &p, 3);
        g.GetPoint(CPoint(firstSize.cx, firstSize.cy), &q, 3);
        reached = CRect(0, 0, std::max(p.x, q.x), secondSize.cy);
    } else {
        g.GetPoint(CPoint(0, firstSize.cy), &p, 3);
        g.GetPoint(CPoint(firstSize.cx, firstSize.cy), &q, 3);
        reached = CRect(0, 0, secondSize.cx, std::max(p.y, q.y));
    }
    CRect back;
    g.GetRectInv(reached, &back, 3, 0);
    const CRect whole(0, 0, firstSize.cx, firstSize.cy);
    CRect overlap;
    IntersectRect(&overlap, &whole, &back);
    return overlap;
}

}  // namespace

bool CMergeTwo::AdjustMergeTwoImg(CParamBox** pair, const int& slot,
                                  const signed char& update)
{
    CParamBox* first = pair[0];
    CParamBox* second = pair[1];
    CGeometry* firstLocal = first->m_ppLcGeometry[0];
    CGeometry* g = second->m_ppLcGeometry[slot];
    if (!firstLocal || !g || !IsFiniteGeometry(*g))
        return false;

    BorrowedDib d0(first->m_hDib);
    BorrowedDib d1(second->m_hDib);
    const int w0 = d0.Size().cx, h0 = d0.Size().cy;
    const int w1 = d1.Size().cx, h1 = d1.Size().cy;
    if (d0.IsEmpty() || d1.IsEmpty())
        return false;

    const CRect overlap = Overlap(*g, d0.Size(), d1.Size(), m_wPairDir == 0);
    if (overlap.IsRectEmpty())
        return false;
    int left = overlap.left;
    const int top = overlap.top, right = overlap.right, bottom = overlap.bottom;

    if (m_wMergeDir == QLDEF_360) {
        const CPoint* ref = second->m_ppRefArrange[0];
        if (slot == 1 || (ref && *ref == CPoint(0, 0)))
            left = std::max(left, int(w0 / 2 + 0.05 * w0));
    }

    const CSize base = firstLocal->GetBaseSize();
    const int sx = std::max(5, int(0.05 * base.cx));
    const int sy = std::max(5, int(0.05 * base.cy));
    const int nCols = std::max(0, ((right - left) - 2 * sx) / sx + 1);
    const int nRows = std::max(0, ((bottom - top) - 2 * sy) / sy + 1);
    const bool byColumn = IsByColumn();
    SeamProfile profile;
    profile.sum.assign(byColumn ? nCols : nRows, 0);
    profile.count.assign(byColumn ? nCols : nRows, 0);

    CTwoPointList colours;
    colours.m_sizeFst = firstLocal->GetDimensions();
    // The rows of samples are taken side by side and joined in row order: each sample
    // reads only the two images and the pair geometry.
    std::vector<int> sampleRows;
    for (int y = top + sy; y <= bottom - sy; y += sy)
        sampleRows.push_back(y);
    const DibRows rows0 = LockDibRows(*d0.get());
    const DibRows rows1 = LockDibRows(*d1.get());
    std::vector<std::vector<ColourSample>> taken(sampleRows.size());
    platform::LinePool::Shared().DrawAll([&](int k) {
        const int y = sampleRows[size_t(k)];
        for (int x = left + sx; x <= right - sx; x += sx) {
            const CPoint p(x, y);
            CPoint q;
            g->GetPoint(p, &q, 3);
            if (q.x < 0 || q.x >= w1 || q.y < 0 || q.y >= h1)
                continue;
            taken[size_t(k)].push_back(SampleAt(rows0, p, rows1, q));
        }
    }, int(sampleRows.size()), kSampleRowsPerThread);
    for (const std::vector<ColourSample>& row : taken) {
        for (const ColourSample& s : row) {
            auto* sample = new CTwoPoint<int>;
            sample->m_ptFst = s.p;
            sample->m_ptSnd = s.q;
            sample->m_nValue = s.value;
            sample->m_nColorFst = s.colourFst;
            sample->m_nColorSnd = s.colourSnd;
            sample->m_nIndex = 0;
            sample->m_nFlag = -1;
            colours.AddTail(sample);

            const int v = 100 - sample->m_nValue;
            const int index = byColumn ? (s.p.x - (left + sx)) / sx : (s.p.y - (top + sy)) / sy;
            profile.sum[index] += v;
            if (v != 0)
                profile.count[index] += 1;
        }
    }

    const CPoint* b = first->m_pBoundary;
    int seam;
    if (byColumn) {
        const int lim = b ? std::max(b[B1].x, b[B6].x) : 0;
        const int best = BestSeamLine(profile, left + sx, sx, lim, nRows);
        seam = best >= 0 ? left + sx + best * sx
                         : int(std::max(lim + 0.05 * base.cx, double((right - left) / 2 + left)));
        first->SetBoundary(CPoint(seam, 0), B2);
        first->SetBoundary(CPoint(seam, h0 - 1), B5);
    } else {
        const int lim = b ? std::max(b[B0].y, b[B3].y) : 0;
        const int best = BestSeamLine(profile, top + sy, sy, lim, nCols);
        seam = best >= 0 ? top + sy + best * sy
                         : int(std::max(lim + 0.05 * base.cy, double((bottom - top) / 2 + top)));
        first->SetBoundary(CPoint(w0 - 1, seam), B4);
        first->SetBoundary(CPoint(0, seam), B7);
    }

    if (update) {
        CTwoPointList matches;
        SetUseOptimizePoint(seam, g, &matches);
        second->SetMatchPntList(&matches, slot);
    }

    SetSecondBoundary(second, firstLocal, g, seam, d0.Size(), d1.Size());

    const bool fitColours = update && colours.GetCount() >= kMinColourSamples;
    unsigned char table[COLOR_TABLE_BYTES];
    if (fitColours) {
        second->SetColorPntList(&colours, slot);
        CColorAdjust fit(&colours);
        // The share of the first image between its own seam and the new one decides
        // how much of its own correction the new table carries on.
        double w = 1;
        const CPoint* fb = first->m_pBoundary;
        const bool row = m_wMergeDir == QLDEF_HDIR ||
                         (m_wMergeDir == QLDEF_360 && second->m_ptArrange != CPoint(0, 0));
        if (row)
            w = ColourBlendWeight(
                ((std::min(fb[B2].x, fb[B5].x) - std::max(fb[B1].x, fb[B6].x)) * 100) / w0);
        else if (m_wMergeDir == QLDEF_VDIR)
            w = ColourBlendWeight(
                ((std::min(fb[B4].y, fb[B7].y) - std::max(fb[B0].y, fb[B3].y)) * 100) / h0);
        if (w < 1)
            fit.GetColorTable(table, first->m_ppLcColorTable[0], w);
        else
            fit.GetColorTable(table, nullptr, 0);
        first->m_nColorRatio = int(w * 100);
    }

    if (update) {
        unsigned char* fitted = fitColours ? table : nullptr;
        const bool closing = slot == 1 && first->m_ptArrange.x > second->m_ptArrange.x;
        second->SetLcColorTable(fitted, closing ? 0 : slot);
        if (!second->m_ppWlColorTable[2])
            second->SetWlColorTable(fitted, 2);
    }
    return true;
}

void CMergeTwo::SetSecondBoundary(CParamBox* record, CGeometry* first, CGeometry* pair,
                                  const int& seam, const CSize& firstSize,
                                  const CSize& secondSize) const
{
    const double f = pair->GetSnrFocal();
    const double* t = pair->GetTransform();
    const double p3 = pair->GetParamAt(3), p4 = pair->GetParamAt(4), p5 = pair->GetParamAt(5);
    struct End {
        int firstLine, secondLine, index;
        bool last;  // the point lies on the second image's last row (column)
    };

    if (IsByColumn()) {
        // Top and bottom: the point of the seam column that lands on the second
        // image's first and last row.
        const End ends[2] = {{0, 0, B1, false}, {firstSize.cy, secondSize.cy, B6, true}};
        for (const End& e : ends) {
            double x0, y0, x1, y1;
            first->GetConvSnrPoint(CPoint(seam, e.firstLine), &x0, &y0);
            pair->GetConvSnrPoint(CPoint(0, e.secondLine), &x1, &y1);
            const double y = ((x0 * t[3] + f * t[5] + p4) * f - (x0 * t[6] + f * t[8] + p5) * y1) /
                             (y1 * t[7] - f * t[4]);
            if (!std::isfinite(y))
                continue;
            CPoint p, q;
            first->GetConvImgPoint(x0, y, &p);
            pair->GetPoint(p, &q, 3);
            record->SetBoundary(CPoint(q.x, e.last ? secondSize.cy - 1 : 0), e.index);
        }
    } else {
        // Left and right: the point of the seam row that lands on the second image's
        // first and last column.
        const End ends[2] = {{0, 0, B0, false}, {firstSize.cx, secondSize.cx, B3, true}};
        for (const End& e : ends) {
            double x0, y0, x1, y1;
            first->GetConvSnrPoint(CPoint(e.firstLine, seam), &x0, &y0);
            pair->GetConvSnrPoint(CPoint(e.secondLine, 0), &x1, &y1);
            const double x = ((y0 * t[1] + f * t[2] + p3) * f - (y0 * t[7] + f * t[8] + p5) * x1) /
                             (x1 * t[6] - f * t[0]);
            if (!std::isfinite(x))
                continue;
            CPoint p, q;
            first->GetConvImgPoint(x, y0, &p);
            pair->GetPoint(p, &q, 3);
            record->SetBoundary(CPoint(e.last ? secondSize.cx - 1 : 0, q.y), e.index);
        }
    }
}

bool CMergeTwo::AdjustMergeTwoImg(CParamBox* record, CGeometry* g, const int& seam)
{
    if (!record || !g || !IsFiniteGeometry(*g))
        return false;
    const CSize firstSize = g->GetRefSize();
    const CSize secondSize = g->GetDimensions();
    if (Overlap(*g, firstSize, secondSize, m_wPairDir == 0).IsRectEmpty())
        return false;
    // The same geometry stands for both images here; the second image's size closes
    // both edges.
    SetSecondBoundary(record, g, g, seam, secondSize, secondSize);
    return true;
}

void CMergeTwo::SetUseOptimizePoint(const int& seam, CGeometry* g, CTwoPointList* list)
{
    list->RemoveAll();
    const CSize size = g->GetDimensions();
    const bool sideBySide = m_wPairDir == 0;
    const int delta = sideBySide ? int(size.cx * 0.1) : int(size.cy * 0.1);
    const int length = sideBySide ? size.cy : size.cx;
    const int step = length / 6;
    // An image under six pixels would give a step of 0 and never end.
    if (step <= 0)
        return;
    for (int line : {seam - delta, seam, seam + delta}) {
        for (int along = 0; along < length; along += step) {
            const CPoint p = sideBySide ? CPoint(line, along) : CPoint(along, line);
            auto* pair = new CTwoPoint<int>;
            pair->m_ptFst = p;
            // Rounded, not truncated as the integer mapping does: these points stand for
            // the pair geometry in the optimisation of a grid image, and truncation
            // would move every one of them by half a pixel on average, which the
            // optimiser then reads as a misplacement of the image.
            CDoublePoint q;
            g->GetPoint(CDoublePoint(p.x, p.y), &q, 3);
            pair->m_ptSnd = CPoint(RoundToNearest(q.x), RoundToNearest(q.y));
            list->AddTail(pair);
        }
    }
}
