// The point-pair record: a point in the first image of a pair, the point showing the
// same detail in the second, their colour samples and free fields for the list's user.
#pragma once

#include "port/PointTypes.h"

template <class T>
class CTwoPoint;

template <>
class CTwoPoint<int> {
public:
    CTwoPoint() = default;
    CTwoPoint(const CTwoPoint&) = default;
    CTwoPoint& operator=(const CTwoPoint&) = default;

    // Length of the displacement m_ptFst - m_ptSnd and its angle in degrees: the
    // arctangent of dy / dx for axis 0, of dx / dy otherwise (so within -90..90, and
    // a displacement is not told from its opposite).
    void CalcPoler(double* length, double* angle, const int& axis);

    CPoint m_ptFst;
    CPoint m_ptSnd;
    // Packed colour samples: channel 0 in bits 16..23, 1 in 8..15, 2 in 0..7.
    int m_nColorFst = 0;
    int m_nColorSnd = 0;
    double m_dbLength = 0;
    double m_dbAngle = 0;
    int m_nFlag = -1;
    int m_nIndex = -1;
    int m_nValue = 0;
    // The part of m_ptFst below a whole pixel, where a matcher measured one (the fine
    // matcher interpolates its correlation peak); 0 otherwise. The estimators read the
    // first point with it; moving the first point through a geometry clears it.
    double m_dbFstFracX = 0;
    double m_dbFstFracY = 0;
    // The part of m_ptSnd below a whole pixel where a geometry moved the second point
    // forward (the seam warp rescales it from a small search frame, where half a pixel
    // is several of the panorama's); 0 otherwise.
    double m_dbSndFracX = 0;
    double m_dbSndFracY = 0;
};

using CTwoPointInt = CTwoPoint<int>;
