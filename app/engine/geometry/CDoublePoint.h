// Points of two doubles, alone and in pairs (the warp-point builder keeps pairs in a
// plain CObList).
#pragma once

#include "port/CObject.h"

class CDoublePoint : public CObject {
public:
    // Zero rather than unset, so that array slots read as (0, 0).
    CDoublePoint() : x(0), y(0) {}
    CDoublePoint(double px, double py) : x(px), y(py) {}
    CDoublePoint(const CDoublePoint& p) : CObject(), x(p.x), y(p.y) {}
    CDoublePoint& operator=(const CDoublePoint& p)
    {
        x = p.x;
        y = p.y;
        return *this;
    }

    double x;
    double y;
};

class CTwoDoublePoint : public CObject {
public:
    CTwoDoublePoint() = default;

    CDoublePoint m_ptFst;
    CDoublePoint m_ptSnd;
    int m_nFlag = -1;
    int m_nIndex = -1;
};
