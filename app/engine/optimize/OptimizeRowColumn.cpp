// Row and column models of one pair list: point 2 of every pair, carried by the inverse
// of the correction (its adjugate, so that nothing is divided), should fall on the row
// (func66) or column (func67) of point 1. The models use homogeneous points (x, y, 1);
// the focal length does not enter.
#include "geometry/CTwoPointList.h"
#include "optimize/COptimize.h"
#include "optimize/OptimizeFrame.h"

using namespace optimize;

namespace {

// Row and column residuals of one pair with their gradients. Slot 0 of both arrays is filler, so
// that dry[k] and drx[k] line up with the one-based parameter a[k].
struct RowColumn {
    double ry;
    double rx;
    double dry[7];  // [1..6]
    double drx[7];
};

// Fills both residuals whichever of them the caller will use. When the pair cannot be read it
// returns false and leaves *out untouched.
bool Evaluate(const CTwoPointList* list, const double* focal, const float* af, CSize size,
              int index, RowColumn* out)
{
    tagPOINT p1, p2;
    if (!PairPoints(list, index, &p1, &p2)) return false;
    const SensorFrame frame(size, focal);
    const SensorPoint q1 = frame(p1), q2 = frame(p2);
    const double x1 = q1.x, y1 = q1.y, x2 = q2.x, y2 = q2.y;
    const double a1 = af[1], a2 = af[2], a3 = af[3], a4 = af[4], a5 = af[5], a6 = af[6];

    // Adjugate of the matrix with rows (1, -a3, a2+a4), (a3, 1, a5-a1), (-a2, a1, 1+a6). It
    // differs from the inverse by the determinant, a common factor of X, Y and Z that cancels in
    // Y/Z and X/Z.
    const double n[9] = {
        1 + a6 + a1 * a1 - a1 * a5, a3 + a3 * a6 + a1 * a2 + a1 * a4, a1 * a3 - a3 * a5 - a2 - a4,
        a1 * a2 - a2 * a5 - a3 - a3 * a6, 1 + a6 + a2 * a2 + a2 * a4, a1 - a5 + a2 * a3 + a3 * a4,
        a2 + a1 * a3, a2 * a3 - a1, 1 + a3 * a3};
    const double X = n[0] * x2 + n[1] * y2 + n[2];
    const double Y = n[3] * x2 + n[4] * y2 + n[5];
    const double Z = n[6] * x2 + n[7] * y2 + n[8];
    // Zero when Y/Z = y1, written without the quotient so that a small Z cannot blow up the
    // residual. With zero parameters the matrix is the identity and the residuals are plain
    // differences: y1 = 0.10 and y2 = 0.08 give ry = 0.02.
    out->ry = y1 * Z - Y;
    out->rx = x1 * Z - X;

    // Partial derivatives of y1*Z - Y by a1 to a6; they must change together with the matrix
    // above. At zero parameters dry[4] is 0, so rows say nothing about a4 there, and drx[5]
    // likewise leaves a5 open for columns.
    const double dry[7] = {0,
                           a3 * x2 * y1 - a2 * x2 - y1 * y2 - 1,
                           a3 * y1 * y2 - a1 * x2 - 2 * a2 * y2 - a4 * y2 + a5 * x2 + x2 * y1 - a3,
                           a1 * x2 * y1 + a2 * y1 * y2 + 2 * a3 * y1 + a6 * x2 - a2 - a4 + x2,
                           -a2 * y2 - a3,
                           a2 * x2 + 1,
                           a3 * x2 - y2};
    const double drx[7] = {0,
                           a3 * x1 * x2 - 2 * a1 * x2 - a2 * y2 - a4 * y2 + a5 * x2 - x1 * y2 - a3,
                           a3 * x1 * y2 - a1 * y2 + x1 * x2 + 1,
                           a1 * x1 * x2 + a2 * x1 * y2 + 2 * a3 * x1 - a6 * y2 - a1 + a5 - y2,
                           1 - a1 * y2,
                           a1 * x2 + a3,
                           -a3 * y2 - x2};
    for (int k = 0; k < 7; ++k) {
        out->dry[k] = dry[k];
        out->drx[k] = drx[k];
    }
    return true;
}

enum Uses { kRow = 1, kColumn = 2 };

// Shared body of the four models: the selected squared residuals plus squared penalties, with a
// one-based gradient. The fixed list holds zero-based numbers p, hence a[p + 1].
float RowColumnModel(const CTwoPointList* list, const double* focal, const int* fixList,
                     const float* a, CSize size, float* value, float* derivatives, int index,
                     int uses, bool penaliseShift = false)
{
    RowColumn rc;
    // An unreadable pair gives zero value and gradient, so it neither adds error nor pulls a
    // parameter.
    if (!Evaluate(list, focal, a, size, index, &rc)) {
        *value = 0.0f;
        for (int k = 1; k <= 6; ++k) derivatives[k] = 0.0f;
        return 1.0f;
    }
    const double wy = (uses & kRow) ? 1 : 0, wx = (uses & kColumn) ? 1 : 0;
    double v = wy * rc.ry * rc.ry + wx * rc.rx * rc.rx;
    ForEachFixed(fixList, [&](int p) { v += double(a[p + 1]) * a[p + 1]; });
    if (penaliseShift) v += double(a[2]) * a[2] + double(a[4]) * a[4];
    *value = static_cast<float>(v);
    for (int k = 1; k <= 6; ++k) {
        double d = 2 * (wy * rc.ry * rc.dry[k] + wx * rc.rx * rc.drx[k]);
        if (penaliseShift && (k == 2 || k == 4)) d += 2.0 * a[k];
        derivatives[k] = static_cast<float>(d);
    }
    // A listed parameter is driven by its penalty alone.
    ForEachFixed(fixList, [&](int p) { derivatives[p + 1] = 2 * a[p + 1]; });
    return 1.0f;
}

}  // namespace

float COptimize::func66(const float* a, CSize size, float* value, float* derivatives,
                        const int& index)
{
    return RowColumnModel(m_pPairList, m_pdbFocal, m_pnFixList, a, size, value, derivatives,
                          index, kRow);
}

float COptimize::func67(const float* a, CSize size, float* value, float* derivatives,
                        const int& index)
{
    return RowColumnModel(m_pPairList, m_pdbFocal, m_pnFixList, a, size, value, derivatives,
                          index, kColumn);
}

float COptimize::func68(const float* a, CSize size, float* value, float* derivatives,
                        const int& index)
{
    return RowColumnModel(m_pPairList, m_pdbFocal, m_pnFixList, a, size, value, derivatives,
                          index, kRow | kColumn);
}

// Row model with a2 and a4 held near zero: a2 = 0.1 adds 0.01 to the value and 0.2 to its
// derivative.
float COptimize::func6(const float* a, CSize size, float* value, float* derivatives,
                       const int& index)
{
    // The fixed list is not read: a2 and a4 carry a built-in penalty instead.
    return RowColumnModel(m_pPairList, m_pdbFocal, nullptr, a, size, value, derivatives, index,
                          kRow, true);
}
