/*
 * Builds rectangles and polygons as vector paths, and lets CRgn own one such path through the
 * handle of its base class. Both CRgn creators drop the old path, call the free function of the
 * same purpose and attach its result.
 */
#include "port/CRgn.h"

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    HRGN path = XNSBezierPathRef_create();
    if (path)
        XNSBezierPathRef_setRect(path, short(left), short(top), short(right), short(bottom));
    return path;
}

HRGN CreatePolygonRgn(const tagPOINT* points, int count, int /*fillMode*/)
{
    HRGN path = XNSBezierPathRef_create();
    if (!path || count <= 0)
        return path;
    auto px = [&](int i) { return short(points[i].x); };
    auto py = [&](int i) { return short(points[i].y); };
    XNSBezierPathRef_moveToPoint(path, px(0), py(0));
    if (count == 1) {
        XNSBezierPathRef_lineToPoint(path, px(0), py(0));
        return path;
    }
    short cx = px(1), cy = py(1);
    int sx = cx - px(0), sy = cy - py(0);
    // (cx, cy) is the end of a segment not yet drawn and (sx, sy) its last step; a line is drawn
    // only when the step changes. Points (0,0), (1,0), (2,0), (2,1) give lines to (2,0) and, after
    // the loop, to (2,1).
    for (int i = 2; i < count; ++i) {
        int dx = px(i) - cx, dy = py(i) - cy;
        if (dx == 0 && dy == 0)
            continue;
        if (dx != sx || dy != sy) {
            XNSBezierPathRef_lineToPoint(path, cx, cy);
            sx = dx;
            sy = dy;
        }
        cx = px(i);
        cy = py(i);
    }
    XNSBezierPathRef_lineToPoint(path, cx, cy);
    if (cx != px(0) || cy != py(0))
        XNSBezierPathRef_closePath(path);
    return path;
}

int GetRgnBox(HRGN region, tagRECT* out)
{
    if (!region)
        return 0;
    XNSRect16 box = XNSBezierPathRef_bounds(region);
    *out = tagRECT{box.left, box.top, box.right, box.bottom};
    return XNSBezierPathRef_isEmptyRect(box) ? NULLREGION : SIMPLEREGION;
}

// A region made again over an old one releases the old path instead of losing it.
bool CRgn::CreateRectRgnIndirect(const tagRECT* rect)
{
    DeleteObject();
    return Attach(reinterpret_cast<unsigned long>(
        CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom)));
}

bool CRgn::CreatePolygonRgn(const tagPOINT* points, int count, int fillMode)
{
    DeleteObject();
    // If no path could be made, Attach refuses the null handle and the region stays empty.
    return Attach(reinterpret_cast<unsigned long>(::CreatePolygonRgn(points, count, fillMode)));
}

bool CRgn::DeleteObject()
{
    if (!m_hObject)
        return false;
    XNSBezierPathRef_release(Path());
    // Zeroing the handle keeps the destructor from releasing the path a second time.
    m_hObject = 0;
    return true;
}
