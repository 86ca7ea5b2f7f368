// Parameter estimation of the camera geometry: three linearised models fitted to point
// pairs by linear least squares, each kept only when it lowers its own residual.
//   A (EstParam):  small rotations, translations in units of the focal length.
//   B (EstParam2): small rotations, absolute translations, started from zero.
//   C (Est8Param): projective transform with its ninth entry fixed at 1.
#include "geometry/CGeometry.h"

#include <algorithm>
#include <cmath>

#include "geometry/CTwoPointList.h"
#include "geometry/PairEquations.h"

namespace {

constexpr int kSixParams = 6;
constexpr int kEightParams = 8;
const double kZeroParams[kSixParams] = {0, 0, 0, 0, 0, 0};
const double kIdentityEntries[kEightParams] = {1, 0, 0, 0, 1, 0, 0, 0};

// The six-parameter models read pairs as reference-frame sensor coordinates.
PairFrame SensorFrame(const CGeometry& g)
{
    double w = 0, h = 0;
    g.GetSnrSize2(&w, &h);
    const CSize ref = g.GetRefSize();
    return {{w, double(ref.cx), w / 2}, {h, double(ref.cy), h / 2}};
}

// The eight-parameter model reads them as normalised coordinates.
PairFrame NormalisedFrame(const CGeometry& g)
{
    double kx = 0, ky = 0, cx = 0, cy = 0;
    g.GetSnrK2(&kx, &ky);
    g.GetSnrC2(&cx, &cy);
    return {{kx, 1.0, cx}, {ky, 1.0, cy}};
}

// Coefficient table of the cross-multiplied equations, one function per model. The
// parameters not being fitted are taken as zero.
void ModelARows(const PairCoords& c, double f, PairEquationRows& r)
{
    const double ff = f * f;
    const double x[] = {c.x2 * c.y1, -c.x1 * c.x2 - ff, f * c.y1, -ff, 0, f * c.x2};
    const double y[] = {ff + c.y1 * c.y2, -c.x1 * c.y2, -f * c.x1, 0, -ff, f * c.y2};
    std::copy(x, x + kSixParams, r.x);
    std::copy(y, y + kSixParams, r.y);
    r.xRhs = f * (c.x1 - c.x2);
    r.yRhs = f * (c.y1 - c.y2);
}

void ModelBRows(const PairCoords& c, double f, PairEquationRows& r)
{
    const double ff = f * f;
    const double x[] = {c.x2 * c.y1, -c.x1 * c.x2 - ff, f * c.y1, -f, 0, c.x2};
    const double y[] = {ff + c.y1 * c.y2, -c.x1 * c.y2, -f * c.x1, 0, -f, c.y2};
    std::copy(x, x + kSixParams, r.x);
    std::copy(y, y + kSixParams, r.y);
    r.xRhs = f * (c.x1 - c.x2);
    r.yRhs = f * (c.y1 - c.y2);
}

void ModelCRows(const PairCoords& c, double f, PairEquationRows& r)
{
    const double ff = f * f;
    const double x[] = {f * c.x1, f * c.y1, ff, 0, 0, 0, -c.x1 * c.x2, -c.y1 * c.x2};
    const double y[] = {0, 0, 0, f * c.x1, f * c.y1, ff, -c.x1 * c.y2, -c.y1 * c.y2};
    std::copy(x, x + kEightParams, r.x);
    std::copy(y, y + kEightParams, r.y);
    r.xRhs = f * c.x2;
    r.yRhs = f * c.y2;
}

// Of the projective transform with these first eight entries and a ninth of 1.
double Determinant(const double* h)
{
    return h[0] * (h[4] - h[5] * h[7]) - h[1] * (h[3] - h[5] * h[6]) +
           h[2] * (h[3] * h[7] - h[4] * h[6]);
}

using ModelRows = void (*)(const PairCoords&, double, PairEquationRows&);

bool SolveModel(const CTwoPointList& list, const PairFrame& frame, double f, ModelRows model,
                int paramCount, double* out, const int* index)
{
    return FitPairEquations(
        list, index, paramCount,
        [&](const CTwoPoint<int>& pair, PairEquationRows& r) { model(frame.Convert(pair), f, r); },
        out);
}

}  // namespace

double CGeometry::CalcDiff(const CTwoPointList& list, const double* p) const
{
    if (!p)
        p = m_pdbParam ? m_pdbParam : kZeroParams;
    const PairFrame frame = SensorFrame(*this);
    const double f = GetSnrFocal();
    double sum = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const PairCoords c = frame.Convert(*list.NextRecord(pos));
        const double X = c.x1 - p[2] * c.y1 + (p[1] + p[3]) * f;
        const double Y = p[2] * c.x1 + c.y1 + (p[4] - p[0]) * f;
        const double Z = -p[1] * c.x1 + p[0] * c.y1 + (1 + p[5]) * f;
        const double ex = c.x2 * Z - f * X;
        const double ey = c.y2 * Z - f * Y;
        sum += ex * ex + ey * ey;
    }
    return sum;
}

double CGeometry::CalcDiff2(const CTwoPointList& list, const double* p) const
{
    // The mean over no pairs would divide by zero; an empty list has nothing to explain.
    if (list.IsEmpty())
        return 0.0;
    if (!p)
        p = m_pdbParam ? m_pdbParam : kZeroParams;
    const PairFrame frame = SensorFrame(*this);
    const double f = GetSnrFocal();
    // Back to reference pixels, so the residual reads as a squared pixel distance.
    const double pixelX = m_dbSnrWidth2 / m_sizeRef.cx;
    const double pixelY = m_dbSnrHeight2 / m_sizeRef.cy;
    double sum = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const PairCoords c = frame.Convert(*list.NextRecord(pos));
        const double X = c.x1 - p[2] * c.y1 + p[1] * f + p[3];
        const double Y = p[2] * c.x1 + c.y1 - p[0] * f + p[4];
        const double Z = -p[1] * c.x1 + p[0] * c.y1 + f + p[5];
        const double ex = (c.x2 * Z - f * X) / pixelX;
        const double ey = (c.y2 * Z - f * Y) / pixelY;
        sum += ex * ex + ey * ey;
    }
    return sum / list.GetCount();
}

double CGeometry::Calc8Diff(const CTwoPointList& list, const double* h) const
{
    if (!h)
        h = m_pdbTrans ? m_pdbTrans : kIdentityEntries;
    const PairFrame frame = NormalisedFrame(*this);
    const double f = GetSnrFocal();
    double sum = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const PairCoords c = frame.Convert(*list.NextRecord(pos));
        const double D = h[6] * c.x1 + h[7] * c.y1 + f;
        const double ex = c.x2 * D - f * (h[0] * c.x1 + h[1] * c.y1 + h[2] * f);
        const double ey = c.y2 * D - f * (h[3] * c.x1 + h[4] * c.y1 + h[5] * f);
        sum += ex * ex + ey * ey;
    }
    return sum;
}

bool CGeometry::CalcTransParam(const CTwoPointList& list, double* p, int* index) const
{
    return SolveModel(list, SensorFrame(*this), GetSnrFocal(), ModelARows, kSixParams, p, index);
}

bool CGeometry::CalcTransParam2(const CTwoPointList& list, double* p, int* index) const
{
    return SolveModel(list, SensorFrame(*this), GetSnrFocal(), ModelBRows, kSixParams, p, index);
}

bool CGeometry::Calc8Param(const CTwoPointList& list, double* h, int* index) const
{
    return SolveModel(list, NormalisedFrame(*this), GetSnrFocal(), ModelCRows, kEightParams, h,
                      index);
}

int CGeometry::EstParam(const CTwoPointList& list, int* index)
{
    int allSix[] = {6, 0, 1, 2, 3, 4, 5};
    int* fitted = index ? index : allSix;
    double d = CalcDiff(list, nullptr);

    const double* current = m_pdbParam ? m_pdbParam : kZeroParams;
    double q[kSixParams];
    std::copy(current, current + kSixParams, q);
    const bool ok = CalcTransParam(list, q, fitted);
    const double dFit = CalcDiff(list, q);
    // A failed fit leaves q's listed entries at 0; it is never kept, and neither is a
    // fit whose residual is not a number (the comparison is false then).
    if (ok && dFit < d) {
        SetParam(q);
        d = dFit;
    }
    const int result = d <= 1.0 ? 1 : -1;

    const double* p = m_pdbParam ? m_pdbParam : kZeroParams;
    const double t[9] = {1,     -p[2], p[1] + p[3],  //
                         p[2],  1,     p[4] - p[0],  //
                         -p[1], p[0],  1 + p[5]};
    SetTransform(t);
    SetParamAt(3, 0.0);
    SetParamAt(4, 0.0);
    SetParamAt(5, 0.0);
    return result;
}

double CGeometry::EstParam2(const CTwoPointList& list, int* index)
{
    int allSix[] = {6, 0, 1, 2, 3, 4, 5};
    int* fitted = index ? index : allSix;
    double q[kSixParams] = {0, 0, 0, 0, 0, 0};
    const double dZero = CalcDiff2(list, q);
    const bool ok = CalcTransParam2(list, q, fitted);
    const double dFit = CalcDiff2(list, q);

    double result = dZero;
    if (ok && dZero > dFit) {
        SetParam(q);
        result = dFit;
    }

    const double* p = m_pdbParam ? m_pdbParam : kZeroParams;
    const double t[9] = {1,     -p[2], p[1],  //
                         p[2],  1,     -p[0],  //
                         -p[1], p[0],  1};
    SetTransform(t);
    return result;
}

int CGeometry::Est8Param(const CTwoPointList& list, int* index)
{
    if (!m_pdbTrans && !InitTransform())
        return -1;
    int allEight[] = {8, 0, 1, 2, 3, 4, 5, 6, 7};
    int* fitted = index ? index : allEight;
    double d = Calc8Diff(list, m_pdbTrans);

    double q[kEightParams];
    std::copy(m_pdbTrans, m_pdbTrans + kEightParams, q);
    const bool ok = Calc8Param(list, q, fitted);
    const double dFit = Calc8Diff(list, q);
    // A singular transform has no inverse; keeping it would fill the inverse with
    // infinities.
    if (ok && dFit < d && std::isfinite(1.0 / Determinant(q))) {
        std::copy(q, q + kEightParams, m_pdbTrans);
        d = dFit;
        SetTransformInv();
    }
    SetParamAt(3, 0.0);
    SetParamAt(4, 0.0);
    SetParamAt(5, 0.0);
    return d <= 1.0 ? 1 : -1;
}

// The plain geometry has no similarity parameters to hold fixed; its subclasses do.
bool CGeometry::EstParamFixRole(const CTwoPointList&, const double&)
{
    return true;
}

bool CGeometry::EstParamFixMag(const CTwoPointList&, const double&)
{
    return true;
}

bool CGeometry::EstParamFixMagRole(const CTwoPointList&, const double&, const double&)
{
    return true;
}
