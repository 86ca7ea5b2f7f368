// The common frame of the optimiser's model functions: 3 x 3 matrices in double
// precision on the stack (the models run once per observation and step, so they avoid
// the heap), the correction block and its generators, sensor units and the residual of
// a point pair under a matrix.
#pragma once

#include "port/PointTypes.h"

class CParamBox;
class CTwoPointList;
class CGeometry;

namespace optimize {

struct Mat3 {
    double m[9];

    static Mat3 Identity() { return Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }
    static Mat3 Zero() { return Mat3{{0, 0, 0, 0, 0, 0, 0, 0, 0}}; }
    static Mat3 From(const double* rowMajor)
    {
        Mat3 r;
        for (int i = 0; i < 9; ++i) r.m[i] = rowMajor[i];
        return r;
    }
    double operator()(int row, int col) const { return m[row * 3 + col]; }
    Mat3 operator*(const Mat3& b) const
    {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i * 3 + j] = m[i * 3] * b.m[j] + m[i * 3 + 1] * b.m[3 + j] +
                                 m[i * 3 + 2] * b.m[6 + j];
        return r;
    }
    Mat3 operator+(const Mat3& b) const
    {
        Mat3 r;
        for (int i = 0; i < 9; ++i) r.m[i] = m[i] + b.m[i];
        return r;
    }
    Mat3 operator-(const Mat3& b) const
    {
        Mat3 r;
        for (int i = 0; i < 9; ++i) r.m[i] = m[i] - b.m[i];
        return r;
    }
};

// M(p) from p[0..5] (= p1..p6).
template <class T>
Mat3 Correction(const T* p)
{
    const double p1 = p[0], p2 = p[1], p3 = p[2], p4 = p[3], p5 = p[4], p6 = p[5];
    return Mat3{{1, -p3, p2 + p4, p3, 1, p5 - p1, -p2, p1, 1 + p6}};
}

// dM / dp_k, k = 1..6.
const Mat3& Generator(int k);

struct SensorPoint {
    double x;
    double y;
};

// Sensor units of one working size: f, W, H from a geometry of the size and focal.
struct SensorFrame {
    SensorFrame(const CSize& size, const double* focal);
    SensorPoint operator()(const tagPOINT& p) const
    {
        return SensorPoint{p.x * w / width - w / 2, p.y * h / height - h / 2};
    }
    double f = 1;
    double w = 0;
    double h = 0;
    double width = 1;
    double height = 1;
};

struct Residual {
    double x;
    double y;
    double Dot(const Residual& o) const { return x * o.x + y * o.y; }
    double Norm2() const { return x * x + y * y; }
};

// (U, V, S) = A (s.x, s.y, f); r = (t.x S - f U, t.y S - f V). Linear in A, so the
// same expression with dA gives the residual's derivative.
inline Residual PairResidual(const Mat3& a, const SensorPoint& s, const SensorPoint& t,
                             double f)
{
    const double u = a.m[0] * s.x + a.m[1] * s.y + a.m[2] * f;
    const double v = a.m[3] * s.x + a.m[4] * s.y + a.m[5] * f;
    const double w = a.m[6] * s.x + a.m[7] * s.y + a.m[8] * f;
    return Residual{t.x * w - f * u, t.y * w - f * v};
}

// The points of pair number (index - 1) modulo the list's pair count; false for a
// missing or empty list.
bool PairPoints(const CTwoPointList* list, int index, tagPOINT* first, tagPOINT* second);

// A record's slot, null when the record or slot is missing.
CGeometry* LocalGeometry(const CParamBox* record, int slot);
CTwoPointList* MatchList(const CParamBox* record, int slot);
// Slot 1, or slot 0 when slot 1 is absent.
CGeometry* LocalGeometryOr0(const CParamBox* record);
CTwoPointList* MatchListOr0(const CParamBox* record);

bool ListHasPairs(const CTwoPointList* list);

// Fixed list: count q followed by q positions 0..5; positions outside 0..5 are ignored.
template <class Fn>
void ForEachFixed(const int* fixList, Fn fn)
{
    if (!fixList) return;
    for (int i = 1; i <= fixList[0]; ++i)
        if (fixList[i] >= 0 && fixList[i] < 6) fn(fixList[i]);
}

}  // namespace optimize
