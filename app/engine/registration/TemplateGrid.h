// The grid of template centres: its step rule and the order in which the matchers
// visit it.
#pragma once

#include "port/PointTypes.h"

// One axis of a grid step: `step` while the extent is below `threshold`, otherwise
// extent / divisor (integer division).
struct GridStepRule {
    int threshold;
    int step;
    int divisor;

    constexpr int Step(int extent) const { return extent < threshold ? step : extent / divisor; }
};

// The inner line of a scan: from lo upward by step while <= hi. visit(v) tells whether
// it completed a search there; only then is a next position that would pass hi (from
// below it) placed on hi, so the line ends on its bound.
template <class Visit>
void WalkInnerLine(int lo, int hi, int step, Visit&& visit)
{
    if (step < 1)
        step = 1;
    for (int v = lo; v <= hi;) {
        const bool searched = visit(v);
        int next = v + step;
        if (searched && next > hi && v < hi)
            next = hi;
        v = next;
    }
}

// The outer lines of a scan: from `nearBound` toward `farBound` (either direction) by
// step; then one more line on farBound unless the first position beyond it, moved back
// by the template size along the scan, equals farBound.
template <class Line>
void WalkOuterLines(int nearBound, int farBound, int step, int templateSize, bool backwards,
                    Line&& line)
{
    if (step < 1)
        step = 1;
    const int dir = backwards ? -1 : 1;
    int v = nearBound;
    for (; dir * (farBound - v) >= 0; v += dir * step)
        line(v);
    if (v - dir * templateSize != farBound)
        line(farBound);
}

// The whole grid of `cut` (bounds inclusive): side by side (pair direction 0) the
// outer lines are columns and the inner lines rows, one above the other the reverse.
// Backwards runs the outer lines from the far bound (right or bottom) to the near one;
// inner lines always run upward. visit(x, y) tells whether it completed a search.
template <class Visit>
void ScanGrid(const CRect& cut, const CSize& step, const CSize& templateSize, int pairDir,
              bool backwards, Visit&& visit)
{
    if (pairDir == 0) {
        WalkOuterLines(backwards ? cut.right : cut.left, backwards ? cut.left : cut.right,
                       step.cx, templateSize.cx, backwards, [&](int x) {
                           WalkInnerLine(cut.top, cut.bottom, step.cy,
                                         [&](int y) { return visit(x, y); });
                       });
    } else {
        WalkOuterLines(backwards ? cut.bottom : cut.top, backwards ? cut.top : cut.bottom,
                       step.cy, templateSize.cy, backwards, [&](int y) {
                           WalkInnerLine(cut.left, cut.right, step.cx,
                                         [&](int x) { return visit(x, y); });
                       });
    }
}
