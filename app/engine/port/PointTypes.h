// CPoint, CSize and CRect: the integer point, size and rectangle of the engine.
// They share the layout of their Win32 records, so arrays of them pass wherever a
// tagPOINT* or tagRECT* is expected.
#pragma once

#include "WinTypes.h"

class CSize;

class CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int px, int py) : tagPOINT{px, py} {}
    CPoint(const tagPOINT& p) : tagPOINT(p) {}

    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator-(tagPOINT p) const { return CPoint(x - p.x, y - p.y); }
    CPoint operator-(tagSIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(tagPOINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator+(tagSIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    bool operator==(const tagPOINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const tagPOINT& p) const { return !(*this == p); }
};

class CSize : public tagSIZE {
public:
    CSize() : tagSIZE{0, 0} {}
    CSize(int w, int h) : tagSIZE{w, h} {}
    CSize(const tagSIZE& s) : tagSIZE(s) {}

    CPoint operator+(tagPOINT p) const { return CPoint(cx + p.x, cy + p.y); }
    bool operator==(const tagSIZE& s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(const tagSIZE& s) const { return !(*this == s); }
};

class CRect : public tagRECT {
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    CRect(const tagRECT& r) : tagRECT(r) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(right - left, bottom - top); }
    // Integer division truncates toward zero, as the engine's layout relies on.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const tagRECT& r) const {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const tagRECT& r) const { return !(*this == r); }
};
