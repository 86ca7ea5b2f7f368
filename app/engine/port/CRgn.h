// Regions: closed polygons or rectangles held as vector paths. Coordinates are 16-bit:
// wider values keep only their low 16 bits on the way in.
#pragma once

#include "port/CGdiObject.h"
#include "port/PathRef.h"
#include "WinTypes.h"

using HRGN = XNSBezierPathRef;

constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// GetRgnBox results.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// Consecutive steps of exactly the same (dx, dy) merge into one segment; the fill mode
// is ignored.
HRGN CreatePolygonRgn(const tagPOINT* points, int count, int fillMode);
// 0 for a null handle (out untouched); else 1 when the box is empty, 2 otherwise.
int GetRgnBox(HRGN region, tagRECT* out);

class CRgn : public CGdiObject {
public:
    CRgn() = default;
    ~CRgn() override { DeleteObject(); }
    CRgn(const CRgn&) = delete;
    CRgn& operator=(const CRgn&) = delete;

    bool CreateRectRgnIndirect(const tagRECT* rect);
    bool CreatePolygonRgn(const tagPOINT* points, int count, int fillMode);
    bool DeleteObject() override;

    HRGN Path() const { return reinterpret_cast<HRGN>(m_hObject); }
    operator HRGN() const { return Path(); }
};
