// Models on transforms alone: the ring closed by one shared correction (func55) and the
// horizon height (funcd for least squares, funcd2 for the root finder).
#include <cmath>

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "optimize/COptimize.h"
#include "optimize/OptimizeFrame.h"

using namespace optimize;

namespace {

constexpr int kBlock = 6;

// One record's horizon term e = v / sqrt(u^2 + w^2) at height h and its derivative;
// false for a record without whole geometry or whose direction has u = w = 0.
bool HorizonTerm(const CParamBox* record, double h, double* e, double* de)
{
    if (!record || !record->m_pWlGeometry) return false;
    const double* r = record->m_pWlGeometry->GetTransformInv();
    const double u = r[2] - r[1] * h, v = r[5] - r[4] * h, w = r[8] - r[7] * h;
    const double b = u * u + w * w;
    if (!(b > 0)) return false;
    const double root = std::sqrt(b);
    *e = v / root;
    *de = -r[4] / root + (u * r[1] + w * r[7]) * v / (b * root);
    return true;
}

}  // namespace

float COptimize::func55(const float* a, CSize, float* value, float* derivatives,
                        const int& index)
{
    *value = 0.0f;
    for (int k = 1; k <= kBlock; ++k) derivatives[k] = 0.0f;
    const int n = m_nCount;
    if (!m_ppParamBox || n < 2) return 1.0f;
    CGeometry* closing = LocalGeometry(m_ppParamBox[0], 1);
    if (!closing) return 1.0f;
    for (int j = 1; j < n; ++j)
        if (!LocalGeometry(m_ppParamBox[j], 0)) return 1.0f;

    const Mat3 m = Correction(a + 1);
    // P = B(n-1) ... B1 and, by the product rule, dP = sum over j of
    // B(n-1) .. B(j+1) (Gk Tj) B(j-1) .. B1 for each generator.
    Mat3 p = Mat3::Identity();
    Mat3 dp[kBlock];
    for (Mat3& d : dp) d = Mat3::Zero();
    for (int j = 1; j < n; ++j) {
        const Mat3 t = Mat3::From(LocalGeometry(m_ppParamBox[j], 0)->GetTransform());
        const Mat3 b = m * t;
        for (int k = 0; k < kBlock; ++k) {
            const Mat3 grown = b * dp[k];
            dp[k] = grown + (Generator(k + 1) * t) * p;
        }
        p = b * p;
    }
    const Mat3 c0 = Mat3::From(closing->GetTransformInv());
    const int entry = ((index - 1) % 9 + 9) % 9;
    const int row = entry / 3, col = entry % 3;
    const double d = (p - c0)(row, col);
    const double e = (m - Mat3::Identity())(row, col);
    *value = static_cast<float>(0.5 * d * d + e * e);
    for (int k = 0; k < kBlock; ++k)
        derivatives[k + 1] =
            static_cast<float>(d * dp[k](row, col) + 2 * e * Generator(k + 1)(row, col));
    return 1.0f;
}

void COptimize::funcd(const float* a, float* value, float* derivatives, const int&)
{
    const double h = a[1];
    float sum = 0.0f, grad = 0.0f;
    for (int i = 0; m_ppParamBox && i < m_nCount; ++i) {
        double e, de;
        if (!HorizonTerm(m_ppParamBox[i], h, &e, &de)) continue;
        sum += static_cast<float>(e * e);
        grad += static_cast<float>(2 * e * de);
    }
    *value = sum;
    derivatives[1] = grad;
}

void COptimize::funcd2(const double& h, double* value, double* derivative)
{
    double sum = 0, grad = 0;
    for (int i = 0; m_ppParamBox && i < m_nCount; ++i) {
        double e, de;
        if (!HorizonTerm(m_ppParamBox[i], h, &e, &de)) continue;
        sum += e;
        grad += de;
    }
    *value = sum;
    *derivative = grad;
}
