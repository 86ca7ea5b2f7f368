// The path layer under the engine's regions: each function is one operation on a
// polygon path. Coordinates enter and leave as 16-bit values.
#pragma once

#include "WinTypes.h"

namespace platform {
class PolygonPath;
}

using XNSBezierPathRef = platform::PolygonPath*;

struct XNSPoint16 {
    short h;  // x
    short v;  // y
};

struct XNSRect16 {
    short top, left, bottom, right;
};

XNSBezierPathRef XNSBezierPathRef_create();
void XNSBezierPathRef_release(XNSBezierPathRef path);
void XNSBezierPathRef_setRect(XNSBezierPathRef path, short left, short top, short right,
                              short bottom);
void XNSBezierPathRef_moveToPoint(XNSBezierPathRef path, short x, short y);
void XNSBezierPathRef_lineToPoint(XNSBezierPathRef path, short x, short y);
void XNSBezierPathRef_closePath(XNSBezierPathRef path);
bool XNSBezierPathRef_containsPoint(XNSBezierPathRef path, XNSPoint16 point);
XNSRect16 XNSBezierPathRef_bounds(XNSBezierPathRef path);
bool XNSBezierPathRef_isEmptyRect(XNSRect16 rect);
