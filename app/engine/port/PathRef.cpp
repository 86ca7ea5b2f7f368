/*
 * Puts plain functions over a heap-allocated polygon path, which the caller owns from create, null
 * when memory runs out, until release deletes it.
 */
#include "port/PathRef.h"

#include <new>

#include "path/PolygonPath.h"

XNSBezierPathRef XNSBezierPathRef_create()
{
    return new (std::nothrow) platform::PolygonPath();
}

void XNSBezierPathRef_release(XNSBezierPathRef path)
{
    delete path;
}

void XNSBezierPathRef_setRect(XNSBezierPathRef path, short left, short top, short right,
                              short bottom)
{
    // Cleared before the size is tested, so an empty or inverted rectangle leaves an empty path
    // rather than the old one.
    path->removeAllPoints();
    int width = right - left, height = bottom - top;
    if (width > 0 && height > 0)
        path->appendRect(left, top, width, height);
}

void XNSBezierPathRef_moveToPoint(XNSBezierPathRef path, short x, short y)
{
    path->moveTo(x, y);
}

void XNSBezierPathRef_lineToPoint(XNSBezierPathRef path, short x, short y)
{
    path->lineTo(x, y);
}

void XNSBezierPathRef_closePath(XNSBezierPathRef path)
{
    path->closePath();
}

bool XNSBezierPathRef_containsPoint(XNSBezierPathRef path, XNSPoint16 point)
{
    return path->contains(point.h, point.v);
}

XNSRect16 XNSBezierPathRef_bounds(XNSBezierPathRef path)
{
    platform::PathRect b = path->bounds();
    XNSRect16 r;
    // Going through int drops the fraction toward zero, then the cast to short keeps the low 16
    // bits: 40010 comes out as -25526.
    r.top = short(int(b.y));
    r.left = short(int(b.x));
    r.bottom = short(int(b.y + b.height));
    r.right = short(int(b.x + b.width));
    return r;
}

bool XNSBezierPathRef_isEmptyRect(XNSRect16 rect)
{
    return rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0;
}
